/*
 * Answers two questions for the session code: which inventory items can be selected, and where in
 * a zone something may appear. FindWeapon walks a slot and leaves the verdict on each item to
 * CheckWeapon. SpawnPosition picks a point at random and drops it onto the ground.
 */
#include "session/character_helper.hpp"
#include "platform/registration.hpp"

#include "platform/physics_scene/physics.hpp"
#include "session/spawn_zone.hpp"
#include "weapons/weapon_controller.hpp"

#include <limits>

namespace Halvenmark::Fennick::Scripts {


int CharacterHelper::CheckWeapon(const std::array<InventorySlot, 8>& slots, int currentSlot, int i) {
    if (currentSlot < 0 || currentSlot >= 8) return -1;
    const auto& items = slots[static_cast<std::size_t>(currentSlot)].weaponSlotInGame;
    if (i < 0 || i >= static_cast<int>(items.size())) return -1;
    const Weapon& item = items[static_cast<std::size_t>(i)];
    // An entry without an object counts as usable just when it stands for bare fists.
    if (!item.weapon) return item.fistAttack ? i : -1;
    const WeaponController* w = item.weapon->getComponent<WeaponController>();
    if (!w || w->currentAttack < 0 || w->currentAttack >= static_cast<int>(w->Attacks.size())) return -1;
    const WeaponsHelper::Attack& attack = w->Attacks[static_cast<std::size_t>(w->currentAttack)];
    // Grenades need ammo left; other attack types stay selectable when empty.
    if (attack.AttackType != WeaponsHelper::TypeOfAttack::Grenade || attack.curAmmo > 0) return i;
    return -1;
}

int CharacterHelper::FindWeapon(const std::array<InventorySlot, 8>& slots, int currentSlot, int currentWeaponIndex,
                                bool plus) {
    if (currentSlot < 0 || currentSlot >= 8) return -1;
    const int count = static_cast<int>(slots[static_cast<std::size_t>(currentSlot)].weaponSlotInGame.size());
    if (plus) {
        // The search includes the starting index and does not wrap round at the end.
        for (int i = currentWeaponIndex; i < count; ++i)
            if (CheckWeapon(slots, currentSlot, i) != -1) return i;
    } else {
        // Clamped to the last item; an empty slot starts at -1 and skips the loop.
        for (int i = std::min(currentWeaponIndex, count - 1); i >= 0; --i)
            if (CheckWeapon(slots, currentSlot, i) != -1) return i;
    }
    return -1;
}

P::Vec3 CharacterHelper::SpawnPosition(const SpawnZone& zone) {
    const P::Transform& t = zone.transform();
    P::Vec3 centre = t.position();
    P::Vec3 scale = t.localScale();
    P::Random& rng = zone.scene()->random();
    // The zone's scale is its full size: a scale.x of 10 spreads points 5 units either side of the
    // centre.
    P::Vec3 point(centre.x + rng.range(-scale.x / 2, scale.x / 2), centre.y,
                  centre.z + rng.range(-scale.z / 2, scale.z / 2));
    P::RaycastHitInfo hit;
    const int mask = ~(1 << P::kIgnoreRaycastLayer);
    // Starting above the zone's height lets the ray hit ground level with its centre; on a miss
    // the point keeps the centre's height.
    if (P::Physics::raycast(*zone.scene(), point + P::kUp, -P::kUp, hit, std::numeric_limits<float>::infinity(), mask))
        point.y = hit.point.y;
    return point;
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::SpawnZone)
