// Locomotion: move input to capsule movement and animation parameters, the
// ground, slope and obstacle probes, gravity, jumping, sprinting, crouching
// and root motion.

#include "character/controller.hpp"

#include "camera/camera_controller.hpp"
#include "character/ground_probes.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/input_helper.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;

// CurrentMoveDirection clears these flags on each pass before it sets the current one. A name that
// flagOf can return but this table lacks would stay true after its direction has ended.
constexpr const char* kDirectionFlags[] = {"Forward", "ForwardRight", "ForwardLeft",   "Left",
                                           "Right",   "BackwardLeft", "BackwardRight", "Backward"};

// Maps a direction to its animator flag. Stationary gives a null pointer, which the caller tests,
// so standing still leaves all eight flags false.
const char* flagOf(Controller::Direction d) {
    using D = Controller::Direction;
    switch (d) {
        case D::Forward: return "Forward";
        case D::Backward: return "Backward";
        case D::Left: return "Left";
        case D::Right: return "Right";
        case D::ForwardLeft: return "ForwardLeft";
        case D::ForwardRight: return "ForwardRight";
        case D::BackwardLeft: return "BackwardLeft";
        case D::BackwardRight: return "BackwardRight";
        case D::Stationary: return nullptr;
    }
    return nullptr;
}

}  // namespace

// ---- Capsule -------------------------------------------------------------------------------

void Controller::moveCapsule(const P::Vec3& displacement) {
    // Falls back to shifting the transform itself when the capsule is absent or inactive, so
    // callers can pass a displacement without checking first.
    if (CharacterController && CharacterController->isActiveAndEnabled()) CharacterController->move(displacement);
    else transform().setPosition(transform().position() + displacement);
}

void Controller::setCapsuleCenterY(float y) {
    if (!CharacterController) return;
    CharacterController->center.y = y;
    CharacterController->refreshShape();
}

// ---- Ground probes ---------------------------------------------------------------------------

void Controller::HeightDetection() {
    // A defaultHeight of -1 switches the probes off, and the animator flags then keep their last
    // values.
    if (defaultHeight == -1 || !anim) return;
    const bool onFloor = CharacterController &&
                         GroundProbes::CheckIfGrounded(transform(), *CharacterController, Helper::layerMask());
    anim->setBool("OnFloor", onFloor);

    // Landing counts only once the ascent is over. In the first frames of a jump the ground probe
    // can still report the floor, and without the flyingUp test the jump would be cancelled there.
    // SmoothIKSwitch goes back to 1 here after Jump has set it to 0.
    if (onFloor && anim->getBool("Jump") && !flyingUp) {
        isJump = false;
        SmoothIKSwitch = 1;
        flyingUp = false;
        anim->setBool("Jump", false);
        if (WeaponController* weapon = weaponInHand(); weapon && weapon->aimWhileJumping)
            startRoutine("SetHandsAfterJumpTimeout", SetHandsAfterJumpTimeout());
    }

    if (!BodyObjects.Hips) return;
    // Looks at the ground two units ahead of the hips, not under them, so a drop is noticed before
    // the character stands over it.
    const P::Vec3 from = BodyObjects.Hips->position() + transform().forward() * 2.0f;
    P::RaycastHitInfo below;
    if (P::Physics::raycast(*scene(), from, -P::kUp, below, 100, Helper::layerMask())) {
        heightInfo = below;
        if (below.distance > defaultHeight + 1) {
            // FallingHeight is taken only while OnFloorForward is still true, just before the flag
            // is cleared. It therefore holds the depth seen when the drop came up, and later
            // frames of the same drop do not overwrite it.
            if (anim->getBool("OnFloorForward")) anim->setFloat("FallingHeight", below.distance);
            anim->setBool("OnFloorForward", false);
        } else {
            anim->setBool("OnFloorForward", true);
        }
    } else {
        anim->setBool("OnFloorForward", false);
    }
}

