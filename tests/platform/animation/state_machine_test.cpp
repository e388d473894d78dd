// Transitions: conditions, exit time, blending over a duration, triggers,
// any-state transitions, interruption, and play / cross-fade by name.

#include "fixtures.hpp"

#include <gmock/gmock.h>

namespace Halvenmark::Fennick::Platform {
namespace {

using Testing::holdClip;
using Testing::instanceFrom;
using Testing::yawOf;

// Holds the opening of the JSON body and ends in a comma, so it has to be spliced in right after
// the opening brace with more members following it. The controllers in this part share these four
// parameters, one of each type. Count starts at 2, and tests lean on that without setting it.
// Speed has no default and reads 0 after a reset.
const std::string kParameters = R"(
  "parameters": [
    {"name": "Speed", "type": "float"},
    {"name": "Count", "type": "int", "default": 2},
    {"name": "Go", "type": "bool"},
    {"name": "Fire", "type": "trigger"}
  ],)";

// A -> B guarded by one condition.
std::string oneConditionController(const std::string& condition) {
    // The condition text lands inside the brackets of the array, so a caller may pass one object
    // or several separated by commas. The transition has neither a duration nor an exit time,
    // which leaves the conditions as the sole thing that can hold it back.
    return "{" + kParameters + R"(
      "clips": {"a": )" + holdClip(1, true, 0) + R"(, "b": )" + holdClip(1, true, 90) + R"(},
      "layers": [{"name": "Base", "entry": "A", "states": [
        {"name": "A", "motion": "a", "transitions": [{"to": "B", "conditions": [)" + condition + R"(]}]},
        {"name": "B", "motion": "b"}
      ]}]})";
}

// One row of the table: a condition, the parameter it reads and the value given to that parameter
// before a single update. Parameters the row does not name keep their defaults.
struct ConditionCase {
    const char* condition;
    const char* parameter;
    // A float stands in for the four types. An int is cast from it, a bool is true when it is not
    // 0, and a trigger is fired when it is not 0.
    float value;  // applied with the setter of the parameter's type
    bool fires;
};

class ConditionTest : public ::testing::TestWithParam<ConditionCase> {};

// Sets one parameter, runs one update and looks at which state is current. A fresh instance is
// built per row, so no value or consumed trigger carries over from another row.
TEST_P(ConditionTest, TransitionFollowsCondition) {
    const ConditionCase& c = GetParam();
    auto anim = instanceFrom(oneConditionController(c.condition));
    ASSERT_TRUE(anim);
    int id = anim->parameterId(c.parameter);
    // The setter is picked from the type the controller declares, so rows need no type column. The
    // result is dereferenced unchecked, which means a row must name a parameter that exists in
    // kParameters.
    switch (*anim->parameterType(id)) {
        case ParameterType::Float: anim->setFloat(id, c.value); break;
        case ParameterType::Int: anim->setInt(id, static_cast<int>(c.value)); break;
        case ParameterType::Bool: anim->setBool(id, c.value != 0); break;
        case ParameterType::Trigger:
            // A trigger is fired or left alone, with no value to set, so a row with 0 skips the
            // call and tests the unfired trigger.
            if (c.value != 0) anim->setTrigger(id);
            break;
    }
    // One step is enough: with no duration, B is already the current state after the update in
    // which the condition holds.
    anim->update(0.1f);
    EXPECT_EQ(anim->currentState(0).is("B"), c.fires) << c.condition << " with " << c.value;
}

