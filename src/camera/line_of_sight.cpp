/*
 * Measures what blocks the camera's view of a point and switches mesh renderers in the way off and
 * on. Both queries work on a list owned by the caller, and nothing is remembered here between
 * calls. Probe only measures and starts by showing everything listed, while HideOccluders builds
 * the list up and down over successive calls. Running Probe on the same list therefore undoes what
 * HideOccluders has hidden.
 */
#include "camera/line_of_sight.hpp"

#include "platform/physics_scene/physics.hpp"
#include "platform/render_scene/renderers.hpp"
#include "session/helper.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Scripts {

namespace {

void setRendererShown(P::SceneObject& object, bool shown) {
    if (auto* renderer = object.getComponent<P::MeshRenderer>()) renderer->setEnabled(shown);
}

}  // namespace

void LineOfSight::ShowAll(HiddenList& hidden) {
    for (const P::Ref<P::SceneObject>& o : hidden)
        if (o) setRendererShown(*o, true);
    hidden.clear();
}

float LineOfSight::Probe(P::Scene& scene, const P::Vec3& from, const P::Vec3& target, const P::Camera& camera,
                         HiddenList& hidden) {
    ShowAll(hidden);
    const Helper::ClipPlanePoints corners = Helper::NearPoints(target, camera);
    const P::Vec3 behind = target - camera.transform().forward() * camera.nearClipPlane;
    const P::Vec3 ends[] = {corners.UpperLeft, corners.UpperRight, corners.LowerRight, corners.LowerLeft, behind};
    const int mask = Helper::layerMask();
    float nearest = -1;
    P::RaycastHitInfo hit;
    for (const P::Vec3& end : ends) {
        if (!P::Physics::linecast(scene, from, end, hit, mask, P::QueryTriggers::Ignore)) continue;
        // The sign test comes first because no distance is below the starting -1. Hits at 3.2 and
        // 1.5 give 1.5.
        if (nearest < 0 || hit.distance < nearest) nearest = hit.distance;
    }
    return nearest;
}

P::SceneObject* LineOfSight::HideOccluders(P::Scene& scene, const P::Vec3& from, const P::Vec3& target,
                                           const P::Camera& camera, HiddenList& hidden) {
    // Entries whose object was destroyed since have nothing left to show.
    std::erase_if(hidden, [](const P::Ref<P::SceneObject>& o) { return !o; });

    const Helper::ClipPlanePoints corners = Helper::NearPoints(target, camera);
    const P::Vec3 ends[] = {corners.UpperLeft, corners.UpperRight, corners.LowerLeft, corners.LowerRight};
    const int mask = Helper::layerMask();
    P::SceneObject* hitObject = nullptr;
    P::RaycastHitInfo hit;
    for (const P::Vec3& end : ends) {
        if (!P::Physics::linecast(scene, from, end, hit, mask, P::QueryTriggers::Ignore) || !hit.collider) continue;
        hitObject = &hit.collider->object();
        break;
    }
    if (hitObject && hitObject->getComponent<P::MeshRenderer>()) {
        // Listed once only, so an object that blocks the view for many calls does not fill the
        // list.
        if (std::find(hidden.begin(), hidden.end(), P::Ref<P::SceneObject>(hitObject)) == hidden.end())
            hidden.emplace_back(hitObject);
        setRendererShown(*hitObject, false);
    }
    auto restore = std::find_if(hidden.begin(), hidden.end(),
                                [&](const P::Ref<P::SceneObject>& o) { return o.get() != hitObject; });
    // With a clear view hitObject is null and the first entry matches, so three hidden objects
    // take three calls to return. Dead handles were removed above, which makes the dereference
    // valid.
    if (restore != hidden.end()) {
        setRendererShown(**restore, true);
        hidden.erase(restore);
    }
    return hitObject;
}

}  // namespace Halvenmark::Fennick::Scripts