P::Routine Controller::SetHandsAfterJumpTimeout() {
    co_await P::WaitSeconds{0.7f};
    WeaponController* weapon = weaponInHand();
    if (!weapon) co_return;
    WeaponsHelper::IKObjects& targets = weapon->IkObjects;
    // The left target becomes a child of the right one first, so it is carried along when the
    // right one is placed on the hand below.
    if (targets.LeftObject && targets.RightObject) targets.LeftObject->setParent(targets.RightObject.get());
    if (targets.RightObject) {
        if (BodyObjects.TopBody) targets.RightObject->setParent(BodyObjects.TopBody.get());
        if (BodyObjects.RightHand) {
            // The offset is multiplied on the right of the hand's rotation, so it turns in the
            // hand's own axes. Without a handDirectionObject the target takes the hand's rotation
            // unchanged.
            const P::Quat turn = handDirectionObject ? P::fromEuler(CharacterOffset.handsDirectionObjRotation)
                                                     : P::identityQuat();
            targets.RightObject->setPositionAndRotation(BodyObjects.RightHand->position(),
                                                        BodyObjects.RightHand->rotation() * turn);
        }
    }
    weapon->setHandsPositionsAim = false;
    weapon->aimWhileJumping = false;
    if (anim) anim->setBool("CanWalkWithWeapon", false);
}

// ---- Move input --------------------------------------------------------------------------------