// The rows at the limit fix the comparisons as strict: Speed 1.0 against a value of 1 satisfies
// neither "greater" nor "less". In the two rows with several conditions Count is not set and stays
// at 2, so "equals 2" holds and "equals 5" blocks the transition although Go is true.
INSTANTIATE_TEST_SUITE_P(
    Modes, ConditionTest,
    ::testing::Values(
        ConditionCase{R"({"parameter": "Speed", "mode": "greater", "value": 1})", "Speed", 1.5f, true},
        ConditionCase{R"({"parameter": "Speed", "mode": "greater", "value": 1})", "Speed", 1.0f, false},
        ConditionCase{R"({"parameter": "Speed", "mode": "less", "value": 1})", "Speed", 0.5f, true},
        ConditionCase{R"({"parameter": "Speed", "mode": "less", "value": 1})", "Speed", 1.0f, false},
        ConditionCase{R"({"parameter": "Count", "mode": "equals", "value": 3})", "Count", 3, true},
        ConditionCase{R"({"parameter": "Count", "mode": "equals", "value": 3})", "Count", 2, false},
        ConditionCase{R"({"parameter": "Count", "mode": "notEquals", "value": 2})", "Count", 4, true},
        ConditionCase{R"({"parameter": "Count", "mode": "notEquals", "value": 2})", "Count", 2, false},
        ConditionCase{R"({"parameter": "Count", "mode": "greater", "value": 2})", "Count", 3, true},
        ConditionCase{R"({"parameter": "Go", "mode": "if"})", "Go", 1, true},
        ConditionCase{R"({"parameter": "Go", "mode": "if"})", "Go", 0, false},
        ConditionCase{R"({"parameter": "Go", "mode": "ifNot"})", "Go", 0, true},
        ConditionCase{R"({"parameter": "Go", "mode": "ifNot"})", "Go", 1, false},
        ConditionCase{R"({"parameter": "Fire", "mode": "if"})", "Fire", 1, true},
        ConditionCase{R"({"parameter": "Fire", "mode": "if"})", "Fire", 0, false},
        // Several conditions must all hold.
        ConditionCase{R"({"parameter": "Go", "mode": "ifNot"}, {"parameter": "Count", "mode": "equals", "value": 2})",
                      "Go", 0, true},
        ConditionCase{R"({"parameter": "Go", "mode": "if"}, {"parameter": "Count", "mode": "equals", "value": 5})",
                      "Go", 1, false}));

// ---- Exit time --------------------------------------------------------------
const std::string kExitController = "{" + kParameters + R"(
  "clips": {"loop": )" + holdClip(1, true, 0) + R"(, "once": )" + holdClip(0.5f, false, 90) + R"(},
  "layers": [{"name": "Base", "entry": "Once", "states": [
    {"name": "Once", "motion": "once", "transitions": [{"to": "Loop", "exitTime": 0.8}]},
    {"name": "Loop", "motion": "loop", "transitions": [
      {"to": "Once", "exitTime": 0.5, "conditions": [{"parameter": "Go", "mode": "if"}]}]}
  ]}]})";

// The transition has no condition, so reaching the exit time is enough. 0.8 of the 0.5 s clip
// falls at 0.4 s, and the two steps end at 0.39 s and 0.41 s, one on either side.
TEST(ExitTime, NonLoopingStateLeavesOnceTheExitTimeIsReached) {
    auto anim = instanceFrom(kExitController);
    ASSERT_TRUE(anim);
    anim->update(0.39f);  // 0.78 of the 0.5 s clip
    EXPECT_TRUE(anim->currentState(0).is("Once"));
    anim->update(0.02f);  // 0.82
    EXPECT_TRUE(anim->currentState(0).is("Loop"));
}

// In a looping state the exit time comes round once per loop, here at 0.5, 1.5 and so on. The
// condition is tested at that moment alone, so a bool set between two crossings has to wait for
// the next one.
TEST(ExitTime, LoopingStateTestsConditionsOnlyWhenCrossingTheExitTime) {
    auto anim = instanceFrom(kExitController);
    ASSERT_TRUE(anim);
    // Skips the entry state. Loop starts at 0 with a 1 s clip, so the seconds added below equal
    // its normalized time.
    anim->play("Loop");
    anim->update(0.6f);  // crosses 0.5 with Go false
    EXPECT_TRUE(anim->currentState(0).is("Loop"));
    anim->setBool("Go", true);
    anim->update(0.3f);  // 0.9: between crossings, nothing happens
    EXPECT_TRUE(anim->currentState(0).is("Loop"));
    anim->update(0.5f);  // 1.4: still before the next crossing at 1.5
    EXPECT_TRUE(anim->currentState(0).is("Loop"));
    anim->update(0.2f);  // 1.6: crossed 1.5
    EXPECT_TRUE(anim->currentState(0).is("Once"));
    // The 0.1 s that the step ran beyond the crossing at 1.5 is not handed on: the destination
    // starts at 0.
    EXPECT_NEAR(anim->currentState(0).normalizedTime, 0.0f, 1e-6f);
}

