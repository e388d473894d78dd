// The weapon in the hand: placement from a settings slot, the wall check that
// pulls it back from obstacles, the crouch grip, the first-person sway, the
// aiming tests and the run clip while aiming, and turning an inventory entry's
// template into a carried weapon.

#include "weapons/weapons_helper.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "inventory/pickup_item.hpp"
#include "weapons/weapon_controller.hpp"

#include <algorithm>
#include <array>

namespace Halvenmark::Fennick::Scripts {

namespace {
using CameraType = CharacterHelper::CameraType;
using Type = WeaponsHelper::TypeOfAttack;
using Weight = WeaponsHelper::WeaponWeight;
using Stance = WeaponsHelper::WeaponInfo::Stance;

// Half-extents: the probe is a cube 0.2 wide for a gun and 0.4 wide for a grenade or melee weapon.
constexpr float kGunProbe = 0.1f;       // half-extent of the wall probe in front of a gun
constexpr float kHandHeldProbe = 0.2f;  // ... of a grenade or a melee weapon
constexpr std::size_t kProbeCapacity = 32;

constexpr float kSwayPositionLimit = 0.3f;
// A look delta of 50 moves the hand target by 0.1, and from 150 on the limit of 0.3 holds it.
constexpr float kSwayPositionScale = 1.0f / 500;  // look delta to target movement
constexpr float kLeftHandSwaySlowdown = 1.5f;

// Every layer but those of characters, enemies and the volumes they carry.
int wallProbeMask() {
    // Built once on first use and then kept. The named layers are the excluded ones, hence the
    // inversion.
    static const int mask = static_cast<int>(~P::layerMask({"Character", "Enemy", "Grass", "Head", "Noise Collider",
                                                             "Smoke"}));
    return mask;
}

// Characters (the holder too) are never obstacles.
bool isObstacle(P::Collider& collider) { return !collider.transform().root().object().getComponent<Controller>(); }

// Takes the stance the hands are leaving, not the one they are going to: callers pass the wall
// stance when the way clears and the crouch stance when the holder stands up. Passing the
// destination would start the movement from the wrong end.
void stepToward(WeaponController& w, const Stance& from) {
    IKHelper::ChangeIKPosition(from.leftPosition, from.rightPosition, from.leftRotation, from.rightRotation, w);
}
}  // namespace

// ---- Placement ------------------------------------------------------------------------------------

void WeaponsHelper::PlaceWeapon(const WeaponInfo& weaponInfo, P::Transform& target) {
    // A size of zero means the slot has none, and the present scale is kept; applying it would
    // shrink the weapon to nothing. Position and rotation have no such exception, so zeros there
    // are applied.
    if (weaponInfo.WeaponSize != P::Vec3(0)) target.setLocalScale(weaponInfo.WeaponSize);
    target.setLocalPosition(weaponInfo.WeaponPosition);
    target.setLocalEulerAngles(weaponInfo.WeaponRotation);
}

void WeaponsHelper::SetWeaponPositions(WeaponController& weaponController, bool placeAll, P::Transform* dirObj) {
    WeaponInfo* slot = weaponController.currentWeaponInfo();
    if (!slot) return;
    // The IK switches and hand targets are handled before the weapon is placed, and all of them
    // use the same slot.
    IKHelper::CheckIK(weaponController.CanUseElbowIK, weaponController.CanUseIK, weaponController.CanUseAimIK,
                      weaponController.CanUseWallIK, weaponController.CanUseCrouchIK, *slot);
    IKHelper::PlaceAllIKObjects(weaponController, *slot, placeAll, dirObj);
    PlaceWeapon(*slot, weaponController.transform());
}

// ---- Wall check ------------------------------------------------------------------------------------

void WeaponController::CheckWall() {
    Scripts::Controller* c = holder();
    P::AnimationController* anim = holderAnimator();
    const WeaponsHelper::WeaponInfo* info = currentWeaponInfo();
    // Nothing is checked until the weapon is fully in hand, since the take animation moves the
    // hands itself.
    if (!c || !anim || !info || !CanUseWallIK || !anim->getBool("HasWeaponTaken") || weaponLayersIn("Take Weapon"))
        return;
    if (!enableObjectDetectionMode || c->AdjustmentScene) return;
    if (c->TypeOfCamera == CameraType::ThirdPerson && !setHandsPositionsCrouch) return;
    // These flags are false while the hands are moving between stances. Starting a wall movement
    // then would cut into the running one, so the check waits for a later call.
    if (!setHandsPositionsAim || !setHandsPositionsObjectDetection) return;
    // The shotgun's attack animation is left to finish before the weapon is moved.
    if (isShotgun && anim->isPlaying(WeaponsHelper::kHandsLayer, "Attack")) return;
    const P::Transform* probe = c->ColliderToObjectsDetection.get();
    if (!probe) {
        warnOnce(kWarnedNoProbe, "(Weapon) <color=yellow>Missing component</color> [ColliderToObjectsDetection] of "
                                 "the holder; the weapon is not pulled back from walls.");
        return;
    }

    // Trigger volumes (pickups, cases, exits, fire) never block the weapon.
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    const bool handHeld = attack && (attack->AttackType == Type::Grenade || attack->AttackType == Type::Melee);
    const P::Vec3 half(handHeld ? kHandHeldProbe : kGunProbe);
    std::array<P::Collider*, kProbeCapacity> found{};
    // The fixed array avoids an allocation on the usual check.
    const std::size_t n = P::Physics::overlapBox(*scene(), probe->position(), half, probe->rotation(), found,
                                                 wallProbeMask(), P::QueryTriggers::Ignore);
    bool obstacle = false;
    // Fewer hits than places proves that the list is complete. With all 32 places taken some
    // colliders may have been left out, so the query is repeated without a limit; otherwise a wall
    // could be missed among many character colliders.
    if (n < found.size()) {
        for (std::size_t i = 0; i < n && !obstacle; ++i) obstacle = isObstacle(*found[i]);
    } else {
        for (P::Collider* collider : P::Physics::overlapBox(*scene(), probe->position(), half, probe->rotation(),
                                                            wallProbeMask(), P::QueryTriggers::Ignore))
            obstacle = obstacle || isObstacle(*collider);
    }
    // Only a change goes on from here, so standing at a wall does not restart the movement on each
    // call.
    if (obstacle == DetectObject) return;

    P::SceneObject* layerCamera = c->CameraController ? c->CameraController->LayerCamera.get() : nullptr;
    if (layerCamera) layerCamera->setActive(obstacle);
    // UpdateAttackDirection reads this as well: while it is set, shots leave the muzzle straight
    // ahead and ignore the camera.
    DetectObject = obstacle;
    applyChanges = false;
    // Closes the gate tested above and in CrouchHands, so no other stance change begins until this
    // movement is done.
    setHandsPositionsObjectDetection = false;
    if (!obstacle) {
        // The way is clear again: the weapon comes forward out of the wall pose.
        anim->setBool("CanWalkWithWeapon", false);
        if (!weaponLayersIn("Take Weapon")) {
            anim->crossFade("Idle", 0, WeaponsHelper::kHandsLayer);
            anim->crossFade("Idle", 0, WeaponsHelper::kWeaponLayer);
        }
        stepToward(*this, info->wall());
        return;
    }
    // Finds the stance the weapon is being pulled back from. Aiming outranks crouching, so a
    // holder who aims while crouched leaves the aim stance. Third person with alwaysTPAim counts
    // as aiming even when isAimEnabled is false.
    const bool aimPose = isAimEnabled || (c->TypeOfCamera == CameraType::ThirdPerson && c->CameraParameters.alwaysTPAim);
    stepToward(*this, aimPose ? info->aim() : c->isCrouch ? info->crouch() : info->normal());
}

// ---- Crouch grip ----------------------------------------------------------------------------------

// The grip follows the holder's crouch state (set before this is called), so
// a change made while a transition ran, or a view change while crouching, is
// never lost or inverted; the weapon's frame retries it until the gates open.
void WeaponController::CrouchHands() {
    Scripts::Controller* c = holder();
    const WeaponsHelper::WeaponInfo* info = currentWeaponInfo();
    // First person has no crouch grip here, and aiming or a wall takes priority over it.
    if (!c || !info || c->AdjustmentScene || c->TypeOfCamera == CameraType::FirstPerson || isAimEnabled ||
        DetectObject || !CanUseCrouchIK)
        return;
    // Returning without touching any state is what makes a retry possible: isCrouch still holds
    // the wanted grip on the next call.
    if (!setHandsPositionsAim || !setHandsPositionsObjectDetection || !setHandsPositionsCrouch) return;
    if (!c->isCrouch) {
        // With IK off in the normal stance there is no pose to move to, so no movement starts and
        // the gate stays open. The grip is still recorded as released below.
        if (!info->disableIkInNormalState) {
            setHandsPositionsCrouch = false;
            stepToward(*this, info->crouch());
        }
        ActiveCrouchHands = false;
    } else {
        // This method does not compare ActiveCrouchHands with isCrouch, so each call with open
        // gates starts a movement. Callers should call it only when the two differ.
        setHandsPositionsCrouch = false;
        ActiveCrouchHands = true;
        stepToward(*this, info->normal());
    }
}

// ---- First-person sway ------------------------------------------------------------------------------

template <class HandsPositions>
void WeaponsHelper::SetHand(HandsPositions& handsPositions, P::Transform& ikHandle, bool& firstTake) {
    // Records the hand's present pose as the rest pose that the sway moves around, so it must be
    // called while the hand is still.
    const P::Vec3 euler = ikHandle.localEulerAngles();
    const P::Vec3 position = ikHandle.localPosition();
    // Turns 350 into -10, so that small turns to either side of zero are close together as
    // numbers.
    auto fold = [](float a) { return a > 180 ? a - 360 : a; };
    handsPositions.startHandRotation = P::Vec2(fold(euler.x), fold(euler.y));
    // The two components hold the local y and z: .x is the height and .y is the depth.
    // CalculateHandPosition writes them back in the same order.
    handsPositions.startHandPosition = P::Vec2(position.y, position.z);
    // Starting at rest avoids a jump on the first frame of sway.
    handsPositions.currentHandRotation = handsPositions.startHandRotation;
    handsPositions.currentHandPosition = handsPositions.startHandPosition;
    // From now on the rest pose is valid. SmoothWeaponMovement captures while this is false and
    // sways while it is true.
    firstTake = true;
}

// Works out a target from the look delta, limits its distance from the rest pose, then moves the
// current pose part of the way there. Because the target is built from the rest pose each time,
// the hand swings back by itself when the look stops.
template <class HandsPositions>
void WeaponsHelper::CalculateHandPosition(HandsPositions& hands, P::Transform& ikHandle,
                                          WeaponController& weaponController, float rotationLimit,
                                          float positionLimit, float speed) {
    const Controller* c = weaponController.holder();
    P::AnimationController* anim = c ? c->anim.get() : nullptr;
    // No camera controller means no delta, and the hand settles at its rest pose.
    const P::Vec2 d = c && c->CameraController ? c->CameraController->mouseDelta : P::Vec2(0);
    // In any other state, such as a reload, the target is the plain rest pose.
    const bool following = anim && (anim->isPlaying(kHandsLayer, "Idle") || anim->isPlaying(kHandsLayer, "Walk") ||
                                     anim->isPlaying(kHandsLayer, "Attack"));
    hands.desiredHandRotation = following ? hands.startHandRotation + d : hands.startHandRotation;
    hands.desiredHandPosition = following ? hands.startHandPosition + d * kSwayPositionScale : hands.startHandPosition;
    const float dt = ikHandle.time().deltaTime;
    for (int i = 0; i < 2; ++i) {
        // The offset from the rest pose is folded into -180..180 before it is
        // limited, so a rest pose near 180 degrees never swings the long way round.
        const float offset = std::clamp(P::wrap180(hands.desiredHandRotation[i] - hands.startHandRotation[i]),
                                        -rotationLimit, rotationLimit);
        hands.desiredHandRotation[i] = hands.startHandRotation[i] + offset;
        // With dt at 0.02 and a speed of 9 the angle covers 0.18 of the remaining way in a frame.
        // The position below uses half the speed and trails behind the rotation.
        hands.currentHandRotation[i] = P::lerp(hands.currentHandRotation[i], hands.desiredHandRotation[i], dt * speed);
        hands.desiredHandPosition[i] = std::clamp(hands.desiredHandPosition[i], hands.startHandPosition[i] - positionLimit,
                                                  hands.startHandPosition[i] + positionLimit);
        hands.currentHandPosition[i] =
            P::lerp(hands.currentHandPosition[i], hands.desiredHandPosition[i], speed * 0.5f * dt);
    }
    // The roll and the sideways position are read from the handle and written back unchanged; the
    // sway has no part in them.
    const P::Vec3 euler = ikHandle.localEulerAngles();
    ikHandle.setLocalEulerAngles({hands.currentHandRotation.x, hands.currentHandRotation.y, euler.z});
    const P::Vec3 position = ikHandle.localPosition();
    ikHandle.setLocalPosition({position.x, hands.currentHandPosition.x, hands.currentHandPosition.y});
}

// The template bodies live in this source file, so each type used elsewhere needs its
// instantiation here or the program will not link.
template void WeaponsHelper::SetHand(IKHelper::HandsPositions&, P::Transform&, bool&);
template void WeaponsHelper::CalculateHandPosition(IKHelper::HandsPositions&, P::Transform&, WeaponController&, float,
                                                   float, float);

void WeaponsHelper::SmoothWeaponMovement(WeaponController& w) {
    Controller* c = w.holder();
    P::AnimationController* anim = c ? c->anim.get() : nullptr;
    if (!anim || c->AdjustmentScene || c->TypeOfCamera != CameraType::FirstPerson) return;
    const bool taken = anim->getBool("HasWeaponTaken");
    P::Transform* right = w.IkObjects.RightObject.get();
    P::Transform* left = w.IkObjects.LeftObject.get();
    // The rest pose is taken only in a settled idle with the weapon in hand. Caught in the middle
    // of a movement, it would leave the hands off-centre for all later sway.
    const bool capture = w.setHandsPositionsAim && !w.firstTake && anim->isPlaying(kHandsLayer, "Idle") && taken &&
                         anim->getBool("CanWalkWithWeapon");
    // Needs a captured pose, which capture rules out, so the two are never true together. Wall and
    // aim movements stop the sway because they drive the same hand targets.
    const bool sway = w.canUseSmoothWeaponRotation && c->smoothWeapons && w.firstTake && taken &&
                      !anim->isPlaying(kHandsLayer, "Take Weapon") && w.setHandsPositionsAim && !w.DetectObject &&
                      w.setHandsPositionsObjectDetection && !(w.isShotgun && anim->isPlaying(kHandsLayer, "Attack"));
    if (!capture && !sway) return;
    if (!right || !left) {
        w.warnOnce(WeaponController::kWarnedNoHandTargets,
                   "(Weapon) <color=yellow>Missing component</color> [Hand targets]; the weapon does not sway.");
        return;
    }
    if (capture) {
        // The first call already sets firstTake, but the branch was chosen beforehand, so both
        // hands are recorded.
        SetHand(w.RightHandPositions, *right, w.firstTake);
        SetHand(w.LeftHandPositions, *left, w.firstTake);
        return;
    }
    // A light weapon swings through up to 6 degrees at speed 9 and follows quickly. One that is
    // neither light nor medium swings up to 9 degrees at speed 6 and lags more.
    const float limit = w.weight == Weight::Light ? 6.0f : w.weight == Weight::Medium ? 7.0f : 9.0f;
    const float speed = w.weight == Weight::Light ? 9.0f : w.weight == Weight::Medium ? 7.0f : 6.0f;
    CalculateHandPosition(w.RightHandPositions, *right, w, limit, kSwayPositionLimit, speed);
    // The left target gets a sway of its own only for a one-handed weapon. It is slower than the
    // right: 9 / 1.5 = 6 for a light one.
    if (w.numberOfUsedHands == 1)
        CalculateHandPosition(w.LeftHandPositions, *left, w, limit, kSwayPositionLimit, speed / kLeftHandSwaySlowdown);
}

// ---- Aiming -------------------------------------------------------------------------------------------

bool WeaponsHelper::CanAim(bool, const Controller& controller) {
    if (controller.TypeOfCamera == CameraType::TopDown || controller.isPause) return false;
    if (controller.CameraController && controller.CameraController->cameraOcclusion) return false;
    // With alwaysTPAim the third-person view counts as aiming already, so there is no separate aim
    // to enter.
    return !(controller.TypeOfCamera == CameraType::ThirdPerson && controller.CameraParameters.alwaysTPAim);
}

void WeaponsHelper::ReplaceRunAnimation(Controller& controller, const P::AnimationClipAsset* animation,
                                        float speedMultiplier) {
    P::Runtime& runtime = controller.runtime();
    // The override is stored even when there is no controller to apply it to yet, so a later
    // applyOverrides with the same set includes it.
    controller.ClipOverrides.set("_WeaponRun", clipOf(animation, runtime));
    if (controller.newController) controller.newController->applyOverrides(controller.ClipOverrides);
    if (controller.anim) controller.anim->setFloat("RunAnimationMultiplier", speedMultiplier);
}

// ---- Inventory items ----------------------------------------------------------------------------------

void WeaponsHelper::InstantiateWeapon(P::SceneObject& weapon, int index, InventoryManager& manager,
                                      Controller& controller) {
    if (index < 0 || index >= static_cast<int>(manager.slots.size())) return;
    // A template that is also a pickup is carried without it: its pickup is
    // off while the copy is made (the copy's never sets up its physics or
    // blip) and the copy's is removed; the template keeps its own.
    auto* pickup = weapon.getComponent<PickupItem>();
    // Remembered so that a pickup that was off on the template is not switched on by the restore.
    const bool pickupOn = pickup && pickup->enabled();
    if (pickupOn) pickup->setEnabled(false);
    P::SceneObject* copy = controller.scene()->instantiate(weapon);
    if (pickupOn) pickup->setEnabled(true);
    // Runs for a pickup that was off as well, so the carried copy does not keep one.
    if (auto* copied = copy->getComponent<PickupItem>()) controller.destroy(copied);
    copy->setName(weapon.name());
    CharacterHelper::InventorySlot& slot = manager.slots[static_cast<std::size_t>(index)];
    // Selects the first weapon of the slot, although the new one is added at the end.
    slot.currentWeaponInSlot = 0;
    CharacterHelper::Weapon item;
    item.weapon = copy;
    slot.weaponSlotInGame.push_back(item);
    manager.hasAnyWeapon = true;
    manager.allWeaponsCount += 1;
    // Comes after the slot entry, so a copy without a WeaponController still counts as an item in
    // the inventory.
    SetWeaponController(*copy, weapon, manager, controller);
}

void WeaponsHelper::SetWeaponController(P::SceneObject& instantiatedWeapon, P::SceneObject& original,
                                        InventoryManager& manager, Controller& controller) {
    auto* weapon = instantiatedWeapon.getComponent<WeaponController>();
    if (!weapon) return;
    // The link goes back to the template's script, not to the copy's.
    weapon->OriginalScript = original.getComponent<WeaponController>();
    weapon->Controller = &controller;
    weapon->WeaponManager = &manager;
    // Guns start with a full magazine, while grenades have none and start with what the inventory
    // holds. An attack left at 0 cannot be launched.
    for (Attack& attack : weapon->Attacks)
        attack.curAmmo = attack.AttackType == Type::Grenade ? attack.inventoryAmmo : attack.maxAmmo;
    P::Transform* hand = controller.BodyObjects.RightHand.get();
    if (hand && instantiatedWeapon.transform().parent() != hand) instantiatedWeapon.transform().setParent(hand, false);
    // Done last, so that whatever runs on enabling finds the holder, the manager, the ammo and the
    // hand already set.
    weapon->setEnabled(true);
}

}  // namespace Halvenmark::Fennick::Scripts
