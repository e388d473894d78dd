// Rocket and grenade launchers, hand grenades and the grenade path line: what
// each launch sets on the flying projectile, the ballistic launch velocity,
// and the throw with its release and follow-up.

#include "weapons/weapon_controller.hpp"

#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/render_scene/lines.hpp"
#include "projectiles/flying_projectile.hpp"
#include "projectiles/projectile_helper.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts {

namespace {

using CameraType = CharacterHelper::CameraType;
using Type = WeaponsHelper::TypeOfAttack;

constexpr float kTargetTime = 10;      // a locked top-down grenade reaches its target after 10 / FlySpeed s
// Point 0 is the start and point 49 lies 49 * 0.05 = 2.45 seconds ahead, which is as far as the
// line can reach.
constexpr int kPathPoints = 50;
constexpr float kPathStep = 0.05f;     // seconds between two path points
constexpr float kPathTouch = 0.1f;     // the path ends where the environment is this close
constexpr float kPathFadeIn = 5, kPathFadeOut = 7;
constexpr float kPathHidden = 0.01f;   // below this alpha the line is off
constexpr float kNoGroundRay = 1000;   // how far below the cursor the ground is looked for

// A missing source or clip simply means silence.
void playOnce(P::SoundSource* source, const P::SoundClip* clip) {
    if (source && clip) source->playOnce(clip);
}

// A solid collider that fits the thrown object (a mesh collider is level
// geometry, not something that flies), and a body the projectile moves until
// its first contact.
void makeThrowable(P::SceneObject& o) {
    // A box is preferred to a sphere, and a sphere is added only if the object has neither. Just
    // the one chosen collider is made solid.
    P::Collider* small = o.getComponent<P::BoxCollider>();
    if (!small) small = o.getComponent<P::SphereCollider>();
    if (!small) small = o.addComponent<P::SphereCollider>();
    small->setTrigger(false);
    auto* body = o.getComponent<P::RigidBody>();
    if (!body) body = o.addComponent<P::RigidBody>();
    body->setUseGravity(false);
    body->setKinematic(true);
}

}  // namespace

// ---- Launch velocity -------------------------------------------------------------------------------

bool WeaponController::GrenadeLaunchVelocity(const P::Vec3& origin, P::Vec3& velocity, bool report) {
    // Cleared first, so a false return leaves a zero velocity and not the caller's old value.
    velocity = P::Vec3(0);
    const Scripts::Controller* c = holder();
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    if (!c || !attack) return false;
    const float speed = attack->FlySpeed;
    // Written as a negated test so that NaN is refused too; infinity needs the second check. The
    // speed is a divisor further down, so zero must not get past here.
    if (!(speed > 0) || !std::isfinite(speed)) {
        if (report)
            log().warning("(Weapon) FlySpeed " + std::to_string(speed) +
                              " is not above 0: nothing is launched.",
                          &object());
        return false;
    }
    const CameraController* rig = c->CameraController.get();
    const P::Transform* camera = c->cameraTransform();
    const bool topDownLike =
        c->TypeOfCamera == CameraType::TopDown || (c->TypeOfCamera == CameraType::ThirdPerson && c->tdModeLikeTp);
    P::Scene& s = *scene();
    const float gravity = P::Physics::gravity(s).y;

    // Needs a locked camera and a look point. Without either one the launch follows the camera's
    // axes below.
    if (topDownLike && c->CameraParameters.lockCamera && rig && rig->BodyLookAt) {
        const P::Vec3 look = rig->BodyLookAt->position();
        P::Vec3 target = look;
        // With no cursor to aim at, the target is the ground under the look point. If the ray
        // finds none within 1000 units, the height of the holder's own position is used.
        if (!c->CameraParameters.lookAtCursor) {
            P::RaycastHitInfo ground;
            target = P::Physics::raycast(s, look, -P::kUp, ground, kNoGroundRay, Helper::layerMask())
                         ? ground.point
                         : P::Vec3(look.x, c->transform().position().y, look.z);
        }
        // Here FlySpeed sets the flight time and not the speed: 20 gives 10 / 20 = 0.5 seconds and
        // 5 gives 2 seconds, however far the target is. A more distant target therefore gets a
        // faster launch.
        velocity = ProjectileHelper::ComputeVelocityToHitTargetAtTime(origin, target, gravity, kTargetTime / speed,
                                                                      report ? &log() : nullptr);
        return true;
    }
    if (!camera) return false;
    // A camera that looks down has its up axis pointing along the ground, so that axis serves as
    // the launch direction. In this branch FlySpeed is the length of the velocity.
    velocity = (topDownLike ? camera->up() : camera->forward()) * speed;
    return true;
}

// ---- Rockets and launcher grenades --------------------------------------------------------------