// ---- Duration blending ------------------------------------------------------
const std::string kBlendController = "{" + kParameters + R"(
  "clips": {"idle": )" + holdClip(1, true, 0) + R"(, "walk": )" + holdClip(1, true, 90) + R"(,
            "run": )" + holdClip(1, true, -90) + R"(},
  "layers": [{"name": "Base", "entry": "Idle", "states": [
    {"name": "Idle", "motion": "idle", "transitions": [
      {"to": "Walk", "duration": 0.5, "offset": 0.25, "conditions": [{"parameter": "Go", "mode": "if"}], "interruption": "destination"}]},
    {"name": "Walk", "motion": "walk", "transitions": [
      {"to": "Run", "duration": 0.4, "conditions": [{"parameter": "Speed", "mode": "greater", "value": 5}]},
      {"to": "Idle", "duration": 0.2, "conditions": [{"parameter": "Go", "mode": "ifNot"}]}]},
    {"name": "Run", "motion": "run"}
  ]}]})";

// Follows one transition through its start, middle and end, checking at each point the states, the
// progress and the blended rotation together.
TEST(TransitionBlend, PoseMovesFromSourceToDestinationOverTheDuration) {
    auto anim = instanceFrom(kBlendController);
    ASSERT_TRUE(anim);
    anim->setBool("Go", true);
    // A step of zero length still evaluates conditions. The transition begins with progress 0, so
    // the offset and the starting pose can be checked before any time has passed.
    anim->update(0.0f);  // starts the transition
    ASSERT_TRUE(anim->isInTransition(0));
    EXPECT_TRUE(anim->currentState(0).is("Idle"));
    EXPECT_TRUE(anim->nextState(0).is("Walk"));
    EXPECT_NEAR(anim->nextState(0).normalizedTime, 0.25f, 1e-6f);  // the offset
    EXPECT_NEAR(yawOf(anim->localPose().rotations[1]), 0.0f, 1e-3f);

    // 0.25 s of the 0.5 s duration gives progress 0.5 and a yaw halfway from 0 to 90. Walk also
    // keeps playing during the blend: from its offset 0.25 it moves on by 0.25 to 0.5.
    anim->update(0.25f);
    EXPECT_NEAR(anim->transitionProgress(0), 0.5f, 1e-5f);
    EXPECT_NEAR(yawOf(anim->localPose().rotations[1]), 45.0f, 1e-2f);
    EXPECT_NEAR(anim->nextState(0).normalizedTime, 0.5f, 1e-5f);

    // The second 0.25 s completes the duration. Walk moves from next to current, and the next
    // state becomes invalid until another transition starts.
    anim->update(0.25f);
    EXPECT_FALSE(anim->isInTransition(0));
    EXPECT_TRUE(anim->currentState(0).is("Walk"));
    EXPECT_FALSE(anim->nextState(0).valid());
    EXPECT_NEAR(yawOf(anim->localPose().rotations[1]), 90.0f, 1e-2f);
}

