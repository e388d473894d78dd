// Ammunition kits, the magazine and case events of the weapon clips, and the
// entry points of health kits, punches, the flash, pickups and drops (those
// come with their own behaviour and do nothing yet).

#include "inventory/inventory_manager.hpp"

#include "character/controller.hpp"
#include "projectiles/timed_removal.hpp"
#include "weapons/weapon_controller.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Scripts {

namespace {
using Type = WeaponsHelper::TypeOfAttack;
constexpr float kDroppedMagazineLifetime = 10;
}  // namespace

// ---- Kits --------------------------------------------------------------------------------------

void InventoryManager::UseKit(const std::string& type) {
    if (type != "ammo") return;  // health kits come with their own behaviour
    CharacterHelper::InventorySlot* slot = slotAt(currentSlot);
    if (!slot) return;
    const int index = slot->currentWeaponInSlot;
    if (index < 0 || index >= static_cast<int>(slot->weaponSlotInGame.size())) return;
    CharacterHelper::Weapon& entry = slot->weaponSlotInGame[static_cast<std::size_t>(index)];
    // No kits, no kit; a selection past the end means the last one.
    if (entry.WeaponAmmoKits.empty()) return;
    currentAmmoKit = std::clamp(currentAmmoKit, 0, static_cast<int>(entry.WeaponAmmoKits.size()) - 1);
    const CharacterHelper::Kit kit = entry.WeaponAmmoKits[static_cast<std::size_t>(currentAmmoKit)];

    if (auto* w = entry.weapon ? entry.weapon->getComponent<Scripts::WeaponController>() : nullptr) {
        auto fed = std::find_if(w->Attacks.begin(), w->Attacks.end(), [&](const WeaponsHelper::Attack& a) {
            return kit.ammoType.empty() || a.ammoName == kit.ammoType;
        });
        if (fed != w->Attacks.end()) {
            fed->inventoryAmmo += static_cast<float>(kit.AddedValue);
            if (fed->AttackType == Type::Grenade) fed->curAmmo = fed->inventoryAmmo;
        }
    }
    // One pickup gave a kit to every weapon that takes it; using it consumes them all.
    for (auto& s : slots)
        for (auto& item : s.weaponSlotInGame) {
            auto it = std::find_if(item.WeaponAmmoKits.begin(), item.WeaponAmmoKits.end(),
                                   [&](const CharacterHelper::Kit& k) { return k.PickUpId == kit.PickUpId; });
            if (it != item.WeaponAmmoKits.end()) item.WeaponAmmoKits.erase(it);
        }
    const int left = static_cast<int>(entry.WeaponAmmoKits.size());
    currentAmmoKit = left == 0 || currentAmmoKit + 1 >= left ? 0 : currentAmmoKit + 1;
    showImage("ammo");
    showImage("weapon");
}

// ---- Magazine and case events --------------------------------------------------------------------

bool InventoryManager::firstEventThisFrame(std::string_view event) {
    // Two weapon layers blended together both play the clip: its event counts once per frame.
    const std::int64_t frame = time().frameCount;
    if (eventFrame_ != frame) {
        eventFrame_ = frame;
        eventsThisFrame_.clear();
    }
    for (const std::string& e : eventsThisFrame_)
        if (e == event) return false;
    eventsThisFrame_.emplace_back(event);
    return true;
}

void InventoryManager::ChangeMagazineVisibility(const std::string& value) {
    if (!firstEventThisFrame(value)) return;
    Scripts::WeaponController* w = weaponInHand();
    WeaponsHelper::Attack* attack = w ? w->currentAttackRecord() : nullptr;
    if (!attack || !attack->magazine) return;
    if (value == "show") attack->magazine->setActive(true);
    else if (value == "hide") attack->magazine->setActive(false);
    else if (value == "hideAndCreate") w->HideAndCreateNewMagazine();
}

void InventoryManager::DropMagazine() {
    if (!firstEventThisFrame("DropMagazine")) return;
    Scripts::WeaponController* w = weaponInHand();
    WeaponsHelper::Attack* attack = w ? w->currentAttackRecord() : nullptr;
    if (!attack || !attack->magazine) return;
    for (const P::Ref<P::SceneObject>& ref : attack->TempMagazine) {
        P::SceneObject* copy = ref.get();
        if (!copy) continue;
        copy->transform().setParent(nullptr);
        // Something to land with: a box fitted to the magazine's mesh when it brings none.
        if (!copy->getComponent<P::Collider>()) copy->addComponent<P::BoxCollider>();
        if (!copy->getComponent<P::RigidBody>()) copy->addComponent<P::RigidBody>();
        copy->addComponent<DestroyObject>()->DestroyTime = kDroppedMagazineLifetime;
    }
    attack->TempMagazine.clear();
}

void InventoryManager::SpawnShell() {
    Scripts::WeaponController* w = weaponInHand();
    const WeaponsHelper::Attack* attack = w ? w->currentAttackRecord() : nullptr;
    if (!attack || !attack->Shell || !attack->ShellPoint) return;
    const P::Transform& point = *attack->ShellPoint;
    P::SceneObject* shell = scene()->instantiate(*attack->Shell, point.position(), point.localRotation());
    const int layer = P::layerFromName("Character");
    shell->setLayer(layer);
    for (P::Transform* child : shell->transform().children()) child->object().setLayer(layer);
    shell->setHideInHierarchy(true);
    shell->addComponent<ShellControll>()->ShellPoint = attack->ShellPoint;
}

// ---- Later parts ---------------------------------------------------------------------------------

void InventoryManager::Punch() {}
void InventoryManager::MeleeAttackTimeout() {}
void InventoryManager::FlashEffect() {}
void InventoryManager::CheckPickUp() {}
void InventoryManager::DropWeapon(bool) {}

}  // namespace Halvenmark::Fennick::Scripts
