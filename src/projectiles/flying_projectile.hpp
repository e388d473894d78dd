#pragma once
// Everything the weapons launch: rockets, grenades and bullet tracers, and
// the explosions they leave.
//
// Flight runs in the physics steps. Rockets fly to their aim point or along
// the launch direction and go off near whatever lies ahead; grenades fly a
// ballistic path until their first contact, then the physics engine takes
// over until the fuse or a surface sets them off; tracers fly to their point
// while their trail fades. Each step sweeps from the old to the new position,
// so nothing fast passes through a wall. A projectile detonates once.

#include "platform/engine.hpp"
#include "platform/physics_scene/physics.hpp"
#include "platform/render_scene/particles.hpp"

#include <cstdint>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class Controller;

class FlyingProjectile : public P::Component {
public:
    float Speed = 10;
    P::Ref<Scripts::Controller> Owner;
    P::Ref<P::Transform> explosion;
    P::Ref<P::Transform> Camera;
    P::Ref<P::Transform> OriginalCameraPosition;
    P::Vec3 TargetPoint{0};
    P::Vec3 startPosition{0};
    P::Vec3 m_CurrentVelocity{1, 0, 0};
    std::int64_t ownerID = 0;  // object identity of the thrower
    int damage = 10;
    float GrenadeExplosionTime = 0;
    std::string ownerName;
    bool ExplodeWhenTouchGround = false;
    bool isRaycast = false;
    bool isEnemy = false;
    bool isTracer = false;
    bool isRocket = false;
    bool isGrenade = false;
    bool stickOnObject = false;
    bool ApplyForce = false;
    bool FlashExplosion = false;
    bool isMultiplayerWeapon = false;
    P::Ref<P::Texture> WeaponImage;
    std::vector<P::Ref<P::ParticleSystem>> Particles{P::Ref<P::ParticleSystem>{}};
    float timeout = 0;
    float lifetimeout = 0;
    bool touchGround = false;
    bool reachedPoint = false;
    P::Ref<P::RigidBody> _rigidbody;
    FENNICK_FIELDS(Speed, Owner, explosion, Camera, OriginalCameraPosition, TargetPoint, startPosition,
                   m_CurrentVelocity, ownerID, damage, GrenadeExplosionTime, ownerName, ExplodeWhenTouchGround,
                   isRaycast, isEnemy, isTracer, isRocket, isGrenade, stickOnObject, ApplyForce, FlashExplosion,
                   isMultiplayerWeapon, WeaponImage, Particles, FENNICK_STATE(timeout), FENNICK_STATE(lifetimeout),
                   FENNICK_STATE(touchGround), FENNICK_STATE(reachedPoint), FENNICK_STATE(_rigidbody))

    // ---- Limits -------------------------------------------------------------------------------
    // A tracer that has not arrived after this long is removed all the same.
    static constexpr float kTracerLifetime = 10;
    // Rockets go off after this long in flight; so does a grenade that should go
    // off on touching a surface and has not (it fell out of the level).
    static constexpr float kFlightLimit = 10;

    // ---- Life cycle -----------------------------------------------------------------------------
    void onStart() override;
    void onFrame() override;
    void onPhysicsStep() override;
    void onCollisionEnter(const P::Collision& collision) override;
    void onDestroy() override;

    // ---- Detonation -----------------------------------------------------------------------------
    // Detonates now: the explosion, or the flash; then the projectile goes.
    // Later calls do nothing.
    void Explosion();
    // The fuse: after GrenadeExplosionTime seconds, Explosion().
    P::Routine GrenadeFlying();
    // Blinds the character whose collider `obj` is (the active local one only).
    void FlashEffect(P::Collider& obj);
    bool detonated() const { return detonated_; }

    // The layers a grenade's contact test and flight sweep meet.
    static int grenadeContactMask();

private:
    void rocketStep(float dt);
    void grenadeStep(float dt);
    void tracerStep(float dt);
    // Moves a rocket to `to` facing `direction`; false when the way there hits
    // something it goes off on (it is then at the hit point).
    bool rocketMove(const P::Vec3& to, const P::Vec3& direction);
    // Does a rocket go off on what `hit` found?
    bool rocketTarget(const P::RaycastHitInfo& hit) const;
    // Does a collider count as a grenade's contact?
    bool grenadeContact(const P::Collider& collider) const;
    void land();
    void flash();
    void puffs();

    bool arrived_ = false;
    bool detonated_ = false;
    float spin_ = 0;  // the rocket's roll, degrees
};

// Added to every explosion a projectile spawns: once, at its start, it damages
// what lies within its radius, pushes bodies, sets off other projectiles, and
// then leaves the object to its particles or removes it after 5 s.
class Explosion : public P::Component {
public:
    float radius = 2;
    float force = 100;
    int damage = 0;
    std::int64_t instanceId = 0;  // object identity of the projectile that made it
    std::string ownerName;
    bool applyForce = false;
    P::Ref<Scripts::Controller> owner;
    P::Vec3 startPosition{0};
    P::Ref<P::Texture> weaponImage;
    std::vector<std::int64_t> charactersIds{-1};
    FENNICK_FIELDS(radius, force, damage, instanceId, ownerName, applyForce, owner, startPosition, weaponImage,
                   FENNICK_STATE(charactersIds))

    // The push is this many times `force`.
    static constexpr float kForceScale = 50;
    // Without particles that remove it, the explosion object goes after this long.
    static constexpr float kLifetime = 5;

    void onStart() override;
    // The damage pass.
    void ExplosionProcess();
    // A hit marker for a character caught by its own explosion (others get none).
    void CreateHitMarker(Scripts::Controller& opponentController);
};

}  // namespace Halvenmark::Fennick::Scripts
