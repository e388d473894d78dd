// The animation controller component in a scene: parameters, transitions,
// damping and blend trees through the component, root motion handed to the
// object's components, events calling named operations, the inverse
// kinematics pass, the pose on the bone objects, override controllers, and
// clear errors for broken animation files.

#include "platform/animation/loader.hpp"
#include "platform/animation_scene/animation_controller.hpp"
#include "platform/animation_scene/animation_events.hpp"
#include "platform/animation_scene/animation_system.hpp"
#include "platform/engine.hpp"
#include "platform/registration.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace Halvenmark::Fennick::Platform;

namespace {

// The fixed frame length that turns frame counts into time: 15 frames are 0.25 s and 40 frames are
// about 0.67 s.
constexpr float kDt = 1.0f / 60;

// hips -> spine -> arm.R -> forearm.R -> hand.R, a right arm stretched along +x.
const char* kSkeleton = R"({"bones": [
  {"name": "hips", "parent": null, "position": [0, 1, 0]},
  {"name": "spine", "parent": "hips", "position": [0, 0.2, 0]},
  {"name": "arm.R", "parent": "spine", "position": [0.2, 0.3, 0]},
  {"name": "forearm.R", "parent": "arm.R", "position": [0.3, 0, 0]},
  {"name": "hand.R", "parent": "forearm.R", "position": [0.3, 0, 0]}],
 "humanoid": {"Hips": "hips", "Spine": "spine", "RightUpperArm": "arm.R", "RightLowerArm": "forearm.R",
              "RightHand": "hand.R"}})";

// Idle, Walk and Run have no bone tracks, so in them the skeleton stays in its bind pose and
// expected hand positions can be worked out by hand; Wave alone turns the spine. The Hands layer
// has weight 0 but asks for the inverse kinematics pass, which therefore runs for two layers per
// frame. Nobody names an operation that is deliberately absent.
const char* kController = R"({
 "parameters": [{"name": "Speed", "type": "float"}, {"name": "Go", "type": "bool"},
                {"name": "Hit", "type": "trigger"}],
 "clips": {
   "Idle": {"length": 1, "loop": true},
   "Walk": {"length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 2], "turnRate": 0}},
   "Run": {"length": 1, "loop": true, "rootMotion": {"velocity": [0, 0, 6], "turnRate": 0}},
   "Wave": {"length": 0.5, "tracks": [{"bone": "spine", "times": [0], "rotations": [[0, 45, 0]]}],
            "events": [{"time": 0.1, "function": "OnWave", "float": 0.5},
                       {"time": 0.2, "function": "OnCount", "int": 3},
                       {"time": 0.3, "function": "OnName", "string": "left"},
                       {"time": 0.4, "function": "Nobody"}]}},
 "layers": [
  {"name": "Base", "ikPass": true, "entry": "Idle", "states": [
    {"name": "Idle", "tag": "Calm", "motion": "Idle", "transitions": [
      {"to": "Move", "conditions": [{"parameter": "Go", "mode": "if"}], "duration": 0},
      {"to": "Wave", "conditions": [{"parameter": "Hit", "mode": "if"}], "duration": 0}]},
    {"name": "Move", "tag": "Moving",
     "motion": {"blend": "1d", "parameter": "Speed",
                "children": [{"threshold": 0, "motion": "Walk"}, {"threshold": 1, "motion": "Run"}]},
     "transitions": [{"to": "Idle", "conditions": [{"parameter": "Go", "mode": "ifNot"}], "duration": 0.2}]},
    {"name": "Wave", "motion": "Wave", "transitions": [{"to": "Idle", "exitTime": 1, "duration": 0}]}]},
  {"name": "Hands", "weight": 0, "mask": ["Spine"], "ikPass": true, "entry": "Rest", "states": [{"name": "Rest"}]}]
})";

// ---- Components that listen -------------------------------------------------------------

std::vector<std::string> calls;

class Listener : public Component {
public:
    // std::to_string writes six decimals, so the event's 0.5 is recorded as "OnWave 0.500000".
    void OnWave(float v) { calls.push_back("OnWave " + std::to_string(v)); }
    // The clip gives this event an int, and the operation takes a float: 3 arrives as 3.000000.
    void OnCount(float v) { calls.push_back("OnCount " + std::to_string(v)); }
    void OnName(const std::string& s) { calls.push_back("OnName " + s); }
};

