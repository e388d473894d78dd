/*
 * Readies an item for taking when it is enabled and hands it over in PickUpObject. The conditions
 * are tested first, so a refused item keeps its touch volume and blip; past them taken_ is set,
 * both are removed and the kind of item decides the rest. Ammunition and health end with their
 * object destroyed, while a weapon's object lives on in an inventory slot with this component
 * disabled. Enabling it again clears taken_ and lets the touch volume and blip be made anew.
 */
#include "inventory/pickup_item.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "ui/ui_manager.hpp"
#include "weapons/weapon_controller.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Scripts {

namespace {

using Type = WeaponsHelper::TypeOfAttack;
// inventorySlot counts from 1 to 8, PlaceWeaponInInventory from 0 to 7.
constexpr int kSlotCount = 8;
constexpr float kBlipSize = 30;

// Plays from the character's source because ammunition and health packs destroy their own object
// right afterwards. Without a clip or a source it stays silent.
void playOn(P::SceneObject& character, const P::SoundClip* clip) {
    if (!clip) return;
    if (auto* source = character.getComponent<P::SoundSource>()) source->playOnce(clip);
}

}  // namespace

// ---- Life cycle ----------------------------------------------------------------------------------

void PickupItem::onEnable() {
    // Enabled again, a weapon pickup lies in the level again (a dropped weapon): it can be taken anew.
    taken_ = false;
    if (auto* body = getComponent<P::RigidBody>()) {
        body->setUseGravity(true);
        body->setKinematic(false);
    }
    // The item's own collider lands it on the floor; the touch volume is another.
    for (P::Collider* c : object().getComponents<P::Collider>()) {
        // Making the touch volume solid would stop it from acting as a trigger, so it is passed
        // over and the first other box or sphere is used.
        if (c == pickUpArea.get()) continue;
        if (dynamic_cast<P::BoxCollider*>(c) || dynamic_cast<P::SphereCollider*>(c)) {
            c->setTrigger(false);
            break;
        }
    }
    // PickUpObject clears pickUpArea, so an item enabled again gets a new volume here; one that
    // still has its volume keeps it.
    if ((method == PickUpMethod::Collider || method == PickUpMethod::Both) && !pickUpArea) {
        auto* area = object().addComponent<P::BoxCollider>();
        area->setTrigger(true);
        area->setSize(colliderSize);
        pickUpArea = area;
    }
    if (!uiManager) uiManager = scene()->findObjectOfType<UIManager>();
    makeBlip();
}

void PickupItem::onStart() {
    uiManager = scene()->findObjectOfType<UIManager>();
    makeBlip();
}

void PickupItem::onLateFrame() {
    UIManager* ui = uiManager.get();
    if (!blipRawImage || !ui || !ui->CharacterUI.mapMask) return;
    ui->SetBlip(transform(), blipRawImage.get(), "positionOnly");
}

void PickupItem::makeBlip() {
    // Both onEnable and onStart call this, and the check on blipRawImage keeps the second call
    // from adding another blip.
    if (!blipTexture || !uiManager || blipRawImage) return;
    P::TextureImage* mask = uiManager->CharacterUI.mapMask.get();
    if (!mask) return;
    P::SceneObject* canvas = Helper::NewCanvas("Pick-up Item Blip", &mask->transform());
    if (!canvas) return;
    auto* image = canvas->addComponent<P::TextureImage>();
    static_cast<P::RectangleTransform&>(canvas->transform()).sizeDelta = P::Vec2(kBlipSize, kBlipSize);
    image->texture = blipTexture;
    blipRawImage = image;
}

// With method Collider, takeableBy(true) can hold and takeableBy(false) cannot; Both accepts
// either. The reach in `distance` is not tested here.
bool PickupItem::takeableBy(bool byTouch) const {
    if (taken_ || !isActiveAndEnabled()) return false;
    return method == PickUpMethod::Both || method == (byTouch ? PickUpMethod::Collider : PickUpMethod::Raycast);
}

// ---- Taking ----------------------------------------------------------------------------------------

