// The bullet attack of guns and miniguns: one shot with its sound, muzzle
// flash, case and main ray, plus the pellets of a shotgun.

#include "weapons/weapon_controller.hpp"

#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/layers.hpp"
#include "projectiles/timed_removal.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
using Type = WeaponsHelper::TypeOfAttack;

constexpr float kMuzzleFlashLifetime = 1;
constexpr int kMinPellets = 4;
constexpr int kPelletBound = 7;  // random upper bound (exclusive): 4, 5 or 6 pellets

}  // namespace

void WeaponController::BulletAttack() {
    WeaponsHelper::Attack* attack = currentAttackRecord();
    Scripts::Controller* c = holder();
    if (!attack || !c) return;
    if (!(rateOfAttackTimer > attack->RateOfAttack)) return;
    // Never a shot from an empty magazine (a resumed aim-before-attack, a stale request).
    if (attack->curAmmo <= 0) return;
    if (attack->AttackType == Type::Bullets && !attack->automatic()) uiButtonAttack = false;

    rateOfAttackTimer = 0;
    if (attack->AttackAudio) {
        if (P::SoundSource* source = soundSource()) source->playOnce(attack->AttackAudio.get());
    } else {
        log().warning("(Weapon) <color=yellow>Missing component</color> [Attack Audio].", &object());
    }
    if (P::AnimationController* anim = c->anim.get()) {
        anim->setBool("Attack", true);
        anim->crossFade("Attack", 0, WeaponsHelper::kHandsLayer);
    }
    if (!attack->AttackSpawnPoint) {
        log().error("(Weapon) <color=red>Missing component</color> [AttackSpawnPoint]", &object());
        return;
    }
    attack->curAmmo -= 1;

    const P::Transform& muzzle = *attack->AttackSpawnPoint;
    if (attack->MuzzleFlash) {
        P::SceneObject* flash =
            scene()->instantiate(*attack->MuzzleFlash, muzzle.position(), muzzle.rotation(), &transform());
        flash->addComponent<DestroyObject>()->DestroyTime = kMuzzleFlashLifetime;
        Helper::ChangeLayersRecursively(flash->transform(), "Character");
    }
    if (attack->spawnShellsImmediately && WeaponManager) WeaponManager->SpawnShell();

    bool isHit = true;
    P::RaycastHitInfo hit;
    if (WeaponsHelper::UpdateAttackDirection(*this, hit, isHit)) {
        Hit = hit;
        const P::Ref<P::Material> trail = WeaponManager ? WeaponManager->trailMaterial : P::Ref<P::Material>();
        if (attack->visualizeBullets) WeaponsHelper::CreateTrail(muzzle, hit.point, trail);
        WeaponsHelper::CheckBulletRaycast(hit, *this);
    }

    if (!isShotgun) return;
    // Every attempt counts, hit or not, so a shot into open space ends too.
    for (int made = 0; made < random().range(kMinPellets, kPelletBound); ++made) {
        P::RaycastHitInfo pellet;
        bool pelletHit = true;
        if (!WeaponsHelper::UpdateAttackDirection(*this, pellet, pelletHit)) continue;
        if (!pelletHit) {
            P::Random& rng = random();
            const float s = _scatter;
            pellet.point += P::Vec3(rng.range(-s, s) * 100, rng.range(-s, s) * 100, 0);
        }
        const P::Ref<P::Material> trail = WeaponManager ? WeaponManager->trailMaterial : P::Ref<P::Material>();
        WeaponsHelper::CreateTrail(muzzle, pellet.point, trail);
        WeaponsHelper::CheckBulletRaycast(pellet, *this);
    }
}

}  // namespace Halvenmark::Fennick::Scripts