void WeaponController::RocketAttack() {
    WeaponsHelper::Attack* attack = currentAttackRecord();
    Scripts::Controller* c = holder();
    if (!attack || !c) return;
    // The timer has to be above RateOfAttack; an equal value still waits. This check and the ones
    // below come before the sound, the animation and the ammo, so a refused launch costs nothing.
    if (!(rateOfAttackTimer > attack->RateOfAttack) || isReloadEnabled || attack->curAmmo <= 0) return;
    const bool rocket = attack->AttackType == Type::Rockets;
    const P::Transform* muzzle = attack->AttackSpawnPoint.get();

    // What flies: the rocket in the tube, or a new copy of the magazine at the muzzle.
    P::SceneObject* inTube = nullptr;
    // The first copy that still exists is taken. Launcher grenades skip this search and are
    // created at the muzzle.
    if (rocket)
        for (const P::Ref<P::SceneObject>& copy : attack->TempMagazine)
            if (copy) {
                inTube = copy.get();
                break;
            }
    // A rocket in the tube needs neither magazine nor muzzle. For a grenade inTube is null, so
    // past this line its muzzle is known to exist and the next check may use it.
    if (!inTube && (!attack->magazine || !muzzle)) return;  // nothing to launch: no sound, nothing spent
    P::Vec3 velocity(0);
    if (!rocket && !GrenadeLaunchVelocity(muzzle->position(), velocity, true)) return;
    // Rockets do not go through GrenadeLaunchVelocity, so their speed is checked here.
    if (rocket && !(attack->FlySpeed > 0)) {
        log().warning("(Weapon) FlySpeed " + std::to_string(attack->FlySpeed) + " is not above 0: nothing is launched.",
                      &object());
        return;
    }

    // The press is used up, so one tap on the button gives one launch.
    uiButtonAttack = false;
    if (P::AnimationController* anim = c->anim.get()) {
        anim->setBool("Attack", true);
        anim->crossFade("Attack", 0, WeaponsHelper::kHandsLayer);
    }
    if (attack->AttackAudio)
        playOnce(soundSource(), attack->AttackAudio.get());
    else
        log().warning("(Weapon) <color=yellow>Missing component</color> [AttackAudio]. Add it, otherwise the sound of "
                      "shooting won't be played.",
                      &object());

    P::SceneObject* flying = inTube;
    if (!flying) {
        flying = scene()->instantiate(*attack->magazine, muzzle->position(), muzzle->rotation());
        flying->setActive(true);
    }
    // Cut loose from the weapon, or the projectile would go on moving with the hand.
    flying->transform().setParent(nullptr);
    auto* p = flying->addComponent<FlyingProjectile>();
    // This is where the holder stands and not where the muzzle is.
    p->startPosition = c->transform().position();
    p->ApplyForce = true;
    if (weaponImage) p->WeaponImage = weaponImage;
    p->Speed = attack->FlySpeed;
    p->damage = attack->weapon_damage;
    if (!c->CharacterName.empty()) p->Owner = c;
    if (attack->Explosion) p->explosion = attack->Explosion;

    if (rocket) {
        p->isRocket = true;
        p->Particles = attack->attackEffects;
        p->Camera = c->cameraTransform();
        P::RaycastHitInfo hit;
        // The aim method also returns true for a blocked or missed shot with a made-up point, so
        // isHit has to agree before the rocket gets a target. Otherwise isRaycast is left as it
        // was.
        bool isHit = false;
        // Any aim hit counts, the world's origin included.
        if (WeaponsHelper::UpdateAttackDirection(*this, hit, isHit) && isHit) {
            p->TargetPoint = hit.point;
            p->isRaycast = true;
        }
        // The rocket has been detached by now and is tracked by its own component. Clearing the
        // list keeps the next launch from picking it again.
        attack->TempMagazine.clear();
        for (const P::Ref<P::ParticleSystem>& exhaust : attack->attackEffects)
            if (exhaust && !exhaust->emissionEnabled) exhaust->emissionEnabled = true;
    } else {
        p->isGrenade = true;
        // The velocity worked out before the sound and the animation is used as it is, so the
        // flight matches the check that let the launch through.
        p->m_CurrentVelocity = velocity;
        p->ExplodeWhenTouchGround = attack->ExplodeWhenTouchGround;
        p->GrenadeExplosionTime = attack->GrenadeExplosionTime;
        p->ownerID = c->object().instanceId();
        makeThrowable(*flying);
        // Started after the fields above are filled in, and only for a grenade that does not
        // explode on touch.
        if (!p->ExplodeWhenTouchGround) p->startRoutine("GrenadeFlying", p->GrenadeFlying());
    }
    attack->curAmmo -= 1;
    rateOfAttackTimer = 0;
}