void PickupItem::PickUpObject(P::SceneObject& character) {
    if (taken_) return;
    auto* controller = character.getComponent<Controller>();
    if (!controller) return;
    auto* inventory = character.getComponent<InventoryManager>();
    WeaponController* weapon = nullptr;
    if (type == TypeOfPickUp::Weapon) {
        weapon = getComponent<WeaponController>();
        if (!weapon || !inventory) {
            log().warning("(Pickup) \"" + object().name() +
                              "\" is a weapon pickup without a WeaponController (or the character has no "
                              "inventory); it stays where it is.",
                          &object());
            return;
        }
        // A weapon that belongs to no slot would be held and worked by nobody's inventory.
        if (inventorySlot < 1 || inventorySlot > kSlotCount) {
            log().warning("(Pickup) \"" + object().name() + "\": inventory slot " + std::to_string(inventorySlot) +
                              " is not 1 .. 8; the weapon is not taken.",
                          &object());
            return;
        }
    } else if (!inventory && !(type == TypeOfPickUp::Health && autoApply)) {
        return;
    }

    // Nothing below refuses the item any more, and a second call now returns at the top.
    taken_ = true;
    if (pickUpArea) destroy(pickUpArea.get());
    pickUpArea.reset();
    // The blip's image sits on a canvas object of its own, so that whole object goes, not just the
    // image.
    if (blipRawImage) destroy(&blipRawImage->object());
    blipRawImage.reset();
    target = &character;

    switch (type) {
        case TypeOfPickUp::Weapon: {
            setEnabled(false);
            if (P::Transform* hand = controller->BodyObjects.RightHand.get()) transform().setParent(hand, false);
            // The owner and manager are set before the weapon is placed, since placing it may call
            // Switch at once.
            weapon->Controller = controller;
            weapon->WeaponManager = inventory;
            weapon->setEnabled(true);
            weapon->PickUpWeapon = false;
            PlaceWeaponInInventory(inventorySlot - 1, *inventory, *controller);
            playOn(character, weapon->PickUpWeaponAudio.get());
            break;
        }
        case TypeOfPickUp::Ammo:
            giveAmmo(*inventory);
            playOn(character, pickUpAudio.get());
            destroy(&object());
            break;
        case TypeOfPickUp::Health:
            if (autoApply) {
                controller->PlayerHealth += static_cast<float>(healthAmount);
            } else {
                CharacterHelper::Kit kit;
                kit.AddedValue = healthAmount;
                kit.Image = inventoryTexture;
                inventory->HealthKits.push_back(kit);
                playOn(character, pickUpAudio.get());
            }
            destroy(&object());
            break;
    }
}

// With autoApply the first matching weapon takes the whole amount and the search ends: of two
// matching weapons, the first gets 20 and the second nothing. Otherwise each matching weapon gets
// its own copy of the kit. If none matches, the kit waits in ReserveAmmo, even with autoApply.
void PickupItem::giveAmmo(InventoryManager& inventory) {
    CharacterHelper::Kit kit;
    kit.AddedValue = ammoAmount;
    kit.Image = inventoryTexture;
    kit.ammoType = ammoName;
    kit.PickUpId = pickUpId;
    bool given = false;
    for (CharacterHelper::InventorySlot& slot : inventory.slots) {
        for (CharacterHelper::Weapon& item : slot.weaponSlotInGame) {
            auto* w = item.weapon ? item.weapon->getComponent<WeaponController>() : nullptr;
            if (!w) continue;
            WeaponsHelper::Attack* match = nullptr;
            if (ammoName.empty()) {
                match = w->currentAttackRecord();
            } else {
                // Named ammunition may feed an attack the weapon is not using at the moment; the
                // first non-melee one with that name is taken.
                auto it = std::find_if(w->Attacks.begin(), w->Attacks.end(), [&](const WeaponsHelper::Attack& a) {
                    return a.AttackType != Type::Melee && a.ammoName == ammoName;
                });
                if (it != w->Attacks.end()) match = &*it;
            }
            if (!match) continue;
            if (autoApply) {
                match->inventoryAmmo += static_cast<float>(ammoAmount);
                // A grenade attack keeps both counts equal: 3 in the inventory plus 20 makes 23 in
                // each.
                if (match->AttackType == Type::Grenade) match->curAmmo = match->inventoryAmmo;
                return;
            }
            item.WeaponAmmoKits.push_back(kit);
            given = true;
        }
    }
    if (!given) inventory.ReserveAmmo.push_back(kit);
}

void PickupItem::PlaceWeaponInInventory(int slotNumber, InventoryManager& weaponManager, Controller& controller) {
    if (slotNumber < 0 || slotNumber >= kSlotCount) return;
    CharacterHelper::Weapon item;
    item.weapon = &object();
    auto* weapon = getComponent<WeaponController>();
    const WeaponsHelper::Attack* current = weapon ? weapon->currentAttackRecord() : nullptr;
    if (current) {
        auto& reserve = weaponManager.ReserveAmmo;
        // Waiting kits for the weapon's current attack move over to it. This has to happen before
        // the push_back below, which stores a copy of item. erase returns the next element, so the
        // iterator advances only when nothing was removed.
        for (auto it = reserve.begin(); it != reserve.end();) {
            if (it->ammoType == current->ammoName) {
                item.WeaponAmmoKits.push_back(*it);
                it = reserve.erase(it);
            } else {
                ++it;
            }
        }
    }
    CharacterHelper::InventorySlot& slot = weaponManager.slots[static_cast<std::size_t>(slotNumber)];
    slot.weaponSlotInGame.push_back(item);
    // The newcomer becomes its slot's current weapon: with two already there, its index is 2.
    slot.currentWeaponInSlot = static_cast<int>(slot.weaponSlotInGame.size()) - 1;

    // A first weapon also makes its slot the current one. A weapon for another slot than the
    // current one is put away by deactivating its object.
    if (!weaponManager.hasAnyWeapon) {
        weaponManager.currentSlot = slotNumber;
        weaponManager.Switch(slotNumber, false, false);
    } else if (slotNumber == weaponManager.currentSlot) {
        weaponManager.Switch(slotNumber, false, false);
    } else {
        if (weapon) weapon->Controller = &controller;
        object().setActive(false);
    }
    // Layer 1 serves first person and layer 2 any other camera, whether the weapon was drawn or
    // put away.
    controller.currentAnimatorLayer = controller.TypeOfCamera == CharacterHelper::CameraType::FirstPerson ? 1 : 2;
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::PickupItem)
