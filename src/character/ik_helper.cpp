/*
 * Moves a weapon's hand targets between stances and passes them to the animation controller as
 * inverse-kinematics goals. The aim, wall and crouch transitions share one pair of targets, and
 * each raises its own flag on the weapon when it is over. ManageHandsPositions runs a transition
 * only while the flags of the other two are up, so they never pull on the targets together. A
 * transition picks a stance and advances it by one step per call through MovingIKObject, whereas
 * PlaceAllIKObjects sets the targets at once. HandsIK reads the targets' world poses, and
 * RotateFingersByAxis bends the fingers on top of the animation.
 */
#include "character/ik_helper.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;
using Stance = WeaponsHelper::WeaponInfo::Stance;
using Weight = WeaponsHelper::WeaponWeight;

constexpr float kArrivalPosition = 0.01f;   // per axis, local units
constexpr float kArrivalRotation = 1;       // degrees per Euler angle
constexpr float kInstantTransition = 1;     // seconds an instant transition reports as running
constexpr float kGlideRate = 20;            // ChangeIKPosition: units (and factor) per second
constexpr float kLeftHandTurnRate = 10;

// The weapon's own TopBody wins over the holder's. The result is null when neither is set.
P::Transform* topBodyOf(WeaponController& w) {
    if (w.BodyObjects.TopBody) return w.BodyObjects.TopBody.get();
    Controller* c = w.holder();
    return c ? c->BodyObjects.TopBody.get() : nullptr;
}

using Mode = IKHelper::IkDebugMode;

// One step of a transition toward stance `to` (named `mode`); without a right
// target there is nothing to move and the transition is over.
void glide(WeaponController& w, const Stance& to, Mode mode, bool& flag, bool leftHand, bool& instant, float speed,
           const char* type, float& timer) {
    // The stance is recorded even when there is no right target to move.
    w.handsStance = mode;
    P::Transform* right = w.IkObjects.RightObject.get();
    if (!right) {
        // The flag must still go up here, or this transition would stay pending and hold back the
        // other two for good.
        flag = true;
        return;
    }
    IKHelper::MovingIKObject(*right, w.IkObjects.LeftObject.get(), to.leftPosition, to.leftRotation,
                             to.rightPosition, to.rightRotation, flag, leftHand, instant, speed, type, timer);
}

}  // namespace

// ---- Stance transitions ----------------------------------------------------------------------

void IKHelper::ManageHandsPositions(WeaponController& w) {
    // A lowered flag means a pending transition. With one flag down, the matching branch works on
    // it; with two down, no branch fits and nothing moves. With all three up the aim branch is
    // taken, where only the finishing block can still act.
    if (w.setHandsPositionsCrouch && w.setHandsPositionsObjectDetection) SetAimPostion(w);
    else if (w.setHandsPositionsCrouch && w.setHandsPositionsAim) SetWallPosition(w);
    else if (w.setHandsPositionsObjectDetection && w.setHandsPositionsAim) SetCrouchPosition(w);
}

