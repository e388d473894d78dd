// Taking items from the level (by looking at them and pressing the pickup
// action, or by walking into them) and dropping the weapon in hand, which
// then lies in the level as a weapon pickup.

#include "inventory/inventory_manager.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/pickup_item.hpp"
#include "session/action_slots.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
using CameraType = CharacterHelper::CameraType;
using Type = WeaponsHelper::TypeOfAttack;
// Upper bound for every look pickup: CheckPickUp also compares the hit with the item's own
// distance, so an item with distance 10 is refused at 12, and a distance above 100 gains nothing.
constexpr float kPickUpRay = 100;
constexpr float kDropSpeed = 5;
constexpr float kDropRearm = 1;  // seconds before a dropped weapon can be taken again
constexpr int kDropIdLength = 20;
}  // namespace

// ---- Taking --------------------------------------------------------------------------------------

bool InventoryManager::pickUpPressed() {
    Scripts::Controller* c = Controller.get();
    return pickUpUiButton || (c && c->actionPressed(ActionSlots::PickUp));
}

void InventoryManager::takePickup(PickupItem& item) {
    // Copied before the call, so the id recorded below is the one the item had before PickUpObject
    // ran.
    const std::string id = item.pickUpId;
    item.PickUpObject(object());
    // A refused pickup leaves currentPickUpId at its earlier value.
    if (item.taken()) currentPickUpId = id;
}

void InventoryManager::CheckPickUp() {
    Scripts::Controller* c = Controller.get();
    if (!c || c->isPause || c->TypeOfCamera == CameraType::TopDown) return;
    if (c->CameraController && c->CameraController->cameraPause) return;
    const Scripts::WeaponController* w = weaponInHand();
    // Bare hands may probe at once. With a weapon the switch must be finished and no reload
    // running, and aiming blocks the probe in first person but not in the other views.
    const bool probing = !w || (!(c->TypeOfCamera == CameraType::FirstPerson && w->isAimEnabled) &&
                                !w->isReloadEnabled && hasWeaponTaken);
    const P::Transform* camera = c->cameraTransform();
    if (!probing || !camera) {
        isPickUp = false;
        return;
    }
    P::RaycastHitInfo hit;
    // A single hit is examined, and the collider it reports must itself carry the PickupItem.
    if (P::Physics::raycast(*scene(), camera->position(), camera->forward(), hit, kPickUpRay, Helper::layerMask()) &&
        hit.collider) {
        auto* item = hit.collider->getComponent<PickupItem>();
        if (item && item->takeableBy(false) && hit.distance <= static_cast<float>(item->distance)) {
            // Set by looking alone, before any press, so it tells that an item is within reach and
            // not that it was taken.
            isPickUp = true;
            if (pickUpPressed()) {
                takePickup(*item);
                // Cleared once acted upon; left set, the same tap would also take the next item
                // looked at.
                pickUpUiButton = false;
            }
            return;
        }
    }
    isPickUp = false;
}

void InventoryManager::onTriggerEnter(P::Collider& other) {
    // Only the character the player controls here takes what it walks into.
    if (!active()) return;
    auto* item = other.getComponent<PickupItem>();
    if (item && item->takeableBy(true)) takePickup(*item);
}

// ---- Dropping ------------------------------------------------------------------------------------

