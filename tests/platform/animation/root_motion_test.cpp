// Root motion: keyed and constant forms, integration over loop boundaries and
// long steps, and blending between states.

#include "fixtures.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Platform {
namespace {

using Testing::instanceFrom;

// Forward 2 units and a quarter turn right per one-second cycle, keyed.
const char* kKeyedClip = R"({"length": 1, "loop": true, "rootMotion": {"keys": [
  {"time": 0, "position": [0, 0, 0], "rotation": [0, 0, 0]},
  {"time": 0.5, "position": [0, 0, 1], "rotation": [0, 45, 0]},
  {"time": 1, "position": [0, 0, 2], "rotation": [0, 90, 0]}]}})";

std::string controllerWith(const std::string& clip) {
    return R"({"clips": {"c": )" + clip + R"(, "still": {"length": 1, "loop": true}},
      "parameters": [{"name": "Go", "type": "bool"}],
      "layers": [{"name": "Base", "entry": "Move", "states": [
        {"name": "Move", "motion": "c", "transitions": [{"to": "Still", "duration": 1, "conditions": [{"parameter": "Go", "mode": "if"}]}]},
        {"name": "Still", "motion": "still"}]}]})";
}

// Integrates per-frame deltas the way the character would: turn the local
// delta by the current heading, then turn.
struct Integrator {
    Vec3 position{0};
    Quat rotation = identityQuat();
    void add(const AnimationFrame& f) {
        position += f.worldDeltaPosition(rotation);
        rotation = f.rootRotation(rotation);
    }
};

TEST(RootMotion, KeyedDeltasComposeAcrossTheLoopBoundary) {
    auto anim = instanceFrom(controllerWith(kKeyedClip));
    ASSERT_TRUE(anim);
    anim->update(0.9f);
    // 0.9 -> 1.2 crosses the wrap: the tail of one cycle, then the head of the next.
    const AnimationFrame& f = anim->update(0.3f);
    const Clip* c = anim->clip("c");
    ASSERT_NE(c, nullptr);
    RootDelta expected = c->rootPoseAt(0.9f).inverse().then(c->rootPoseAt(1.0f)).then(c->rootPoseAt(0.2f));
    EXPECT_NEAR(glm::distance(f.rootMotion.position, expected.position), 0.0f, 1e-5f);
    EXPECT_NEAR(angleBetween(f.rootMotion.rotation, expected.rotation), 0.0f, 1e-2f);
    EXPECT_NEAR(angleBetween(f.rootMotion.rotation, identityQuat()), 27.0f, 1e-2f);  // 0.3 s at 90 deg/s
}

TEST(RootMotion, SmallStepsAndOneLongStepArriveAtTheSamePlace) {
    for (const char* clip : {kKeyedClip, R"({"length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 2], "turnRate": 90}})"}) {
        auto fine = instanceFrom(controllerWith(clip));
        auto coarse = instanceFrom(controllerWith(clip));
        ASSERT_TRUE(fine && coarse);
        Integrator a, b;
        for (int i = 0; i < 150; ++i) a.add(fine->update(2.5f / 150));
        b.add(coarse->update(2.5f));  // two and a half cycles at once
        EXPECT_NEAR(glm::distance(a.position, b.position), 0.0f, 2e-3f) << clip;
        EXPECT_NEAR(angleBetween(a.rotation, b.rotation), 0.0f, 0.05f) << clip;
        EXPECT_NEAR(angleBetween(b.rotation, fromEuler(0, 225, 0)), 0.0f, 0.05f) << clip;
    }
}

TEST(RootMotion, ConstantVelocityAndTurnFollowTheArc) {
    auto anim = instanceFrom(controllerWith(R"({"length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 1], "turnRate": 90}})"));
    ASSERT_TRUE(anim);
    const AnimationFrame& f = anim->update(1.0f);
    // Quarter circle of arc length 1: radius 2/pi, ending 2/pi right and 2/pi ahead.
    const float r = 2.0f / kPi;
    EXPECT_NEAR(f.rootMotion.position.x, r, 1e-5f);
    EXPECT_NEAR(f.rootMotion.position.z, r, 1e-5f);
    EXPECT_NEAR(angleBetween(f.rootMotion.rotation, fromEuler(0, 90, 0)), 0.0f, 1e-2f);
}

TEST(RootMotion, NonLoopingClipStopsAtItsEnd) {
    auto anim = instanceFrom(controllerWith(R"({"length": 1, "loop": false, "rootMotion": {"velocity": [1, 0, 0]}})"));
    ASSERT_TRUE(anim);
    EXPECT_NEAR(anim->update(0.75f).rootMotion.position.x, 0.75f, 1e-6f);
    EXPECT_NEAR(anim->update(0.75f).rootMotion.position.x, 0.25f, 1e-6f);
    EXPECT_NEAR(anim->update(0.75f).rootMotion.position.x, 0.0f, 1e-6f);
}

TEST(RootMotion, TransitionBlendsTheMotionOfBothStates) {
    auto anim = instanceFrom(controllerWith(R"({"length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 4]}})"));
    ASSERT_TRUE(anim);
    anim->setBool("Go", true);
    anim->update(0.0f);
    anim->update(0.5f);
    // Halfway into the one-second fade toward a still state.
    EXPECT_NEAR(anim->update(0.01f).rootMotion.position.z, 4 * 0.01f * 0.49f, 1e-4f);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