// Runs in two parts: while setHandsPositionsAim is down it picks a stance and glides toward it,
// and once the flag is up it finishes a single time. Both parts can happen in the same call, when
// the glide arrives or there is nothing to move.
void IKHelper::SetAimPostion(WeaponController& w) {
    Controller* c = w.holder();
    const WeaponsHelper::WeaponInfo* info = w.currentWeaponInfo();
    if (!c) return;
    if (!w.setHandsPositionsAim) {
        const bool firstPerson = c->TypeOfCamera == CameraType::FirstPerson;
        // The switches that turn the hands' inverse kinematics off per state are ignored in first
        // person.
        const bool disabled =
            info && !firstPerson && (c->isCrouch ? info->disableIkInCrouchState : info->disableIkInNormalState);
        Stance to;
        Mode mode = Mode::Norm;
        bool move = w.CanUseIK && info;
        // Aiming is tested first, so the aim stance is used even in a state whose inverse
        // kinematics are disabled.
        if (move && w.isAimEnabled) {
            to = info->aim();
            mode = Mode::Aim;
            w.firstTake = false;
        } else if (move && disabled) {
            move = false;
        } else if (move && c->isCrouch && !firstPerson) {
            to = info->crouch();
            mode = Mode::Crouch;
        } else if (move) {
            to = info->normal();
            w.firstTake = false;
        }
        if (!move) {
            // Nothing to glide: the transition is over at once (the hands follow the animation).
            w.setHandsPositionsAim = true;
        } else {
            // In third person the hands jump to the stance instead of gliding when the character
            // is crouched or when its normal state leaves the hands to the animation. The variable
            // is local because MovingIKObject takes it by reference.
            bool instant = c->TypeOfCamera == CameraType::ThirdPerson && (c->isCrouch || info->disableIkInNormalState);
            // The left target is moved by itself only when numberOfUsedHands is 1; otherwise
            // HandsIK can hang it on the right target, which then carries it along.
            glide(w, to, mode, w.setHandsPositionsAim, w.numberOfUsedHands == 1, instant, w.aimingSpeed, "aim",
                  w.aimTimer);
        }
    }
    // aimTimeout makes this block run once per transition. Whoever starts a new one has to lower
    // it together with setHandsPositionsAim, or the finishing steps are skipped.
    if (w.setHandsPositionsAim && !w.aimTimeout) {
        w.aimTimeout = true;
        w.correctHandsPosition = false;
        w.canUseSmoothWeaponRotation = false;
        w.ActiveCrouchHands = c->isCrouch;
        if (c->anim) c->anim->setBool("CanWalkWithWeapon", true);
        // The instant branch of MovingIKObject adds up this timer, so the next transition needs it
        // back at zero.
        w.aimTimer = 0;
        // A requested change to the first-person camera is held back until the hands have arrived.
        if (w.wasSetSwitchToFP) {
            w.switchToFpCamera = true;
            w.wasSetSwitchToFP = false;
        }
    }
}

// Handles both ways, toward the wall stance while DetectObject is set and back to the stance that
// fits the aim, camera and crouch state once it is clear.
void IKHelper::SetWallPosition(WeaponController& w) {
    Controller* c = w.holder();
    const WeaponsHelper::WeaponInfo* info = w.currentWeaponInfo();
    if (!c) return;
    if (!w.setHandsPositionsObjectDetection) {
        const bool alwaysAim = c->CameraParameters.alwaysTPAim;
        bool move = w.CanUseIK && info;
        Stance to;
        Mode mode = Mode::Norm;
        // Left empty on purpose: without usable inverse kinematics move stays false and the flag
        // goes up below.
        if (!move) {
        } else if (w.DetectObject) {
            to = info->wall();
            mode = Mode::Wall;
        } else if (w.isAimEnabled) {
            to = info->aim();
            mode = Mode::Aim;
        } else if (c->TypeOfCamera == CameraType::FirstPerson) {
            to = info->normal();
        } else if (c->TypeOfCamera == CameraType::ThirdPerson) {
            // Crouching outranks the always-aim setting, both for the reported mode and for the
            // stance.
            mode = c->isCrouch ? Mode::Crouch : alwaysAim ? Mode::Aim : Mode::Norm;
            to = c->isCrouch ? info->crouch() : alwaysAim ? info->aim() : info->normal();
        } else {
            move = false;  // top-down
        }
        if (!move) {
            w.setHandsPositionsObjectDetection = true;
        } else {
            // Heavier weapons move more slowly. The value is in local units per second: a way of
            // 0.3 takes 0.25 seconds at 1.2 and about 0.43 at 0.7.
            const float speed = w.weight == Weight::Light ? 1.2f : w.weight == Weight::Medium ? 0.9f : 0.7f;
            // MovingIKObject does not take its instant branch for the type "wall"; the variable
            // only fills the reference parameter.
            bool instant = false;
            glide(w, to, mode, w.setHandsPositionsObjectDetection, w.numberOfUsedHands == 1, instant, speed, "wall",
                  w.aimTimer);
        }
    }
    if (w.setHandsPositionsObjectDetection && !w.applyChanges) {
        // Plays the part that aimTimeout has for aiming: the block runs once until applyChanges is
        // lowered again.
        w.applyChanges = true;
        if (c->anim) c->anim->setBool("CanWalkWithWeapon", true);
        w.canUseSmoothWeaponRotation = false;
        w.ActiveCrouchHands = c->isCrouch;
    }
}