// Checks that an interrupting transition blends from the pose shown at that moment, which is a mix
// of Idle and Walk, and not from the pose of Walk alone.
TEST(TransitionBlend, DestinationTransitionInterruptsWithoutAPop) {
    auto anim = instanceFrom(kBlendController);
    ASSERT_TRUE(anim);
    anim->setBool("Go", true);
    anim->update(0.0f);
    anim->update(0.3f);  // 60 % toward Walk
    // Read from the pose rather than written as a constant; at 60 % from 0 to 90 it is about 54.
    float before = yawOf(anim->localPose().rotations[1]);
    anim->setFloat("Speed", 6);
    // With no time passing, the new blend stands at progress 0, so the yaw has to match the one
    // before the cut. Walk is reported as current although the blend into it never finished.
    // Starting from Walk's own 90 would make the pose jump by about 36 degrees here.
    anim->update(0.0f);  // Walk -> Run cuts in
    EXPECT_TRUE(anim->isInTransition(0));
    EXPECT_TRUE(anim->currentState(0).is("Walk"));
    EXPECT_TRUE(anim->nextState(0).is("Run"));
    EXPECT_NEAR(yawOf(anim->localPose().rotations[1]), before, 1e-2f);
    // Half of the 0.4 s duration. From about 54 to -90 is a turn of 144 degrees, so the midpoint
    // lies near -18.
    anim->update(0.2f);  // halfway from the frozen pose to Run
    EXPECT_NEAR(yawOf(anim->localPose().rotations[1]), yawOf(slerp(fromEuler(0, before, 0), fromEuler(0, -90, 0), 0.5f)), 0.5f);
    anim->update(0.2f);
    EXPECT_TRUE(anim->currentState(0).is("Run"));
    EXPECT_NEAR(yawOf(anim->localPose().rotations[1]), -90.0f, 1e-2f);
}

// Runs the same controller with interruption switched off. Speed already allows Walk -> Run during
// the blend, but the running transition has to finish before it is considered.
TEST(TransitionBlend, UninterruptibleTransitionRunsToTheEndFirst) {
    std::string json = kBlendController;
    // 29 is the length of the text searched for. If that text changes in kBlendController, find
    // returns npos and replace throws std::out_of_range, so the test cannot go on with the setting
    // unchanged.
    json.replace(json.find("\"interruption\": \"destination\""), 29, "\"interruption\": \"none\"       ");
    auto anim = instanceFrom(json);
    ASSERT_TRUE(anim);
    anim->setBool("Go", true);
    anim->update(0.0f);
    anim->update(0.3f);
    anim->setFloat("Speed", 6);
    // 0.4 s of the 0.5 s have now passed with Speed above 5, and the layer still fades toward
    // Walk.
    anim->update(0.1f);
    EXPECT_TRUE(anim->nextState(0).is("Walk"));
    // The total reaches 0.6 s, beyond the duration. One update both ends the first transition and
    // starts the second, with no update between them that shows Walk alone.
    anim->update(0.2f);  // Idle -> Walk completes, then Walk -> Run starts
    EXPECT_TRUE(anim->currentState(0).is("Walk"));
    EXPECT_TRUE(anim->nextState(0).is("Run"));
}

// ---- Triggers and any-state -------------------------------------------------
const std::string kAnyController = "{" + kParameters + R"(
  "clips": {"idle": )" + holdClip(1, true, 0) + R"(, "hit": )" + holdClip(0.5f, false, 30) + R"(},
  "layers": [{"name": "Base", "entry": "Idle",
    "anyState": [{"to": "Hit", "conditions": [{"parameter": "Fire", "mode": "if"}]},
                 {"to": "Idle", "conditions": [{"parameter": "Count", "mode": "equals", "value": 7}]}],
    "states": [
      {"name": "Idle", "tag": "Calm", "motion": "idle", "transitions": [
        {"to": "Hit", "conditions": [{"parameter": "Go", "mode": "if"}]}]},
      {"name": "Hit", "tag": "Hurt", "motion": "hit", "transitions": [{"to": "Idle", "exitTime": 1}]}
  ]}]})";

