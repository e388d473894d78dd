/*
 * Flies rockets, grenades and tracers in the physics steps and ends the first two in a blast, a
 * flash or both. The kind flags choose the step function, which moves the projectile; rockets and
 * grenades call Explosion() on a hit, an arrival or a time limit. Explosion() latches detonated_,
 * spawns the explosion object and, outside multiplayer weapons, hands the damage data to a
 * Scripts::Explosion component. That component does its damage pass at its start and can detonate
 * further projectiles, and the latch keeps such chains from looping.
 */
#include "projectiles/flying_projectile.hpp"
#include "platform/registration.hpp"

#include "ai/enemy_attack.hpp"
#include "ai/enemy_controller.hpp"
#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "character/surface.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/camera.hpp"
#include "platform/render_scene/lines.hpp"
#include "platform/render_scene/motion.hpp"
#include "projectiles/projectile_helper.hpp"
#include "projectiles/timed_removal.hpp"
#include "session/character_helper.hpp"
#include "ui/ui_manager.hpp"

#include <algorithm>
#include <cmath>

namespace Halvenmark::Fennick::Scripts {

namespace {

constexpr int kCharacterLayer = 8;
// At 10 degrees a step, 36 physics steps make a full turn.
constexpr float kRocketSpin = 10;          // degrees of roll per physics step
constexpr float kRocketReach = 100;        // proximity ray length
constexpr float kRocketFuseDistance = 1;   // goes off when something is this close ahead
constexpr float kArrival = 0.1f;           // every axis within this of the aim point
constexpr float kGrenadeContact = 0.1f;    // contact test radius
constexpr float kGrenadeInset = 0.05f;     // a swept grenade stops this short of what it hit
constexpr float kOwnerGrace = 1;           // the thrower's own body counts after this long
constexpr float kFlashReach = 100;
constexpr float kEnemyAlert = 1.5f;

// Tests a box rather than a sphere: with d = 0.1 an offset of (0.1, 0.1, 0.1) passes although it
// is about 0.17 long.
bool withinOnEveryAxis(const P::Vec3& a, const P::Vec3& b, float d) {
    const P::Vec3 diff = glm::abs(a - b);
    return diff.x <= d && diff.y <= d && diff.z <= d;
}

}  // namespace

// Starts from all layers and clears these three, so a layer added later is met by grenades unless
// it is listed here.
int FlyingProjectile::grenadeContactMask() {
    return static_cast<int>(~P::layerMask({"Grass", "Noise Collider", "Smoke"}));
}

// ---- Life cycle ------------------------------------------------------------------------------

void FlyingProjectile::onStart() {
    if (isGrenade) _rigidbody = getComponent<P::RigidBody>();
    // Keeps a copy of the launch pose, so later camera turns do not steer the rocket: rocketStep
    // takes its course from this copy when there is no aim point.
    if (isRocket && Camera) {
        P::SceneObject* frozen = scene()->createObject("OriginalCameraPosition");
        frozen->setHideInHierarchy(true);
        frozen->transform().setPositionAndRotation(Camera->position(), Camera->rotation());
        OriginalCameraPosition = &frozen->transform();
    }
}

void FlyingProjectile::onFrame() {
    // Counts frame time for the tracer and grenade limits and for the owner's grace in
    // grenadeContact. Rockets use lifetimeout instead, which counts physics time.
    timeout += time().deltaTime;
    // However the flight goes (a target at the muzzle, no speed), a tracer never outlives this.
    if (isTracer && timeout > kTracerLifetime) destroy(&object());
    // A grenade meant to go off on a surface that never met one (it fell out of the level).
    if (isGrenade && ExplodeWhenTouchGround && timeout > kFlightLimit) Explosion();
}

void FlyingProjectile::onPhysicsStep() {
    if (detonated_) return;
    const float dt = time().fixedDeltaTime;
    // One kind of step runs even if several flags are set: tracer comes before rocket, and rocket
    // before grenade.
    if (isTracer) tracerStep(dt);
    else if (isRocket) rocketStep(dt);
    else if (isGrenade) grenadeStep(dt);
}

void FlyingProjectile::onCollisionEnter(const P::Collision& collision) {
    // Rockets and tracers are left to their own steps. This covers, for example, a grenade that
    // first landed on something without a Surface and later bounces onto one.
    if (detonated_ || isTracer || isRocket || !ExplodeWhenTouchGround || !collision.collider) return;
    if (collision.collider->getComponent<Surface>()) Explosion();
}

void FlyingProjectile::onDestroy() {
    // The frozen launch pose goes with the rocket, however the rocket ends.
    if (OriginalCameraPosition) destroy(&OriginalCameraPosition->object());
}

// ---- Rockets ------------------------------------------------------------------------------------

bool FlyingProjectile::rocketTarget(const P::RaycastHitInfo& hit) const {
    P::Transform* hitTransform = hit.transform();
    if (!hitTransform) return false;
    // Comparing roots covers the whole body, so child colliders of the rocket or its owner are
    // passed over too. An ownerID of 0 switches the owner test off.
    const P::SceneObject& root = hitTransform->root().object();
    if (&root == &object() || (ownerID != 0 && root.instanceId() == ownerID)) return false;
    const P::SceneObject& o = hitTransform->object();
    // Whatever is off the character layer counts as a target. On that layer a Controller must be
    // found on the object or its root, and characters sharing the Owner's CharacterName are flown
    // through.
    if (o.layer() != kCharacterLayer) return true;
    const Controller* k = o.getComponent<Controller>();
    if (!k) k = root.getComponent<Controller>();
    if (!k) return false;
    return !Owner || k->CharacterName != Owner->CharacterName;
}

// Turns first and sweeps second, so an explosion set off on the way takes the new rotation. A
// false return means the rocket has detonated, and the caller must end its step.
bool FlyingProjectile::rocketMove(const P::Vec3& to, const P::Vec3& direction) {
    P::Transform& t = transform();
    const P::Vec3 from = t.position();
    const P::Vec3 way = to - from;
    const float length = glm::length(way);
    // Near the aim point the direction can shrink to almost nothing. The way is tried instead, and
    // if that is too short as well the old rotation stays.
    const P::Vec3 facing = glm::length(direction) > 1e-4f ? direction : way;
    // The roll is multiplied in on the right, so it turns the rocket about its own axis and leaves
    // forward() unchanged, which rocketStep relies on for its course and its look ahead.
    if (glm::length(facing) > 1e-4f) t.setRotation(P::lookRotation(facing) * P::angleAxis(spin_, P::kForward));
    if (length > 1e-6f) {
        for (const P::RaycastHitInfo& hit :
             P::Physics::raycastAll(*scene(), from, way / length, length, -1, P::QueryTriggers::Ignore)) {
            if (!rocketTarget(hit)) continue;
            t.setPosition(hit.point);
            Explosion();
            return false;
        }
    }
    t.setPosition(to);
    return true;
}

// Emission is switched on for the spawned effect, not for the source entry. Empty entries, such as
// the one Particles starts with, are skipped.
void FlyingProjectile::puffs() {
    const P::Transform& t = transform();
    for (const P::Ref<P::ParticleSystem>& entry : Particles)
        if (entry)
            if (P::ParticleSystem* puff = SpawnEffect(*scene(), *entry, t.position(), t.rotation()))
                puff->emissionEnabled = true;
}

void FlyingProjectile::rocketStep(float dt) {
    lifetimeout += dt;
    spin_ = P::wrap360(spin_ + kRocketSpin);
    P::Transform& t = transform();
    const P::Vec3 here = t.position();
    // With Speed 10 and a step of 0.02 s the rocket covers 0.2 units.
    const float reach = Speed * dt;

    if (isEnemy) {
        if (!reachedPoint) {
            if (!rocketMove(P::moveTowards(here, TargetPoint, reach), TargetPoint - here)) return;
            // An enemy's rocket that arrives without a hit does not go off there. From the next
            // step it keeps its heading and flies on until it finds a target or reaches the time
            // limit.
            reachedPoint = withinOnEveryAxis(t.position(), TargetPoint, kArrival);
        } else {
            const P::Vec3 ahead = t.forward();
            if (!rocketMove(here + ahead * reach, ahead)) return;
        }
    } else {
        puffs();
        if (isRaycast) {
            if (!rocketMove(P::moveTowards(here, TargetPoint, reach), TargetPoint - here)) return;
            // Unlike an enemy's rocket, this one goes off at its aim point even when nothing is
            // there.
            if (withinOnEveryAxis(t.position(), TargetPoint, kArrival)) {
                Explosion();
                return;
            }
        } else {
            const P::Vec3 ahead = OriginalCameraPosition ? OriginalCameraPosition->forward() : t.forward();
            if (!rocketMove(here + ahead * reach, ahead)) return;
        }
    }

    // Looks ahead from the new position. The first accepted hit settles it: at 0.8 units the
    // rocket goes off, at 5 it flies on, and the hits after that one are not examined.
    for (const P::RaycastHitInfo& hit : P::Physics::raycastAll(*scene(), t.position(), t.forward(), kRocketReach, -1,
                                                               P::QueryTriggers::Ignore)) {
        if (!rocketTarget(hit)) continue;
        if (hit.distance <= kRocketFuseDistance) {
            Explosion();
            return;
        }
        break;
    }
    if (lifetimeout > kFlightLimit) Explosion();
}

// ---- Grenades -----------------------------------------------------------------------------------

bool FlyingProjectile::grenadeContact(const P::Collider& collider) const {
    const P::SceneObject& root = collider.transform().root().object();
    if (&root == &object() || (ownerID != 0 && root.instanceId() == ownerID)) return false;
    // Holds the thrower's body back while timeout is at most 1 s, so a grenade does not land on
    // the hand that threw it. A match on ownerID, tested above, is ignored for the whole flight.
    if (Owner && &root == &Owner->object() && timeout <= kOwnerGrace) return false;
    return true;
}

void FlyingProjectile::land() {
    touchGround = true;
    // touchGround is already set, so grenadeStep no longer moves a sticking grenade, and returning
    // here keeps its body from being released to gravity.
    if (stickOnObject || !_rigidbody) return;
    _rigidbody->setUseGravity(true);
    _rigidbody->setKinematic(false);
    // The physics engine takes over with the way it was flying, so it bounces and rolls.
    _rigidbody->setVelocity(m_CurrentVelocity);
}

void FlyingProjectile::grenadeStep(float dt) {
    if (touchGround) return;  // the physics engine has it now
    P::Scene& s = *scene();
    P::Transform& t = transform();
    const int mask = grenadeContactMask();
    const P::Vec3 here = t.position();
    auto touch = [&](const P::Collider& with) {
        land();
        // What should go off on a surface does so at the first one it meets.
        if (ExplodeWhenTouchGround && with.getComponent<Surface>()) Explosion();
    };

    // Contacts at the present position come before any movement, so a grenade already touching
    // something lands where it is.
    for (P::Collider* c : P::Physics::overlapSphere(s, here, kGrenadeContact, mask, P::QueryTriggers::Ignore))
        if (grenadeContact(*c)) {
            touch(*c);
            return;
        }

    P::Vec3 next = here;
    ProjectileHelper::UpdateProjectile(next, m_CurrentVelocity, P::Physics::gravity(s).y, dt);
    const P::Vec3 way = next - here;
    const float length = glm::length(way);
    if (length > 1e-6f) {
        const P::Vec3 dir = way / length;
        // The ray reaches 0.05 past the step so that a surface just beyond its end still counts.
        // For a step of 0.2 the ray is 0.25 long; a wall at 0.23 stops the grenade at 0.18, clear
        // of the surface.
        for (const P::RaycastHitInfo& hit :
             P::Physics::raycastAll(s, here, dir, length + kGrenadeInset, mask, P::QueryTriggers::Ignore)) {
            if (!hit.collider || !grenadeContact(*hit.collider)) continue;
            t.setPosition(hit.point - dir * kGrenadeInset);
            touch(*hit.collider);
            return;
        }
    }
    t.setPosition(next);
}

// ---- Tracers ------------------------------------------------------------------------------------

void FlyingProjectile::tracerStep(float dt) {
    P::Transform& t = transform();
    const P::Vec3 here = t.position();
    // At the aim point there is no direction left to face, so the last one is kept.
    if (glm::length(TargetPoint - here) > 1e-4f) t.setForward(TargetPoint - here);
    t.setPosition(P::moveTowards(here, TargetPoint, Speed * dt));
    auto* trail = getComponent<P::TrailRenderer>();
    if (trail) {
        // Each step takes the share 2 * dt off the remaining alpha: with dt = 0.02 it goes from 1
        // to 0.96 and then to about 0.92. The fade therefore depends on the step length.
        trail->startColor = P::Color(1, 0.5f, 0, P::lerp(trail->startColor.a, 0.0f, 2 * dt));
        trail->endColor = P::Color(1, 0.7f, 0, P::lerp(trail->endColor.a, 0.0f, 2 * dt));
    }
    // Arrived: the trail plays out, then the tracer goes, even when it never left the muzzle.
    if (!arrived_ && glm::length(TargetPoint - t.position()) <= 1e-4f) {
        // The flag lets the removal be scheduled once, while later steps go on fading the trail
        // until the object is gone.
        arrived_ = true;
        destroy(&object(), trail ? trail->trailTime : 0.0f);
    }
}

// ---- Detonation -----------------------------------------------------------------------------------

P::Routine FlyingProjectile::GrenadeFlying() {
    // Explosion() cancels this wait by name, so the routine has to be started as "GrenadeFlying"
    // for an earlier detonation to stop it.
    co_await P::WaitSeconds{GrenadeExplosionTime};
    Explosion();
}

void FlyingProjectile::Explosion() {
    if (detonated_ || isTracer) return;
    // Set before anything is spawned or destroyed, so a second trigger, such as a neighbouring
    // blast or the fuse, returns at the check above.
    detonated_ = true;
    stopRoutine("GrenadeFlying");
    const P::Transform& t = transform();
    if (explosion) {
        P::SceneObject* copy = scene()->instantiate(explosion->object(), t.position(), t.rotation());
        // For a multiplayer weapon the copy gets no damage component from here, so it is spawned
        // without the damage pass. Otherwise the fields below must be filled before the
        // component's onStart(), which reads them.
        if (!isMultiplayerWeapon) {
            auto* e = copy->addComponent<Scripts::Explosion>();
            e->startPosition = startPosition;
            e->damage = damage;
            e->owner = Owner;
            e->ownerName = ownerName;
            e->applyForce = ApplyForce;
            if (WeaponImage) e->weaponImage = WeaponImage;
            e->instanceId = object().instanceId();
        }
    } else if (!FlashExplosion) {
        log().warning("(Weapon Controller) <color=yellow>Missing component</color>: [Explosion].", &object());
    }
    if (FlashExplosion) flash();
    if (OriginalCameraPosition) destroy(&OriginalCameraPosition->object());
    destroy(&object());
}

void FlyingProjectile::flash() {
    P::Scene& s = *scene();
    const P::Vec3 at = transform().position();
    // Enemy bodies, grass, noise colliders and smoke are left out, so they do not shield an enemy
    // from the flash.
    const int sightMask = static_cast<int>(~P::layerMask({"Enemy", "Grass", "Noise Collider", "Smoke"}));
    // A body may have several colliders within reach; this list lets each inventory and each enemy
    // be handled once.
    std::vector<const P::Object*> seen;
    auto once = [&](const P::Object* o) {
        if (std::find(seen.begin(), seen.end(), o) != seen.end()) return false;
        seen.push_back(o);
        return true;
    };
    for (P::Collider* c : P::Physics::overlapSphere(s, at, kFlashReach)) {
        if (auto* inventory = c->getComponent<InventoryManager>(); inventory && once(inventory)) {
            const Controller* k = inventory->Controller.get();
            const P::Camera* view = k && k->CameraController ? k->CameraController->Camera.get() : nullptr;
            // A character is affected when the blast point lies inside the camera's frustum;
            // enemies further down are tested with a ray instead.
            if (view && view->isInFrustum(at)) FlashEffect(*c);
        }
        P::SceneObject& root = c->transform().root().object();
        auto* enemy = root.getComponent<EnemyController>();
        // once() comes last because it records the enemy as a side effect, and one without a
        // directionObject should not be recorded.
        if (!enemy || !enemy->directionObject || !once(enemy)) continue;
        // A clear line to its eyes; its own body does not stand in the way.
        const P::Vec3 from = at + P::kUp;
        const P::Vec3 eyes = enemy->directionObject->position();
        const float length = glm::length(eyes - from);
        bool blocked = false;
        if (length > 1e-6f)
            for (const P::RaycastHitInfo& hit : P::Physics::raycastAll(s, from, (eyes - from) / length, length,
                                                                       sightMask, P::QueryTriggers::Ignore))
                if (hit.transform() && &hit.transform()->root().object() != &root) {
                    blocked = true;
                    break;
                }
        if (blocked) continue;
        enemy->InSmoke = true;
        EnemyAttack* attack = enemy->EnemyAttack.get();
        // While the flag is set a second flash does not start another FlashGrenadeEffect routine
        // on the same enemy.
        if (attack && !attack->FlashEffectTimeout) {
            attack->FlashEffectTimeout = true;
            attack->startRoutine("FlashGrenadeEffect", attack->FlashGrenadeEffect());
        }
    }
}

void FlyingProjectile::FlashEffect(P::Collider& obj) {
    auto* inventory = obj.getComponent<InventoryManager>();
    Controller* k = inventory ? inventory->Controller.get() : nullptr;
    // Only the character the player controls here is blinded.
    if (!k || k->isMultiplayerCharacter || !k->ActiveCharacter) return;
    inventory->flashTimeout = 0;
    if (P::SceneObject* camera = k->thisCamera.get()) {
        // Reuses an existing blur component, so repeated flashes do not pile up several on one
        // camera.
        auto* blur = camera->getComponent<P::Motion>();
        if (!blur) blur = camera->addComponent<P::Motion>();
        blur->shutterAngle = 360;
        blur->sampleCount = 10;
        blur->frameBlending = 1;
    }
    if (UIManager* ui = k->UIManager.get(); ui && ui->CharacterUI.flashPlaceholder) {
        P::SpriteImage& image = *ui->CharacterUI.flashPlaceholder;
        // Restores full white and full opacity before showing the image, whatever an earlier flash
        // left in its colour.
        image.color = P::Color(1, 1, 1, 1);
        image.object().setActive(true);
    }
}

// ---- Explosion ------------------------------------------------------------------------------------

void Explosion::onStart() { ExplosionProcess(); }

void Explosion::ExplosionProcess() {
    P::Scene& s = *scene();
    const P::Vec3 at = transform().position();
    for (P::Collider* c : P::Physics::overlapSphere(s, at, radius)) {
        P::SceneObject& root = c->transform().root().object();
        if (auto* enemy = root.getComponent<EnemyController>()) {
            // A corpse shields nobody.
            if (!enemy->enabled() || enemy->EnemyHealth <= 0) continue;
            enemy->EnemyHealth -= static_cast<float>(damage);
            enemy->GetShotFromWeapon(kEnemyAlert);
            enemy->PlayDamageAnimation();
            break;  // one enemy per explosion
        }
        auto* character = root.getComponent<Controller>();
        // Bodies under a root with a Controller are not pushed; characters take damage below
        // instead. With the default force of 100 the push is 100 * 50 = 5000.
        if (P::RigidBody* body = c->attachedRigidbody(); body && applyForce && !character)
            body->addExplosionForce(force * kForceScale, at, radius, 0);
        // A character can be found through several colliders, so its root id is noted and damage
        // is dealt once. The noise collider is skipped without noting the id, which leaves the
        // real body free to match later.
        if (character && c->object().name() != "Noise Collider" &&
            std::find(charactersIds.begin(), charactersIds.end(), root.instanceId()) == charactersIds.end()) {
            charactersIds.push_back(root.instanceId());
            constexpr int kEveryone = 1, kNoTeam = 2;
            if (const Controller* o = owner.get()) {
                // Damage goes through if the owner may hurt everyone, the teams differ, or the
                // owner has no team. With both on team 1 and CanKillOthers at 0 the character is
                // spared; with both on team 2 it is hurt. The thrower passes the same test for its
                // own blast.
                if (o->CanKillOthers == kEveryone || character->MyTeam != o->MyTeam || o->MyTeam == kNoTeam) {
                    CreateHitMarker(*character);
                    character->ExplosionDamage(damage, o->CharacterName, weaponImage.get(), character->oneShotOneKill);
                }
            } else if (ownerName == "Enemy") {
                character->ExplosionDamage(damage, "Enemy", weaponImage.get(), false);
                // The marker points back along the way the rocket came, from far beyond its launcher.
                const P::Vec3 from = startPosition - character->transform().position();
                // With the character at x = 0 and the launch at x = 10, the marker is placed at 10
                // + 10 * 1000 = 10010.
                CharacterHelper::CreateHitMarker(*character, nullptr, startPosition + from * 1000.0f);
            }
        }
        // Skips the projectile that made this blast and sets off others in reach; those already
        // detonated ignore the call.
        if (auto* other = c->getComponent<FlyingProjectile>(); other && c->object().instanceId() != instanceId)
            other->Explosion();
    }
    // Particles whose stop action is Destroy remove the object themselves when they finish. In the
    // other cases, including no particles, it is removed here after kLifetime.
    const auto* particles = getComponent<P::ParticleSystem>();
    if (!particles || particles->stopAction != P::ParticleStopAction::Destroy) destroy(&object(), kLifetime);
}

void Explosion::CreateHitMarker(Controller& opponentController) {
    // Only a character caught by its own explosion: its marker points at the blast.
    if (owner.get() != &opponentController) return;
    // The offset from character to blast is stretched: with the character at x = 0 and the blast
    // at x = 2 the marker lies at 2 + 2 * 1000 = 2002. When both points coincide it stays at the
    // blast.
    const P::Vec3 at = transform().position();
    CharacterHelper::CreateHitMarker(opponentController, nullptr,
                                     at + (at - opponentController.transform().position()) * 1000.0f);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::FlyingProjectile)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::Explosion)
