// Ammunition and health kits, and the animation events of the weapon and
// hand clips: magazines, cases, the grenade release, the attack sound and the
// weapon changing hands.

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
    if (type == "health") {
        Scripts::Controller* c = Controller.get();
        if (HealthKits.empty() || !c) return;
        // The selection may point past the end after kits were used up elsewhere, so it is pulled
        // into range before indexing: a selection of 3 with 2 kits left becomes 1. The empty check
        // above must come first, because an empty list would give an upper bound of -1.
        currentHealthKit = std::clamp(currentHealthKit, 0, static_cast<int>(HealthKits.size()) - 1);
        // Kits heal past the maximum: health is not capped.
        c->PlayerHealth += static_cast<float>(HealthKits[static_cast<std::size_t>(currentHealthKit)].AddedValue);
        HealthKits.erase(HealthKits.begin() + currentHealthKit);
        const int left = static_cast<int>(HealthKits.size());
        // The count is taken after the erase, and the selection steps on by one or wraps to 0.
        // Using index 1 of 4 kits leaves 3 and selects index 2; using index 2 of 4 gives 3 >= 3
        // and selects 0. With nothing left it is also 0.
        currentHealthKit = currentHealthKit + 1 >= left ? 0 : currentHealthKit + 1;
        showImage("health");
        return;
    }
    if (type != "ammo") return;
    CharacterHelper::InventorySlot* slot = slotAt(currentSlot);
    if (!slot) return;
    const int index = slot->currentWeaponInSlot;
    // The stored index can be out of range, and in an empty slot even 0 is. Without a selected
    // item there is nothing to feed.
    if (index < 0 || index >= static_cast<int>(slot->weaponSlotInGame.size())) return;
    CharacterHelper::Weapon& entry = slot->weaponSlotInGame[static_cast<std::size_t>(index)];
    // No kits, no kit; a selection past the end means the last one.
    if (entry.WeaponAmmoKits.empty()) return;
    currentAmmoKit = std::clamp(currentAmmoKit, 0, static_cast<int>(entry.WeaponAmmoKits.size()) - 1);
    // Taken as a copy, not a reference: the loop below erases this very element from the list, and
    // its PickUpId is still needed to match the same kit in the remaining weapons.
    const CharacterHelper::Kit kit = entry.WeaponAmmoKits[static_cast<std::size_t>(currentAmmoKit)];

    if (auto* w = entry.weapon ? entry.weapon->getComponent<Scripts::WeaponController>() : nullptr) {
        // Finds the first attack whose ammunition name matches the kit; a kit with no type fits
        // the first attack the weapon has. One attack at most is fed, even if several share the
        // same ammunition.
        auto fed = std::find_if(w->Attacks.begin(), w->Attacks.end(), [&](const WeaponsHelper::Attack& a) {
            return kit.ammoType.empty() || a.ammoName == kit.ammoType;
        });
        if (fed != w->Attacks.end()) {
            fed->inventoryAmmo += static_cast<float>(kit.AddedValue);
            // Grenades keep no separate loaded count, so the current amount follows the carried
            // one: 2 carried plus a kit of 3 gives 5 in both.
            if (fed->AttackType == Type::Grenade) fed->curAmmo = fed->inventoryAmmo;
        }
    }
    // One pickup gave a kit to every weapon that takes it; using it consumes them all.
    for (auto& s : slots)
        for (auto& item : s.weaponSlotInGame) {
            // Removes at most one kit from each weapon, matched by pickup and not by position,
            // since the same pickup can sit at a different index in each list.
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
    // The list is emptied lazily, by the first event that arrives in a new frame. Asking also
    // records the event, so a handler must ask exactly once per call; a second question in the
    // same frame is answered with false.
    if (eventFrame_ != frame) {
        eventFrame_ = frame;
        eventsThisFrame_.clear();
    }
    for (const std::string& e : eventsThisFrame_)
        if (e == event) return false;
    eventsThisFrame_.emplace_back(event);
    return true;
}

// The argument itself is the key for the once-per-frame check, so "show" and "hide" arriving in
// one frame are both carried out, while a repeated "hide" is dropped.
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
    // Each copy is released from its parent, made physical and given a timer for its own removal.
    // References whose object has gone are skipped.
    for (const P::Ref<P::SceneObject>& ref : attack->TempMagazine) {
        P::SceneObject* copy = ref.get();
        if (!copy) continue;
        copy->transform().setParent(nullptr);
        // Something to land with: a box fitted to the magazine's mesh when it brings none.
        if (!copy->getComponent<P::Collider>()) copy->addComponent<P::BoxCollider>();
        if (!copy->getComponent<P::RigidBody>()) copy->addComponent<P::RigidBody>();
        copy->addComponent<DestroyObject>()->DestroyTime = kDroppedMagazineLifetime;
    }
    // Emptied so that the next drop does not handle the same copies again and add a second removal
    // timer to them.
    attack->TempMagazine.clear();
}