// Takes root motion itself and records the phase order.
class Mover : public Component {
public:
    // Sums up over frames, so a test that wants the motion of one frame has to zero it first.
    Vec3 received{0};
    void onFrame() override { calls.push_back("frame"); }
    // Having this override is what makes the component a taker of root motion: the controller then
    // leaves the object where it is, and moving it becomes the component's job. Here the motion is
    // merely added up.
    void onRootMotion() override {
        calls.push_back("root motion");
        received += getComponent<AnimationController>()->deltaPosition();
    }
    void onLateFrame() override { calls.push_back("late"); }
};

// Reaches for `goal` with the right hand on every IK layer.
class Reacher : public Component {
public:
    Vec3 goal{0};
    // Gains one entry per call and is not cleared between frames, so comparing it with a fixed
    // list works after a single frame.
    std::vector<int> layers;
    Vec3 handSeen{0};  // the hand bone object's position during the pass
    // Goal and weight are set again in each call, because requests are accepted during the pass
    // and nowhere else. The hand is read first, before this call asks for anything.
    void onInverseKinematics(int layer) override {
        calls.push_back("ik");
        layers.push_back(layer);
        auto* anim = getComponent<AnimationController>();
        handSeen = anim->boneTransform(HumanBone::RightHand)->position();
        anim->setIKPosition(LimbGoal::RightHand, goal);
        anim->setIKPositionWeight(LimbGoal::RightHand, 1);
    }
};

// Turns the spine 10 degrees further about y on every IK layer, from the rotation the pass reports.
class Turner : public Component {
public:
    // Reads the rotation, turns it and writes it back, so a second layer builds on the first: two
    // layers give 20 degrees per frame. If the rotation read were last frame's result, the angle
    // would keep growing.
    void onInverseKinematics(int) override {
        auto* anim = getComponent<AnimationController>();
        anim->setBoneLocalRotation(HumanBone::Spine,
                                   anim->getBoneLocalRotation(HumanBone::Spine) * angleAxis(10, kUp));
    }
};

}  // namespace

// Clip events name their target by a string, and the last three registrations supply those names
// for Listener. Adding one called Nobody would break the event test, which expects exactly one
// warning about it.
FENNICK_COMPONENT(Listener)
FENNICK_COMPONENT(Turner)
FENNICK_COMPONENT(Mover)
FENNICK_COMPONENT(Reacher)
FENNICK_ANIMATION_EVENT(Listener, OnWave)
FENNICK_ANIMATION_EVENT(Listener, OnCount)
FENNICK_ANIMATION_EVENT(Listener, OnName)

namespace {

// Builds a runtime, an empty scene and two parsed assets in memory, without touching the disk.
// Tests call character() for an object to animate, then frames() to let time pass. GoogleTest
// makes a new fixture per test, so the global call list is the one thing that has to be cleared by
// hand.
class AnimationComponent : public ::testing::Test {
protected:
    void SetUp() override {
        calls.clear();
        scene = &runtime.newEmptyScene();
        auto c = parseController(kController, "test.controller.json", ".");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // null controller or skeleton.
        ASSERT_TRUE(c) << c.error.text();
        controllerContent = c.value;
        // The unique_ptr hands the asset over to the runtime's store. The pointer kept here is a
        // plain reference to it, usable as long as the runtime lives.
        controllerAsset = runtime.assets().add("anim/test.asset.json", std::make_unique<AnimationControllerAsset>(c.value));
        auto sk = parseSkeleton(kSkeleton, "test.skeleton.json");
        ASSERT_TRUE(sk) << sk.error.text();
        skeleton = sk.value;
        skeletonAsset = runtime.assets().add("anim/test.avatar.json", std::make_unique<SkeletonAsset>(sk.value));
    }

