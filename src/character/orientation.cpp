// Body orientation and the view-mode switch requests: the whole body toward
// the camera while moving or aiming, the upper body toward the rig's aim
// point within limits, and the player's and the rig's switch requests.

#include "character/controller.hpp"

#include "camera/camera_controller.hpp"
#include "character/view_modes.hpp"
#include "inventory/inventory_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;

// Layer-0 states in which the body follows the move direction while not aiming.
constexpr std::string_view kWalkingStates[] = {"Walk_Forward",    "Walk_Forward_Start", "Walk_Start_90_L",
                                               "Walk_Start_90_R", "Run_Forward",        "Run_Start",
                                               "Run_Start_90_L",  "Run_Start_90_R"};

bool isOneOf(const P::StateInfo& state, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(), [&](std::string_view n) { return state.is(n); });
}

}  // namespace

// The body turns toward this yaw, in degrees. The last fallback is the character's own yaw, so
// without a camera the difference taken in SnapAlignCharacterWithCamera is zero and the body keeps
// its heading.
float Controller::rigYaw() const {
    if (CameraController && CameraController->MainCamera) return CameraController->MainCamera->eulerAngles().y;
    if (const P::Transform* camera = cameraTransform()) return camera->eulerAngles().y;
    return transform().eulerAngles().y;
}

// ---- Switch requests --------------------------------------------------------------------------

void Controller::ChangeCameraType() {
    // A request that fails one of these checks is dropped, not queued, so the caller has to ask
    // again.
    if (isPause && !AdjustmentScene) return;
    if (isJump || (anim && anim->getBool("Pause"))) return;
    WeaponController* weapon = weaponInHand();
    if (weapon && weapon->isReloadEnabled) return;
    if (changeCameraTypeTimeout <= 1) return;
    if (weapon && !weapon->setHandsPositionsAim) return;
    // In deep aim the request only ends deep aim and the view mode stays. The timeout is not
    // reset, so this does not hold back the next request.
    if (CameraController && CameraController->deepAim) {
        CameraController->deepAim = false;
        if (weapon) weapon->Aim(false, false, false);
        return;
    }

    const CharacterHelper::CameraParameters& cp = CameraParameters;
    const bool aiming = weapon && weapon->isAimEnabled;
    const bool topDownAims = cp.lockCamera || cp.alwaysTDAim;
    // Raising the weapon must end before the switch; the routine waits for the hands.
    auto lowerThenSwitch = [&](CameraType to) {
        // The weapon is not tested here because each path to this lambda has already found one,
        // through aiming or through the check in toThirdPerson.
        weapon->Aim(true, false, false);
        startRoutine("ChangeCameraTimeout", ChangeCameraTimeout(to));
    };
    auto toThirdPerson = [&](CameraType from) {
        if (weapon && cp.alwaysTPAim) lowerThenSwitch(CameraType::ThirdPerson);
        else ViewModes::SwitchCamera(from, CameraType::ThirdPerson, *this);
    };

    // With all three modes active and tdModeLikeTp off, the order is third person, first person,
    // top-down, then third person again. An inactive mode is passed over: without first person,
    // third person and top-down alternate.
    switch (TypeOfCamera) {
        case CameraType::ThirdPerson:
            if (cp.activeFP)
                ViewModes::SwitchCamera(CameraType::ThirdPerson,
                                        tdModeLikeTp ? CameraType::ThirdPerson : CameraType::FirstPerson, *this);
            else if (cp.activeTD && aiming && topDownAims)
                lowerThenSwitch(CameraType::TopDown);
            else if (cp.activeTD)
                ViewModes::SwitchCamera(CameraType::ThirdPerson,
                                        tdModeLikeTp ? CameraType::ThirdPerson : CameraType::TopDown, *this);
            break;
        case CameraType::TopDown:
            if (cp.activeTP) toThirdPerson(CameraType::TopDown);
            else if (cp.activeFP) ViewModes::SwitchCamera(CameraType::TopDown, CameraType::FirstPerson, *this);
            break;
        case CameraType::FirstPerson:
            if (cp.activeTD && aiming && topDownAims) lowerThenSwitch(CameraType::TopDown);
            else if (cp.activeTD) ViewModes::SwitchCamera(CameraType::FirstPerson, CameraType::TopDown, *this);
            else if (cp.activeTP) toThirdPerson(CameraType::FirstPerson);
            break;
    }
    // Reset even when no other mode was active or the routine is still waiting for the hands, so
    // the next request has to wait in those cases too.
    changeCameraTypeTimeout = 0;
}

void Controller::ChangeCameraType(CharacterHelper::CameraType type) {
    if (isPause && !AdjustmentScene) return;
    if (changeCameraTypeTimeout <= 0.5f) return;
    if (WeaponController* weapon = weaponInHand(); weapon && !weapon->setHandsPositionsAim) return;
    changeCameraTypeTimeout = 0;
    ViewModes::SwitchCamera(TypeOfCamera, type, *this);
}

