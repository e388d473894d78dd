#pragma once
// Small skeletons and controllers for the animation tests.

#include "platform/animation/animation_instance.hpp"
#include "platform/animation/loader.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Halvenmark::Fennick::Platform::Testing {

// hips -> spine -> head, hips -> leg; all at the origin facing +z.
inline std::shared_ptr<Skeleton> tinySkeleton() {
    auto sk = std::make_shared<Skeleton>();
    int hips = sk->addBone("hips", -1, {{0, 1, 0}, identityQuat()});
    int spine = sk->addBone("spine", hips, {{0, 0.2f, 0}, identityQuat()});
    sk->addBone("head", spine, {{0, 0.5f, 0}, identityQuat()});
    sk->addBone("leg", hips, {{0.1f, -0.1f, 0}, identityQuat()});
    sk->setHumanBone(HumanBone::Hips, hips);
    return sk;
}

inline std::shared_ptr<const ControllerAsset> controllerFrom(const std::string& json) {
    Loaded<ControllerAsset> c = parseController(json, "test.json", ".");
    EXPECT_TRUE(c) << c.error.text();
    return c.value;
}

inline std::unique_ptr<AnimationInstance> instanceFrom(const std::string& json,
                                                       std::shared_ptr<const Skeleton> sk = tinySkeleton()) {
    auto controller = controllerFrom(json);
    if (!controller) return nullptr;
    auto created = AnimationInstance::create(controller, std::move(sk));
    EXPECT_TRUE(created) << created.error.text();
    return std::move(created.instance);
}

// Yaw in degrees of a rotation that turns about +y only, in (-180, 180].
inline float yawOf(const Quat& q) { return wrap180(toEuler(q).y); }

// A clip holding every bone of the tiny skeleton at `yaw` degrees.
inline std::string holdClip(float length, bool loop, float yaw, const std::string& extra = "") {
    std::string rot = "[0, " + std::to_string(yaw) + ", 0]";
    std::string tracks;
    for (const char* bone : {"hips", "spine", "head", "leg"}) {
        if (!tracks.empty()) tracks += ",";
        tracks += std::string(R"({"bone": ")") + bone + R"(", "times": [0], "rotations": [)" + rot + "]}";
    }
    return "{\"length\": " + std::to_string(length) + ", \"loop\": " + (loop ? "true" : "false") +
           ", \"tracks\": [" + tracks + "]" + (extra.empty() ? "" : ", " + extra) + "}";
}

}  // namespace Halvenmark::Fennick::Platform::Testing