    // A character with the bone objects of the skeleton below it.
    AnimationController* character(Vec3 at = Vec3(0), float yaw = 0) {
        SceneObject* root = scene->newDetachedObject("Character");
        root->transform().setPosition(at);
        root->transform().setRotation(fromEuler(0, yaw, 0));
        std::vector<SceneObject*> bones;
        // Relies on the skeleton listing parents before their children, since each parent is
        // looked up among the objects made so far.
        for (int b = 0; b < skeleton->boneCount(); ++b) {
            SceneObject* o = scene->newDetachedObject(skeleton->boneName(b));
            int parent = skeleton->parent(b);
            o->transform().setParent(parent < 0 ? &root->transform() : &bones[static_cast<std::size_t>(parent)]->transform(),
                                     false);
            // Set after parenting, because the bind position is relative to the parent bone. Added
            // up along the arm, the hand of a character at the origin ends at (0.8, 1.5, 0).
            o->transform().setLocalPosition(skeleton->bindPose().positions[static_cast<std::size_t>(b)]);
            bones.push_back(o);
        }
        auto* anim = root->addComponent<AnimationController>();
        anim->controller = controllerAsset;
        anim->avatar = skeletonAsset;
        // Attaching comes last, when the component already has its controller and avatar. Tests
        // read the entry state straight after this call, before any frame has run.
        scene->attach({root});
        return anim;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.frame(kDt);
    }

    // Declared first and so destroyed last, after the members that refer to what it holds.
    Runtime runtime{RuntimeOptions{}};
    Scene* scene = nullptr;
    std::shared_ptr<const ControllerAsset> controllerContent;
    std::shared_ptr<const Skeleton> skeleton;
    AnimationControllerAsset* controllerAsset = nullptr;
    SkeletonAsset* skeletonAsset = nullptr;
};

// Compares axis by axis, so the tolerance limits each coordinate and not the distance. Failures
// are reported at these lines, which is why a loop that uses it does well to add a trace of the
// current case.
void expectNear(const Vec3& a, const Vec3& b, float tolerance) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// ---- States and parameters ------------------------------------------------------------------

TEST_F(AnimationComponent, ParametersDriveTransitionsAndStatesAnswerByNameAndTag) {
    AnimationController* anim = character();
    EXPECT_TRUE(anim->currentState(0).is("Idle"));
    EXPECT_TRUE(anim->isPlayingTag(0, "Calm"));

    anim->setBool("Go", true);
    // Idle's transitions have a duration of 0, so one frame is enough to make the destination
    // current. The way back from Move takes 0.2 s, or 12 frames, and is caught in the middle after
    // one.
    frames(1);
    EXPECT_TRUE(anim->currentState(0).is("Move"));
    EXPECT_TRUE(anim->currentState(0).hasTag("Moving"));

    anim->setBool("Go", false);
    frames(1);
    EXPECT_TRUE(anim->isInTransition(0)) << "0.2 s back to idle";
    EXPECT_TRUE(anim->nextState(0).is("Idle"));
    frames(15);
    EXPECT_TRUE(anim->currentState(0).is("Idle"));

    // A trigger fires once and is consumed by the transition that tests it.
    anim->setTrigger("Hit");
    frames(1);
    EXPECT_TRUE(anim->currentState(0).is("Wave"));
    EXPECT_FALSE(anim->getBool("Hit"));
    // Wave lasts 0.5 s, or 30 frames, and leaves at exit time 1; 40 frames go well past that.
    frames(40);
    EXPECT_TRUE(anim->currentState(0).is("Idle")) << "the wave leaves at its end";

    // No frame runs between these two lines: a state counts as playing as soon as the layer starts
    // fading toward it.
    EXPECT_TRUE(anim->crossFade("Wave", 0.1f, 0));
    EXPECT_TRUE(anim->isPlaying(0, "Wave"));
    EXPECT_FALSE(anim->play("No Such State"));
    EXPECT_EQ(anim->layerCount(), 2);
    EXPECT_EQ(anim->layerIndex("Hands"), 1);
    anim->setLayerWeight(1, 0.4f);
    EXPECT_FLOAT_EQ(anim->layerWeight(1), 0.4f);
}

// Steps smoothDamp beside the component with the same inputs and compares after each frame, so a
// deviation is reported in the frame where it first appears. smoothDamp updates velocity in place,
// which is why that variable lives outside the loop.
TEST_F(AnimationComponent, DampedFloatFollowsTheCriticallyDampedSpring) {
    AnimationController* anim = character();
    float expected = 0, velocity = 0;
    for (int i = 0; i < 20; ++i) {
        anim->setFloat("Speed", 1, 0.3f, kDt);
        expected = smoothDamp(expected, 1, velocity, 0.3f, kDt);
        ASSERT_FLOAT_EQ(anim->getFloat("Speed"), expected) << "frame " << i;
    }
    // Guards against both sides standing still together. After 20 frames, a third of a second, the
    // value is about 0.65: well on its way but short of the target.
    EXPECT_GT(expected, 0.5f);
    EXPECT_LT(expected, 1.0f);
    // A direct set stops the spring: damping again starts from rest.
    anim->setFloat("Speed", 0);
    anim->setFloat("Speed", 1, 0.3f, kDt);
    // A spring at rest has value 0 and velocity 0. Velocity kept from the 20 frames above would
    // carry the parameter further than this in its first step.
    float fresh = 0, v = 0;
    EXPECT_FLOAT_EQ(anim->getFloat("Speed"), smoothDamp(fresh, 1, v, 0.3f, kDt));
}

// Speed blends Walk at 2 units per second with Run at 6. The value 0.5 lies halfway between the
// thresholds and gives 4; 3 lies beyond the last threshold and stays at Run's 6.
TEST_F(AnimationComponent, BlendTreeRootMotionMovesTheObjectInItsFacing) {
    const struct {
        float speed;
        float unitsPerSecond;
    } cases[] = {{0, 2}, {0.5f, 4}, {1, 6}, {3, 6}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.speed);
        AnimationController* anim = character(Vec3(1, 0, 2), 90);
        anim->setBool("Go", true);
        anim->setFloat("Speed", c.speed);
        // Lets the change to Move take place before measuring, so the six frames below contain
        // steady motion alone. At speed 0.5 they cover 4 x 6 / 60 = 0.4 units.
        frames(3);
        const Vec3 before = anim->transform().position();
        frames(6);
        const Vec3 moved = anim->transform().position() - before;
        // Facing +x after a 90 degree yaw.
        expectNear(moved, Vec3(c.unitsPerSecond * 6 * kDt, 0, 0), 1e-3f);
        // The scene is shared by the cases, so the character of a finished case is switched off
        // before the next one is made.
        anim->object().setActive(false);
    }
}

