#pragma once
// The weapon component: while a character holds it, it turns the player's
// input into attacks, cycles attack and fire modes, raises and lowers the
// weapon for aiming, keeps the attack and aim timers and starts reloads.
// Only the inventory's current weapon is enabled.
//
// weapon_controller.cpp: life cycle, per-frame work, input, attack dispatch,
// mode cycling, aiming. weapon_bullets.cpp: the bullet attack.
// weapon_reload.cpp: reload and magazines. weapon_launchers.cpp: rockets,
// grenade launchers, hand grenades and the grenade path. weapon_close.cpp:
// flamethrowers and melee. weapon_placement.cpp: the wall check, the crouch
// grip and the first-person sway.

#include "character/ik_helper.hpp"
#include "platform/ui/elements.hpp"
#include "session/character_helper.hpp"
#include "session/project_settings.hpp"
#include "weapons/weapons_helper.hpp"

#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

class Controller;
class InventoryManager;

class WeaponController : public P::Component {
public:
    // ---- Partners and records ------------------------------------------------------------
    P::Ref<Scripts::Controller> Controller;          // the holder; set by the inventory
    P::Ref<InventoryManager> WeaponManager;          // the holder's inventory
    P::Ref<WeaponController> OriginalScript;         // the template's component
    P::Ref<P::SceneObject> ScopeScreen;
    WeaponsHelper::IKObjects IkObjects;
    CharacterHelper::BodyObjects BodyObjects;        // the holder's bones, copied at enabling
    std::vector<WeaponsHelper::Attack> Attacks{WeaponsHelper::Attack{}};
    std::vector<WeaponsHelper::IKSlot> IkSlots{WeaponsHelper::IKSlot{}};
    IKHelper::IkDebugMode DebugMode = IKHelper::IkDebugMode::Norm;
    int currentAttack = 0;
    float scopeDepth = 0;
    float aimTextureDepth = 0;
    float BarrelRotationSpeed = 0;  // degrees per frame, 0 .. 30
    WeaponsHelper::WeaponWeight weight = WeaponsHelper::WeaponWeight::Light;
    P::Ref<P::SoundClip> DropWeaponAudio, PickUpWeaponAudio;
    WeaponsHelper::WeaponAnimation characterAnimations;
    P::Ref<P::Texture> weaponImage, blipImage, AimCrosshairTexture;
    std::vector<WeaponsHelper::WeaponInfo> WeaponInfos{WeaponsHelper::WeaponInfo{}};
    std::vector<WeaponsHelper::WeaponInfo> CurrentWeaponInfo{WeaponsHelper::WeaponInfo{}};
    P::Vec3 Direction{0};      // world direction of the last shot
    P::Vec3 LastDirection{0};  // last aim direction in the holder's space (locked top-down cursor)
    P::Ref<ProjectSettings> projectSettings;
    int bulletTypeInspectorTab = 0;  // the starting fire mode
    int settingsSlotIndex = 0;
    int lastSettingsSlotIndex = 0;

    // ---- Settings and flags ---------------------------------------------------------------
    bool ActiveDebug = false;
    bool PickUpWeapon = false;
    P::Ref<P::Canvas> inspectorCanvas;
    bool autoReload = false;
    bool aimForAttack = true;
    bool canUseValuesInAdjustment = false;
    bool switchToFpCamera = false;
    bool wasSetSwitchToFP = false;
    bool useScope = false;
    bool useAimTexture = false;
    bool isReloadEnabled = false;
    bool reloadProcessHasBeenStarted = false;
    bool attackAudioPlay = false;
    bool isAimEnabled = false;
    bool uiButtonAttack = false;
    bool activeAimMode = true;
    bool canAttack = false;
    bool canDrawGrenadesPath = true;
    bool setHandsPositionsAim = true;  // the hands have settled after the last aim change
    bool setHandsPositionsObjectDetection = true;
    bool setHandsPositionsCrouch = true;
    bool enableObjectDetectionMode = true;
    bool isShotgun = false;
    bool aimWhileJumping = false;
    bool correctHandsPosition = false;
    bool CanUseIK = false, CanUseElbowIK = false, CanUseWallIK = false, CanUseCrouchIK = false, CanUseAimIK = false;
    bool hasAimIKChanged = false, hasWallIKChanged = false, hasCrouchIKChanged = false;
    bool DetectObject = false;
    bool pinLeftObject = false;
    bool isMultiplayerWeapon = false;
    P::Ref<P::Transform> tempCamera;
    std::vector<P::Ref<P::Transform>> bulletHitsDecals;
    bool playNoAmmoSound = false;
    bool aimWasSetBeforeAttack = false;
    bool aimTimeout = true;
    bool applyChanges = true;
    bool startReload = false;
    bool ActiveCrouchHands = false;
    bool activeAimByGamepadButton = false;
    bool firstTake = false;
    bool canUseSmoothWeaponRotation = false;

