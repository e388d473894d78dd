#pragma once
// The animation phase of a scene: every enabled animation controller on an
// active object advances once per frame, in creation order (root motion,
// events, inverse kinematics and the pose, see AnimationController). A
// controller with a culling mode whose object lies outside every enabled
// camera's view frustum is told so.

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/scene.hpp"

#include <array>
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
    bool inView(const Transform& t) const;
    Scene& scene_;
    std::vector<std::array<Plane, 6>> frustums_;  // this frame's cameras
    std::vector<AnimationController*> controllers_;  // creation order
    std::vector<Ref<AnimationController>> running_;  // this frame's snapshot (callbacks may add or remove)
};

}  // namespace Halvenmark::Fennick::Platform