void Controller::GetLocomotionInput() {
    // Builds this frame's directionVector, MoveVector and CheckCollisionVector, which
    // ProcessMotion then rotates and scales in place. It therefore has to run before ProcessMotion
    // in each frame.
    if (!anim) return;
    const float dt = time().deltaTime;
    directionVector = P::Vec3(0);

    if (isPause) {
        anim->setFloat("Horizontal", 0, 0.3f, dt);
        anim->setFloat("Vertical", 0, 0.3f, dt);
        Sprint(false, "press");
        return;
    }

    hasMoveButtonPressed = false;
    const P::InputState& in = input();
    // Input sources are tried in order: touch, then the stick, then the keyboard. A stick axis
    // beyond 0.1 therefore hides the movement keys for that frame.
    const float axisX = in.getAxis(axisName(AxisSlots::MoveHorizontal));
    const float axisY = in.getAxis(axisName(AxisSlots::MoveVertical));
    if (touchMode()) {
        Scripts::UIManager* ui = UIManager.get();
        InputHelper::CheckMobileJoystick(ui ? ui->moveStick.get() : nullptr, ui ? ui->moveStickOutline.get() : nullptr,
                                         touchId, ui, MobileTouchjPointA, MobileTouchjPointB, MobileMoveStickDirection,
                                         this);
        directionVector = P::Vec3(MobileMoveStickDirection.x, 0, MobileMoveStickDirection.y);
    } else if (std::abs(axisX) > 0.1f || std::abs(axisY) > 0.1f) {
        float x = axisX, y = axisY;
        if (axisInverted(AxisSlots::MoveHorizontal)) x = -x;
        if (axisInverted(AxisSlots::MoveVertical)) y = -y;
        if (std::abs(x) > 0.1f || std::abs(y) > 0.1f) {
            if (!anim->getBool("Move")) anim->setBool("MoveButtonHasPressed", true);
            hasMoveButtonPressed = true;
        }
        directionVector = P::Vec3(x, 0, y);
    } else if (_keyboardCodes.size() >= kKeyboardSlotCount) {
        // Direction vectors are in the character's frame, with x to the right and z forward,
        // except under a locked top-down camera, where they are taken as world directions.
        const struct {
            ActionSlot action;
            P::Vec3 direction;
        } keys[] = {{ActionSlots::MoveForward, P::kForward},
                    {ActionSlots::MoveRight, P::kRight},
                    {ActionSlots::MoveBackward, -P::kForward},
                    {ActionSlots::MoveLeft, -P::kRight}};
        for (const auto& key : keys) {
            const P::KeyCode code = _keyboardCodes[static_cast<std::size_t>(key.action.keyboard)];
            if (in.getKeyDown(code)) {
                clickMoveButton = true;
                anim->setBool("MoveButtonHasPressed", false);
            }
            if (in.getKey(code)) {
                // Held keys add up. Forward and right give (1, 0, 1) with length 1.41, which
                // ProcessMotion cuts back to 1; forward and backward cancel to zero although
                // hasMoveButtonPressed stays true.
                directionVector += key.direction;
                hasMoveButtonPressed = true;
            }
            if (in.getKeyUp(code)) {
                clickMoveButton = false;
                directionVector += key.direction;
                if (!anim->getBool("Move")) anim->setBool("MoveButtonHasPressed", true);
            }
        }
    }

    anim->setBool("PressMoveAxis", hasMoveButtonPressed);

    // Noise: frozen while an attack plays on a weapon layer.
    if (!anim->currentState(1).is("Attack") && !anim->currentState(2).is("Attack")) {
        float target;
        if (hasMoveButtonPressed) {
            // Sprint takes precedence over crouch. Grass halves the moving noise but not the idle
            // noise.
            target = isSprint ? SprintMovementNoise : isCrouch ? CrouchMovementNoise : MovementNoise;
            if (inGrass) target /= 2;
        } else {
            target = isCrouch ? CrouchIdleNoise : IdleNoise;
        }
        // Eases toward the target instead of jumping to it: at a frame time of 0.02 s, a tenth of
        // the remaining gap is closed per frame.
        noiseRadius = P::lerp(noiseRadius, target, dt * 5);
    }

    // Kept apart from MoveVector so that the obstacle probe follows the raw input and not the
    // damped motion. The length is of no use later, because ProcessMotion normalizes it.
    CheckCollisionVector = directionVector * 100.0f;

    // ProcessMotion clears CanMove when an obstacle blocks the way, so on the next frame the
    // animation parameters fade to zero instead of walking on the spot.
    if (CanMove) {
        if (hasMoveButtonPressed && TypeOfCamera == CameraType::FirstPerson) {
            anim->setFloat("Horizontal", directionVector.x, 0.1f, dt);
            anim->setFloat("Vertical", directionVector.z, 0.1f, dt);
            // The damped animator values are read back as the movement, so the capsule picks up
            // speed together with the animation blend.
            MoveVector = P::Vec3(anim->getFloat("Horizontal"), 0, anim->getFloat("Vertical"));
        } else if (hasMoveButtonPressed) {
            P::Vec3 v = directionVector;
            // With a locked top-down camera the input is a world direction. The animator needs it
            // relative to where the body faces, while MoveVector is turned back to world space;
            // that is why ProcessMotion leaves it unrotated.
            if (lockedTopDown()) v = transform().inverseTransformDirection(v);
            anim->setFloat("Horizontal", v.x, 0.5f, dt);
            anim->setFloat("Vertical", v.z, 0.5f, dt);
            MoveVector = lockedTopDown() ? transform().transformDirection(v)
                                         : P::Vec3(anim->getFloat("Horizontal"), 0, anim->getFloat("Vertical"));
        } else {
            anim->setFloat("Horizontal", directionVector.x, 0.2f, dt);
            anim->setFloat("Vertical", directionVector.z, 0.2f, dt);
            MoveVector = directionVector;
        }
    } else {
        anim->setFloat("Horizontal", 0, 0.5f, dt);
        anim->setFloat("Vertical", 0, 0.5f, dt);
    }

    WeaponController* weapon = weaponInHand();
    if (clickMoveButton && weapon && weapon->isAimEnabled && isCrouch && TypeOfCamera == CameraType::ThirdPerson)
        weapon->Aim(true, false, false);

    const P::Vec3 mirrored(-directionVector.x, directionVector.y, directionVector.z);
    angleBetweenCharacterAndCamera =
        Helper::AngleBetween(transform().transformDirection(mirrored),
                             cameraTransform() ? cameraTransform()->forward() : transform().forward());
    anim->setFloat("Angle", angleBetweenCharacterAndCamera);

    // Move is switched on only when MoveVector passes 0.2 on one axis, but off as soon as input
    // stops. In first person, a tap that brings the damped value to just 0.15 does not start the
    // walk.
    if (!hasMoveButtonPressed) {
        anim->setBool("Move", false);
    } else if (std::abs(MoveVector.x) > 0.2f || std::abs(MoveVector.z) > 0.2f) {
        anim->setBool("MoveButtonHasPressed", false);
        anim->setBool("Move", true);
        clickMoveButton = false;
    }

    if (SmoothCameraWhenMoving && CameraController) {
        // Camera distance by state: 7 sprinting on the move, 6 moving, 5.5 standing with sprint
        // on, and 5 otherwise.
        float target = 5;
        if (hasMoveButtonPressed) target = isSprint ? 7.0f : 6.0f;
        else if (isCrouch) target = 5;
        else if (isSprint) target = 5.5f;
        CameraController->cameraMovementDistance = P::lerp(CameraController->cameraMovementDistance, target, dt * 3);
    }

    CurrentMoveDirection();
}