TEST_F(AnimationComponent, RootMotionGoesToTheObjectsComponentsAfterFrameWorkAndBeforeLateWork) {
    AnimationController* anim = character();
    auto* mover = anim->object().addComponent<Mover>();
    anim->setBool("Go", true);
    // Brings the controller into Move, where there is root motion to hand out. The calls recorded
    // on the way are dropped next, so the list compared below covers exactly one frame.
    frames(3);
    calls.clear();
    mover->received = Vec3(0);
    const Vec3 before = anim->transform().position();
    frames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"frame", "root motion", "late"}));
    EXPECT_EQ(anim->transform().position(), before) << "a component that takes root motion moves the object itself";
    // Speed was not set and is 0, so the motion is Walk's 2 units per second along +z, about 0.033
    // for one frame.
    EXPECT_NEAR(mover->received.z, 2 * kDt, 1e-4f);

    // Without a taker and with applyRootMotion off nothing moves.
    mover->setEnabled(false);
    anim->applyRootMotion = false;
    frames(2);
    EXPECT_EQ(anim->transform().position(), before);
}

// Time must stop both when the component is disabled and when its object is inactive. The last
// check also shows that missed frames are not made up for: after ten of them, one active frame
// adds a single kDt.
TEST_F(AnimationComponent, DisabledControllerAndInactiveObjectStandStill) {
    AnimationController* anim = character();
    anim->setBool("Go", true);
    frames(2);
    const float t = anim->currentState(0).normalizedTime;
    anim->setEnabled(false);
    frames(5);
    EXPECT_FLOAT_EQ(anim->currentState(0).normalizedTime, t);
    anim->setEnabled(true);
    anim->object().setActive(false);
    frames(5);
    EXPECT_FLOAT_EQ(anim->currentState(0).normalizedTime, t);
    anim->object().setActive(true);
    frames(1);
    // Both clips blended in Move last 1 s, so one frame advances the normalized time by exactly
    // the frame length.
    EXPECT_NEAR(anim->currentState(0).normalizedTime, t + kDt, 1e-5f);
}

