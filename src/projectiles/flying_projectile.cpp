#include "projectiles/flying_projectile.hpp"
#include "platform/registration.hpp"

#include "character/controller.hpp"
#include "platform/render_scene/lines.hpp"

namespace Halvenmark::Fennick::Scripts {

void FlyingProjectile::onFrame() {
    timeout += time().deltaTime;
    // However the flight goes (a target at the muzzle, no speed), a tracer never outlives this.
    if (isTracer && timeout > kTracerLifetime) destroy(&object());
}

void FlyingProjectile::onPhysicsStep() {
    if (isTracer) tracerStep(time().fixedDeltaTime);
}

void FlyingProjectile::tracerStep(float dt) {
    P::Transform& t = transform();
    const P::Vec3 here = t.position();
    if (glm::length(TargetPoint - here) > 1e-4f) t.setForward(TargetPoint - here);
    t.setPosition(P::moveTowards(here, TargetPoint, Speed * dt));
    auto* trail = getComponent<P::TrailRenderer>();
    if (trail) {
        trail->startColor = P::Color(1, 0.5f, 0, P::lerp(trail->startColor.a, 0.0f, 2 * dt));
        trail->endColor = P::Color(1, 0.7f, 0, P::lerp(trail->endColor.a, 0.0f, 2 * dt));
    }
    // Arrived: the trail plays out, then the tracer goes, even when it never left the muzzle.
    if (!arrived_ && glm::length(TargetPoint - t.position()) <= 1e-4f) {
        arrived_ = true;
        destroy(&object(), trail ? trail->trailTime : 0.0f);
    }
}

void FlyingProjectile::Explosion() { destroy(&object()); }

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::FlyingProjectile)
