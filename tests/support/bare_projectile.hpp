#pragma once
// A bare rocket or grenade for tests and benchmarks: a small sphere with a
// kinematic body and a flying-projectile component that explodes into
// `explosion`, pushing bodies, with nothing launching it.

#include "projectiles/flying_projectile.hpp"

namespace Halvenmark::Fennick::Testing {

inline Scripts::FlyingProjectile* bareProjectile(Platform::Scene& scene, const Platform::Vec3& at, bool grenade,
                                                 Platform::SceneObject* explosion, int damage) {
    namespace P = Platform;
    P::SceneObject* o = scene.createObject(grenade ? "Grenade" : "Rocket");
    o->transform().setPosition(at);
    o->addComponent<P::SphereCollider>()->radius = 0.05f;
    auto* body = o->addComponent<P::RigidBody>();
    body->setKinematic(true);
    body->setUseGravity(false);
    auto* p = o->addComponent<Scripts::FlyingProjectile>();
    p->isGrenade = grenade;
    p->isRocket = !grenade;
    if (explosion) p->explosion = &explosion->transform();
    p->damage = damage;
    p->ApplyForce = true;
    return p;
}

}  // namespace Halvenmark::Fennick::Testing