// ---- Events -------------------------------------------------------------------------------------

TEST_F(AnimationComponent, EventsCallTheNamedOperationsWithTheirArguments) {
    AnimationController* anim = character();
    anim->object().addComponent<Listener>();
    anim->setTrigger("Hit");
    // Long enough for the whole 0.5 s clip, so each of its four events is crossed once and the
    // state is back in Idle, ready for the second trigger.
    frames(40);
    EXPECT_EQ(calls, (std::vector<std::string>{"OnWave 0.500000", "OnCount 3.000000", "OnName left"}));
    // Counts the warnings whose text holds the name in quotes. The history is not cleared between
    // the two rounds, so a count that is still 1 later means the second round added none.
    int warnings = 0;
    for (const LogEntry& e : runtime.log().history())
        warnings += e.level == LogLevel::Warning && e.message.find("\"Nobody\"") != std::string::npos;
    EXPECT_EQ(warnings, 1);

    // Again: every crossing fires once per play; the missing operation is not reported twice.
    calls.clear();
    anim->setTrigger("Hit");
    frames(40);
    EXPECT_EQ(calls.size(), 3u);
    warnings = 0;
    for (const LogEntry& e : runtime.log().history())
        warnings += e.level == LogLevel::Warning && e.message.find("\"Nobody\"") != std::string::npos;
    EXPECT_EQ(warnings, 1);
}

// ---- Pose and inverse kinematics ------------------------------------------------------------

TEST_F(AnimationComponent, PoseLandsOnTheBoneObjectsWhereverTheyHang) {
    AnimationController* anim = character(Vec3(0), 30);
    // The hand hangs directly under the character instead of under its forearm.
    Transform* hand = anim->boneTransform(HumanBone::RightHand);
    ASSERT_NE(hand, nullptr);
    // The hand leaves the bone chain, so turning the spine object no longer carries it along. To
    // end up in the right place it has to be positioned from the skeleton's pose.
    hand->setParent(&anim->transform(), true);
    anim->setTrigger("Hit");
    // The trigger brings in Wave, whose single key at time 0 holds the spine at 45, so the exact
    // moment within the clip does not matter.
    frames(2);
    EXPECT_NEAR(wrap180(anim->boneTransform("spine")->localEulerAngles().y), 45, 1e-3f);
    // Spine turned 45 on top of the character's 30: the hand follows the skeleton, not its parent.
    const Quat spine = fromEuler(0, 75, 0);
    // The spine joint sits 1.2 above the ground and is turned by the character's 30 degrees alone.
    // From there the arm offsets add up to (0.8, 0.3, 0) and turn by the full 75.
    const Vec3 expected = fromEuler(0, 30, 0) * Vec3(0, 1.2f, 0) + spine * Vec3(0.8f, 0.3f, 0);
    expectNear(hand->position(), expected, 1e-4f);
}

// Upper and lower arm are 0.3 long each, so the hand can reach 0.6 from the shoulder. The first
// goal is 0.5 away and the second 0.35, and both are met. The third is 2 away, so the arm
// stretches straight toward it and ends at 0.6.
TEST_F(AnimationComponent, TwoBoneSolverPlacesTheHandOnEachIkLayer) {
    // The sum of the hips, spine and arm offsets in the bind pose, valid because Idle moves no
    // bone and the character stands at the origin.
    const Vec3 shoulder(0.2f, 1.5f, 0);
    const struct {
        Vec3 goal;
        Vec3 hand;  // where the hand ends
    } cases[] = {
        {shoulder + Vec3(0.3f, -0.4f, 0), shoulder + Vec3(0.3f, -0.4f, 0)},                 // within reach
        {shoulder + Vec3(0, 0, 0.35f), shoulder + Vec3(0, 0, 0.35f)},                        // bent sharply
        {shoulder + Vec3(0, -2, 0), shoulder + Vec3(0, -0.6f, 0)},                            // out of reach
    };
    for (const auto& c : cases) {
        AnimationController* anim = character();
        auto* reacher = anim->object().addComponent<Reacher>();
        reacher->goal = c.goal;
        calls.clear();
        frames(1);
        // Layer 1 is in the list although its weight is 0: the pass depends on the layer's ikPass
        // setting.
        EXPECT_EQ(reacher->layers, (std::vector<int>{0, 1}));
        EXPECT_EQ(calls, (std::vector<std::string>{"ik", "ik"}));
        expectNear(anim->boneTransform(HumanBone::RightHand)->position(), c.hand, 1e-3f);
        EXPECT_NEAR(glm::distance(anim->boneTransform(HumanBone::RightLowerArm)->position(), shoulder), 0.3f, 1e-4f)
            << "the limb keeps its lengths";
        EXPECT_EQ(anim->ikRequest(), nullptr) << "goals are only taken during the pass";
        anim->object().setActive(false);
    }
}

