#pragma once
// The lens's line of sight to the character's head. Lines run from the head
// to the four corners of the near-plane rectangle the camera would have at a
// target point (with its present orientation), against the environment mask.
//
// Objects whose mesh renderer was hidden because they stood in the way are
// kept as weak handles: one destroyed since is simply dropped.

#include "platform/camera.hpp"
#include "platform/scene.hpp"

#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class LineOfSight {
public:
    using HiddenList = std::vector<P::Ref<P::SceneObject>>;

    // Shows every hidden object again and empties the list; then the nearest
    // hit distance of the lines from `from` to the four corners and to
    // target - near * forward, or -1 when none hits.
    static float Probe(P::Scene& scene, const P::Vec3& from, const P::Vec3& target, const P::Camera& camera,
                       HiddenList& hidden);

    // Lines to the upper-left, upper-right, lower-left and lower-right corner
    // in turn, stopping at the first hit. A hit object with a mesh renderer
    // has it disabled and joins the list; then the first listed object not
    // hit now (at most one per call) is shown again and leaves the list.
    // Returns the object hit, if any.
    static P::SceneObject* HideOccluders(P::Scene& scene, const P::Vec3& from, const P::Vec3& target,
                                         const P::Camera& camera, HiddenList& hidden);

    static void ShowAll(HiddenList& hidden);
};

}  // namespace Halvenmark::Fennick::Scripts