// ActiveCrouchHands chooses the target stance, while isCrouch only chooses which disabling switch
// is read for the normal stance. The two can differ, since ActiveCrouchHands is stored when an aim
// or wall transition finishes.
void IKHelper::SetCrouchPosition(WeaponController& w) {
    Controller* c = w.holder();
    const WeaponsHelper::WeaponInfo* info = w.currentWeaponInfo();
    if (!c || w.setHandsPositionsCrouch) return;
    bool move = w.CanUseCrouchIK && info;
    Stance to;
    if (move && w.ActiveCrouchHands) {
        to = info->crouch();
    } else if (move) {
        const bool disabled = c->isCrouch ? info->disableIkInCrouchState : info->disableIkInNormalState;
        if (disabled) move = false;
        else to = info->normal();
    }
    if (!move) {
        w.setHandsPositionsCrouch = true;
        return;
    }
    const float speed = w.weight == Weight::Light ? 1.2f : w.weight == Weight::Medium ? 1.1f : 1.0f;
    // This has to be worked out before glide, which may clear setCrouchHandsFirstly. The left
    // target is moved only if the hands leave a normal state run by the animation for a crouch
    // that uses inverse kinematics.
    const bool leftHand = w.setCrouchHandsFirstly && info->disableIkInNormalState && !info->disableIkInCrouchState;
    // setCrouchHandsFirstly is passed as the instant flag by reference. MovingIKObject clears it
    // when the hold is over, so later crouch transitions glide until it is set again.
    glide(w, to, w.ActiveCrouchHands ? Mode::Crouch : Mode::Norm, w.setHandsPositionsCrouch, leftHand,
          w.setCrouchHandsFirstly, speed, "crouch", w.crouchTimer);
    if (w.setHandsPositionsCrouch) w.crouchTimer = 0;
}

// Advances the targets by one frame and raises endTransition on arrival; it never lowers the flag.
// Targets are local poses, so both objects must already hang under the parent the stance was
// recorded for.
void IKHelper::MovingIKObject(P::Transform& RightObj, P::Transform* LeftObj, const P::Vec3& LeftTargetPos,
                              const P::Vec3& LeftTargetRot, const P::Vec3& RightTargetPos,
                              const P::Vec3& RightTargetRot, bool& endTransition, bool leftHand, bool& tpsMode,
                              float speed, const std::string& type, float& timer) {
    const float dt = RightObj.time().deltaTime;
    // The instant branch writes the final pose on each call but reports the end only after the
    // timer has gathered one second, which keeps the other transitions waiting that long. The
    // timer lives with the caller and must start at zero.
    if (tpsMode && (type == "aim" || type == "crouch")) {
        timer += dt;
        RightObj.setLocalPosition(RightTargetPos);
        RightObj.setLocalEulerAngles(RightTargetRot);
        if (leftHand && LeftObj) {
            LeftObj->setLocalPosition(LeftTargetPos);
            LeftObj->setLocalEulerAngles(LeftTargetRot);
        }
        if (timer >= kInstantTransition) {
            endTransition = true;
            // Only the crouch caller passes a lasting flag; the aim caller works its own out anew
            // each time.
            if (type == "crouch") tpsMode = false;
        }
        return;
    }
    // Turning is a share of the angle still left: for a type other than "aim", at speed 1.2 and a
    // frame time of 0.02, that is 4 * 1.2 * 0.02, or 9.6 percent per call.
    const float turnRate = type == "aim" ? 10.0f : 4.0f;
    // The position moves at constant speed and stops exactly on the target, but the rotation only
    // draws nearer with each step. That is why arrival is tested with a tolerance rather than for
    // equality.
    RightObj.setLocalPosition(P::moveTowards(RightObj.localPosition(), RightTargetPos, dt * speed));
    RightObj.setLocalRotation(P::slerp(RightObj.localRotation(), P::fromEuler(RightTargetRot), turnRate * speed * dt));
    // Only the right target decides the arrival. The left one may still be on its way when the
    // flag goes up.
    if (Helper::ReachedPositionAndRotationAccurate(RightObj.localPosition(), RightTargetPos,
                                                   RightObj.localEulerAngles(), RightTargetRot, kArrivalRotation,
                                                   kArrivalPosition))
        endTransition = true;
    if (leftHand && LeftObj) {
        LeftObj->setLocalPosition(P::moveTowards(LeftObj->localPosition(), LeftTargetPos, dt * speed));
        // The left hand turns at a fixed rate that does not depend on speed, unlike its position.
        LeftObj->setLocalRotation(P::slerp(LeftObj->localRotation(), P::fromEuler(LeftTargetRot), dt * kLeftHandTurnRate));
    }
}