// During the pass the bone objects hold this frame's animated pose, not the
// pose solved the frame before: what hangs on a bone never feeds back into
// its own goal.
TEST_F(AnimationComponent, BonesShowTheAnimatedPoseDuringThePass) {
    AnimationController* anim = character();
    // Runs once without a Reacher to record where animation alone puts the hand.
    frames(1);
    const Vec3 animated = anim->boneTransform(HumanBone::RightHand)->position();
    auto* reacher = anim->object().addComponent<Reacher>();
    reacher->goal = Vec3(0.5f, 1.2f, 0.2f);
    // Several frames are needed, because a solved pose that leaked into the next pass could not
    // show up in the first. The goal is about 0.47 from the shoulder and within reach. handSeen is
    // overwritten on each layer, so the value checked comes from the last layer of the last frame.
    frames(3);
    expectNear(anim->boneTransform(HumanBone::RightHand)->position(), reacher->goal, 1e-3f);
    expectNear(reacher->handSeen, animated, 1e-3f);
}

// A bone turned from the rotation the pass reports builds on what earlier
// layers of the same pass set, never on last frame's result.
TEST_F(AnimationComponent, BoneTurnsStartFromThisFramesAnimatedRotation) {
    AnimationController* anim = character();
    anim->object().addComponent<Turner>();
    // Five frames of feedback would add up to 100 degrees instead of 20.
    frames(5);
    EXPECT_NEAR(wrap180(anim->boneTransform("spine")->localEulerAngles().y), 20, 1e-3f) << "two layers, 10 each";
    anim->setTrigger("Hit");  // the wave animates the spine to 45
    frames(3);
    // 45 from the clip plus 10 from each of the two layers.
    EXPECT_NEAR(wrap180(anim->boneTransform("spine")->localEulerAngles().y), 65, 1e-3f);
    EXPECT_EQ(anim->getBoneLocalRotation(HumanBone::LeftHand), identityQuat()) << "a bone the skeleton lacks";
}

// ---- Override controllers -----------------------------------------------------------------------

TEST_F(AnimationComponent, OverrideControllerReplacesSlotsAndPicksUpLaterChanges) {
    AnimationController* anim = character();
    // Wraps the content the component is already using, so slots go by the clip names of that
    // controller: Idle, Walk, Run and Wave.
    auto overrides = std::make_shared<AnimationOverrideController>(anim->controllerContent());
    EXPECT_EQ(overrides->overridesCount(), 4);
    anim->setOverrideController(overrides);

    // The list is created with the slot count, filled by getOverrides, edited by name and passed
    // back through applyOverrides. An unknown slot name is refused with false.
    ClipOverrideList list(overrides->overridesCount());
    overrides->getOverrides(list);
    EXPECT_FALSE(list.set("No Such Slot", nullptr));
    auto fast = parseClip(R"({"length": 2, "loop": true, "rootMotion": {"velocity": [0, 0, 10], "turnRate": 0}})",
                          "fast.json");
    ASSERT_TRUE(fast);
    EXPECT_TRUE(list.set("Walk", fast.value));
    EXPECT_EQ(list.get("Walk"), fast.value);
    overrides->applyOverrides(list);
    // Clips are still asked for by the slot's original name; the length reported is the
    // replacement's 2 s instead of 1 s.
    EXPECT_FLOAT_EQ(anim->clipLength("Walk"), 2);

    anim->setBool("Go", true);
    // Speed is 0, so Walk's slot alone drives the blend. At 10 units per second, three frames
    // cover 0.5 units, against 0.1 with the original clip.
    frames(3);
    Vec3 before = anim->transform().position();
    frames(3);
    EXPECT_NEAR(anim->transform().position().z - before.z, 10 * 3 * kDt, 1e-3f);

    // Restoring the original later takes effect before the next update.
    overrides->set("Walk", nullptr);
    EXPECT_FLOAT_EQ(anim->clipLength("Walk"), 1);
    before = anim->transform().position();
    frames(3);
    EXPECT_NEAR(anim->transform().position().z - before.z, 2 * 3 * kDt, 1e-3f);
}

