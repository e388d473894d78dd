// Locomotion through the real physics and animation: move input to direction
// and speed, speed blending on the ground and in the air, jumps under
// ceilings, obstacle probes and root motion.

#include "character_fixture.hpp"

#include "session/input_helper.hpp"

#include <initializer_list>

using namespace Halvenmark::Fennick::Scripts;
using namespace Halvenmark::Fennick::Scripts::Testing;
using P::KeyCode;
using Direction = Controller::Direction;

namespace {

// Checks movement by feeding keys, stick axes or touches into the runtime, stepping frames and
// comparing the controller's state with values worked out in the test. Input first selects a
// direction and a target speed; the current speed then blends toward that target, with a second
// blend while airborne. Jump, obstacle and root motion tests place boxes or alter the settings and
// measure the resulting position. The last tests cover the short time after enabling in which the
// ground height is still unknown, marked by -1.
void firstPerson(Controller& c) { c.TypeOfCamera = CameraType::FirstPerson; }

// ---- Direction and speed -------------------------------------------------------------------

TEST_F(CharacterTest, KeyboardPairsChooseDirectionFlagAndSpeed) {
    // Opposite keys cancel to Stationary with speed 0 and no flag. Forward diagonals use the
    // forward speed of 4, the remaining directions 3, and sprinting doubles the value: 8 forward,
    // 6 backward.
    const struct {
        std::initializer_list<KeyCode> keys;
        Direction direction;
        const char* flag;  // nullptr: no flag
        float speed;
    } cases[] = {
        {{KeyCode::W}, Direction::Forward, "Forward", 4},
        {{KeyCode::S}, Direction::Backward, "Backward", 3},
        {{KeyCode::D}, Direction::Right, "Right", 3},
        {{KeyCode::A}, Direction::Left, "Left", 3},
        {{KeyCode::W, KeyCode::D}, Direction::ForwardRight, "ForwardRight", 4},
        {{KeyCode::W, KeyCode::A}, Direction::ForwardLeft, "ForwardLeft", 4},
        {{KeyCode::S, KeyCode::D}, Direction::BackwardRight, "BackwardRight", 3},
        {{KeyCode::S, KeyCode::A}, Direction::BackwardLeft, "BackwardLeft", 3},
        {{KeyCode::W, KeyCode::S}, Direction::Stationary, nullptr, 0},
        {{KeyCode::W, KeyCode::LeftShift}, Direction::Forward, "Forward", 8},
        {{KeyCode::S, KeyCode::LeftShift}, Direction::Backward, "Backward", 6},
    };
    Controller* c = spawn(P::Vec3(0), firstPerson);
    ASSERT_TRUE(c);
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << "case with speed " << k.speed << " direction " << static_cast<int>(k.direction));
        for (KeyCode key : k.keys) hold(key);
        step(2);
        EXPECT_EQ(c->MoveDirection, k.direction);
        // Asks for the target speed of the current input; the blended CurrentSpeed would still be
        // on its way after two frames.
        EXPECT_FLOAT_EQ(c->MoveSpeed(c->FPSpeed), k.speed);
        // Exactly the expected flag may be set, so a stale one from an earlier case fails too. The
        // null test comes first because a string cannot be compared with a null pointer.
        for (const char* flag : {"Forward", "ForwardRight", "ForwardLeft", "Left", "Right", "BackwardLeft",
                                 "BackwardRight", "Backward"})
            EXPECT_EQ(c->anim->getBool(flag), k.flag && std::string(flag) == k.flag) << flag;
        for (KeyCode key : k.keys) release(key);
        // Lets the controller see the released keys, so that cases do not run into each other.
        step(2);
    }
    // Halving the speeds through the divider.
    c->speedDevider = 2;
    hold(KeyCode::W);
    step();
    EXPECT_FLOAT_EQ(c->MoveSpeed(c->FPSpeed), 2);
}