// ---- Hand grenades --------------------------------------------------------------------------------

void WeaponController::ThrowGrenade(bool fullBody) {
    WeaponsHelper::Attack* attack = currentAttackRecord();
    Scripts::Controller* c = holder();
    // grenadePending_ is set from here until LaunchGrenade runs or the full-body throw is given
    // up, so a second throw cannot start in between.
    if (!attack || !c || grenadePending_) return;
    if (!(rateOfAttackTimer > attack->RateOfAttack) || attack->curAmmo <= 0) return;
    grenadePending_ = true;
    rateOfAttackTimer = 0;
    uiButtonAttack = false;
    P::AnimationController* anim = c->anim.get();
    // The full-body throw first waits for its animation state. The hands-only throw starts its
    // release timer at once.
    if (fullBody) {
        if (anim) {
            anim->setBool("Pause", true);
            anim->setBool("LaunchGrenade", true);
        }
        startRoutine("FullBodyGrenadeLaunch", FullBodyGrenadeLaunch());
        return;
    }
    if (anim) {
        anim->setBool("Attack", true);
        anim->crossFade("Attack", 0, WeaponsHelper::kHandsLayer);
    }
    startRoutine("FlyGrenade", FlyGrenade());
    // The manager runs this routine because LaunchGrenade switches this weapon's own object off.
    if (WeaponManager) WeaponManager->startRoutine("TakeGrenade", WeaponManager->TakeGrenade(this));
}

P::Routine WeaponController::FullBodyGrenadeLaunch() {
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    // The throw state, standing or crouched; without it within the clip's length the throw is given up.
    float limit = attack ? WeaponsHelper::clipLength(attack->firstAttackClip(), runtime()) : 0;
    // A missing clip or one of zero length still allows one second for the state to appear.
    if (limit <= 0) limit = 1;
    for (float waited = 0;; waited += time().deltaTime) {
        // Fetched again each frame, since the holder or its animator may be gone after a wait.
        P::AnimationController* anim = holderAnimator();
        if (!anim) break;
        if (anim->isPlaying(WeaponsHelper::kBodyLayer, "Grenade_Throw") ||
            anim->isPlaying(WeaponsHelper::kBodyLayer, "Crouch_Grenade_Throw")) {
            // The release timer starts when the throw state is seen, so the time spent getting
            // into it does not shorten the throw.
            startRoutine("FlyGrenade", FlyGrenade());
            if (WeaponManager) WeaponManager->startRoutine("TakeGrenade", WeaponManager->TakeGrenade(this));
            co_return;
        }
        if (waited > limit) break;
        co_await P::NextFrame{};
    }
    // Reached when the state did not come in time or the animator is gone. No ammo has been spent;
    // clearing the flag allows another throw, and the two animator values let the body leave the
    // throw.
    grenadePending_ = false;
    if (P::AnimationController* anim = holderAnimator()) {
        anim->setBool("Pause", false);
        anim->setBool("LaunchGrenade", false);
    }
}

P::Routine WeaponController::FlyGrenade() {
    const WeaponsHelper::Attack* attack = currentAttackRecord();
    // The grenade leaves the hand when the clip ends, or without a delay if there is no attack
    // record.
    co_await P::WaitSeconds{attack ? WeaponsHelper::clipLength(attack->firstAttackClip(), runtime()) : 0.0f};
    LaunchGrenade();
}

