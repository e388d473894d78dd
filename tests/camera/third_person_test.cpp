// Third person: occlusion bookkeeping against a wall that appears and goes
// (and not against a trigger volume), the pitch clamp with wrap-around, look
// input by device, a still rig at time scale 0, and the upper body's aim
// point ahead along the view.

#include "rig_fixture.hpp"

#include <vector>

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;

namespace {

// One frame's reading of the occlusion state. The desired values are targets, the current ones are
// blended toward them, and lensZ is where the lens really is, so the checks can follow a value
// from target to lens.
struct Sample {
    float desiredDistance, currentDistance, desiredOffsetX, currentOffsetX, lensZ;
    bool occluded;
};

// The values are listed in the order of the struct's fields. All but the last are floats, so a
// swapped pair would compile and quietly compare the wrong things.
Sample sample(const CameraController& r) {
    return {r.desiredDistance, r.CurrentDistance, r.desiredOffsetX, r.CurrentOffsetX,
            r.transform().localPosition().z, r.cameraOcclusion};
}

// Distances are local z values behind the root and therefore negative: a rise pulls the lens
// toward the head. The test records one sample a frame and checks each against the one before,
// first with the wall up and then with it gone.
TEST_F(RigTest, WallBetweenHeadAndLensPullsTheLensInAndLetsItBackWhenItGoes) {
    Controller* c = spawnIn(CameraType::ThirdPerson);
    ASSERT_TRUE(c);
    CameraController& r = rigOf(*c);
    const float distance = r.CameraOffset.Distance, side = r.CameraOffset.tpCameraOffsetX;
    // The side offset must start above the 0.3 floor checked below, or the wall would have no room
    // to push the lens in from the side.
    ASSERT_GT(side, 0.35f) << "the demo rig looks over the right shoulder";
    EXPECT_NEAR(r.CurrentDistance, distance, 1e-5f);
    EXPECT_FALSE(r.cameraOcclusion);

    // A slab across the view that holds the lens's unobstructed place and reaches past its right.
    const P::Vec3 lens = r.transform().position();
    // The slab's centre lies 0.9 to the right of the lens and its half width is 1.3, so it spans
    // from 0.4 left of the lens to 2.2 right of it, and 1 to either side in depth.
    const P::Vec3 slabAt(lens.x + 0.9f, lens.y, lens.z), slab(2.6f, 3, 2);

    // As a trigger volume it is no wall.
    P::SceneObject* volume = box("Volume", slabAt, slab);
    volume->getComponent<P::BoxCollider>()->setTrigger(true);
    step(10);
    EXPECT_FLOAT_EQ(r.desiredDistance, distance);
    EXPECT_FLOAT_EQ(r.CurrentOffsetX, side);
    EXPECT_FALSE(r.cameraOcclusion);
    scene->destroy(volume);
    // Destroyed objects last until a frame has run, so this step clears the volume away before the
    // wall takes the same place.
    step();

    P::SceneObject* wall = box("Wall", slabAt, slab);

    // The first sample is taken before any frame has seen the wall, so it is the free state from
    // which the first rise is measured.
    std::vector<Sample> walled{sample(r)};
    for (int i = 0; i < 40; ++i) {
        step();
        walled.push_back(sample(r));
    }
    bool holding = false;
    for (std::size_t k = 1; k < walled.size(); ++k) {
        SCOPED_TRACE(k);
        const Sample &a = walled[k - 1], &b = walled[k];
        const float rise = b.desiredDistance - a.desiredDistance;
        // The target may climb by 0.2 a frame until the first frame without a rise, and from then
        // on it must stay put. Targets of -3.0, -2.8, -2.6, -2.6 pass; a later -2.4 or a fall back
        // to -2.8 would fail, which catches a lens that jitters against the wall.
        if (holding) EXPECT_NEAR(rise, 0, 1e-5f) << "no way back while the wall hides the free place";
        else EXPECT_TRUE(std::abs(rise - 0.2f) < 1e-4f || std::abs(rise) < 1e-5f) << rise;
        holding = holding || std::abs(rise) < 1e-5f;
        EXPECT_LE(b.desiredDistance, 4.5f + 1e-5f);
        // The lens covers 60 percent of the gap to the new target in each frame: from -3.0 with a
        // target of -2.8 it goes to -2.88.
        EXPECT_NEAR(b.currentDistance, P::lerp(a.currentDistance, b.desiredDistance, 0.6f), 1e-4f);
        EXPECT_NEAR(b.lensZ, b.currentDistance, 1e-4f);
        EXPECT_GE(b.currentOffsetX, 0.3f - 1e-5f) << "never in from the side below 0.3";
    }
    EXPECT_TRUE(holding);
    // A single step raises the target by 0.2, so passing 0.3 takes at least two.
    EXPECT_GT(walled.back().desiredDistance, distance + 0.3f) << "pulled toward the character";
    EXPECT_LT(walled.back().currentOffsetX, side - 0.1f) << "and in from the side";
    EXPECT_TRUE(walled.back().occluded);

    scene->destroy(wall);
    step();  // the wall still stands in this frame
    std::vector<Sample> clear{sample(r)};
    for (int i = 0; i < 30; ++i) {
        step();
        clear.push_back(sample(r));
    }
    // Sample 0 was taken with the wall still up, so sample 1 is the first free frame. Only the
    // target jumps back here; the lens itself returns through the blend checked in the loop.
    EXPECT_FLOAT_EQ(clear[1].desiredDistance, distance) << "back to the authored distance at once";
    EXPECT_FALSE(clear[1].occluded);
    for (std::size_t k = 1; k < clear.size(); ++k) {
        SCOPED_TRACE(k);
        const Sample &a = clear[k - 1], &b = clear[k];
        EXPECT_NEAR(b.currentDistance, P::lerp(a.currentDistance, distance, 0.6f), 1e-4f);
        // The side offset comes back by 0.1 a frame through the 0.6 blend.
        EXPECT_NEAR(b.currentOffsetX, P::lerp(a.currentOffsetX, std::min(a.currentOffsetX + 0.1f, side), 0.6f), 1e-4f);
    }
    EXPECT_NEAR(clear.back().currentDistance, distance, 1e-3f);
    EXPECT_NEAR(clear.back().currentOffsetX, side, 1e-3f);
}

// The remainder of a full turn keeps its sign, and the clamp to -40..80 comes after it. So -1000
// becomes -280 and ends at -40, and 725 becomes 5. With input, {10, 1} gives 10 - 5 = 5, and {30,
// 100} gives 30 - 500 = -470, then -110, then -40.
TEST_F(RigTest, PitchWrapsIntoOneTurnBeforeTheLimitsClampIt) {
    Controller* c = spawnIn(CameraType::ThirdPerson);
    ASSERT_TRUE(c);
    CameraController& r = rigOf(*c);
    ASSERT_FLOAT_EQ(c->CameraParameters.tpXLimitMin, -40);
    ASSERT_FLOAT_EQ(c->CameraParameters.tpXLimitMax, 80);
    const struct {
        float start, mouseY, expected;
    } cases[] = {
        {-370, 0, -10},  {725, 0, 5},     {1085, 0, 5},   {-1000, 0, -40},
        {0, 20, -40},    {0, -40, 80},    {30, 100, -40}, {10, 1, 5},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.start);
        SCOPED_TRACE(k.mouseY);
        r.mouseY = k.start;
        axis("Mouse Y", k.mouseY);
        step();
        axis("Mouse Y", 0);
        EXPECT_NEAR(r.mouseY, k.expected, 1e-3f);
    }
}