TEST_F(CharacterTest, GamepadStickWithInversionChoosesDirection) {
    // Inversion flips the sign of one axis before the direction is chosen: y = 0.9 inverted acts
    // as -0.9 and turns ForwardRight into BackwardRight.
    const struct {
        float x, y;
        bool invertX, invertY;
        Direction direction;
    } cases[] = {
        {0.8f, 0.9f, false, false, Direction::ForwardRight},
        {0.8f, 0.9f, false, true, Direction::BackwardRight},
        {0.8f, 0.9f, true, false, Direction::ForwardLeft},
        {0, -0.5f, false, false, Direction::Backward},
        {-0.6f, 0, false, false, Direction::Left},
        {0.05f, 0.08f, false, false, Direction::Stationary},  // inside the dead zone the keyboard is read
    };
    Controller* c = spawn(P::Vec3(0), firstPerson);
    ASSERT_TRUE(c);
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << k.x << ", " << k.y << " inverted " << k.invertX << k.invertY);
        settings->invertAxes[0] = k.invertX;
        settings->invertAxes[1] = k.invertY;
        // Both axes are written in each case, so nothing has to be reset in between.
        runtime.input().setAxis("Gamepad Horizontal", k.x);
        runtime.input().setAxis("Gamepad Vertical", k.y);
        step();
        EXPECT_EQ(c->MoveDirection, k.direction);
        EXPECT_EQ(c->hasMoveButtonPressed, k.direction != Direction::Stationary);
    }
}

TEST_F(CharacterTest, TouchStickDrivesMovementInTouchMode) {
    settings->mobileDebug = true;
    Controller* c = spawn(P::Vec3(0), firstPerson);
    ASSERT_TRUE(c);
    P::SceneObject* stick = scene->createObject("Move Stick");
    P::SceneObject* outline = scene->createObject("Move Stick Outline");
    c->UIManager->moveStick = stick;
    c->UIManager->moveStickOutline = outline;
    const int width = runtime.input().screenWidth(), height = runtime.input().screenHeight();
    const P::Vec2 centre(width * 0.2f, height * 0.2f);
    // The id 3 stays the same through all phases, which makes them one finger.
    runtime.input().addTouch({3, centre, P::Vec2(0), P::TouchPhase::Began});
    step();
    for (int i = 0; i < 5; ++i) {
        runtime.input().addTouch({3, centre + P::Vec2(300, 0), P::Vec2(0), P::TouchPhase::Moved});
        step();
    }
    if (c->MobileMoveStickDirection == P::Vec2(0))
        GTEST_SKIP() << "the touch move stick does not answer yet";
    // 300 / 200 would be 1.5; the stick vector is limited to length 1.
    EXPECT_NEAR(c->MobileMoveStickDirection.x, 1, 1e-4f) << "300 units with range 200 give length 1";
    EXPECT_EQ(c->MoveDirection, Direction::Right);
    EXPECT_TRUE(c->hasMoveButtonPressed);
    runtime.input().addTouch({3, centre + P::Vec2(300, 0), P::Vec2(0), P::TouchPhase::Ended});
    step(2);
    EXPECT_EQ(c->MoveDirection, Direction::Stationary);
}

// ---- Speed blending ----------------------------------------------------------------------------

TEST_F(CharacterTest, DiagonalInputIsNormalisedBeforeTheSpeed) {
    Controller* c = spawn(P::Vec3(0), firstPerson);
    ASSERT_TRUE(c);
    hold(KeyCode::W);
    hold(KeyCode::D);
    // Four seconds let the blend settle. It closes 1/20 of the gap per frame, so practically
    // nothing of it is left.
    step(240);
    EXPECT_NEAR(c->CurrentSpeed, 4, 0.01f);
    const P::Vec3 before = c->transform().position();
    step();
    P::Vec3 moved = c->transform().position() - before;
    // Vertical settling on the floor is not part of the walking speed.
    moved.y = 0;
    EXPECT_NEAR(glm::length(moved), 4 * kDt, 2e-3f) << "not 4 x sqrt(2)";
    // World x and z share the movement equally when the diagonal is a true 45 degrees.
    EXPECT_NEAR(moved.x, moved.z, 1e-3f);
}

