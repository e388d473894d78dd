#include "platform/animation_scene/animation_system.hpp"

#include "platform/animation_scene/animation_controller.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

void AnimationSystem::add(AnimationController& controller) {
    if (std::find(controllers_.begin(), controllers_.end(), &controller) != controllers_.end()) return;
    auto at = std::upper_bound(controllers_.begin(), controllers_.end(), &controller,
                               [](const AnimationController* a, const AnimationController* b) {
                                   return a->creationIndex() < b->creationIndex();
                               });
    controllers_.insert(at, &controller);
}

void AnimationSystem::remove(AnimationController& controller) {
    controllers_.erase(std::remove(controllers_.begin(), controllers_.end(), &controller), controllers_.end());
}

void AnimationSystem::animate(float deltaTime) {
    running_.assign(controllers_.begin(), controllers_.end());
    for (const Ref<AnimationController>& ref : running_) {
        AnimationController* c = ref.get();
        if (c && c->isActiveAndEnabled()) c->animate(deltaTime);
    }
}

}  // namespace Halvenmark::Fennick::Platform