// Uses the animator without a check and reads directionVector, so it must be called where
// GetLocomotionInput calls it: after the null test and once the input is complete.
void Controller::CurrentMoveDirection() {
    for (const char* flag : kDirectionFlags) anim->setBool(flag, false);
    const P::Vec3& d = directionVector;
    if (lockedTopDown()) {
        if (std::abs(d.x) < 0.01f && std::abs(d.z) < 0.01f) {
            MoveDirection = Direction::Stationary;
        } else {
            const float a = Helper::AngleBetween(transform().forward(), d);
            // The angle is cut into eight sectors of about 45 degrees. For example, 50 lies
            // between 23 and 68 and gives ForwardRight, while exactly -23 falls to ForwardLeft.
            // Backward takes what remains, above 158 or at most -158.
            if (a > -23 && a <= 23) MoveDirection = Direction::Forward;
            else if (a > 23 && a <= 68) MoveDirection = Direction::ForwardRight;
            else if (a > 68 && a <= 113) MoveDirection = Direction::Right;
            else if (a > 113 && a <= 158) MoveDirection = Direction::BackwardRight;
            else if (a > -68 && a <= -23) MoveDirection = Direction::ForwardLeft;
            else if (a > -113 && a <= -68) MoveDirection = Direction::Left;
            else if (a > -158 && a <= -113) MoveDirection = Direction::BackwardLeft;
            else MoveDirection = Direction::Backward;
        }
    } else if (d.z > 0) {
        // The sign of x alone decides, with no dead zone: a stick at x 0.05 and z 0.9 already
        // counts as ForwardRight.
        MoveDirection = d.x < 0 ? Direction::ForwardLeft : d.x > 0 ? Direction::ForwardRight : Direction::Forward;
    } else if (d.z < 0) {
        MoveDirection = d.x < 0 ? Direction::BackwardLeft : d.x > 0 ? Direction::BackwardRight : Direction::Backward;
    } else {
        MoveDirection = d.x < 0 ? Direction::Left : d.x > 0 ? Direction::Right : Direction::Stationary;
    }
    if (const char* flag = flagOf(MoveDirection)) anim->setBool(flag, true);
}

// ---- Speed -----------------------------------------------------------------------------------

float Controller::ChoiceSpeed(float norm, float run, float crouch) const {
    // Sprint wins over crouch if both are set.
    return isSprint ? run : isCrouch ? crouch : norm;
}

// Diagonals use the forward or backward speed, not the lateral one. speedDevider must not be zero;
// a speed of 6 with a divider of 2 gives 3.
float Controller::MoveSpeed(const CharacterHelper::Speeds& s) const {
    float speed = 0;
    switch (MoveDirection) {
        case Direction::Forward:
        case Direction::ForwardLeft:
        case Direction::ForwardRight:
            speed = ChoiceSpeed(s.NormForwardSpeed, s.RunForwardSpeed, s.CrouchForwardSpeed);
            break;
        case Direction::Backward:
        case Direction::BackwardLeft:
        case Direction::BackwardRight:
            speed = ChoiceSpeed(s.NormBackwardSpeed, s.RunBackwardSpeed, s.CrouchBackwardSpeed);
            break;
        case Direction::Left:
        case Direction::Right:
            speed = ChoiceSpeed(s.NormLateralSpeed, s.RunLateralSpeed, s.CrouchLateralSpeed);
            break;
        case Direction::Stationary: speed = 0; break;
    }
    return speed / speedDevider;
}

// ---- Motion -------------------------------------------------------------------------------------

