#pragma once
// The animation phase of a scene: every enabled animation controller on an
// active object advances once per frame, in creation order (root motion,
// events, inverse kinematics and the pose, see AnimationController).

#include "platform/object.hpp"
#include "platform/scene.hpp"

#include <vector>

namespace Halvenmark::Fennick::Platform {

class AnimationController;

class AnimationSystem : public SceneSystem {
public:
    explicit AnimationSystem(Scene& scene) : scene_(scene) {}

    void animate(float deltaTime) override;

    void add(AnimationController& controller);
    void remove(AnimationController& controller);
    const std::vector<AnimationController*>& controllers() const { return controllers_; }
    Scene& scene() { return scene_; }

private:
    Scene& scene_;
    std::vector<AnimationController*> controllers_;  // creation order
    std::vector<Ref<AnimationController>> running_;  // this frame's snapshot (callbacks may add or remove)
};

}  // namespace Halvenmark::Fennick::Platform