P::Routine Controller::ChangeCameraTimeout(CharacterHelper::CameraType type) {
    while (true) {
        // Fetched anew each frame, so the wait also ends when the weapon is no longer in hand.
        WeaponController* weapon = weaponInHand();
        if (!weapon || weapon->setHandsPositionsAim) break;
        co_await P::NextFrame{};
    }
    if (type == CameraType::TopDown && tdModeLikeTp) type = CameraType::ThirdPerson;
    // TypeOfCamera is read after the wait, so the switch starts from the mode in force now, not
    // the one at the time of the request.
    ViewModes::SwitchCamera(TypeOfCamera, type, *this);
}

// ---- Whole body ----------------------------------------------------------------------------------

void Controller::SnapAlignCharacterWithCamera() {
    if (!anim) return;
    const float dt = time().deltaTime;
    P::Transform& t = transform();
    const P::Vec3 e = t.eulerAngles();
    const P::StateInfo base = anim->currentState(0);
    const bool aim = anim->getBool("Aim");
    const bool allDirections = anim->getBool("Movement in All Directions");
    const bool walking = std::any_of(std::begin(kWalkingStates), std::end(kWalkingStates),
                                     [&](std::string_view n) { return base.is(n); });

    if ((!aim && walking) || base.is("Crouch_Walk_Forward")) {
        // At 135 degrees or more to either side the rotation is left alone in these walking
        // states.
        if (std::abs(angleBetweenCharacterAndCamera) < 135)
            t.setRotation(P::slerp(t.rotation(), P::fromEuler(e.x, e.y + angleBetweenCharacterAndCamera, e.z), dt * 3));
    } else if ((std::abs(MoveVector.x) > 0.8f || std::abs(MoveVector.z) > 0.8f) &&
               (aim || TypeOfCamera == CameraType::FirstPerson ||
                (TypeOfCamera == CameraType::TopDown && !CameraParameters.lockCamera) || allDirections)) {
        // Adding the signed difference keeps the target on the short way round: a body at 350 with
        // the rig at 10 aims for 370, the same heading as 10. In a frame of 0.02 s the slerp
        // covers a tenth of the remaining angle, so the turn slows as it closes in.
        t.setRotation(P::slerp(t.rotation(), P::fromEuler(e.x, e.y + P::deltaAngle(e.y, rigYaw()), e.z), dt * 5));
    } else if (aim || allDirections || TypeOfCamera == CameraType::TopDown || base.is("Falling Loop")) {
        float yaw = e.y + P::deltaAngle(e.y, rigYaw());
        // Unaimed movement under a locked top-down camera fails the condition above, unless
        // movement in all directions is set, and arrives here, where the body faces the aim point
        // instead of the rig's yaw.
        if (lockedTopDown() && CameraController && CameraController->BodyLookAt)
            yaw = e.y + Helper::AngleBetween(t.forward(), CameraController->BodyLookAt->position() - t.position());
        t.setRotation(P::slerp(t.rotation(), P::fromEuler(e.x, yaw, e.z), dt * 5));
    }
    CurrentRotation = t.rotation();
}

// ---- Upper body ---------------------------------------------------------------------------------------