void Controller::ProcessMotion() {
    if (isPause || !anim) return;
    const float dt = time().deltaTime;
    const P::Transform* camera = cameraTransform();
    auto byCamera = [&](const P::Vec3& v) { return camera ? camera->transformDirection(v) : transform().transformDirection(v); };

    // Turns both vectors from local to world space. Locked top-down vectors are world directions
    // already and would be rotated twice. During a jump, movement follows the camera instead of
    // the body.
    if (!lockedTopDown()) {
        if (TypeOfCamera == CameraType::TopDown) MoveVector = transform().transformDirection(MoveVector);
        else if (isJump) MoveVector = byCamera(MoveVector);
        else MoveVector = transform().transformDirection(MoveVector);
        if (TypeOfCamera != CameraType::TopDown) CheckCollisionVector = byCamera(CheckCollisionVector);
        else CheckCollisionVector = transform().transformDirection(CheckCollisionVector);
    }
    // Only longer vectors are shortened, so a half-pushed stick keeps its slower movement.
    if (glm::length(MoveVector) > 1) MoveVector = glm::normalize(MoveVector);
    CheckCollisionVector = P::normalizeSafe(CheckCollisionVector);

    const float target = MoveSpeed(currentSpeeds());
    // Speed fades slowly when standing and follows faster when moving: at a frame time of 0.02 s,
    // 1 percent of the gap per frame against 6.
    CurrentSpeed = P::lerp(CurrentSpeed, target, dt * (MoveDirection == Direction::Stationary ? 0.5f : 3.0f));
    // In the air the speed is also drawn toward 2, whatever the stance.
    if (!anim->getBool("OnFloor") || isJump) CurrentSpeed = P::lerp(CurrentSpeed, 2, dt * 3);
    if (CurrentSpeed < 0) CurrentSpeed = 0;

    // Slope under the hips: height change between here and one step ahead.
    float slope = 0;
    if (BodyObjects.Hips) {
        P::Transform& hips = *BodyObjects.Hips;
        P::RaycastHitInfo first, second;
        if (P::Physics::raycast(*scene(), hips.position(), -P::kUp, first, 100, Helper::layerMask())) {
            // Both ground points are lifted two units along their normals. On an even slope the
            // lifts cancel and the rise over one unit remains, so a 45 degree climb gives 1 and
            // flat ground 0. If the second ray finds nothing, p stays equal to q and the slope is
            // 0.
            const P::Vec3 q = first.point + first.normal * 2.0f;
            P::Vec3 p = q;
            if (P::Physics::raycast(*scene(), hips.position() + hips.forward(), -P::kUp, second, 100,
                                    Helper::layerMask()))
                p = second.point + second.normal * 2.0f;
            slope = p.y - q.y;
        }
    }

    // Obstacle ahead at head height.
    const P::Vec3 pos = transform().position();
    const P::Vec3 origin(pos.x, pos.y + headHeight, pos.z);
    // The height difference replaces the vertical part, so the ray tilts with the ground and a
    // walkable slope is less likely to be taken for a wall.
    const P::Vec3 probe(CheckCollisionVector.x, slope, CheckCollisionVector.z);
    // The vector has length 1 or 0 here, so the ray is ten units long, or is not cast at all
    // without input.
    const float probeLength = 10 * glm::length(CheckCollisionVector);
    P::RaycastHitInfo ahead;
    const bool hitAhead = probeLength > 0 && P::normalizeSafe(probe) != P::Vec3(0) &&
                          P::Physics::raycast(*scene(), origin, P::normalizeSafe(probe), ahead, probeLength,
                                              Helper::layerMask());
    distanceInfo = hitAhead ? P::KeptRaycastHit(ahead) : P::KeptRaycastHit();
    if (hitAhead) {
        // A trigger volume neither blocks nor frees the way: isObstacle keeps its previous value.
        if (ahead.collider && !ahead.collider->isTrigger) {
            const float d = ahead.distance;
            if (TypeOfCamera == CameraType::FirstPerson) {
                isObstacle = d < 1;
                if (isObstacle) CurrentSpeed = 0;
            } else if (d < 1 || d > 1.35f) {
                // The gap between 1 and 1.35 keeps the last answer. A wall at 1.2 still blocks if
                // it blocked before, and does not block if it was approached from afar, so the
                // state cannot flicker at the limit.
                isObstacle = d < 1;
            }
        }
    } else {
        isObstacle = false;
    }

    // The vertical part is dropped because gravity moves the capsule separately at the end.
    MoveVector = P::Vec3(MoveVector.x * CurrentSpeed, 0, MoveVector.z * CurrentSpeed);

    bool moved = false;
    if (isObstacle) {
        anim->setBool("Move", false);
    } else {
        moved = true;
        if (TypeOfCamera == CameraType::TopDown) {
            if (!anim->currentState(0).is("Grenade_Throw")) moveCapsule(P::Vec3(MoveVector.x, 0, MoveVector.z) * dt);
        } else if (TypeOfCamera == CameraType::FirstPerson) {
            moveCapsule(MoveVector * dt);
        } else {
            const bool aiming = anim->getBool("Aim") || CameraParameters.alwaysTPAim;
            const P::StateInfo base = anim->currentState(0);
            const bool melee = (base.is("Melee") && anim->getBool("Attack")) || base.is("Crouch Melee");
            // In third person, ordinary walking comes from onRootMotion. The capsule is moved here
            // only for jumps and aiming, the cases onRootMotion leaves out; moving it in both
            // places would add the two displacements.
            if (isJump || (aiming && !melee && !anim->getBool("Pause"))) moveCapsule(MoveVector * dt);
        }
    }
    CanMove = moved;
    // Applied even when an obstacle stops the horizontal movement, so a blocked character still
    // falls.
    moveCapsule(P::Vec3(0, currentGravity, 0) * dt);
}

