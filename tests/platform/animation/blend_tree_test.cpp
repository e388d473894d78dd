// Blend-tree child weights at and between sample points, and a tree driving
// the pose through its parameters.

#include "fixtures.hpp"

#include "platform/animation/blend_tree.hpp"

#include <vector>

namespace Halvenmark::Fennick::Platform {
namespace {

using Testing::holdClip;
using Testing::instanceFrom;
using Testing::yawOf;

// Checks the weight functions of the 1D, simple directional and freeform cartesian blends against
// hand-worked values, then plays a 1D tree through a whole animation instance. The direct tests
// build a list of children, pass an input point and an output buffer with one slot per child, and
// hand the result to a shared comparison. This helper fills in positions only, as the 2D blends
// place their children by position and not by threshold.
std::vector<BlendChildDef> at(std::initializer_list<Vec2> points) {
    std::vector<BlendChildDef> c;
    for (Vec2 p : points) c.push_back({-1, 0, p});
    return c;
}

// Compares child by child and then checks that the weights add up to 1. The sum has the tighter
// tolerance: four weights each 0.0001 too high would pass one by one, but their sum would be
// 0.0004 off and fail.
void expectWeights(const std::vector<float>& got, const std::vector<float>& want, const std::string& label) {
    // Stops this helper before the loop could index past the shorter vector.
    ASSERT_EQ(got.size(), want.size());
    float sum = 0;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-4f) << label << " child " << i;
        sum += got[i];
    }
    EXPECT_NEAR(sum, 1.0f, 1e-5f) << label;
}

struct Case1D {
    float x;
    std::vector<float> weights;
};

// With thresholds 0, 1 and 3, an input of 2.5 lies (2.5 - 1) / (3 - 1) = 0.75 of the way from the
// second child to the third, giving 0.25 and 0.75. Inputs of -1 and 9 give the end child full
// weight.
TEST(Blend1D, LinearBetweenNeighboursClampedOutside) {
    std::vector<BlendChildDef> children{{-1, 0, {}}, {-1, 1, {}}, {-1, 3, {}}};
    const Case1D cases[] = {
        {-1, {1, 0, 0}}, {0, {1, 0, 0}},       {0.25f, {0.75f, 0.25f, 0}}, {1, {0, 1, 0}},
        {2, {0, 0.5f, 0.5f}}, {2.5f, {0, 0.25f, 0.75f}}, {3, {0, 0, 1}}, {9, {0, 0, 1}},
    };
    for (const Case1D& c : cases) {
        std::vector<float> w(3);
        blend1DWeights(children.data(), 3, c.x, w.data());
        expectWeights(w, c.weights, "x=" + std::to_string(c.x));
    }
}

struct Case2D {
    Vec2 p;
    std::vector<float> weights;
};

TEST(SimpleDirectional, SplitsBetweenEnclosingDirectionsAndTheCentre) {
    // centre, forward, right, back, left
    auto children = at({{0, 0}, {0, 1}, {1, 0}, {0, -1}, {-1, 0}});
    // At (0.5, 0.5) the two direction weights already add up to 1, so nothing is left for the
    // centre.
    const float h = 0.5f;
    const Case2D cases[] = {
        {{0, 0}, {1, 0, 0, 0, 0}},
        {{0, 1}, {0, 1, 0, 0, 0}},                       // on a sample point
        {{0, 0.5f}, {0.5f, 0.5f, 0, 0, 0}},              // halfway out along a direction
        {{0, 3}, {0, 1, 0, 0, 0}},                       // beyond the ring: clamped
        {{0.25f, 0.25f}, {0.5f, 0.25f, 0.25f, 0, 0}},    // between two directions, inside
        {{h, h}, {0, 0.5f, 0.5f, 0, 0}},                 // on the segment between them
        {{0.7071f, 0.7071f}, {0, 0.5f, 0.5f, 0, 0}},     // outside that segment: normalised
        {{-0.3f, -0.6f}, {0.1f, 0, 0, 0.6f, 0.3f}},
    };
    // Inside the ring the centre takes the remainder: (-0.3, -0.6) gives 0.6 to back, 0.3 to left
    // and 0.1 to the centre. Outside it the direction weights are divided by their sum, so 0.7071
    // twice becomes 0.5 each.
    for (const Case2D& c : cases) {
        std::vector<float> w(children.size());
        simpleDirectionalWeights(children.data(), static_cast<int>(children.size()), c.p, w.data());
        expectWeights(w, c.weights, "p=(" + std::to_string(c.p.x) + "," + std::to_string(c.p.y) + ")");
    }
}