// One step toward the given poses without any arrival flag, so the caller has to repeat it each
// frame until satisfied. As in the transitions, the left target moves alone only when
// numberOfUsedHands is 1.
void IKHelper::ChangeIKPosition(const P::Vec3& leftPosition, const P::Vec3& rightPosition, const P::Vec3& leftRotation,
                                const P::Vec3& rightRotation, WeaponController& w) {
    P::Transform* top = topBodyOf(w);
    if (P::Transform* right = w.IkObjects.RightObject.get()) SmoothPositionChange(*right, rightPosition, rightRotation, top);
    if (w.numberOfUsedHands == 1)
        if (P::Transform* left = w.IkObjects.LeftObject.get()) SmoothPositionChange(*left, leftPosition, leftRotation, top);
}

void IKHelper::SmoothPositionChange(P::Transform& obj, const P::Vec3& targetPosition, const P::Vec3& targetRotation,
                                    P::Transform* parent) {
    const float dt = obj.time().deltaTime;
    // The parent has to be right before the next lines, because the target pose is local to it.
    if (obj.parent() != parent) obj.setParent(parent);
    // At a frame time of 0.02 this allows 0.4 units of travel, and the next line covers 40 percent
    // of the remaining turn.
    obj.setLocalPosition(P::moveTowards(obj.localPosition(), targetPosition, dt * kGlideRate));
    obj.setLocalRotation(P::slerp(obj.localRotation(), P::fromEuler(targetRotation), dt * kGlideRate));
}

// ---- Placement at once ---------------------------------------------------------------------------