// A trigger stays set until a transition that tests it is taken. It is fired here while no such
// transition can be, then followed until one can.
TEST(Triggers, FiringTransitionConsumesTheTriggerAndUnusedOnesWait) {
    auto anim = instanceFrom(kAnyController);
    ASSERT_TRUE(anim);
    anim->play("Hit");
    anim->update(0.1f);
    anim->setTrigger("Fire");  // the any-state transition to Hit skips the state already playing
    anim->update(0.1f);
    // Triggers are read through getBool: true while waiting, false once consumed.
    EXPECT_TRUE(anim->getBool("Fire"));
    // Hit has now played 0.6 s, past the end of its 0.5 s clip, so its exit time of 1 is reached.
    // The move to Idle uses up this update; the waiting trigger is acted on in the next one.
    anim->update(0.4f);  // Hit ends, Idle plays; the waiting trigger now fires
    EXPECT_TRUE(anim->currentState(0).is("Idle"));
    anim->update(0.01f);
    EXPECT_TRUE(anim->currentState(0).is("Hit"));
    EXPECT_FALSE(anim->getBool("Fire"));
    EXPECT_TRUE(anim->currentState(0).hasTag("Hurt"));
}

// At the first update both the any-state transition and Idle's own transition are possible, and
// both lead to Hit. The state alone cannot tell which was taken; the consumed trigger can, because
// Idle's own transition tests Go and would leave Fire set.
TEST(AnyState, TakesPrecedenceAndReachesFromEveryState) {
    auto anim = instanceFrom(kAnyController);
    ASSERT_TRUE(anim);
    anim->setBool("Go", true);
    anim->setTrigger("Fire");
    anim->update(0.1f);
    EXPECT_TRUE(anim->currentState(0).is("Hit"));
    EXPECT_FALSE(anim->getBool("Fire"));  // consumed by the any-state transition
    // Go has to be cleared, or Idle's own transition would return to Hit as soon as Idle is
    // current again.
    anim->setBool("Go", false);
    anim->setInt("Count", 7);
    // The any-state transition leaves Hit early. Hit's own transition to Idle would have waited
    // for the end of the clip.
    anim->update(0.1f);
    EXPECT_TRUE(anim->currentState(0).is("Idle"));
    anim->update(0.1f);  // the condition still holds, but a state does not re-enter itself
    EXPECT_TRUE(anim->currentState(0).is("Idle"));
    // The time is what proves it: entering Idle again would have put it back to 0, while 0.1 shows
    // the state simply played on.
    EXPECT_NEAR(anim->currentState(0).normalizedTime, 0.1f, 1e-5f);
}

// ---- Play and cross-fade ----------------------------------------------------
TEST(PlayAndCrossFade, ByNameOnALayerWithStartTime) {
    auto anim = instanceFrom(kBlendController);
    ASSERT_TRUE(anim);
    // It would also let Idle start its fade to Walk, but no update runs before the play call
    // below, so that fade has no chance to begin.
    anim->setBool("Go", true);  // keeps Walk from fading back to Idle
    // An unknown state and a layer index beyond the single layer are both answered with false, and
    // neither stops the later calls from working.
    EXPECT_FALSE(anim->play("Nowhere"));
    EXPECT_FALSE(anim->play("Walk", 3));
    // The start time is normalized, as the check on normalizedTime shows. With a 1 s clip the next
    // 0.25 s then bring it to 0.75.
    EXPECT_TRUE(anim->play("Walk", 0, 0.5f));
    EXPECT_TRUE(anim->currentState(0).is("Walk"));
    EXPECT_NEAR(anim->currentState(0).normalizedTime, 0.5f, 1e-6f);
    anim->update(0.25f);
    EXPECT_TRUE(anim->play("Walk"));  // already playing: keeps its time
    EXPECT_NEAR(anim->currentState(0).normalizedTime, 0.75f, 1e-5f);

    // The fade is under way from the call itself: the single 0.25 s update that follows already
    // reaches the middle of the 0.5 s.
    EXPECT_TRUE(anim->crossFade("Run", 0.5f));
    anim->update(0.25f);
    EXPECT_TRUE(anim->isInTransition(0));
    EXPECT_NEAR(yawOf(anim->localPose().rotations[0]), 0.0f, 0.1f);  // halfway between 90 and -90
    anim->update(0.25f);
    EXPECT_TRUE(anim->currentState(0).is("Run"));
    EXPECT_NEAR(anim->currentState(0).length, 1.0f, 1e-6f);
}