    // ---- Timers and hand state -----------------------------------------------------------------
    float rateOfAttackTimer = 0;
    float disableAimAfterAttackTimer = 0;
    float currentNoiseRadius = 0;
    float _scatter = 0;
    float aimingSpeed = 1;
    float aimTimer = 0, crouchTimer = 0;
    bool setCrouchHandsFirstly = true;
    bool activateMeleeTimer = false;
    int animationIndex = 0, crouchAnimationIndex = 0, lastAttackAnimationIndex = -1,
        lastCrouchAttackAnimationIndex = -1;
    int numberOfUsedHands = 2;
    float rateOfAttackLimit = 0;
    IKHelper::HandsPositions RightHandPositions, LeftHandPositions;
    // The stance the hand targets are in or gliding to (Norm, Aim, Wall, Crouch).
    IKHelper::IkDebugMode handsStance = IKHelper::IkDebugMode::Norm;

    FENNICK_FIELDS(Controller, FENNICK_STATE(WeaponManager), FENNICK_STATE(OriginalScript), ScopeScreen,
                   FENNICK_STATE(IkObjects), FENNICK_STATE(BodyObjects), Attacks, IkSlots, DebugMode, currentAttack,
                   scopeDepth, aimTextureDepth, FENNICK_STATE(BarrelRotationSpeed), weight, DropWeaponAudio,
                   PickUpWeaponAudio, characterAnimations, weaponImage, blipImage, AimCrosshairTexture, WeaponInfos,
                   FENNICK_STATE(CurrentWeaponInfo), FENNICK_STATE(Direction), FENNICK_STATE(LastDirection),
                   projectSettings, bulletTypeInspectorTab, settingsSlotIndex, FENNICK_STATE(lastSettingsSlotIndex),
                   ActiveDebug, PickUpWeapon, inspectorCanvas, autoReload, aimForAttack,
                   FENNICK_STATE(canUseValuesInAdjustment), switchToFpCamera, wasSetSwitchToFP, useScope, useAimTexture,
                   FENNICK_STATE(isReloadEnabled), FENNICK_STATE(reloadProcessHasBeenStarted),
                   FENNICK_STATE(attackAudioPlay), FENNICK_STATE(isAimEnabled), FENNICK_STATE(uiButtonAttack),
                   activeAimMode, FENNICK_STATE(canAttack), canDrawGrenadesPath, FENNICK_STATE(setHandsPositionsAim),
                   FENNICK_STATE(setHandsPositionsObjectDetection), FENNICK_STATE(setHandsPositionsCrouch),
                   enableObjectDetectionMode, isShotgun, FENNICK_STATE(aimWhileJumping),
                   FENNICK_STATE(correctHandsPosition), FENNICK_STATE(CanUseIK), FENNICK_STATE(CanUseElbowIK),
                   FENNICK_STATE(CanUseWallIK), FENNICK_STATE(CanUseCrouchIK), FENNICK_STATE(CanUseAimIK),
                   FENNICK_STATE(hasAimIKChanged), FENNICK_STATE(hasWallIKChanged), FENNICK_STATE(hasCrouchIKChanged),
                   FENNICK_STATE(DetectObject), pinLeftObject, isMultiplayerWeapon, FENNICK_STATE(tempCamera),
                   FENNICK_STATE(bulletHitsDecals), FENNICK_STATE(playNoAmmoSound),
                   FENNICK_STATE(aimWasSetBeforeAttack), FENNICK_STATE(aimTimeout), FENNICK_STATE(applyChanges),
                   FENNICK_STATE(startReload), FENNICK_STATE(ActiveCrouchHands),
                   FENNICK_STATE(activeAimByGamepadButton), FENNICK_STATE(firstTake),
                   FENNICK_STATE(canUseSmoothWeaponRotation), FENNICK_STATE(rateOfAttackTimer),
                   FENNICK_STATE(disableAimAfterAttackTimer), FENNICK_STATE(currentNoiseRadius),
                   FENNICK_STATE(_scatter), aimingSpeed, FENNICK_STATE(aimTimer), FENNICK_STATE(crouchTimer),
                   FENNICK_STATE(setCrouchHandsFirstly), FENNICK_STATE(activateMeleeTimer),
                   FENNICK_STATE(animationIndex), FENNICK_STATE(crouchAnimationIndex),
                   FENNICK_STATE(lastAttackAnimationIndex), FENNICK_STATE(lastCrouchAttackAnimationIndex),
                   numberOfUsedHands, FENNICK_STATE(rateOfAttackLimit), FENNICK_STATE(RightHandPositions),
                   FENNICK_STATE(LeftHandPositions), FENNICK_STATE(handsStance))