void IKHelper::PlaceAllIKObjects(WeaponController& script, const WeaponsHelper::WeaponInfo& weaponInfo, bool placeAll,
                                 P::Transform* dirObj) {
    // In play one pair of targets takes the stance that fits the current state. In the adjustment
    // scene each stance has a pair of its own, and either the pair of DebugMode or, with placeAll,
    // all four are placed.
    Controller* c = script.holder();
    if (!c) return;
    WeaponsHelper::IKObjects& o = script.IkObjects;
    P::Transform* top = topBodyOf(script);
    P::Transform* rightHand = script.BodyObjects.RightHand ? script.BodyObjects.RightHand.get() : c->BodyObjects.RightHand.get();
    P::Transform* leftHand = script.BodyObjects.LeftHand ? script.BodyObjects.LeftHand.get() : c->BodyObjects.LeftHand.get();
    auto place = [&](const P::Ref<P::Transform>& right, const P::Ref<P::Transform>& left, const Stance& s) {
        if (right) PlaceIKObject(*right, s.rightPosition, s.rightRotation, top, rightHand, dirObj, "right");
        if (left) PlaceIKObject(*left, s.leftPosition, s.leftRotation, top, leftHand, dirObj, "left");
    };

    if (!c->AdjustmentScene) {
        const bool alwaysAim = c->TypeOfCamera == CameraType::ThirdPerson && c->CameraParameters.alwaysTPAim;
        // The order is a ranking: aim before wall, wall before crouch, normal as the fallback. A
        // stance the weapon lacks is passed over for the next. The top-down camera counts as
        // aiming even when isAimEnabled is false.
        if (script.CanUseAimIK && (script.isAimEnabled || c->TypeOfCamera == CameraType::TopDown || alwaysAim)) {
            place(o.RightObject, o.LeftObject, weaponInfo.aim());
            script.handsStance = Mode::Aim;
        } else if (script.CanUseWallIK && script.DetectObject) {
            place(o.RightObject, o.LeftObject, weaponInfo.wall());
            script.handsStance = Mode::Wall;
        } else if (script.CanUseCrouchIK && script.ActiveCrouchHands) {
            place(o.RightObject, o.LeftObject, weaponInfo.crouch());
            script.handsStance = Mode::Crouch;
        } else {
            script.handsStance = Mode::Norm;
            // Aiming can reach this branch only if CanUseAimIK is false. The weapon then has no
            // aim stance to hold, so aiming is ended and the scatter goes back to that of the
            // current attack, or 0 without one.
            if (script.isAimEnabled) {
                if (c->CameraController) c->CameraController->Aim();
                script.isAimEnabled = false;
                const WeaponsHelper::Attack* attack = script.currentAttackRecord();
                script._scatter = attack ? attack->ScatterOfBullets : 0;
            }
            place(o.RightObject, o.LeftObject, weaponInfo.normal());
        }
    } else {
        if (script.DebugMode == Mode::Norm || placeAll) place(o.RightObject, o.LeftObject, weaponInfo.normal());
        if (script.DebugMode == Mode::Wall || placeAll) place(o.RightWallObject, o.LeftWallObject, weaponInfo.wall());
        if (script.DebugMode == Mode::Aim || placeAll) place(o.RightAimObject, o.LeftAimObject, weaponInfo.aim());
        if (script.DebugMode == Mode::Crouch || placeAll)
            place(o.RightCrouchObject, o.LeftCrouchObject, weaponInfo.crouch());
    }

    // A hint position of exactly zero means none was recorded. The elbow then goes two units to
    // the side of dirObj, right for side 1 and left for -1; without dirObj it keeps its local
    // position.
    auto elbow = [&](const P::Ref<P::Transform>& hint, const P::Vec3& local, float side) {
        if (!hint) return;
        hint->setParent(top, false);
        if (local != P::Vec3(0)) hint->setLocalPosition(local);
        else if (dirObj) hint->setPosition(dirObj->position() + dirObj->right() * (2 * side));
    };
    elbow(o.RightElbowObject, weaponInfo.RightElbowPosition, 1);
    elbow(o.LeftElbowObject, weaponInfo.LeftElbowPosition, -1);
}

void IKHelper::PlaceIKObject(P::Transform& obj, const P::Vec3& pos, const P::Vec3& rot, P::Transform* parent,
                             P::Transform* parent2, P::Transform* dirObj, const std::string& side) {
    // A pose with both vectors zero counts as not recorded and leads to the fallback below. One
    // nonzero component is enough for the pose to be used as it stands.
    if (pos != P::Vec3(0) || rot != P::Vec3(0)) {
        PlaceIKObject(obj, pos, rot, parent);
        return;
    }
    if (parent2) {
        // Hanging the target on the hand and zeroing its local position puts it exactly at the
        // hand. The second setParent keeps that world position while moving the target under its
        // final parent, so the order of the two matters.
        obj.setParent(parent2, false);
        obj.setLocalPosition(P::Vec3(0));
    }
    obj.setParent(parent, true);
    // Both hands point along dirObj's forward axis but are rolled to opposite sides, with its
    // right axis as up for the right hand and the reverse for the left.
    if (dirObj) obj.setRotation(P::lookRotation(dirObj->forward(), side == "right" ? dirObj->right() : -dirObj->right()));
}

void IKHelper::PlaceIKObject(P::Transform& obj, const P::Vec3& pos, const P::Vec3& rot, P::Transform* parent) {
    obj.setParent(parent, false);
    obj.setLocalPosition(pos);
    obj.setLocalEulerAngles(rot);
}