TEST_F(RigTest, LookInputTurnsTheOrbitByDevice) {
    Controller* c = spawnIn(CameraType::ThirdPerson);
    ASSERT_TRUE(c);
    CameraController& r = rigOf(*c);
    const float sx = r.CurrentSensitivityX, sy = r.CurrentSensitivityY;
    const float half = static_cast<float>(runtime.input().screenWidth() / 2);
    // Mouse axes count once and stick axes twice: half a push on the 3rd axis gives 0.5 * 2 * sx =
    // sx. Vertical input is subtracted from the pitch, so -0.25 on the 4th axis gives +0.5 * sy.
    const struct {
        const char* what;
        std::function<void()> input;
        float dx, dy;
    } cases[] = {
        {"mouse", [&] { axis("Mouse X", 1); axis("Mouse Y", 0.5f); }, sx, -0.5f * sy},
        {"right stick", [&] { axis("Gamepad 3rd axis", 0.5f); axis("Gamepad 4th axis", -0.25f); }, sx, 0.5f * sy},
        {"right stick, inverted",
         [&] {
             settings->invertAxes[2] = settings->invertAxes[3] = true;
             axis("Gamepad 3rd axis", 0.5f);
         },
         -sx, 0},
        {"stick below its threshold", [&] { axis("Gamepad 3rd axis", 0.05f); }, 0, 0},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // A pitch of 10 lies well inside the limits, so the clamp cannot swallow part of the
        // expected change.
        r.mouseY = 10;
        const float x0 = r.mouseX, y0 = r.mouseY;
        k.input();
        step();
        EXPECT_NEAR(r.mouseX - x0, k.dx, 1e-4f);
        EXPECT_NEAR(r.mouseY - y0, k.dy, 1e-4f);
        for (const char* name : {"Mouse X", "Mouse Y", "Gamepad 3rd axis", "Gamepad 4th axis"}) axis(name, 0);
        // The settings object is shared by all rows, so an inversion left on would flip the sticks
        // in the rows that follow.
        settings->invertAxes[2] = settings->invertAxes[3] = false;
        step();
    }

    // Touch look: a finger that lands right of the middle turns by its movement / 10.
    runtime.app().isMobilePlatform = true;
    r.mouseY = 10;
    const float x0 = r.mouseX;
    runtime.input().addTouch({4, {half + 100, 300}, P::Vec2(0), P::TouchPhase::Began});
    step();
    runtime.input().addTouch({4, {half + 150, 320}, {50, 20}, P::TouchPhase::Moved});
    step();
    // The finger moved by (50, 20), which gives 5 of yaw and 2 of pitch, and the pitch falls from
    // 10 to 8. Unlike the mouse rows, no sensitivity enters the expected values.
    EXPECT_NEAR(r.mouseX - x0, 5, 1e-4f);
    EXPECT_NEAR(r.mouseY, 8, 1e-4f);
    EXPECT_EQ(r.touchId, 4);
    runtime.input().addTouch({4, {half + 150, 320}, P::Vec2(0), P::TouchPhase::Ended});
    step();
    EXPECT_EQ(r.touchId, -1);
    // A delta left over from the last movement would keep turning the view after the finger has
    // gone.
    EXPECT_EQ(r.TPmouseDelta, P::Vec2(0));
    // One that lands left of the middle belongs to the move stick.
    runtime.input().addTouch({5, {half - 100, 300}, P::Vec2(0), P::TouchPhase::Began});
    step();
    runtime.input().addTouch({5, {half - 50, 300}, {50, 0}, P::TouchPhase::Moved});
    step();
    EXPECT_EQ(r.touchId, -1);
    // Measured from before the first finger landed, so the 5 is that finger's turn and the second
    // one has added nothing.
    EXPECT_NEAR(r.mouseX - x0, 5, 1e-4f);
}