void WeaponController::LaunchGrenade() {
    // The first call after a throw does the launch and clears the flag, so any further call for
    // the same throw returns here. Stopping FlyGrenade below cancels a timer that is still
    // waiting.
    if (!grenadePending_) return;
    grenadePending_ = false;
    stopRoutine("FlyGrenade");
    WeaponsHelper::Attack* attack = currentAttackRecord();
    Scripts::Controller* c = holder();
    // Checked anew because the wait lies between the throw and this point, and the current attack
    // or its ammo may have changed meanwhile.
    if (!attack || !c || attack->AttackType != Type::Grenade || attack->curAmmo <= 0) return;
    P::Vec3 velocity;
    if (!GrenadeLaunchVelocity(transform().position(), velocity, true)) return;

    // The copy is made with this component off, so its enabling cannot touch
    // the hand targets or make objects; it loses the component at once. The
    // held grenade is put away with it off: taking it again enables it.
    P::Transform& held = transform();
    setEnabled(false);
    P::SceneObject* copy = scene()->instantiate(object(), held.parent());
    // The copy has the same parent as the held grenade, so equal local values put it exactly in
    // the hand. It is detached only after that.
    copy->transform().setLocalPosition(held.localPosition());
    copy->transform().setLocalRotation(held.localRotation());
    if (auto* script = copy->getComponent<WeaponController>()) destroy(script);
    // The copied path line would otherwise fly along with the grenade.
    if (auto* line = copy->getComponent<P::LineRenderer>()) destroy(line);

    auto* p = copy->addComponent<FlyingProjectile>();
    p->startPosition = c->transform().position();
    p->isGrenade = true;
    p->ApplyForce = attack->applyForce;
    p->FlashExplosion = attack->flashExplosion;
    p->stickOnObject = attack->StickToObject;
    if (weaponImage) p->WeaponImage = weaponImage;
    p->m_CurrentVelocity = velocity;
    p->Speed = attack->FlySpeed;
    p->ExplodeWhenTouchGround = attack->ExplodeWhenTouchGround;
    p->GrenadeExplosionTime = attack->GrenadeExplosionTime;
    p->damage = attack->weapon_damage;
    if (!c->CharacterName.empty()) p->Owner = c;
    if (attack->Explosion) p->explosion = attack->Explosion;
    makeThrowable(*copy);
    copy->setActive(true);
    copy->transform().setParent(nullptr);

    // The sound plays from the copy, because the held object is switched off a few lines later and
    // its source with it.
    if (attack->AttackAudio)
        playOnce(copy->getComponent<P::SoundSource>(), attack->AttackAudio.get());
    else
        log().warning("(Weapon) <color=yellow>Missing component</color> [Attack Audio].", &object());
    if (!p->ExplodeWhenTouchGround) p->startRoutine("GrenadeFlying", p->GrenadeFlying());

    attack->curAmmo -= 1;
    canDrawGrenadesPath = false;
    // Left to the end, after the copy is free and the ammo is counted.
    object().setActive(false);
}

// ---- The grenade path ------------------------------------------------------------------------------

void WeaponsHelper::ShowGrenadeTrajectory(bool enable, const P::Vec3& startPoint, P::LineRenderer& lineRenderer,
                                          WeaponController* weaponController) {
    P::Scene* scene = lineRenderer.scene();
    if (!scene || !scene->runtime()) return;
    const float dt = scene->runtime()->time().deltaTime;
    // Each call moves the alpha by a share of what is left, so it nears 0 without reaching it and
    // needs the cut-off. At 0.02 seconds per frame the share is 7 * 0.02 = 0.14: the alpha goes 1,
    // 0.86, 0.74 and falls below 0.01 after about 31 frames.
    if (!enable) {
        if (!lineRenderer.enabled()) return;
        lineRenderer.startColor = P::Color(1, 1, 1, P::lerp(lineRenderer.startColor.a, 0.0f, kPathFadeOut * dt));
        lineRenderer.endColor = P::Color(1, 1, 1, P::lerp(lineRenderer.endColor.a, 0.0f, kPathFadeOut * dt));
        if (lineRenderer.endColor.a < kPathHidden) {
            // Set to exactly 0 so that the next fade-in starts from an invisible line.
            lineRenderer.startColor.a = lineRenderer.endColor.a = 0;
            lineRenderer.setEnabled(false);
        }
        return;
    }
    P::Vec3 velocity;
    // Asks for no report, because the line is redrawn again and again and a bad FlySpeed would
    // fill the log. On failure the line is left as it is.
    if (!weaponController || !weaponController->GrenadeLaunchVelocity(startPoint, velocity, false)) return;
    lineRenderer.setEnabled(true);
    lineRenderer.startColor = P::Color(1, 1, 1, P::lerp(lineRenderer.startColor.a, 1.0f, kPathFadeIn * dt));
    lineRenderer.endColor = P::Color(1, 1, 1, P::lerp(lineRenderer.endColor.a, 1.0f, kPathFadeIn * dt));
    // The count has to be right before the loop writes by index.
    if (lineRenderer.positionCount() != kPathPoints) lineRenderer.setPositionCount(kPathPoints);
    const float gravity = P::Physics::gravity(*scene).y;
    const int mask = Helper::layerMask();
    for (int i = 0; i < kPathPoints; ++i) {
        const P::Vec3 point =
            ProjectileHelper::ComputePositionAtTimeAhead(startPoint, velocity, gravity, static_cast<float>(i) * kPathStep);
        lineRenderer.positions[static_cast<std::size_t>(i)] = point;
        if (P::Physics::checkSphere(*scene, point, kPathTouch, mask, P::QueryTriggers::Ignore)) {
            // The remaining points are stacked on the contact, which ends the line there without
            // changing its count. A touch at point 12, which is 0.6 seconds ahead, fills points 13
            // to 49.
            for (int j = i + 1; j < kPathPoints; ++j) lineRenderer.positions[static_cast<std::size_t>(j)] = point;
            break;
        }
    }
}

}  // namespace Halvenmark::Fennick::Scripts
