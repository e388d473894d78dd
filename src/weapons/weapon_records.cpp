// Weapon records: fire-mode and clip lookups, the settings-slot copies and the
// choice of a settings slot per character tag and view mode.

#include "weapons/weapons_helper.hpp"

#include "character/controller.hpp"
#include "weapons/weapon_controller.hpp"

#include <unordered_set>

namespace Halvenmark::Fennick::Scripts {

namespace {
// The view mode reaches the slot choice as a plain int, so these values must stay equal to the
// enumerators named beside them. Any value other than these two takes the third-person branch
// there.
constexpr int kFirstPerson = 1;  // CharacterHelper::CameraType::FirstPerson
constexpr int kTopDown = 2;      // CharacterHelper::CameraType::TopDown
}  // namespace

// ---- Attack ----------------------------------------------------------------------------------

const WeaponsHelper::BulletsSettings* WeaponsHelper::Attack::fireMode(int mode) const {
    // The range test runs before the cast, so a negative mode never turns into a huge index. With
    // the default two entries, modes 0 and 1 give a pointer and -1 or 2 gives null. The pointer
    // refers into the vector and is valid only until the list is resized or replaced.
    return mode >= 0 && mode < static_cast<int>(BulletsSettings.size()) ? &BulletsSettings[static_cast<std::size_t>(mode)]
                                                                         : nullptr;
}

bool WeaponsHelper::Attack::fireModeActive(int mode) const {
    // The type needs its WeaponsHelper qualifier because Attack has a data member of the same name
    // that hides it.
    const WeaponsHelper::BulletsSettings* m = fireMode(mode);
    return m && m->Active;
}

// Only entry 0 is consulted, so later clips are not used as a fallback when it is unset. Callers
// must expect null; clipOf and clipLength accept it.
const P::AnimationClipAsset* WeaponsHelper::Attack::firstAttackClip() const {
    return WeaponAttacks.empty() ? nullptr : WeaponAttacks.front().get();
}

// ---- Clips ------------------------------------------------------------------------------------

std::shared_ptr<const P::Clip> WeaponsHelper::clipOf(const P::AnimationClipAsset* asset, P::Runtime& runtime) {
    // An unset asset is not an error, so it returns without logging.
    if (!asset) return nullptr;
    P::AssetError error;
    std::shared_ptr<const P::Clip> clip = asset->get(runtime.assets(), error);
    if (!clip && !error.empty()) {
        // A broken clip file is reported once; afterwards it reads as missing.
        static std::unordered_set<std::uint64_t> reported;
        // The key puts the handle's index in the upper 32 bits and its generation below, so index
        // 3 with generation 2 gives 0x300000002. An index reused under a new generation therefore
        // counts as another asset and gets its own report.
        const P::Handle h = asset->handle();
        // The set is shared by all calls, and insert reports true only for a new key, which limits
        // the log to one entry per handle even if the clip is requested every frame.
        if (reported.insert((std::uint64_t(h.index) << 32) | h.generation).second) runtime.log().error(error.text());
    }
    return clip;
}

// A missing clip and a clip of zero length both give 0, so callers that wait for this time simply
// continue at once.
float WeaponsHelper::clipLength(const P::AnimationClipAsset* asset, P::Runtime& runtime) {
    std::shared_ptr<const P::Clip> clip = clipOf(asset, runtime);
    return clip ? clip->length : 0.0f;
}

// ---- WeaponInfo -------------------------------------------------------------------------------

bool WeaponsHelper::WeaponInfo::Stance::any() const {
    // The comparison is exact, with no tolerance: a single component that differs from zero in one
    // of the four vectors is enough.
    const P::Vec3 zero(0);
    return rightPosition != zero || leftPosition != zero || rightRotation != zero || leftRotation != zero;
}

bool WeaponsHelper::WeaponInfo::stance(const std::string& name, Stance& out) const {
    if (name == "Norm") out = normal();
    else if (name == "Crouch") out = crouch();
    else if (name == "Aim") out = aim();
    else if (name == "Wall") out = wall();
    else return false;
    return true;
}

// Copies field by field, so a field added to WeaponInfo must also be added here or in one of the
// helpers, or it stays behind. Each stance is given its own name because the two disableIk flags
// travel only when source and target stance match.
void WeaponsHelper::WeaponInfo::Clone(const WeaponInfo& CloneFrom) {
    SaveTime = CloneFrom.SaveTime;
    SaveDate = CloneFrom.SaveDate;
    HasTime = CloneFrom.HasTime;
    WeaponClone(CloneFrom);
    CloneToNorm(CloneFrom, "Norm");
    CloneToCrouch(CloneFrom, "Crouch");
    CloneToAim(CloneFrom, "Aim");
    CloneToWall(CloneFrom, "Wall");
    ElbowsClone(CloneFrom);
    FingersClone(CloneFrom);
    timeInHand_FPS = CloneFrom.timeInHand_FPS;
    timeBeforeCreating_FPS = CloneFrom.timeBeforeCreating_FPS;
    timeInHand_TPS = CloneFrom.timeInHand_TPS;
    timeBeforeCreating_TPS = CloneFrom.timeBeforeCreating_TPS;
}

void WeaponsHelper::WeaponInfo::WeaponClone(const WeaponInfo& CloneFrom) {
    WeaponSize = CloneFrom.WeaponSize;
    WeaponPosition = CloneFrom.WeaponPosition;
    WeaponRotation = CloneFrom.WeaponRotation;
}

namespace {
// The four hand vectors of stance `state` of `from` into the given vectors;
// false (nothing copied) for a name other than the four.
bool copyStance(const WeaponsHelper::WeaponInfo& from, const std::string& state, P::Vec3& rightPosition,
                P::Vec3& leftPosition, P::Vec3& rightRotation, P::Vec3& leftRotation) {
    // The stance is read into a local before anything is written, so source and target may be the
    // same record, for example when the crouch hands are filled from "Norm" of the same slot.
    WeaponsHelper::WeaponInfo::Stance s;
    if (!from.stance(state, s)) return false;
    rightPosition = s.rightPosition;
    leftPosition = s.leftPosition;
    rightRotation = s.rightRotation;
    leftRotation = s.leftRotation;
    return true;
}
}  // namespace

// Source stance and target stance are independent: "Aim" here puts the aiming hands into the
// normal pose and leaves disableIkInNormalState as it was. Only "Norm" brings the flag along.
void WeaponsHelper::WeaponInfo::CloneToNorm(const WeaponInfo& CloneFrom, const std::string& CloneFromState) {
    if (copyStance(CloneFrom, CloneFromState, RightHandPosition, LeftHandPosition, RightHandRotation,
                   LeftHandRotation) &&
        CloneFromState == "Norm")
        disableIkInNormalState = CloneFrom.disableIkInNormalState;
    // This runs even when the stance name was not recognised, so the weapon's size, position and
    // rotation are replaced although the hands stay unchanged.
    WeaponClone(CloneFrom);
}

// Follows the same scheme as CloneToNorm, with the flag tied to "Crouch".
void WeaponsHelper::WeaponInfo::CloneToCrouch(const WeaponInfo& CloneFrom, const std::string& CloneFromState) {
    if (copyStance(CloneFrom, CloneFromState, RightCrouchHandPosition, LeftCrouchHandPosition,
                   RightCrouchHandRotation, LeftCrouchHandRotation) &&
        CloneFromState == "Crouch")
        disableIkInCrouchState = CloneFrom.disableIkInCrouchState;
    WeaponClone(CloneFrom);
}

// The aim stance has no disableIk flag, so the result of copyStance is not needed; an unknown name
// leaves the aim vectors alone but still copies the weapon placement.
void WeaponsHelper::WeaponInfo::CloneToAim(const WeaponInfo& CloneFrom, const std::string& CloneFromState) {
    copyStance(CloneFrom, CloneFromState, RightAimPosition, LeftAimPosition, RightAimRotation, LeftAimRotation);
    WeaponClone(CloneFrom);
}

void WeaponsHelper::WeaponInfo::CloneToWall(const WeaponInfo& CloneFrom, const std::string& CloneFromState) {
    copyStance(CloneFrom, CloneFromState, RightHandWallPosition, LeftHandWallPosition, RightHandWallRotation,
               LeftHandWallRotation);
    WeaponClone(CloneFrom);
}

// The switch goes with the positions, so the target also takes over whether elbow targets are
// disabled.
void WeaponsHelper::WeaponInfo::ElbowsClone(const WeaponInfo& CloneFrom) {
    disableElbowIK = CloneFrom.disableElbowIK;
    RightElbowPosition = CloneFrom.RightElbowPosition;
    LeftElbowPosition = CloneFrom.LeftElbowPosition;
}

void WeaponsHelper::WeaponInfo::FingersClone(const WeaponInfo& CloneFrom) {
    FingersRightX = CloneFrom.FingersRightX;
    FingersLeftX = CloneFrom.FingersLeftX;
    FingersRightY = CloneFrom.FingersRightY;
    FingersLeftY = CloneFrom.FingersLeftY;
    FingersRightZ = CloneFrom.FingersRightZ;
    FingersLeftZ = CloneFrom.FingersLeftZ;
    ThumbRightX = CloneFrom.ThumbRightX;
    ThumbLeftX = CloneFrom.ThumbLeftX;
    ThumbRightY = CloneFrom.ThumbRightY;
    ThumbLeftY = CloneFrom.ThumbLeftY;
    ThumbRightZ = CloneFrom.ThumbRightZ;
    ThumbLeftZ = CloneFrom.ThumbLeftZ;
}

// ---- Settings slot ------------------------------------------------------------------------------

void WeaponsHelper::SetHandsSettingsSlot(int& settingsSlotIndex, int tag, int cameraType,
                                         WeaponController& weaponController) {
    // With several entries for one tag the first in list order wins, both here and in the overload
    // below.
    const std::vector<IKSlot>& slots = weaponController.IkSlots;
    if (slots.empty()) return;
    const IKSlot* entry = nullptr;
    for (const IKSlot& s : slots)
        if (s.currentTag == tag) {
            entry = &s;
            break;
        }
    // Without an entry for the tag the first one applies with the plain rule.
    const bool matched = entry != nullptr;
    // The list is known not to be empty at this point, so front() is valid.
    if (!entry) entry = &slots.front();
    const Controller* holder = weaponController.holder();
    // Example: the entry holds fps 0, tps 1, tds 2 and the view is third person. The result is 1,
    // or 2 when the holder has tdModeLikeTp set. If the entry is only the fallback for an unknown
    // tag, the result is 1 regardless of that setting. A weapon without a holder also gets 1.
    if (cameraType == kFirstPerson) settingsSlotIndex = entry->fpsSettingsSlot;
    else if (cameraType == kTopDown) settingsSlotIndex = entry->tdsSettingsSlot;
    else if (matched && holder && holder->tdModeLikeTp) settingsSlotIndex = entry->tdsSettingsSlot;
    else settingsSlotIndex = entry->tpsSettingsSlot;
}

// The argument's type selects the overload: a bool comes here, an int goes to the camera version.
// This one has no fallback entry and never picks the top-down slot.
void WeaponsHelper::SetHandsSettingsSlot(int& settingsSlotIndex, int tag, bool firstPerson,
                                         WeaponController& weaponController) {
    for (const IKSlot& s : weaponController.IkSlots)
        if (s.currentTag == tag) {
            settingsSlotIndex = firstPerson ? s.fpsSettingsSlot : s.tpsSettingsSlot;
            return;
        }
}

}  // namespace Halvenmark::Fennick::Scripts