    // ---- Run-time state (not level data) ------------------------------------------------------------
    P::KeptRaycastHit Hit;  // hit of the last main shot

    // ---- Life cycle ---------------------------------------------------------------------------------
    void onEnable() override;
    void onStart() override;
    void onFrame() override;

    // ---- Input and attacks ----------------------------------------------------------------------------
    void CheckButtons();
    // Requests ("Single" or "Auto") or releases an attack.
    void Attack(bool isAttack, const std::string& type);
    // Runs the routine of the current attack kind.
    void SwitchAttack(const std::string& type);
    // Next fire mode, or next attack mode.
    void ChangeAttack();
    // Copies the current fire mode's values into the attack.
    void ChangeBulletType();
    // Toggles aiming.
    void Aim(bool instantly, bool notSendToMultiplayer, bool gamepadInput);
    void PlayNoAmmoSound();
    // Creates (when missing) and places the hand targets.
    void SetIK();

    // ---- Attack kinds -----------------------------------------------------------------------------------
    void BulletAttack();
    // Fires the rocket in the tube, or a grenade from the launcher's muzzle.
    void RocketAttack();
    // Starts a throw of the held grenade; one throw at a time.
    void ThrowGrenade(bool fullBody);
    // Releases the held grenade now (once per throw, with grenades left).
    void LaunchGrenade();
    bool grenadeThrowPending() const { return grenadePending_; }
    // Burns fuel and shows the flame while held; off stops the sound and the volume.
    void FireAttack();
    void FireAttackOff();
    void MeleeAttack();
    void MeleeAttackOff();
    // The launch velocity of a grenade from `origin`: toward the cursor point in
    // locked top-down views, else along the camera. False (and zero) when the
    // attack's flight speed is not positive; `log` tells why.
    bool GrenadeLaunchVelocity(const P::Vec3& origin, P::Vec3& velocity, bool log);

    // ---- Reload -----------------------------------------------------------------------------------------
    void Reload();
    void PlayReloadAudio();
    // Hides the magazine and shows a working copy that can be dropped.
    void HideAndCreateNewMagazine();

    // ---- Placement ---------------------------------------------------------------------------------------
    // Pulls the weapon back while an obstacle is in front of it, and brings it
    // forward again when the way is clear.
    void CheckWall();
    // Third person: glides the hands to the crouch grip while the holder
    // crouches, back to the standing one when it stands.
    void CrouchHands();

    // ---- Delayed routines ----------------------------------------------------------------------------------
    P::Routine SetIKTimeout();
    P::Routine SetAimBeforeAttackTimeout(std::string type);
    P::Routine WalkWithWeaponTimeout();
    P::Routine ReloadTimeout();
    P::Routine ReloadProcess();
    P::Routine DisableAnimation();
    P::Routine FullBodyGrenadeLaunch();
    P::Routine FlyGrenade();

    // ---- Queries ------------------------------------------------------------------------------------------
    // The current attack, or none when the list is empty or the index is out of range.
    WeaponsHelper::Attack* currentAttackRecord();
    const WeaponsHelper::Attack* currentAttackRecord() const;
    bool currentAttackIs(WeaponsHelper::TypeOfAttack type) const;
    // The settings slot in use: an index beyond CurrentWeaponInfo falls back
    // to 0 with one warning; none when the list is empty.
    WeaponsHelper::WeaponInfo* currentWeaponInfo();
    // The holder, when set and alive.
    Scripts::Controller* holder() const;
    // The holder's animation controller, if any.
    P::AnimationController* holderAnimator() const;
    // Layer 1 or 2 of the holder's animation is in `state`.
    bool weaponLayersIn(std::string_view state) const;
    // The sound source of the weapon, if it has one.
    P::SoundSource* soundSource() const;

    // ---- Missing parts ------------------------------------------------------------------------------------
    // A step that needs a missing part is skipped; each kind is reported once per weapon.
    enum MissingPart : unsigned { kWarnedNoProbe = 1u << 0, kWarnedNoHandTargets = 1u << 1 };
    void warnOnce(MissingPart part, const std::string& message);

private:
    bool acceptsAttack() const;
    void startReloadNow();
    void handChange(const WeaponsHelper::WeaponInfo::Stance& from);
    bool warnedSlotFallback_ = false;
    bool grenadePending_ = false;   // a throw waits for its release
    bool flameWarned_ = false;      // the flame's missing parts are reported once per burst
    unsigned warnedMissing_ = 0;
    bool uiButtonWasHeld_ = false;  // the on-screen attack button's last state
    int reloadAttack_ = 0;          // the attack whose magazine the running reload fills
    P::RoutineHandle aimBeforeAttack_;
};

}  // namespace Halvenmark::Fennick::Scripts