// A component with neither controller nor avatar has to ignore writes, answer reads with false,
// null or an invalid state, and log no error while frames run.
TEST_F(AnimationComponent, WithoutControllerEverythingIsInert) {
    SceneObject* o = scene->createObject("Bare");
    auto* anim = o->addComponent<AnimationController>();
    anim->setBool("Go", true);
    EXPECT_FALSE(anim->getBool("Go"));
    EXPECT_FALSE(anim->currentState(0).valid());
    EXPECT_FALSE(anim->play("Idle"));
    EXPECT_EQ(anim->boneTransform(HumanBone::Hips), nullptr);
    frames(2);
    EXPECT_EQ(runtime.log().count(LogLevel::Error), 0);
}

// ---- Files ---------------------------------------------------------------------------------------------

class AnimationFiles : public ::testing::Test {
protected:
    // Process id and test name go into the folder name, so tests running in parallel do not share
    // files. Whatever an earlier run left under the same name is removed before the folders are
    // created.
    void SetUp() override {
        root = std::filesystem::temp_directory_path() /
               ("fennick-anim-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root / "anim");
        std::filesystem::create_directories(root / "levels");
        write("anim/good.controller.json", kController);
        write("anim/arm.skeleton.json", kSkeleton);
        write("anim/arm.avatar.json", R"({"type": "SkeletonAsset", "fields": {"source": "anim/arm.skeleton.json"}})");
    }
    void TearDown() override { std::filesystem::remove_all(root); }
    // The temporary stream closes at the end of the statement, so the file is complete before
    // anything loads it. An existing file is replaced. The folder has to exist already, because a
    // stream that cannot open its file drops the text without an error.
    void write(const std::string& rel, const std::string& text) { std::ofstream(root / rel) << text; }

    // A level with one animated object using the controller asset file `asset`.
    AnimationController* load(Runtime& runtime, const std::string& asset) {
        // The only bone object in this level is the hips; a test below depends on the other bones
        // having none.
        write("levels/a.json", R"({"objects": [{"name": "Walker", "components": [{"type": "AnimationController",
            "fields": {"controller": ")" + asset + R"(", "avatar": "anim/arm.avatar.json"}}],
            "children": [{"name": "hips"}]}]})");
        auto error = runtime.loadLevel("levels/a.json");
        EXPECT_FALSE(error) << (error ? error->format() : "");
        return runtime.scene()->findObjectOfType<AnimationController>();
    }

    std::filesystem::path root;
};

// Follows the chain of names: the level names an asset file, and that file's source field names
// the controller. The avatar reaches its skeleton in the same way.
TEST_F(AnimationFiles, LevelNamesControllerThroughItsAssetFile) {
    write("anim/good.asset.json",
          R"({"type": "AnimationControllerAsset", "fields": {"source": "anim/good.controller.json"}})");
    RuntimeOptions o;
    o.assetsRoot = root;
    Runtime runtime(o);
    AnimationController* anim = load(runtime, "anim/good.asset.json");
    ASSERT_NE(anim, nullptr);
    anim->setBool("Go", true);
    runtime.frame(kDt);
    EXPECT_TRUE(anim->currentState(0).is("Move"));
    EXPECT_EQ(anim->boneTransform(HumanBone::Hips), anim->transform().find("hips"));
    EXPECT_EQ(anim->boneTransform(HumanBone::RightHand), nullptr) << "bones without an object are skipped";
    EXPECT_EQ(runtime.log().count(LogLevel::Error), 0);
}

