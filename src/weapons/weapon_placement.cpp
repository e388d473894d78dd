// The weapon in the hand: placement from a settings slot, the aiming tests and
// the run clip while aiming, and turning an inventory entry's template into a
// carried weapon.

#include "weapons/weapons_helper.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "inventory/pickup_item.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
using CameraType = CharacterHelper::CameraType;
using Type = WeaponsHelper::TypeOfAttack;
}  // namespace

// ---- Placement ------------------------------------------------------------------------------------

void WeaponsHelper::PlaceWeapon(const WeaponInfo& weaponInfo, P::Transform& target) {
    if (weaponInfo.WeaponSize != P::Vec3(0)) target.setLocalScale(weaponInfo.WeaponSize);
    target.setLocalPosition(weaponInfo.WeaponPosition);
    target.setLocalEulerAngles(weaponInfo.WeaponRotation);
}

void WeaponsHelper::SetWeaponPositions(WeaponController& weaponController, bool placeAll, P::Transform* dirObj) {
    WeaponInfo* slot = weaponController.currentWeaponInfo();
    if (!slot) return;
    IKHelper::CheckIK(weaponController.CanUseElbowIK, weaponController.CanUseIK, weaponController.CanUseAimIK,
                      weaponController.CanUseWallIK, weaponController.CanUseCrouchIK, *slot);
    IKHelper::PlaceAllIKObjects(weaponController, *slot, placeAll, dirObj);
    PlaceWeapon(*slot, weaponController.transform());
}

// The sway follows the look input in first person; it comes with weapon placement.
void WeaponsHelper::SmoothWeaponMovement(WeaponController&) {}

// ---- Aiming -------------------------------------------------------------------------------------------

bool WeaponsHelper::CanAim(bool, const Controller& controller) {
    if (controller.TypeOfCamera == CameraType::TopDown || controller.isPause) return false;
    if (controller.CameraController && controller.CameraController->cameraOcclusion) return false;
    return !(controller.TypeOfCamera == CameraType::ThirdPerson && controller.CameraParameters.alwaysTPAim);
}

void WeaponsHelper::ReplaceRunAnimation(Controller& controller, const P::AnimationClipAsset* animation,
                                        float speedMultiplier) {
    P::Runtime& runtime = controller.runtime();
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
    const bool pickupOn = pickup && pickup->enabled();
    if (pickupOn) pickup->setEnabled(false);
    P::SceneObject* copy = controller.scene()->instantiate(weapon);
    if (pickupOn) pickup->setEnabled(true);
    if (auto* copied = copy->getComponent<PickupItem>()) controller.destroy(copied);
    copy->setName(weapon.name());
    CharacterHelper::InventorySlot& slot = manager.slots[static_cast<std::size_t>(index)];
    slot.currentWeaponInSlot = 0;
    CharacterHelper::Weapon item;
    item.weapon = copy;
    slot.weaponSlotInGame.push_back(item);
    manager.hasAnyWeapon = true;
    manager.allWeaponsCount += 1;
    SetWeaponController(*copy, weapon, manager, controller);
}

void WeaponsHelper::SetWeaponController(P::SceneObject& instantiatedWeapon, P::SceneObject& original,
                                        InventoryManager& manager, Controller& controller) {
    auto* weapon = instantiatedWeapon.getComponent<WeaponController>();
    if (!weapon) return;
    weapon->OriginalScript = original.getComponent<WeaponController>();
    weapon->Controller = &controller;
    weapon->WeaponManager = &manager;
    for (Attack& attack : weapon->Attacks)
        attack.curAmmo = attack.AttackType == Type::Grenade ? attack.inventoryAmmo : attack.maxAmmo;
    P::Transform* hand = controller.BodyObjects.RightHand.get();
    if (hand && instantiatedWeapon.transform().parent() != hand) instantiatedWeapon.transform().setParent(hand, false);
    weapon->setEnabled(true);
}

}  // namespace Halvenmark::Fennick::Scripts
