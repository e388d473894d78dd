// A character's frame (parameters, update, inverse kinematics) allocates
// nothing once the instance is built.

#include "platform/animation/animation_instance.hpp"
#include "platform/animation/loader.hpp"

#include <gtest/gtest.h>

#include "support/counting_allocator.hpp"

#include <filesystem>

namespace {
using Halvenmark::Fennick::Testing::allocations;
}  // namespace

namespace Halvenmark::Fennick::Platform {
namespace {

TEST(FrameAllocations, UpdateAndIkAllocateNothing) {
    const std::filesystem::path dir = std::filesystem::path(FENNICK_SOURCE_DIR) / "assets" / "animation";
    auto skeleton = loadSkeleton(dir / "humanoid.skeleton.json");
    auto controller = loadController(dir / "humanoid.controller.json");
    ASSERT_TRUE(skeleton && controller);
    auto created = AnimationInstance::create(controller.value, skeleton.value);
    ASSERT_TRUE(created);
    // Guards against an empty pass: if the counter were not hooked in, it would read 0 before and
    // after, and the final check would hold whatever the code did.
    ASSERT_GT(allocations.load(), 0) << "the allocation counter is not live";
    AnimationInstance& a = *created.instance;
    // Gives the layers above the base a partial weight, so they are not left at zero influence
    // while allocations are counted.
    for (int l = 1; l < a.layerCount(); ++l) a.setLayerWeight(l, 0.5f);
    // Names are resolved to ids once, outside the counted frames.
    const int move = a.parameterId("Move"), sprint = a.parameterId("Sprint"), jump = a.parameterId("Jump");
    const int horizontal = a.parameterId("Horizontal"), vertical = a.parameterId("Vertical");
    // The periods differ so that the inputs overlap in many combinations: Move flips every 40
    // frames, Sprint every 90, Jump is set for single frames such as 150 and 350, and a cross-fade
    // starts at 60, 180 and so on.
    auto frame = [&](int i) {
        a.setBool(move, (i / 40) % 2 == 0);
        a.setBool(sprint, (i / 90) % 2 == 1);
        a.setBool(jump, i % 200 == 150);
        a.setFloat(horizontal, (i % 60) < 30 ? 1.0f : -1.0f, 0.3f, 1 / 60.0f);
        a.setFloat(vertical, 1.0f, 0.3f, 1 / 60.0f);
        if (i % 120 == 60) a.crossFade("Walk", 0.2f, 0);
        a.update(1 / 60.0f);
        a.runIk(Vec3(0), identityQuat(), [](int, IkRequest& ik) {
            ik.setGoalPositionWeight(LimbGoal::LeftFoot, 1);
            ik.setGoalPositionWeight(LimbGoal::RightHand, 1);
            ik.setHintWeight(LimbHint::RightElbow, 0.5f);
            ik.setLookAtPosition({0, 1.6f, 3});
            ik.setLookAtWeight(1, 0.2f, 1, 1, 0.5f);
            ik.setBoneLocalRotation(3, identityQuat());
        });
    };
    frame(0);  // first frame may size nothing further, but is not counted
    // The baseline is taken after frame 0, so the difference covers frames 1 to 599, and a single
    // allocation in one of them fails the test.
    long before = allocations.load();
    for (int i = 1; i < 600; ++i) frame(i);
    EXPECT_EQ(allocations.load() - before, 0);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