void Controller::onRootMotion() {
    if (!anim || TypeOfCamera == CameraType::FirstPerson) return;
    // The same factor goes to the animator and to the root displacement below, so that both scale
    // together.
    const float factor = TPspeedOffset / speedDevider;
    anim->setFloat("Speed Devider", factor);
    const bool aiming = anim->getBool("Aim") || CameraParameters.alwaysTPAim;
    if (TypeOfCamera == CameraType::ThirdPerson && !isJump && !aiming)
        moveCapsule(anim->deltaPosition() * factor);
    // First person has returned above and top-down is excluded, so the animation turns the body
    // only in third person.
    if (TypeOfCamera != CameraType::TopDown && !isJump && !aiming) transform().setRotation(anim->rootRotation());
}

// ---- Jumping ------------------------------------------------------------------------------------

void Controller::Jump() {
    if (!anim || isCrouch || isJump || isPause || !activeJump || !anim->getBool("OnFloor")) return;
    // In third person a character who owns any weapon can jump only with one taken in hand.
    if (TypeOfCamera == CameraType::ThirdPerson && WeaponManager && WeaponManager->hasAnyWeapon &&
        !anim->getBool("HasWeaponTaken"))
        return;

    SmoothIKSwitch = 0;
    isJump = true;
    anim->setBool("Jump", true);
    anim->setBool("OnFloor", false);

    P::RaycastHitInfo ceiling;
    const float y = transform().position().y;
    if (CharacterController &&
        GroundProbes::CheckIfCeiling(transform(), *CharacterController, ceiling, Helper::layerMask()) &&
        ceiling.distance < headHeight + 2) {
        // Stops one unit short of the ceiling. With headHeight 2.5 and a ceiling at distance 4,
        // the limit of 4.5 is not reached and the rise becomes 3.
        newJumpHeight = ceiling.distance - 1;
        if (newJumpHeight < 2) {
            log().info("Your character has not jump because the ceiling is too low.", this);
            return;
        }
        JumpPosition = y + newJumpHeight;
    } else {
        JumpPosition = y + currentSpeeds().JumpHeight;
    }
    flyingUp = true;
}

void Controller::JumpProcess() {
    if (!anim) return;
    const float dt = time().deltaTime;
    if (isJump && flyingUp) {
        // Gravity is held at zero during the ascent so that ProcessMotion does not pull against
        // the height set here.
        currentGravity = 0;
        P::Vec3 p = transform().position();
        // Each frame covers a share of what is left, so the rise slows toward the top. With
        // JumpSpeed 10, a frame time of 0.02 s and 3 units to go, the step is 0.06. The target is
        // approached but not met, hence the 0.1 tolerance that ends the ascent.
        p.y = P::lerp(p.y, JumpPosition, currentSpeeds().JumpSpeed * 0.1f * dt);
        transform().setPosition(p);
        if (std::abs(p.y - JumpPosition) < 0.1f) flyingUp = false;
    }
    if (anim->getBool("OnFloor") || flyingUp) return;
    // After the top, gravity builds up from zero toward defaultGravity and snaps to it within 0.5,
    // which makes the fall begin softly.
    currentGravity = P::lerp(currentGravity, defaultGravity, dt);
    if (std::abs(currentGravity - defaultGravity) < 0.5f) currentGravity = defaultGravity;
}

