/*
 * Stateless ballistics under constant vertical gravity: a step integrator, a solver for the launch
 * velocity and a closed-form position along the arc.
 */
#include "projectiles/projectile_helper.hpp"

#include "platform/log.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Scripts {

void ProjectileHelper::UpdateProjectile(P::Vec3& currentPosition, P::Vec3& currentVelocity, float gravity_negative,
                                        float deltaTime) {
    currentPosition += currentVelocity * deltaTime;
    // The move above used the old velocity: a body at rest under gravity -10 stays put for a first
    // 0.1 s step and ends it with y speed -1.
    currentVelocity.y += gravity_negative * deltaTime;
}

P::Vec3 ProjectileHelper::ComputeVelocityToHitTargetAtTime(const P::Vec3& startPosition,
                                                           const P::Vec3& targetPosition, float gravity_negative,
                                                           float timeToTargetPosition, P::Log* log) {
    const float t = timeToTargetPosition;
    // The negated comparison also catches NaN, for which t > 0 is false; infinity needs its own
    // test.
    if (!(t > 0) || !std::isfinite(t)) {
        if (log) log->error("ComputeStartVelocity called with invalid timeToTargetPosition");
        return P::Vec3(0);
    }
    const P::Vec3 d = targetPosition - startPosition;
    const P::Vec3 horizontal = P::normalizeSafe(P::Vec3(d.x, 0, d.z)) * (glm::length(d) / t);
    // Solves d.y = v * t + gravity * t² / 2 for v: with d.y 0, gravity -10 and t 2 the upward
    // speed is 20 / 2 = 10.
    return P::Vec3(horizontal.x, (d.y - 0.5f * gravity_negative * t * t) / t, horizontal.z);
}

P::Vec3 ProjectileHelper::ComputePositionAtTimeAhead(const P::Vec3& currentPosition, const P::Vec3& velocity,
                                                     float gravity_negative, float timeAhead) {
    return currentPosition + velocity * timeAhead + 0.5f * P::Vec3(0, gravity_negative, 0) * timeAhead * timeAhead;
}

}  // namespace Halvenmark::Fennick::Scripts