// A damaged animation file, or a controller that does not fit its skeleton,
// stops the level load (instead of failing frame after frame), and a clip
// cannot reach outside the assets folder through a link.
TEST_F(AnimationFiles, BrokenFilesStopTheLevelLoadWithFileAndPlace) {
    std::filesystem::create_directories(root / "anim/clips");
    write("anim/clips/outside-target.json", R"({"length": 1, "secret": 1})");
    // Appending to the folder's path gives a sibling next to it, which lies outside the assets
    // folder. The link created below points from inside to this file.
    const std::filesystem::path outside = root.string() + "-outside.json";
    // copy_file without options fails when the destination exists, so a leftover has to go first.
    std::filesystem::remove(outside);
    std::filesystem::copy_file(root / "anim/clips/outside-target.json", outside);
    std::filesystem::create_symlink(outside, root / "anim/clips/link.json");
    // Each row breaks a different step: a bad value, cut-off JSON, a missing source, a source path
    // that climbs out, a clip link that leads out, and finally a controller that is sound by
    // itself but does not match the avatar. The message has to name the file at fault and the
    // place in it, and for the mismatch that place is the level's controller field.
    const struct {
        std::string source;       // what the asset file names
        std::string controller;   // contents written there ("" writes nothing)
        std::string message;      // expected in the error
    } cases[] = {
        {"anim/bad.controller.json", R"({"parameters": [{"name": "Speed", "type": "real"}], "layers": []})",
         "anim/bad.controller.json: /parameters/0/type"},
        {"anim/bad.controller.json", R"({"parameters": [)", "anim/bad.controller.json: line 1"},
        {"anim/missing.controller.json", "", "anim/bad.asset.json: /fields/source: \"anim/missing.controller.json\": file not found"},
        {"../outside.json", "", "anim/bad.asset.json: /fields/source: path \"../outside.json\" leaves the assets folder"},
        {"anim/link.controller.json",
         R"({"layers": [{"name": "Base", "entry": "A", "states": [{"name": "A", "motion": "clips/link.json"}]}]})",
         "anim/link.controller.json: /layers/0/states/0/motion: clip path 'clips/link.json': path \"anim/clips/link.json\" leaves the assets folder"},
        // Each file sound, but the controller's mask names a bone the avatar's skeleton lacks.
        {"anim/tail.controller.json",
         R"({"layers": [{"name": "Tail", "mask": ["tail"], "entry": "A", "states": [{"name": "A"}]}]})",
         "levels/a.json: /objects/0/components/0/fields/controller: does not fit the skeleton anim/arm.skeleton.json "
         "(avatar anim/arm.avatar.json): anim/tail.controller.json: /layers/0/mask/0: no bone or humanoid bone 'tail'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (!c.controller.empty()) write(c.source, c.controller);
        // Rewritten for each row under one name, so the level text can stay the same while the
        // source changes.
        write("anim/bad.asset.json",
              R"({"type": "AnimationControllerAsset", "fields": {"source": ")" + c.source + R"("}})");
        write("levels/a.json", R"({"objects": [{"name": "Walker", "components": [{"type": "AnimationController",
            "fields": {"controller": "anim/bad.asset.json", "avatar": "anim/arm.avatar.json"}}]}]})");
        RuntimeOptions o;
        o.assetsRoot = root;
        // A new runtime per row, so an asset loaded under the same path for an earlier row cannot
        // answer for this one.
        Runtime runtime(o);
        auto error = runtime.loadLevel("levels/a.json");
        // Fatal, because the lines below read the error object.
        ASSERT_TRUE(error);
        EXPECT_NE(error->format().find(c.message), std::string::npos) << error->format();
        // The word is a key in the file behind the link, so finding it in the message would mean
        // that text from outside the folder had been quoted.
        EXPECT_EQ(error->format().find("secret"), std::string::npos);
        EXPECT_EQ(runtime.scene(), nullptr);
    }
    // Lies beside the test folder and not in it, so TearDown does not remove it.
    std::filesystem::remove(outside);
}

}  // namespace