// ---- Parameters -------------------------------------------------------------
TEST(Parameters, TypedAccessRejectsUnknownIdsAndOtherTypes) {
    auto anim = instanceFrom(kBlendController);
    ASSERT_TRUE(anim);
    EXPECT_EQ(anim->getInt("Count"), 2);  // default
    // The setters report a mismatch by returning false and do not convert. Even a bool refuses
    // setTrigger, although triggers and bools are both read through getBool.
    EXPECT_FALSE(anim->setBool("Speed", true));
    EXPECT_FALSE(anim->setFloat("Go", 1));
    EXPECT_FALSE(anim->setTrigger("Go"));
    EXPECT_FALSE(anim->setFloat("Missing", 1));
    EXPECT_FALSE(anim->setFloat(-1, 1.0f));
    // A getter has no way to report failure, so an unknown name reads as 0.
    EXPECT_EQ(anim->getFloat("Missing"), 0.0f);
    int speed = anim->parameterId("Speed");
    EXPECT_TRUE(anim->setFloat(speed, 3.5f));
    EXPECT_EQ(anim->getFloat(speed), 3.5f);
    // Changes a parameter, a layer weight and the current state, so that reset has something of
    // each kind to undo. The id taken before the reset is used again after it and has to stay
    // valid.
    anim->setInt("Count", 9);
    anim->setLayerWeight(0, 0.3f);
    anim->play("Run");
    anim->reset();
    EXPECT_EQ(anim->getInt("Count"), 2);
    EXPECT_EQ(anim->getFloat(speed), 0.0f);
    EXPECT_EQ(anim->layerWeight(0), 1.0f);
    EXPECT_TRUE(anim->currentState(0).is("Idle"));
}

// Damped setting against the critically damped spring written out.
TEST(Parameters, DampedFloatFollowsTheCriticallyDampedSpring) {
    auto anim = instanceFrom(kBlendController);
    ASSERT_TRUE(anim);
    struct Step {
        float target, dampTime, dt;
    };
    // Value and velocity carry over from row to row, so the order matters. The target turns around
    // in mid-motion at the fourth row. A damp time of 0 lands almost exactly on the target, a dt
    // of 0 must change nothing, and the last step is 20 times as long as its damp time and must
    // not overshoot wildly.
    const Step steps[] = {{1, 0.3f, 1 / 60.0f}, {1, 0.3f, 1 / 60.0f}, {1, 0.3f, 0.1f},  {-2, 0.5f, 1 / 30.0f},
                          {-2, 0.5f, 0.25f},    {0, 0.0f, 1 / 60.0f}, {0, 0.2f, 0.0f}, {3, 0.1f, 2.0f}};
    // The reference runs in double while the parameter is a float, hence the tolerance of 1e-4
    // instead of an exact match.
    double v = 0, vel = 0;
    for (const Step& s : steps) {
        // The lower bound keeps the division below defined when the damp time is 0.
        double T = std::max(1e-4, static_cast<double>(s.dampTime));
        double w = 2 / T, x = w * s.dt;
        // Approximates exp(-x) without calling it. For the first row w is 6.667 and x is 0.111,
        // which gives e = 0.895; with c = -1 and k = -0.111 the value moves from 0 to about
        // 0.0056, the slow start of a spring at rest.
        double e = 1 / (1 + x + 0.48 * x * x + 0.235 * x * x * x);
        double c = v - s.target;
        // Uses the velocity of the previous step, so it has to be computed before vel is
        // overwritten on the next line.
        double k = (vel + w * c) * s.dt;
        vel = (vel - w * k) * e;
        v = s.target + (c + k) * e;
        anim->setFloat("Speed", s.target, s.dampTime, s.dt);
        EXPECT_NEAR(anim->getFloat("Speed"), v, 1e-4) << "target " << s.target << " dt " << s.dt;
    }
    // The value already equals the target, so a spring at rest stays there. Velocity left over
    // from the rows above would push it away from 5 in the damped call that follows.
    anim->setFloat("Speed", 5);  // a direct set ends the damping motion
    anim->setFloat("Speed", 5, 0.3f, 0.1f);
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), 5);
}

