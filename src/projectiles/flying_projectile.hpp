#pragma once
// Everything the weapons launch: rockets, grenades and bullet tracers.
// Tracers fly here (once per physics step toward their target point, their
// trail fading) and are removed once their trail has run out; rocket and
// grenade flight and explosions arrive with the launchers.

#include "platform/engine.hpp"
#include "platform/physics_scene/physics.hpp"
#include "platform/render_scene/particles.hpp"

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
    int ownerID = 0;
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

    // A tracer that has not arrived after this long is removed all the same.
    static constexpr float kTracerLifetime = 10;

    void onFrame() override;
    void onPhysicsStep() override;

    // Detonates now. Explosions come with rockets and grenades; until then the
    // projectile just disappears.
    void Explosion();

private:
    void tracerStep(float dt);
    bool arrived_ = false;
};

}  // namespace Halvenmark::Fennick::Scripts
