// The enemy's health: flames and blows through its hit volumes, hit
// reactions, and death into a ragdoll (or a dead-body template).

#include "ai/enemy_attack.hpp"
#include "ai/enemy_controller.hpp"

#include "character/body_part_collider.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "session/game_manager.hpp"
#include "ui/blip.hpp"
#include "weapons/weapon_controller.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {

using TypeOfAttack = WeaponsHelper::TypeOfAttack;

// Null covers both an empty hand and a weapon with no current attack, so callers need only one
// test.
const WeaponsHelper::Attack* attackInHand(const Controller& c) {
    const WeaponController* w = c.weaponInHand();
    return w ? w->currentAttackRecord() : nullptr;
}

// Both indices are checked against their lists before use; a slot or weapon index out of range
// counts as no fist.
bool holdsFist(const InventoryManager& inventory) {
    if (inventory.currentSlot < 0 || inventory.currentSlot >= static_cast<int>(inventory.slots.size())) return false;
    const CharacterHelper::InventorySlot& slot = inventory.slots[static_cast<std::size_t>(inventory.currentSlot)];
    const int i = slot.currentWeaponInSlot;
    return i >= 0 && i < static_cast<int>(slot.weaponSlotInGame.size()) &&
           slot.weaponSlotInGame[static_cast<std::size_t>(i)].fistAttack;
}

}  // namespace

// ---- Flames and blows ------------------------------------------------------------------------

void EnemyController::GetDamageInBodyColliders() {
    // Records that some volume reports a melee touch, even one that deals no damage this time.
    // While touches go on, meleeDamage stays set and one blow is not charged again on the next
    // call; the latch opens once the loop ends without a touch.
    bool meleeContact = false;
    for (const P::Ref<BodyPartCollider>& ref : allBodyColliders) {
        BodyPartCollider* volume = ref.get();
        if (!volume || !volume->gettingDamage) continue;
        P::SceneObject* attacker = volume->attacking.get();
        Controller* c = attacker ? attacker->getComponent<Controller>() : nullptr;
        if (volume->attackType == "Fire") {
            const WeaponsHelper::Attack* a = c ? attackInHand(*c) : nullptr;
            if (a && a->AttackType == TypeOfAttack::Flame) {
                // Flame damage is a rate per second: weapon_damage 20 with a deltaTime of 0.02
                // takes 0.4 health. The break below keeps several burning volumes from multiplying
                // it within one call.
                EnemyHealth -= static_cast<float>(a->weapon_damage) * time().deltaTime;
                PlayDamageAnimation();
                GetShotFromWeapon(0.4f);
                break;
            }
        } else if (volume->attackType == "Melee") {
            meleeContact = true;
            // Skips the volume instead of leaving the loop, so a later volume touched by fire
            // still gets its turn.
            if (meleeDamage || !c || !c->WeaponManager) continue;
            const WeaponsHelper::Attack* a = attackInHand(*c);
            if (a && a->AttackType == TypeOfAttack::Melee) {
                EnemyHealth -= static_cast<float>(a->weapon_damage);
                meleeDamage = true;
                GetShotFromWeapon(2);
            } else if (holdsFist(*c->WeaponManager)) {
                EnemyHealth -= static_cast<float>(c->WeaponManager->FistDamage);
                meleeDamage = true;
                GetShotFromWeapon(3);
            }
            PlayDamageAnimation();
            // Ends the pass after one blow, so an arm and a chest touched together cost health
            // once, and the latch just set is not reset below.
            return;
        }
    }
    if (!meleeContact) meleeDamage = false;
}

void EnemyController::PlayDamageAnimation() {
    // A reaction needs more than damageAnimationTimeout since the last one; continuous flame would
    // otherwise restart the clip on every call.
    if (currentDamageAnimationTime <= damageAnimationTimeout) return;
    currentDamageAnimationTime = 0;
    if (DamageAnimations.empty() || !anim) return;
    const int count = static_cast<int>(DamageAnimations.size());
    const int pick = count == 1 ? 0 : random().range(0, count - 1);
    auto clip = clipOf(DamageAnimations[static_cast<std::size_t>(pick)]);
    if (!clip) return;
    // The picked clip goes into the override set and onto the controller before the state is
    // played, so that the reaction starts with this clip.
    ClipOverrides.set("_EnemyDamage", clip);
    if (newController) newController->applyOverrides(ClipOverrides);
    anim->play("Damage Reaction", 0, 0.0f);
}

// ---- Death -------------------------------------------------------------------------------------

void EnemyController::CheckHealth() {
    // Exactly zero health already counts as dead, and dead_ keeps the death steps from running
    // twice.
    if (EnemyHealth > 0 || dead_) return;
    CreateRagdoll();
    if (blipRawImage && blipDeathTexture) blipRawImage->texture = blipDeathTexture;
}

void EnemyController::CreateRagdoll() {
    if (dead_) return;
    dead_ = true;
    if (gameManager) gameManager->RemoveEnemyFromScene(indexInGameManager);
    if (anim && anim->layerCount() > 1) anim->setLayerWeight(1, 0);
    if (Weapon) {
        // Detached from the enemy first, so the weapon outlives the object when that is destroyed
        // below. A rigid body is added only where the weapon has none.
        Weapon->transform().setParent(nullptr, true);
        if (!Weapon->getComponent<P::RigidBody>()) Weapon->addComponent<P::RigidBody>();
    }
    if (StateCanvas) StateCanvas->object().setActive(false);
    if (HealthCanvas) HealthCanvas->object().setActive(false);

    // Damage volumes off and flames silent before the attack stops running.
    if (EnemyAttack) {
        EnemyAttack->StopAll();
        EnemyAttack->setEnabled(false);
    }
    stopAllRoutines();
    setEnabled(false);
    if (anim) anim->setEnabled(false);
    if (agent) agent->setEnabled(false);

    // A non-human enemy is replaced by a copy of its ragdoll template at the same position and
    // rotation, then destroyed. A human keeps its own object, and its bones become the ragdoll.
    if (!isHuman) {
        if (ragdoll) {
            P::SceneObject* body = scene()->instantiate(*ragdoll, transform().position(), transform().rotation());
            body->setActive(true);
            AddRagdollScripts(*body);
        } else if (blipRawImage) {
            // Without a template there is no body for the blip to follow, so its image goes at
            // once instead of after destroyRagdollTime.
            destroy(&blipRawImage->object());
        }
        destroy(&object());
        return;
    }
    // The movement capsule stops blocking the bones, which fall onto the floor.
    for (P::Collider* c : object().getComponents<P::Collider>()) c->setEnabled(false);
    for (const P::Ref<P::Transform>& bone : BodyParts)
        if (bone) BodyPartCollider::SetRagdoll(*bone, true);
    AddRagdollScripts(object());
}

void EnemyController::AddRagdollScripts(P::SceneObject& _ragdoll) {
    // The body and its blip go together after the set time; until then the
    // blip follows the body.
    destroy(&_ragdoll, destroyRagdollTime);
    auto* blip = _ragdoll.addComponent<Blip>();
    // Without an image the body still gets its timed removal, which was scheduled above.
    if (!blipRawImage) return;
    blip->blipImage = blipRawImage;
    if (gameManager) blip->uiManager = gameManager->CurrentUIManager;
    destroy(&blipRawImage->object(), destroyRagdollTime);
}

}  // namespace Halvenmark::Fennick::Scripts
