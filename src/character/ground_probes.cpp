/*
 * Tests for ground below and for a ceiling above a character by sweeping a sphere from the world
 * position of its capsule's centre.
 */
#include "character/ground_probes.hpp"

namespace Halvenmark::Fennick::Scripts {

bool GroundProbes::CheckIfGrounded(const P::Transform& transform, const P::CapsuleMover& characterController,
                                   int layerMask) {
    P::Scene* scene = transform.scene();
    if (!scene) return false;
    const P::Vec3 centre = transform.transformPoint(characterController.center);
    P::RaycastHitInfo hit;
    // With a centre height of 0.9 and a radius of 0.3 the sphere's lowest point reaches 1.2 below
    // the centre, so ground slightly under the feet still counts.
    return P::Physics::sphereCast(*scene, centre, characterController.radius, -P::kUp, hit,
                                  characterController.center.y, layerMask);
}

bool GroundProbes::CheckIfCeiling(const P::Transform& transform, const P::CapsuleMover& characterController,
                                  P::RaycastHitInfo& hitInfo, int layerMask) {
    P::Scene* scene = transform.scene();
    if (!scene) return false;
    const P::Vec3 centre = transform.transformPoint(characterController.center);
    return P::Physics::sphereCast(*scene, centre, characterController.radius + 0.1f, P::kUp, hitInfo, 100,
                                  layerMask);
}

}  // namespace Halvenmark::Fennick::Scripts
