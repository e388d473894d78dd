#pragma once
// Ballistic formulas shared by the launchers, the grenade path line and the
// grenade flight. Gravity is passed as the (negative) y of the physics gravity.

#include "platform/math.hpp"

namespace Halvenmark::Fennick::Platform {
class Log;
}

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class ProjectileHelper {
public:
    // One step: position += velocity × deltaTime, then velocity.y += gravity × deltaTime.
    static void UpdateProjectile(P::Vec3& currentPosition, P::Vec3& currentVelocity, float gravity_negative,
                                 float deltaTime);
    // The launch velocity that reaches `targetPosition` after `timeToTargetPosition`
    // seconds. The horizontal speed uses the full distance, height included. A
    // time that is not positive and finite gives zero, reported on `log` when given.
    static P::Vec3 ComputeVelocityToHitTargetAtTime(const P::Vec3& startPosition, const P::Vec3& targetPosition,
                                                    float gravity_negative, float timeToTargetPosition,
                                                    P::Log* log = nullptr);
    // Where a body launched with `velocity` is `timeAhead` seconds later.
    static P::Vec3 ComputePositionAtTimeAhead(const P::Vec3& currentPosition, const P::Vec3& velocity,
                                              float gravity_negative, float timeAhead);
};

}  // namespace Halvenmark::Fennick::Scripts