void Controller::BodyLookAt(P::Transform& bodyLookAt) {
    if (!DirectionObject) return;
    const float dt = time().deltaTime;
    // The limits are eased here only for characters that are not multiplayer ones. For the others
    // the clamp below uses whatever the limit fields already hold.
    if (!isMultiplayerCharacter) {
        WeaponController* weapon = weaponInHand();
        // An attack index outside the list counts as not melee, which also keeps the lookup in
        // range.
        const bool melee = weapon && weapon->currentAttack >= 0 &&
                           weapon->currentAttack < static_cast<int>(weapon->Attacks.size()) &&
                           weapon->Attacks[static_cast<std::size_t>(weapon->currentAttack)].AttackType ==
                               WeaponsHelper::TypeOfAttack::Melee;
        const bool aim = anim && anim->getBool("Aim");
        // Top-down view lets a melee weapon turn the upper body too. The other views need a
        // non-melee attack together with aiming or alwaysTPAim.
        const bool mayTurn = weapon && WeaponManager && WeaponManager->hasAnyWeapon &&
                             (TypeOfCamera == CameraType::TopDown || (CameraParameters.alwaysTPAim && !melee) ||
                              (aim && !melee));
        const bool turns = mayTurn && (!isCrouch || aim ||
                                       (anim && isOneOf(anim->currentState(0), {"Crouch_Aim_Idle", "Crouch_Aim_Turn_90_L",
                                                                                "Crouch_Aim_Turn_90_R"})));
        if (turns) {
            const float cameraAngle = anim ? anim->getFloat("CameraAngle") : 0.0f;
            // From 45 degrees of camera angle on, the limits open at a third of the speed, so the
            // upper body swings round more slowly.
            const float rate = std::abs(cameraAngle) < 45 ? dt * 3 : dt;
            const bool topDown = TypeOfCamera == CameraType::TopDown;
            // Third person has no pair of its own here and shares the first-person limits.
            const float xMin = topDown ? CameraParameters.tdXLimitMin : CameraParameters.fpXLimitMin;
            const float xMax = topDown ? CameraParameters.tdXLimitMax : CameraParameters.fpXLimitMax;
            // The limits move gradually, not the angle itself, and the clamp below lets the body
            // reach a little further each frame. Starting at 0 with a rate of 0.06, the first step
            // opens this one to 3.6 degrees.
            bodyRotationUpLimit_y = P::lerp(bodyRotationUpLimit_y, 60, rate);
            bodyRotationDownLimit_y = P::lerp(bodyRotationDownLimit_y, -60, rate);
            bodyRotationUpLimit_x = P::lerp(bodyRotationUpLimit_x, xMax + 30, rate);
            bodyRotationDownLimit_x = P::lerp(bodyRotationDownLimit_x, xMin, rate);
        } else {
            // Closing all four limits toward zero brings the upper body back through the same
            // clamp, faster when crouched with a weapon.
            const float a = weapon && isCrouch ? 10.0f : 3.0f;
            bodyRotationUpLimit_y = P::lerp(bodyRotationUpLimit_y, 0, a * dt);
            bodyRotationDownLimit_y = P::lerp(bodyRotationDownLimit_y, 0, a * dt);
            bodyRotationUpLimit_x = P::lerp(bodyRotationUpLimit_x, 0, a * dt);
            bodyRotationDownLimit_x = P::lerp(bodyRotationDownLimit_x, 0, a * dt);
        }
    }

    const P::Vec3 pivot = DirectionObject->position();
    const P::Vec2 difference = Helper::AngleBetween(bodyLookAt.position() - pivot, *DirectionObject);
    const float yaw = std::max(bodyRotationDownLimit_y, std::min(difference.y, bodyRotationUpLimit_y));
    float pitch = difference.x;
    // Only pitch decides this flag; a clamped yaw does not set it. With an upper limit of 70, a
    // pitch of 80 becomes 70 and sets it, while exactly 70 leaves it false.
    bodyLimit = true;
    if (pitch > bodyRotationUpLimit_x) pitch = bodyRotationUpLimit_x;
    else if (pitch < bodyRotationDownLimit_x) pitch = bodyRotationDownLimit_x;
    else bodyLimit = false;

    // The adjustment scene still updates the limits and bodyLimit but leaves the pose alone. Yaw
    // comes first, and the pitch axis is read only after that turn, so the two calls cannot be
    // swapped freely.
    if (!AdjustmentScene && BodyObjects.TopBody) {
        BodyObjects.TopBody->rotateAround(pivot, P::kUp, -yaw);
        BodyObjects.TopBody->rotateAround(pivot, DirectionObject->right(), -pitch);
    }
}

void Controller::BodyRotate() {
    if (DebugMode || !BodyObjects.TopBody) return;
    P::Transform& top = *BodyObjects.TopBody;
    P::Transform& t = transform();
    const P::Vec3 local = top.localEulerAngles();
    BodyLocalEulerAngles = P::Vec3(P::wrap180(local.x), P::wrap180(local.y), local.z);

    const P::Vec3 e = t.eulerAngles();
    // The yaw offset that TopBodyOffset adds is taken out, so that fixed twist does not count as
    // the upper body leading.
    const float d = P::deltaAngle(e.y, top.eulerAngles().y - CharacterOffset.yRotationOffset);
    // Only the excess is passed to the legs: a lead of 70 turns the body by 20, and -70 turns it
    // by -20.
    if (TypeOfCamera == CameraType::FirstPerson && std::abs(d) > 50) {
        // The upper body leads the legs by at most 50 degrees.
        RotationAngle = P::fromEuler(e.x, e.y + (d > 50 ? d - 50 : d + 50), e.z);
        t.setRotation(RotationAngle);
    }

    // Read after the possible turn above. The signed difference handles the wrap at 360: hips at
    // 350 and spine at 10 give 20.
    hipsAngleX = t.eulerAngles().x;
    spineAngleX = top.eulerAngles().x - CharacterOffset.xRotationOffset;
    middleAngleX = P::deltaAngle(hipsAngleX, spineAngleX);
}

void Controller::TopBodyOffset() {
    if (!BodyObjects.TopBody) return;
    P::Transform& top = *BodyObjects.TopBody;
    const CharacterHelper::CharacterOffset& o = CharacterOffset;
    // Here the offsets are set as absolute angles, so repeated calls do not add up and the pose
    // shows exactly the values being adjusted.
    if (AdjustmentScene) {
        top.setEulerAngles(P::Vec3(o.xRotationOffset, o.yRotationOffset, o.zRotationOffset));
        return;
    }
    // These turns add to the current pose on each call. Each axis is already tilted by the turn
    // before it, so changing the order changes the resulting pose.
    top.rotate(P::kRight, o.xRotationOffset, P::Space::Self);
    top.rotate(P::kUp, o.yRotationOffset, P::Space::Self);
    top.rotate(P::kForward, o.zRotationOffset, P::Space::Self);
}

}  // namespace Halvenmark::Fennick::Scripts