// ---- Sprint and crouch -----------------------------------------------------------------------------

void Controller::Sprint(bool active, const std::string& type) {
    if (isPause || isJump) return;
    auto sprintOn = [&] {
        if (isCrouch) DeactivateCrouch();
        // Sprint and crouch exclude each other: no sprint while stand-up is refused.
        if (!isCrouch) ActivateSprint();
    };
    // With "press" the argument states the wanted state; any other type toggles and ignores
    // `active`.
    if (type == "press") {
        if (!active) {
            if (isSprint) DeactivateSprint();
        } else {
            sprintOn();
        }
    } else if (isSprint) {
        DeactivateSprint();
    } else {
        sprintOn();
    }
}

void Controller::ActivateSprint() {
    isSprint = true;
    if (anim) anim->setBool("Sprint", true);
}

void Controller::DeactivateSprint() {
    isSprint = false;
    if (anim) anim->setBool("Sprint", false);
}

void Controller::Crouch(bool active, const std::string& type) {
    if (isPause || isJump || TypeOfCamera == CameraType::TopDown) return;
    if (TypeOfCamera == CameraType::ThirdPerson && WeaponManager && WeaponManager->hasAnyWeapon &&
        !(anim && anim->getBool("HasWeaponTaken")))
        return;
    if (type == "press") {
        if (!active) {
            if (isCrouch) DeactivateCrouch();
        } else if (!isCrouch) {
            // Crouching twice would shift the first-person capsule twice.
            ActivateCrouch();
        }
    } else if (type == "click") {
        if (isCrouch) DeactivateCrouch();
        else ActivateCrouch();
    }
}

void Controller::ActivateCrouch() {
    if (isMultiplayerCharacter) return;
    if (isSprint) Sprint(false, "press");
    if (anim) anim->setBool("Crouch", true);
    const bool wasCrouching = isCrouch;
    if (TypeOfCamera == CameraType::FirstPerson) {
        defaultCharacterCenter += CrouchHeight;
        stopRoutine("ChangeBodyHeight");
        startRoutine("ChangeBodyHeight", ChangeBodyHeight());
    }
    isCrouch = true;
    // The weapon's grip follows the crouch state, so it is told once the state has changed.
    if (TypeOfCamera == CameraType::ThirdPerson) {
        WeaponController* weapon = weaponInHand();
        if (WeaponManager && WeaponManager->hasAnyWeapon && !wasCrouching && weapon) weapon->CrouchHands();
    }
}

void Controller::DeactivateCrouch() {
    if (isMultiplayerCharacter) return;
    P::RaycastHitInfo up, down;
    const bool ceiling =
        P::Physics::raycast(*scene(), transform().position() + P::kUp, P::kUp, up, 100, Helper::layerMask());
    const bool floor = BodyObjects.Hips && P::Physics::raycast(*scene(), BodyObjects.Hips->position(), -P::kUp, down,
                                                               100, Helper::layerMask());
    if (ceiling && floor && up.point.y - 1 - down.point.y < 1.5f * headHeight) return;

    const bool wasCrouching = isCrouch;
    if (TypeOfCamera == CameraType::FirstPerson) {
        defaultCharacterCenter -= CrouchHeight;
        stopRoutine("ChangeBodyHeight");
        startRoutine("ChangeBodyHeight", ChangeBodyHeight());
    }
    if (anim) anim->setBool("Crouch", false);
    isCrouch = false;
    if (TypeOfCamera == CameraType::ThirdPerson) {
        WeaponController* weapon = weaponInHand();
        if (WeaponManager && WeaponManager->hasAnyWeapon && wasCrouching && weapon) weapon->CrouchHands();
    }
}

P::Routine Controller::ChangeBodyHeight() {
    while (CharacterController) {
        float y = P::lerp(CharacterController->center.y, defaultCharacterCenter, time().deltaTime * 5);
        if (std::abs(y - defaultCharacterCenter) < 0.1f) {
            setCapsuleCenterY(defaultCharacterCenter);
            co_return;
        }
        setCapsuleCenterY(y);
        co_await P::NextFrame{};
    }
}

}  // namespace Halvenmark::Fennick::Scripts