// Speed parameter scales playback.
TEST(StateSpeed, SpeedParameterMultipliesTheStateSpeed) {
    std::string json = "{" + kParameters + R"(
      "clips": {"walk": )" + holdClip(2, true, 0) + R"(},
      "layers": [{"name": "Base", "entry": "Walk", "states": [
        {"name": "Walk", "motion": "walk", "speed": 2, "speedParameter": "Speed"}]}]})";
    auto anim = instanceFrom(json);
    ASSERT_TRUE(anim);
    anim->setFloat("Speed", 0.25f);
    anim->update(1.0f);
    EXPECT_NEAR(anim->currentState(0).normalizedTime, 0.25f, 1e-6f);  // 1 s x 2 x 0.25 of a 2 s clip
    // The state reports the product of both factors, not the 2 written in the controller.
    EXPECT_NEAR(anim->currentState(0).speed, 0.5f, 1e-6f);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform

namespace Halvenmark::Fennick::Platform {
namespace {

// A -> B is under way when both A -> C and B -> D become possible: the
// interruption setting of A -> B decides which, if either, cuts in.
struct InterruptionCase {
    // Spliced into the JSON as the interruption setting of A -> B.
    const char* mode;
    const char* next;  // state the layer fades toward afterwards
};

class InterruptionTest : public ::testing::TestWithParam<InterruptionCase> {};

// The four states share one clip, since the test looks at state names and not at poses.
TEST_P(InterruptionTest, SettingChoosesWhichTransitionCutsIn) {
    const InterruptionCase& c = GetParam();
    std::string json = "{" + kParameters + R"(
      "clips": {"x": )" + holdClip(1, true, 0) + R"(},
      "layers": [{"name": "Base", "entry": "A", "states": [
        {"name": "A", "motion": "x", "transitions": [
          {"to": "B", "duration": 1, "interruption": ")" + c.mode + R"(", "conditions": [{"parameter": "Go", "mode": "if"}]},
          {"to": "C", "duration": 1, "conditions": [{"parameter": "Speed", "mode": "greater", "value": 1}]}]},
        {"name": "B", "motion": "x", "transitions": [
          {"to": "D", "duration": 1, "conditions": [{"parameter": "Speed", "mode": "greater", "value": 1}]}]},
        {"name": "C", "motion": "x"}, {"name": "D", "motion": "x"}]}]})";
    auto anim = instanceFrom(json);
    ASSERT_TRUE(anim);
    anim->setBool("Go", true);
    // Speed is still 0 here, so A -> B is the single transition that can start.
    anim->update(0.0f);
    anim->update(0.2f);
    // Opens A -> C and B -> D at the same moment, 0.2 s into a 1 s fade. Nothing has finished by
    // the check at 0.3 s, so the next state shows which transition won. Go stays true as well, yet
    // A -> B is not expected to start over in the modes that look at the source.
    anim->setFloat("Speed", 2);
    anim->update(0.1f);
    EXPECT_TRUE(anim->nextState(0).is(c.next)) << c.mode << ": fading toward " << anim->nextState(0).name;
}

// Both rivals are ready in each row, so the two combined modes show which side is asked first.
INSTANTIATE_TEST_SUITE_P(Modes, InterruptionTest,
                         ::testing::Values(InterruptionCase{"none", "B"}, InterruptionCase{"source", "C"},
                                           InterruptionCase{"destination", "D"},
                                           InterruptionCase{"sourceThenDestination", "C"},
                                           InterruptionCase{"destinationThenSource", "D"}));

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
