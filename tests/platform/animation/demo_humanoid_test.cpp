// The demo humanoid's skeleton, clips and controller: the names the character
// logic relies on exist, every track binds, and the locomotion behaves.

#include "fixtures.hpp"

#include <gmock/gmock.h>

#include <cmath>

namespace Halvenmark::Fennick::Platform {
namespace {

// Loads the demo humanoid's skeleton and controller from the source tree and checks them against
// the names, speeds and timings that the tests spell out. The two assets are loaded once and
// shared read-only by all the tests, while each test gets an animation instance of its own. Most
// behaviour tests set parameters, step the instance at 60 frames per second and then look at the
// current state, the distance covered or the events. The last two inspect the pose itself, first
// for valid rotations and then after inverse kinematics.
const std::filesystem::path kDir = std::filesystem::path(FENNICK_SOURCE_DIR) / "assets" / "animation";

class DemoHumanoid : public ::testing::Test {
protected:
    // Runs once before the first test. The shared pointers are set only after both files have
    // loaded, so they are either both filled or both null.
    static void SetUpTestSuite() {
        auto sk = loadSkeleton(kDir / "humanoid.skeleton.json");
        ASSERT_TRUE(sk) << sk.error.text();
        auto c = loadController(kDir / "humanoid.controller.json", {kDir.parent_path()});
        ASSERT_TRUE(c) << c.error.text();
        skeleton = sk.value;
        controller = c.value;
    }
    // Guards against a failed suite setup, then builds a fresh instance so that parameters, states
    // and layer weights cannot carry over between tests.
    void SetUp() override {
        ASSERT_TRUE(skeleton && controller);
        auto created = AnimationInstance::create(controller, skeleton);
        ASSERT_TRUE(created) << created.error.text();
        anim = std::move(created.instance);
    }
    // Runs `seconds` at 60 frames per second; returns the distance travelled in
    // the character's starting frame and collects event names.
    Vec3 run(float seconds, std::vector<std::string>* events = nullptr) {
        Vec3 pos(0);
        Quat rot = identityQuat();
        // Rounds to the nearest frame, since plain truncation would lose one whenever the product
        // lands just under a whole number.
        int frames = static_cast<int>(std::lround(seconds * 60));
        for (int i = 0; i < frames; ++i) {
            const AnimationFrame& f = anim->update(1 / 60.0f);
            // The step is given relative to the character, so it is turned by the heading held
            // before this frame. Updating the rotation first would bend the path by one frame's
            // turn.
            pos += f.worldDeltaPosition(rot);
            rot = f.rootRotation(rot);
            if (events)
                for (const FiredEvent& e : f.events) events->push_back(e.event->function);
        }
        return pos;
    }
    // Static, so that the suite setup can fill them before any fixture object exists.
    static inline std::shared_ptr<const Skeleton> skeleton;
    static inline std::shared_ptr<const ControllerAsset> controller;
    std::unique_ptr<AnimationInstance> anim;
};

// 25 body bones and three bones for each finger, all mapped.
TEST_F(DemoHumanoid, SkeletonMapsEveryHumanoidBoneAndStandsOnTheGround) {
    // The total leaves no room for extra bones: 25 for the body and 3 for each of 10 fingers.
    EXPECT_EQ(skeleton->boneCount(), 25 + 30);
    for (int h = 0; h < kHumanBoneCount; ++h)
        EXPECT_GE(skeleton->humanBone(static_cast<HumanBone>(h)), 0) << humanBoneName(static_cast<HumanBone>(h));
    WorldPose w;
    // The root stands at the origin without rotation, so the world positions can be read directly
    // as heights and sides of the character.
    computeWorldPose(*skeleton, skeleton->bindPose(), Vec3(0), identityQuat(), w);
    auto at = [&](HumanBone b) { return w.positions[static_cast<std::size_t>(skeleton->humanBone(b))]; };
    EXPECT_NEAR(at(HumanBone::LeftToes).y, 0.0f, 0.03f);
    EXPECT_NEAR(at(HumanBone::Head).y, 1.7f, 0.05f);
    EXPECT_LT(at(HumanBone::LeftHand).x, 0);  // left is -x
    // Fingers reach on beyond the hand and curl a little toward the palm (down in the T-pose).
    EXPECT_GT(at(HumanBone::RightMiddleDistal).x, at(HumanBone::RightMiddleProximal).x);
    // The left side lies at negative x, so reaching outward means a smaller x here and a larger
    // one on the right.
    EXPECT_LT(at(HumanBone::LeftMiddleDistal).x, at(HumanBone::LeftMiddleProximal).x);
    // Both index fingers are measured against the right hand's height, which works because the
    // hands are level in the bind pose.
    for (HumanBone b : {HumanBone::RightIndexDistal, HumanBone::LeftIndexDistal})
        EXPECT_LT(at(b).y, at(HumanBone::RightHand).y - 0.005f) << humanBoneName(b);
    EXPECT_GT(at(HumanBone::RightThumbDistal).z, at(HumanBone::RightHand).z + 0.05f) << "the thumb points forward";
}

// Tracks refer to bones by text, and a negative result from resolve means that no bone matches.
TEST_F(DemoHumanoid, EveryClipTrackBindsToTheSkeleton) {
    for (const ClipSlot& slot : controller->clips)
        for (const BoneTrack& t : slot.clip->tracks) EXPECT_GE(skeleton->resolve(t.bone), 0) << slot.name << " " << t.bone;
}

TEST_F(DemoHumanoid, ControllerOffersTheNamesTheCharacterUses) {
    // Lookups go by exact text, so the odd spellings and spaces here and in the state names below
    // have to stay as they are in the controller file.
    const char* parameters[] = {
        "Horizontal", "Vertical", "Angle", "CameraAngle", "Speed Devider", "FallingHeight", "RunAnimationMultiplier",
        "RightFoot", "LeftFoot", "Move", "MoveButtonHasPressed", "PressMoveAxis", "Sprint", "Crouch", "Jump", "OnFloor",
        "OnFloorForward", "Movement in All Directions", "Forward", "ForwardRight", "ForwardLeft", "Left", "Right",
        "BackwardLeft", "BackwardRight", "Backward", "Aim", "Pause", "HasWeaponTaken", "Attack", "TPS", "FPS", "TDS",
        "CanWalkWithWeapon", "Reload", "TakeWeapon", "NoWeapons", "LaunchGrenade"};
    for (const char* p : parameters) EXPECT_GE(controller->findParameter(p), 0) << p;

    // Fatal, because the code below indexes layers directly.
    ASSERT_GE(controller->layers.size(), 4u);
    const char* base[] = {"Main Idle", "Walk", "Walk_Forward", "Walk_Forward_Start", "Walk_Start_90_L",
                          "Walk_Start_90_R", "Run_Forward", "Run_Start", "Run_Start_90_L", "Run_Start_90_R",
                          "Crouch_Idle", "Crouch_Walk_Forward", "Crouch_Aim_Idle", "Crouch_Aim_Turn_90_L",
                          "Crouch_Aim_Turn_90_R", "Crouch->Idle", "Falling Loop", "Start Falling", "Jumple_Idle",
                          "Jump_Movemement_L", "Jump_Land_Hard", "Jump_Land_Walk Loop", "Grenade_Throw", "Melee",
                          "Crouch Melee"};
    for (const char* s : base) EXPECT_GE(controller->layers[0].findState(s), 0) << s;
    // The same state names must exist in both of these layers.
    for (int layer : {1, 2})
        for (const char* s : {"Idle", "Walk", "Run", "Attack", "Reload", "Take Weapon"})
            EXPECT_GE(controller->layers[static_cast<std::size_t>(layer)].findState(s), 0) << layer << " " << s;
    EXPECT_EQ(anim->ikLayers(), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(anim->layerWeight(0), 1.0f);
    // Only the base layer contributes at the start; the others stay without effect until their
    // weight is raised.
    for (int l : {1, 2, 3}) EXPECT_EQ(anim->layerWeight(l), 0.0f) << l;

    ClipOverrides slots = anim->overrides();
    for (const char* s : {"_WeaponAttack", "_WeaponReload", "_WeaponIdle", "_WeaponWalk", "_WeaponRun", "_TakeWeapon",
                          "_GrenadeFullBody", "_GrenadeCrouchFullBody", "_FullbodyMeleeAttack",
                          "_FullbodyCrouchMeleeAttack"}) {
        // The result tells whether a slot of this name exists, which is what is being tested; no
        // replacement clip is needed for that.
        EXPECT_TRUE(slots.set(s, nullptr)) << s;
        EXPECT_GT(anim->clipLength(s), 0.0f) << s;
    }
    EXPECT_TRUE(anim->clip("_GrenadeFullBody")->hasEvent("LaunchGrenade"));
}

TEST_F(DemoHumanoid, ThirdPersonWalkAndSprintMoveByRootMotion) {
    anim->setBool("Move", true);
    anim->setFloat("Vertical", 1);
    run(0.1f);
    // After six frames the fade into the start state may be under way or over, so either the
    // current or the next state may carry the name.
    EXPECT_TRUE(anim->currentState(0).is("Walk_Forward_Start") || anim->nextState(0).is("Walk_Forward_Start"));
    run(1.0f);
    EXPECT_TRUE(anim->currentState(0).is("Walk_Forward"));
    std::vector<std::string> events;
    // Measured only once the forward walk is playing, so the start clip does not distort the
    // distance: 8 units in 2 seconds.
    Vec3 d = run(2.0f, &events);
    EXPECT_NEAR(d.z, 8.0f, 0.1f);  // 4 units per second
    EXPECT_NEAR(d.x, 0.0f, 1e-3f);
    // Two steps per cycle.
    EXPECT_NEAR(static_cast<float>(std::count(events.begin(), events.end(), "PlayStepSound")),
                2 * 2.0f / anim->clipLength("Walk_Forward"), 1.0f);

    anim->setBool("Sprint", true);
    // This half second is thrown away to let the change to running finish. The next full second
    // then covers 8 units, twice the walking speed.
    run(0.5f);
    EXPECT_TRUE(anim->currentState(0).is("Run_Forward"));
    EXPECT_NEAR(run(1.0f).z, 8.0f, 0.1f);

    anim->setBool("Move", false);
    run(0.5f);
    EXPECT_TRUE(anim->currentState(0).is("Main Idle"));
    // The idle must not drift, so half a second of it leaves the character in place.
    EXPECT_LT(glm::length(run(0.5f)), 1e-4f);
}

TEST_F(DemoHumanoid, FirstPersonStrafesWithTheBlendTree) {
    // The third-person test sets neither of these flags, so first person has to be switched on
    // here and the other view off.
    anim->setBool("TPS", false);
    anim->setBool("FPS", true);
    // Jumps straight into the blend-tree state instead of waiting for a transition to reach it.
    anim->play("Walk", 0);
    anim->setBool("Move", true);
    anim->setFloat("Horizontal", 1);
    Vec3 d = run(1.0f);
    EXPECT_TRUE(anim->currentState(0).is("Walk"));
    EXPECT_NEAR(d.x, 3.0f, 0.05f);
    anim->setFloat("Horizontal", 0);
    anim->setFloat("Vertical", -1);
    // No settling time is allowed after the change of direction: the whole second must already
    // move backward at 3 units per second.
    EXPECT_NEAR(run(1.0f).z, -3.0f, 0.05f);
    // The foot curves of the gait drive their parameters.
    float lo = 1, hi = 0;
    // The range starts inverted, lo at 1 and hi at 0, so that real samples have to push both ends
    // apart. The curve value is read after each update, since that is what writes it to the
    // parameter.
    for (int i = 0; i < 60; ++i) {
        anim->update(1 / 60.0f);
        lo = std::min(lo, anim->getFloat("LeftFoot"));
        hi = std::max(hi, anim->getFloat("LeftFoot"));
    }
    EXPECT_LT(lo, 0.1f);
    EXPECT_GT(hi, 0.9f);
}

TEST_F(DemoHumanoid, JumpFallLandAndCrouchCycle) {
    anim->setBool("Jump", true);
    anim->setBool("OnFloor", false);
    run(0.2f);
    EXPECT_TRUE(anim->currentState(0).is("Jumple_Idle"));
    // No parameter changes between the two checks, so the controller moves from the jump to the
    // falling loop on its own as time passes.
    run(0.8f);
    EXPECT_TRUE(anim->currentState(0).is("Falling Loop"));
    anim->setBool("Jump", false);
    anim->setBool("OnFloor", true);
    run(0.2f);
    EXPECT_TRUE(anim->currentState(0).is("Jump_Land_Hard"));
    run(0.6f);
    EXPECT_TRUE(anim->currentState(0).is("Main Idle"));

    anim->setBool("Crouch", true);
    run(0.5f);
    // Checked by tag rather than by name, so any state marked as crouching will do.
    EXPECT_TRUE(anim->currentState(0).hasTag("Crouch"));
    anim->setBool("Crouch", false);
    // Standing up passes through a state of its own, which must be caught before it ends and leads
    // back to the idle.
    run(0.2f);
    EXPECT_TRUE(anim->currentState(0).is("Crouch->Idle"));
    run(0.6f);
    EXPECT_TRUE(anim->currentState(0).is("Main Idle"));
}

TEST_F(DemoHumanoid, EveryStateOfEveryLayerPlaysAFinitePose) {
    // Every layer gets full weight, so that a bad pose in an upper layer is not hidden by a weight
    // of zero.
    for (int l = 0; l < anim->layerCount(); ++l) anim->setLayerWeight(l, 1);
    for (int l = 0; l < anim->layerCount(); ++l) {
        for (const StateDef& s : controller->layers[static_cast<std::size_t>(l)].states) {
            ASSERT_TRUE(anim->play(s.name, l, 0.0f));
            // Twenty steps of 0.05 seconds play one second, long enough for transitions out of the
            // state to be covered as well where their conditions allow.
            for (int i = 0; i < 20; ++i) anim->update(0.05f);
            for (const Quat& q : anim->localPose().rotations) {
                ASSERT_TRUE(std::isfinite(q.w) && std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z)) << s.name;
                // Blending rotations can shorten them, so a length near 1 shows that the result
                // was normalised again.
                ASSERT_NEAR(glm::length(q), 1.0f, 1e-3f) << s.name;
            }
            // Clears what this state left behind; the weights are then set again so that each
            // state is tried under the same conditions.
            anim->reset();
            for (int k = 0; k < anim->layerCount(); ++k) anim->setLayerWeight(k, 1);
        }
    }
}

// Inverse kinematics refreshes only what each step reads and brings the rest
// up to date once: after a request that touches everything (finger
// rotations, the hips, a look-at that turns the spine, both feet and hands)
// the world pose is exactly the forward kinematics of the solved local pose.
TEST_F(DemoHumanoid, SolvedWorldPoseIsTheForwardKinematicsOfTheLocalPose) {
    ASSERT_TRUE(anim->setBool("Move", true));
    run(0.5f);
    // A root that is both moved and turned makes a mix-up of local and world space visible, which
    // the origin would hide.
    const Vec3 rootPos(1, 0, 2);
    const Quat rootRot = fromEuler(0, 30, 0);
    anim->runIk(rootPos, rootRot, [&](int, IkRequest& ik) {
        for (HumanBone finger : {HumanBone::RightIndexProximal, HumanBone::RightIndexIntermediate,
                                 HumanBone::LeftThumbProximal, HumanBone::LeftLittleDistal})
            ik.setBoneLocalRotation(anim->humanBone(finger), fromEuler(25, 0, 10));
        ik.setBodyPosition(ik.bodyPosition() - Vec3(0, 0.05f, 0));
        ik.setLookAtPosition(rootPos + rootRot * Vec3(-2, 1.5f, 3));
        ik.setLookAtWeight(1, 0.6f, 1, 1, 0.3f);
        for (LimbGoal g : {LimbGoal::LeftFoot, LimbGoal::RightFoot, LimbGoal::LeftHand, LimbGoal::RightHand}) {
            // Goals are offset from where each limb already is, which keeps them near the current
            // pose. The offset is turned by the root rotation because goal positions are in world
            // space.
            ik.setGoalPosition(g, ik.goal(g).position + rootRot * Vec3(0.05f, 0.08f, 0.1f));
            ik.setGoalPositionWeight(g, 1);
            ik.setGoalRotation(g, rootRot * fromEuler(10, 0, 0));
            // Half weight takes the path that mixes the goal's rotation with the animated one,
            // rather than simply replacing it.
            ik.setGoalRotationWeight(g, 0.5f);
        }
        ik.setHintPosition(LimbHint::LeftElbow, rootPos + rootRot * Vec3(-0.6f, 1, 0));
        ik.setHintWeight(LimbHint::LeftElbow, 1);
    });
    // Held by value, so that the recomputation on the next line cannot change the solved side of
    // the comparison.
    const WorldPose solved = anim->worldPose();
    const WorldPose& recomputed = anim->computeWorldPose(rootPos, rootRot);
    for (std::size_t b = 0; b < solved.positions.size(); ++b) {
        // Exact equality instead of a tolerance, so even a bone left slightly out of date by the
        // solver is caught.
        EXPECT_EQ(solved.positions[b], recomputed.positions[b]) << skeleton->boneName(static_cast<int>(b));
        EXPECT_EQ(solved.rotations[b], recomputed.rotations[b]) << skeleton->boneName(static_cast<int>(b));
    }
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