// No child can take the remainder here, so the direction weights are scaled up instead: (0.2, 0.2)
// gives 0.2 / 0.4 = 0.5 each.
TEST(SimpleDirectional, WithoutCentreInputsInsideTheRingReachTheRing) {
    auto children = at({{0, 1}, {1, 0}, {0, -1}, {-1, 0}});
    std::vector<float> w(4);
    simpleDirectionalWeights(children.data(), 4, {0, 0.3f}, w.data());
    expectWeights(w, {1, 0, 0, 0}, "short forward");
    simpleDirectionalWeights(children.data(), 4, {0.2f, 0.2f}, w.data());
    expectWeights(w, {0.5f, 0.5f, 0, 0}, "short diagonal");
}

// The children are the corners of a square. The middle of an edge is shared by its two ends alone,
// the middle of the square by all four equally, and a point far out past a corner goes wholly to
// that corner.
TEST(FreeformCartesian, SamplePointsAreExactAndMidpointsShare) {
    auto children = at({{-1, -1}, {1, -1}, {-1, 1}, {1, 1}});
    const Case2D cases[] = {
        {{-1, -1}, {1, 0, 0, 0}},
        {{1, 1}, {0, 0, 0, 1}},
        {{0, -1}, {0.5f, 0.5f, 0, 0}},
        {{0, 0}, {0.25f, 0.25f, 0.25f, 0.25f}},
        {{3, 3}, {0, 0, 0, 1}},
    };
    for (const Case2D& c : cases) {
        std::vector<float> w(4);
        freeformCartesianWeights(children.data(), 4, c.p, w.data());
        expectWeights(w, c.weights, "p=(" + std::to_string(c.p.x) + "," + std::to_string(c.p.y) + ")");
    }
}

// A 1D tree of two clips one second and three seconds long: the pose follows the
// weights and the state's cycle is the weighted length, keeping children in step.
TEST(BlendTreeState, PoseAndLengthFollowTheParameter) {
    std::string json = R"({
      "parameters": [{"name": "Speed", "type": "float"}],
      "clips": {"slow": )" + holdClip(1, true, 0) + R"(, "fast": )" + holdClip(3, true, 90) + R"(},
      "layers": [{"name": "Base", "entry": "Move", "states": [
        {"name": "Move", "motion": {"blend": "1d", "parameter": "Speed", "children": [
          {"threshold": 0, "motion": "slow"}, {"threshold": 2, "motion": {"clip": "fast"}}]}}]}]})";
    auto anim = instanceFrom(json);
    ASSERT_TRUE(anim);
    // Speed 1 is halfway between the thresholds 0 and 2, so both clips weigh 0.5. That gives a yaw
    // of 45 degrees and a cycle of 0.5 * 1 + 0.5 * 3 = 2 seconds, of which the one-second update
    // covers half.
    anim->setFloat("Speed", 1);
    anim->update(1.0f);
    // Index 2 is the head, the third bone added to the tiny skeleton.
    EXPECT_NEAR(yawOf(anim->localPose().rotations[2]), 45.0f, 1e-2f);
    EXPECT_NEAR(anim->currentState(0).length, 2.0f, 1e-5f);
    EXPECT_NEAR(anim->currentState(0).normalizedTime, 0.5f, 1e-5f);
    anim->setFloat("Speed", 5);
    // A step of zero time still evaluates the pose, so the new parameter shows without the cycle
    // moving on.
    anim->update(0.0f);
    EXPECT_NEAR(yawOf(anim->localPose().rotations[2]), 90.0f, 1e-2f);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