void InventoryManager::DropWeapon(bool getNewWeapon) {
    Scripts::Controller* c = Controller.get();
    Scripts::WeaponController* w = weaponInHand();
    CharacterHelper::InventorySlot* slot = slotAt(currentSlot);
    const CharacterHelper::Weapon* item = currentItem();
    if (!c || !w || !slot || !item || item->fistAttack || !item->weapon) return;
    if (c->isPause || (c->CameraController && c->CameraController->cameraPause) || c->AdjustmentScene) return;
    if (!canDropWeapon || !hasAnyWeapon || !hasWeaponTaken) return;
    // Aiming or reloading blocks a drop that wants a replacement; a drop to bare hands goes ahead
    // regardless.
    if (getNewWeapon && (w->isAimEnabled || w->isReloadEnabled)) return;
    if (w->currentAttackIs(Type::Grenade)) return;

    if (auto* source = getComponent<P::SoundSource>(); source && w->DropWeaponAudio)
        source->playOnce(w->DropWeaponAudio.get());
    P::SceneObject& weapon = w->object();
    Helper::ChangeLayersRecursively(weapon.transform(), "Default");
    // Both references are cleared before the follow-up switch, so weaponInHand() no longer finds
    // the dropped weapon. The local w and weapon stay usable because the object itself lives on in
    // the level.
    WeaponController.reset();
    currentWeapon.reset();
    w->setEnabled(false);

    auto* pickup = weapon.getComponent<PickupItem>();
    // A weapon that already has a PickupItem keeps its type, distance, slot and id; the values
    // below are for one that has never had it.
    if (!pickup) {
        pickup = weapon.addComponent<PickupItem>();
        pickup->type = PickupItem::TypeOfPickUp::Weapon;
        pickup->distance = 10;
        if (w->blipImage) pickup->blipTexture = w->blipImage;
        pickup->method = PickupItem::PickUpMethod::Both;
        // Stored one-based: a weapon dropped from slot 0 gets 1.
        pickup->inventorySlot = currentSlot + 1;
        if (pickup->pickUpId.empty()) {
            pickup->pickUpId = Helper::GenerateRandomString(random(), kDropIdLength);
            DropIdMultiplayer = pickup->pickUpId;
        }
        // Off until DropTimeOut turns it on, as the weapon starts out right beside the character.
        pickup->setEnabled(false);
    }

    // First person throws along the view, the other cameras along DirectionObject, and the
    // character's own forward serves when neither is set.
    const P::Transform* along = c->TypeOfCamera == CameraType::FirstPerson ? c->cameraTransform() : c->DirectionObject.get();
    DropDirection = (along ? along->forward() : c->transform().forward()) * kDropSpeed;

    // As a trigger the collider would pass through the ground. The sphere is looked at when there
    // is no box.
    if (auto* box = weapon.getComponent<P::BoxCollider>()) box->setTrigger(false);
    else if (auto* sphere = weapon.getComponent<P::SphereCollider>()) sphere->setTrigger(false);
    weapon.transform().setParent(nullptr);
    if (auto* body = weapon.getComponent<P::RigidBody>()) {
        // A kinematic body ignores gravity and velocity, so this comes before both.
        body->setKinematic(false);
        body->setUseGravity(true);
        body->setVelocity(DropDirection);
    } else {
        log().warning("(Inventory) \"" + weapon.name() + "\" has no RigidBody: it is dropped where it is.", &weapon);
    }

    const int index = slot->currentWeaponInSlot;
    auto& items = slot->weaponSlotInGame;
    // Copied before the erase, which destroys the entry. The copy's ammunition kits move to
    // ReserveAmmo, so they outlive the carried item.
    const CharacterHelper::Weapon dropped = items[static_cast<std::size_t>(index)];
    ReserveAmmo.insert(ReserveAmmo.end(), dropped.WeaponAmmoKits.begin(), dropped.WeaponAmmoKits.end());
    items.erase(items.begin() + index);

    if (getNewWeapon) {
        // After the erase, index names the item that followed: dropping B from A, B, C at index 1
        // leaves C there. With the slot empty, or no item found in it, the search moves on through
        // the member FindWeapon.
        const int found = items.empty() ? -1 : CharacterHelper::FindWeapon(slots, currentSlot, index, true);
        if (found < 0) {
            slot->currentWeaponInSlot = 0;
            FindWeapon(true, false);
        } else {
            slot->currentWeaponInSlot = found;
            if (items[static_cast<std::size_t>(found)].fistAttack) HandsOnly(false);
            else Switch(currentSlot, false, false);
        }
    } else {
        // The old index may now lie past the end: dropping the second of two items leaves index 0
        // alone.
        slot->currentWeaponInSlot = 0;
        HandsOnly(false);
    }
    // Refuses another drop until DropTimeOut has run.
    canDropWeapon = false;
    startRoutine("DropTimeOut", DropTimeOut(&weapon));
}

P::Routine InventoryManager::DropTimeOut(P::Ref<P::SceneObject> curWeapon) {
    co_await P::WaitSeconds{kDropRearm};
    // The weapon may be gone after the wait, hence the check; canDropWeapon is given back either
    // way.
    if (curWeapon)
        if (auto* pickup = curWeapon->getComponent<PickupItem>()) pickup->setEnabled(true);
    canDropWeapon = true;
}

}  // namespace Halvenmark::Fennick::Scripts