// A missing hint object leaves that elbow's weight and position in the animation controller
// untouched.
void IKHelper::ElbowHints(P::AnimationController& anim, const WeaponsHelper::IKObjects& targets, float weight) {
    if (targets.LeftElbowObject) {
        anim.setIKHintPositionWeight(P::LimbHint::LeftElbow, weight);
        anim.setIKHintPosition(P::LimbHint::LeftElbow, targets.LeftElbowObject->position());
    }
    if (targets.RightElbowObject) {
        anim.setIKHintPositionWeight(P::LimbHint::RightElbow, weight);
        anim.setIKHintPosition(P::LimbHint::RightElbow, targets.RightElbowObject->position());
    }
}

// ---- Which stances a slot has ------------------------------------------------------------------

bool IKHelper::CheckIKPosition(const P::Vec3& position1, const P::Vec3& position2, const P::Vec3& rotation1,
                               const P::Vec3& rotation2) {
    // Exact comparison with zero is intended: a single nonzero component marks the stance as
    // recorded.
    const P::Vec3 zero(0);
    return position1 != zero || position2 != zero || rotation1 != zero || rotation2 != zero;
}

bool IKHelper::CheckIKPosition(const P::Vec3& position1, const P::Vec3& position2) {
    return position1 != P::Vec3(0) || position2 != P::Vec3(0);
}

// Overwrites all five flags, so it has to run again when the slot's record changes. CanUseIK
// stands for the normal stance, yet the aim and wall transitions also depend on it.
void IKHelper::CheckIK(bool& CanUseElbowIK, bool& CanUseIK, bool& CanUseAimIK, bool& CanUseWallIK,
                       bool& CanUseCrouchIK, const WeaponsHelper::WeaponInfo& w) {
    CanUseElbowIK = CheckIKPosition(w.RightElbowPosition, w.LeftElbowPosition);
    CanUseIK = w.normal().any();
    CanUseCrouchIK = w.crouch().any();
    CanUseAimIK = w.aim().any();
    CanUseWallIK = w.wall().any();
}

// ---- Helper: arrival test, hand goals, finger poses --------------------------------------------

bool Helper::ReachedPositionAndRotationAccurate(const P::Vec3& position1, const P::Vec3& position2,
                                                const P::Vec3& angles1, const P::Vec3& angles2, float rotationError,
                                                float positionError) {
    const P::Vec3 d = glm::abs(position1 - position2);
    if (!(d.x < positionError && d.y < positionError && d.z < positionError)) return false;
    // The shortest way round the circle is compared: 359.5 against 0.2 differs by 0.7 degrees and
    // passes a tolerance of 1, where plain subtraction would give 359.3.
    for (int i = 0; i < 3; ++i)
        if (std::abs(P::deltaAngle(angles1[i], angles2[i])) >= rotationError) return false;
    return true;
}

// Feeds the hand goals from the two target objects with the weight value, and hangs the targets on
// their resting parents once no transition is pending.
void Helper::HandsIK(Controller& controller, WeaponController& weaponController, InventoryManager&,
                     P::Transform* LeftIKObject, P::Transform* RightIKObject, P::Transform* leftParent,
                     P::Transform* rightParent, float value, bool pinObj) {
    P::AnimationController* anim = controller.anim.get();
    if (!anim) return;
    const WeaponsHelper::WeaponInfo* info = weaponController.currentWeaponInfo();
    const WeaponsHelper::IKObjects& o = weaponController.IkObjects;
    // Elbow hints come before the test for the hand targets, so they apply even when one of those
    // is missing.
    if (weaponController.CanUseElbowIK && info && !info->disableElbowIK) IKHelper::ElbowHints(*anim, o, value);
    if (!LeftIKObject || !RightIKObject) return;

    const bool settled = weaponController.setHandsPositionsAim && weaponController.setHandsPositionsObjectDetection &&
                         weaponController.setHandsPositionsCrouch;
    const bool thirdPerson = controller.TypeOfCamera == CharacterHelper::CameraType::ThirdPerson;
    // The parents may change only when all three transitions are over, because a running one
    // writes local poses measured from the earlier parent. In third person the weapon must also be
    // marked as taken in the animation.
    if (settled && value >= 1 && (!thirdPerson || anim->getBool("HasWeaponTaken"))) {
        if (rightParent && RightIKObject->parent() != rightParent) RightIKObject->setParent(rightParent);
        const bool shotgunFiring =
            weaponController.isShotgun && anim->isPlaying(WeaponsHelper::kHandsLayer, "Attack");
        // Pinned to the right target, the left hand follows each movement of the weapon. While a
        // shotgun plays its attack the left target goes to leftParent instead, so that hand is
        // free of the right one.
        P::Transform* leftTo =
            pinObj && weaponController.numberOfUsedHands != 1 && !shotgunFiring ? RightIKObject : leftParent;
        if (leftTo && LeftIKObject->parent() != leftTo) LeftIKObject->setParent(leftTo);
    }
    // A negative value leaves goals and weights as they are; 0 still writes them, which gives the
    // animation full control.
    if (value >= 0) {
        for (P::LimbGoal g : {P::LimbGoal::RightHand, P::LimbGoal::LeftHand}) {
            anim->setIKPositionWeight(g, value);
            anim->setIKRotationWeight(g, value);
        }
        anim->setIKPosition(P::LimbGoal::RightHand, RightIKObject->position());
        anim->setIKRotation(P::LimbGoal::RightHand, RightIKObject->rotation());
        anim->setIKPosition(P::LimbGoal::LeftHand, LeftIKObject->position());
        anim->setIKRotation(P::LimbGoal::LeftHand, LeftIKObject->rotation());
    }
}