void InventoryManager::SpawnShell() {
    Scripts::WeaponController* w = weaponInHand();
    const WeaponsHelper::Attack* attack = w ? w->currentAttackRecord() : nullptr;
    // Both the case to copy and the point it leaves from must be set; a weapon without either
    // ejects nothing.
    if (!attack || !attack->Shell || !attack->ShellPoint) return;
    const P::Transform& point = *attack->ShellPoint;
    P::SceneObject* shell = scene()->instantiate(*attack->Shell, point.position(), point.localRotation());
    const int layer = P::layerFromName("Character");
    shell->setLayer(layer);
    // The layer is set object by object, so the direct children need it as well as the root.
    for (P::Transform* child : shell->transform().children()) child->object().setLayer(layer);
    shell->setHideInHierarchy(true);
    shell->addComponent<ShellControll>()->ShellPoint = attack->ShellPoint;
}

// ---- Weapon and hand events --------------------------------------------------------------------------

void InventoryManager::LaunchGrenade() {
    // Without this check, two blended layers playing the same clip would release two grenades for
    // one throw.
    if (!firstEventThisFrame("LaunchGrenade")) return;
    if (Scripts::WeaponController* w = weaponInHand()) w->LaunchGrenade();
}

void InventoryManager::PlayAttackSound() {
    if (!firstEventThisFrame("PlayAttackSound")) return;
    const CharacterHelper::Weapon* item = currentItem();
    Scripts::WeaponController* w = weaponInHand();
    // After a change to bare hands the weapon objects are inactive, so weaponInHand() gives null
    // and the fist sound below is used, from the source on the character's own object.
    if (w && item && !item->fistAttack) {
        const WeaponsHelper::Attack* attack = w->currentAttackRecord();
        P::SoundSource* source = w->soundSource();
        if (attack && attack->AttackAudio && source) {
            source->loop = false;
            source->playOnce(attack->AttackAudio.get());
        }
        // A weapon with no attack sound stays silent; it must not fall through to the fist sound.
        return;
    }
    if (P::SoundSource* source = getComponent<P::SoundSource>(); source && fistAttackAudio)
        source->playOnce(fistAttackAudio.get());
}

void InventoryManager::ChangeParent(const std::string& side) {
    Scripts::WeaponController* w = weaponInHand();
    const Scripts::Controller* c = Controller.get();
    if (!w || !c) return;
    P::Transform* hand = side == "left" ? c->BodyObjects.LeftHand.get()
                         : side == "right" || side == "rightAndPlace" ? c->BodyObjects.RightHand.get()
                                                                      : nullptr;
    // An unknown side, or a hand that is not set, leaves the weapon with the parent it has.
    if (!hand) return;
    w->transform().setParent(hand);
    if (side == "rightAndPlace") {
        // An earlier run is ended first, so that two routines never move the same weapon at once.
        stopRoutine("SetWeaponPosition");
        startRoutine("SetWeaponPosition", SetWeaponPosition());
    }
}

P::Routine InventoryManager::SetWeaponPosition() {
    constexpr float kMoveRate = 0.5f, kTurnRate = 10;
    // The weapon is fixed at the start and looked up again through the reference each frame, so a
    // weapon destroyed meanwhile ends the routine.
    const P::Ref<Scripts::WeaponController> weapon = weaponInHand();
    while (Scripts::WeaponController* w = weapon.get()) {
        const WeaponsHelper::WeaponInfo* info = w->currentWeaponInfo();
        if (!info) co_return;
        P::Transform& t = w->transform();
        const float dt = time().deltaTime;
        // The position moves at a constant rate, while the turn covers a share of what remains.
        // With a frame of 0.02 seconds that is 0.01 units of movement and 0.2 of the remaining
        // angle.
        t.setLocalPosition(P::moveTowards(t.localPosition(), info->WeaponPosition, kMoveRate * dt));
        t.setLocalRotation(P::slerp(t.localRotation(), P::fromEuler(info->WeaponRotation), kTurnRate * dt));
        if (Helper::ReachedPositionAndRotation(t.localPosition(), info->WeaponPosition, t.localEulerAngles(),
                                               info->WeaponRotation)) {
            // The turn only approaches its target, so the exact authored pose is written once both
            // are close enough.
            t.setLocalPosition(info->WeaponPosition);
            t.setLocalEulerAngles(info->WeaponRotation);
            co_return;
        }
        co_await P::NextFrame{};
    }
}

}  // namespace Halvenmark::Fennick::Scripts