TEST_F(RigTest, TimeScaleZeroFreezesTheRigButNotTheLook) {
    const struct {
        const char* what;
        CameraType mode;
    } cases[] = {{"third person", CameraType::ThirdPerson}, {"top-down", CameraType::TopDown}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        freshSoldier();
        Controller* c = spawnIn(k.mode);
        ASSERT_TRUE(c);
        CameraController& r = rigOf(*c);
        P::Transform& root = *r.MainCamera;
        const P::Vec3 at = root.position(), lensAt = r.transform().localPosition();
        const P::Quat turned = root.rotation();
        const float x0 = r.mouseX;

        runtime.time().timeScale = 0;
        axis("Mouse X", 1);
        step(10);
        // The yaw grows by the sensitivity in each of the ten frames although no time passes, so
        // look input must not be scaled by delta time.
        EXPECT_NEAR(r.mouseX - x0, 10 * r.CurrentSensitivityX, 1e-3f) << "the look still turns";
        EXPECT_EQ(root.position(), at);
        EXPECT_EQ(root.rotation(), turned);
        EXPECT_EQ(r.transform().localPosition(), lensAt);

        // The axis goes back to 0 before time resumes, so the turn seen afterwards comes only from
        // the look gathered while the rig stood still.
        axis("Mouse X", 0);
        runtime.time().timeScale = 1;
        step(30);
        EXPECT_GT(P::angleBetween(root.rotation(), turned), 20.0f) << "and the rig follows once time runs";
        despawn(c);
    }
}

// A positive pitch puts the lens above the head looking down, so the aim point must drop below the
// head, and a negative pitch must raise it.
TEST_F(RigTest, AimPointLiesAheadAlongTheViewMirroredInHeight) {
    Controller* c = spawnIn(CameraType::ThirdPerson);
    ASSERT_TRUE(c);
    CameraController& r = rigOf(*c);
    const struct {
        float pitch;
        bool belowHead;
    } cases[] = {{30, true}, {-20, false}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.pitch);
        r.mouseY = k.pitch;
        r.mouseX = 40;
        step(30);
        const P::Vec3 head = headOf(*c), aim = r.BodyLookAt->position();
        EXPECT_EQ(aim.y < head.y, k.belowHead) << "looking down from above aims below the head";
        const P::Vec3 ahead = aim - head, view = r.transform().forward();
        // Both directions are flattened to the ground so that only their headings are compared,
        // the shorter way round the circle.
        EXPECT_LT(std::abs(P::deltaAngle(P::toEuler(P::lookRotation({view.x, 0, view.z})).y,
                                         P::toEuler(P::lookRotation({ahead.x, 0, ahead.z})).y)),
                  10.0f);
        // The point lies 5 units along the view, so its ground distance shrinks with the pitch:
        // about 4.33 at 30 degrees and 4.70 at -20.
        EXPECT_NEAR(glm::length(P::Vec2(ahead.x, ahead.z)), 5 * std::cos(k.pitch * P::kDeg2Rad), 0.3f);
    }
}

}  // namespace