void Helper::RotateFingersByAxis(const std::string& axis, float leftAngle, float rightAngle, float leftThumbAngle,
                                 float rightThumbAngle, P::AnimationController& anim, const std::string& type) {
    // An unknown axis name becomes the zero vector, and the test below then ends the call.
    const P::Vec3 v = axis == "X" ? P::kRight : axis == "Y" ? P::kUp : axis == "Z" ? P::kForward : P::Vec3(0);
    P::AnimationInstance* inst = anim.instance();
    if (!inst || v == P::Vec3(0) || !anim.ikRequest()) return;
    using B = P::HumanBone;
    // The bone's rotation of this pass (the animated one, or what an earlier
    // axis made of it), turned once more about the axis: never last frame's, so
    // the turns do not add up from frame to frame.
    auto turn = [&](B bone, float angle) {
        // Skeletons may lack some finger bones; these are skipped.
        if (inst->humanBone(bone) < 0) return;
        // Multiplying on the right turns the bone about its own local axis. Calls for several axes
        // in one pass therefore build on each other, and their order changes the final pose.
        anim.setBoneLocalRotation(bone, anim.getBoneLocalRotation(bone) * P::angleAxis(angle, v));
    };
    static constexpr B kRightFingers[] = {
        B::RightIndexProximal, B::RightIndexIntermediate, B::RightIndexDistal,  B::RightRingProximal,
        B::RightRingIntermediate, B::RightRingDistal, B::RightMiddleProximal, B::RightMiddleIntermediate,
        B::RightMiddleDistal, B::RightLittleProximal, B::RightLittleIntermediate, B::RightLittleDistal};
    static constexpr B kRightThumb[] = {B::RightThumbProximal, B::RightThumbIntermediate, B::RightThumbDistal};
    static constexpr B kLeftFingers[] = {
        B::LeftIndexProximal, B::LeftIndexIntermediate, B::LeftIndexDistal,  B::LeftRingProximal,
        B::LeftRingIntermediate, B::LeftRingDistal, B::LeftMiddleProximal, B::LeftMiddleIntermediate,
        B::LeftMiddleDistal, B::LeftLittleProximal, B::LeftLittleIntermediate, B::LeftLittleDistal};
    static constexpr B kLeftThumb[] = {B::LeftThumbProximal, B::LeftThumbIntermediate, B::LeftThumbDistal};
    // For a grenade the right hand keeps its animated fingers and only the left hand is bent.
    if (type != "Grenade") {
        for (B b : kRightFingers) turn(b, rightAngle);
        for (B b : kRightThumb) turn(b, rightThumbAngle);
    }
    for (B b : kLeftFingers) turn(b, leftAngle);
    for (B b : kLeftThumb) turn(b, leftThumbAngle);
}

}  // namespace Halvenmark::Fennick::Scripts