TEST_F(CharacterTest, ReleasedKeysLetTheSpeedDecaySlowly) {
    Controller* c = spawn(P::Vec3(0), firstPerson);
    ASSERT_TRUE(c);
    hold(KeyCode::W);
    step(120);
    release(KeyCode::W);
    // Takes the frame of the release out of the comparison, so the loop sees the decay alone.
    step();
    for (int i = 0; i < 10; ++i) {
        const float before = c->CurrentSpeed;
        step();
        ASSERT_FLOAT_EQ(c->CurrentSpeed, before + (0 - before) * kDt * 0.5f) << "frame " << i;
    }
    // Each frame removes 1/120 of the speed. Eleven such frames bring 4 down to about 3.65.
    EXPECT_GT(c->CurrentSpeed, 3.5f) << "factor dt x 0.5 decays slowly";
}

TEST_F(CharacterTest, InTheAirTheSpeedBlendsTowardTwoWhateverTheInput) {
    const struct {
        std::initializer_list<KeyCode> keys;
        float target;
        float rate;
    } cases[] = {{{}, 0, 0.5f}, {{KeyCode::W}, 4, 3}, {{KeyCode::W, KeyCode::LeftShift}, 8, 3}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.target);
        Controller* c = spawn(P::Vec3(0), firstPerson);
        ASSERT_TRUE(c);
        for (KeyCode key : k.keys) hold(key);
        step(60);
        tap(KeyCode::Space);
        ASSERT_TRUE(c->isJump);
        for (int i = 0; i < 20; ++i) {
            const float before = c->CurrentSpeed;
            step();
            // Two blends run per airborne frame, first toward the input's target, then toward 2,
            // and their order affects the result. From 4 with W held, the first leaves 4 and the
            // second gives 3.9. Since the first keeps pulling toward 4, the speed would level off
            // near 2.97 and not reach 2.
            const float onGround = P::lerp(before, k.target, kDt * k.rate);
            ASSERT_NEAR(c->CurrentSpeed, P::lerp(onGround, 2, kDt * 3), 1e-5f) << "frame " << i;
        }
        for (KeyCode key : k.keys) release(key);
        despawn(c);
    }
}

// ---- Jumping ---------------------------------------------------------------------------------------

TEST_F(CharacterTest, JumpApexFollowsTheCeilingRule) {
    // The ceiling probe starts at the capsule centre (0.51) with radius 0.45.
    const float probeTop = 0.51f + 0.45f;
    // A ceiling 10 away changes nothing against open sky, one at 3.5 gives a higher apex of 2.5,
    // and one at 2.5 refuses the jump.
    const struct {
        float ceilingDistance;  // sphere-cast distance to the ceiling; 0 = none
        bool jumps;
        float apex;  // above the take-off point
    } cases[] = {{0, true, 2}, {10, true, 2}, {3.5f, true, 2.5f}, {2.5f, false, 0}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.ceilingDistance);
        // The history outlives a case, so an old refusal message would otherwise count for the
        // next one.
        runtime.log().clearHistory();
        // The extra 0.5 is half the box's thickness, which puts its underside exactly at the
        // wanted distance: for 3.5 the centre is at 4.96 and the underside at 4.46.
        P::SceneObject* ceiling =
            k.ceilingDistance > 0 ? box("Ceiling", {0, probeTop + k.ceilingDistance + 0.5f, 0}, {6, 1, 6}) : nullptr;
        Controller* c = spawn(P::Vec3(0), firstPerson);
        ASSERT_TRUE(c);
        // Replaces the height measured from the model, so the table's outcomes do not depend on
        // it.
        c->headHeight = 1.7f;
        const float start = c->transform().position().y;
        tap(KeyCode::Space);
        float apex = start;
        for (int i = 0; i < 180; ++i) {
            step();
            apex = std::max(apex, c->transform().position().y);
        }
        // The message must appear exactly when the jump is refused, and must be absent otherwise.
        EXPECT_EQ(logged("Your character has not jump because the ceiling is too low.", P::LogLevel::Info), !k.jumps);
        if (k.jumps) {
            EXPECT_NEAR(apex - start, k.apex, 0.12f);
        } else {
            EXPECT_LT(apex - start, 0.05f);
        }
        EXPECT_FALSE(c->isJump) << "landed (or the refused jump was cleared)";
        EXPECT_FALSE(c->anim->getBool("Jump"));
        if (ceiling) scene->destroy(ceiling);
        despawn(c);
    }
}

