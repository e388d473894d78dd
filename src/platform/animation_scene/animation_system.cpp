/*
 * Keeps the controllers in creation order and advances the enabled ones on each call of animate. A
 * pass copies the list, gathers the frustums of the active cameras if some controller allows
 * culling, and tells each controller whether to cull.
 */
#include "platform/animation_scene/animation_system.hpp"

#include "platform/animation_scene/animation_controller.hpp"
#include "platform/camera.hpp"
#include "platform/transform.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

void AnimationSystem::add(AnimationController& controller) {
    if (std::find(controllers_.begin(), controllers_.end(), &controller) != controllers_.end()) return;
    // Sorted by creation index, so the update order does not depend on the order of the add calls.
    auto at = std::upper_bound(controllers_.begin(), controllers_.end(), &controller,
                               [](const AnimationController* a, const AnimationController* b) {
                                   return a->creationIndex() < b->creationIndex();
                               });
    controllers_.insert(at, &controller);
}

void AnimationSystem::remove(AnimationController& controller) {
    controllers_.erase(std::remove(controllers_.begin(), controllers_.end(), &controller), controllers_.end());
}

namespace {
// A body around the object's origin, as tall as a person.
constexpr float kBodyRadius = 1.5f;
const Vec3 kBodyCentre{0, 1, 0};
}  // namespace

bool AnimationSystem::inView(const Transform& t) const {
    const Vec3 centre = t.position() + kBodyCentre;
    // The sphere spans 0.5 below to 2.5 above the object's position: at signed distance -1.2 from
    // a plane it still counts as inside, at -1.6 not. With no frustums the result is false.
    for (const auto& planes : frustums_) {
        bool inside = true;
        for (const Plane& p : planes)
            if (p.signedDistance(centre) < -kBodyRadius) {
                inside = false;
                break;
            }
        if (inside) return true;
    }
    return false;
}

void AnimationSystem::animate(float deltaTime) {
    // Animating calls event operations, which may add or remove controllers, so the loop below
    // walks this copy instead of controllers_.
    running_.assign(controllers_.begin(), controllers_.end());
    bool anyCulling = false;
    for (const AnimationController* c : controllers_)
        if (c->cullingMode != AnimationCulling::AlwaysAnimate) anyCulling = true;
    frustums_.clear();
    if (anyCulling) {
        for (const Camera* c : scene_.findObjectsOfType<Camera>())
            if (c->isActiveAndEnabled()) frustums_.push_back(c->frustumPlanes());
    }
    for (const Ref<AnimationController>& ref : running_) {
        AnimationController* c = ref.get();
        if (!c || !c->isActiveAndEnabled()) continue;
        const bool culled = c->cullingMode != AnimationCulling::AlwaysAnimate && !inView(c->transform());
        c->animate(deltaTime, culled);
    }
}

}  // namespace Halvenmark::Fennick::Platform
