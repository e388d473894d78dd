#pragma once
// The character's ground and ceiling probes: sphere casts from the centre of
// its capsule.

#include "platform/physics_scene/physics.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class GroundProbes {
public:

    // A sphere of the capsule's radius cast down from its centre, no farther
    // than the capsule's local centre height.
    static bool CheckIfGrounded(const P::Transform& transform, const P::CapsuleMover& characterController,
                                int layerMask);
    // A sphere of the capsule's radius + 0.1 cast up from its centre, at most 100 units.
    static bool CheckIfCeiling(const P::Transform& transform, const P::CapsuleMover& characterController,
                               P::RaycastHitInfo& hitInfo, int layerMask);
};

}  // namespace Halvenmark::Fennick::Scripts