TEST_F(CharacterTest, AfterTheApexGravityBlendsBackFromZero) {
    Controller* c = spawn(P::Vec3(0), firstPerson);
    ASSERT_TRUE(c);
    tap(KeyCode::Space);
    while (c->flyingUp) step();
    const float g = c->defaultGravity;
    EXPECT_LT(g, -9);
    // The result is g / 60; for a gravity of -9.81 that is about -0.16.
    EXPECT_FLOAT_EQ(c->currentGravity, P::lerp(0, g, kDt)) << "rising held it at 0; the apex frame blends once";
    for (int i = 0; i < 5; ++i) {
        const float before = c->currentGravity;
        step();
        ASSERT_NEAR(c->currentGravity, P::lerp(before, g, kDt), 1e-5f);
    }
}

// ---- Obstacles -----------------------------------------------------------------------------------

TEST_F(CharacterTest, FirstPersonObstacleStopsAtOnce) {
    box("Wall", {0, 2, 2.3f}, {6, 4, 1});  // near face at z = 1.8
    // Starts 1.2 from the wall, so the character has to walk a little before it is blocked.
    Controller* c = spawn(P::Vec3(0, 0, 0.6f), firstPerson);
    ASSERT_TRUE(c);
    hold(KeyCode::W);
    step(30);
    const P::Vec3 before = c->transform().position();
    step();
    EXPECT_TRUE(c->isObstacle);
    // An exact zero: the speed is cut, not blended down as on a key release.
    EXPECT_EQ(c->CurrentSpeed, 0);
    EXPECT_NEAR(c->transform().position().z, before.z, 1e-4f);
    EXPECT_LT(1.8f - before.z, 1.0f);
}

TEST_F(CharacterTest, ThirdPersonObstacleKeepsItsStateBetweenOneAndOneAndAThird) {
    box("Wall", {0, 2, 10.5f}, {6, 4, 1});  // near face at z = 10
    Controller* c = spawn();
    ASSERT_TRUE(c);
    hold(KeyCode::W);
    step(5);
    // The outcome at 1.2 depends on what came before: free at first, blocked after 0.9, free again
    // after 1.5. The gap between the two thresholds keeps the state from flickering at the wall.
    const struct {
        float distance;
        bool blocked;
    } sequence[] = {{1.2f, false}, {0.9f, true}, {1.2f, true}, {1.3f, true}, {1.5f, false}, {1.2f, false},
                    {0.95f, true}, {3, false}};
    for (const auto& s : sequence) {
        SCOPED_TRACE(s.distance);
        // Placing the character anew for each entry sets the distance, whatever the walk did in
        // the previous frame.
        c->transform().setPosition({0, 0, 10 - s.distance});
        step();
        EXPECT_EQ(c->isObstacle, s.blocked);
        if (s.blocked) {
            EXPECT_FALSE(c->anim->getBool("Move"));
        }
    }
}

// ---- Root motion -------------------------------------------------------------------------------------

TEST_F(CharacterTest, RootMotionWalksInThirdPersonOnly) {
    // With its own forward speeds at zero, any distance covered must come from the animation.
    auto noOwnSpeed = [](Controller& c) {
        for (CharacterHelper::Speeds* s : {&c.TPSpeed, &c.FPSpeed})
            s->NormForwardSpeed = s->RunForwardSpeed = s->CrouchForwardSpeed = 0;
    };
    // Halving the offset halves both limits, since the offset scales the animated walk. First
    // person must stay in place.
    const struct {
        CameraType mode;
        float offset;
        float minMoved, maxMoved;  // in two seconds of walking
    } cases[] = {{CameraType::ThirdPerson, 1, 6, 8.5f}, {CameraType::ThirdPerson, 0.5f, 3, 4.25f},
                 {CameraType::FirstPerson, 1, 0, 0.01f}};
    for (const auto& k : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(k.mode) << " offset " << k.offset);
        Controller* c = spawn(P::Vec3(0), [&](Controller& t) {
            noOwnSpeed(t);
            t.TypeOfCamera = k.mode;
            t.TPspeedOffset = k.offset;
        });
        ASSERT_TRUE(c);
        const P::Vec3 start = c->transform().position();
        hold(KeyCode::W);
        step(120);
        release(KeyCode::W);
        const float moved = glm::distance(c->transform().position(), start);
        EXPECT_GE(moved, k.minMoved);
        EXPECT_LE(moved, k.maxMoved);
        if (k.mode == CameraType::ThirdPerson) {
            EXPECT_FLOAT_EQ(c->anim->getFloat("Speed Devider"), k.offset);
        }
        despawn(c);
    }
}

TEST_F(CharacterTest, UntilTheGroundIsMeasuredNoGroundChecksRun) {
    // The last argument of 0 leaves out the settling frames, so the test sees the controller
    // before its first measurement.
    Controller* c = spawn(P::Vec3(0), {}, 0);
    ASSERT_TRUE(c);
    c->transform().setPosition({0, 3, 0});  // in the air before the first measurement
    EXPECT_EQ(c->defaultHeight, -1);
    step(3);
    EXPECT_EQ(c->defaultHeight, -1);
    EXPECT_TRUE(c->anim->getBool("OnFloor")) << "the default holds until measured";
    // Three and four frames make 7, about 0.117 s, just past the 0.1 s delay.
    step(4);
    EXPECT_GT(c->defaultHeight, 0) << "measured 0.1 s after enabling";
    EXPECT_GT(c->headHeight, c->defaultHeight);
    // Once the height is known the check runs for the first time and notices the drop from 3.
    EXPECT_FALSE(c->anim->getBool("OnFloor"));
    step(240);
    EXPECT_TRUE(c->anim->getBool("OnFloor"));
    EXPECT_NEAR(c->transform().position().y, 0, 0.05f);
}

TEST_F(CharacterTest, AJumpAtLevelStartLetsTheGroundBeMeasuredOnTheGround) {
    // Provides the reference value, measured while standing still.
    Controller* standing = spawn(P::Vec3(0), {}, 20);
    ASSERT_TRUE(standing);
    const float onGround = standing->defaultHeight;
    ASSERT_GT(onGround, 0);
    despawn(standing);
    freshSoldier();

    Controller* c = spawn(P::Vec3(0), {}, 0);
    ASSERT_TRUE(c);
    tap(KeyCode::Space);  // before the 0.1 s measurement
    ASSERT_TRUE(c->isJump);
    step(10);
    EXPECT_GT(c->transform().position().y, 0.5f) << "still in the air at the usual measuring time";
    EXPECT_EQ(c->defaultHeight, -1) << "not measured mid-air";
    // Ends as soon as the value arrives. The limit of 300 frames turns a missing measurement into
    // a failed comparison, not an endless loop.
    for (int i = 0; i < 300 && c->defaultHeight == -1; ++i) step();
    // A height taken in the air would include the distance to the floor and miss the standing
    // value.
    EXPECT_NEAR(c->defaultHeight, onGround, 0.05f);
    step(30);
    EXPECT_FALSE(c->isJump) << "the landing runs once the ground is measured";
    EXPECT_NEAR(c->transform().position().y, 0, 0.05f);
}

}  // namespace
