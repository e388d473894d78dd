// The two-bone solver, and inverse kinematics applied to a posed skeleton:
// foot and hand goals with hints, look-at, body position and bone rotations.

#include "fixtures.hpp"

namespace Halvenmark::Fennick::Platform {
namespace {

// ---- Solver -----------------------------------------------------------------
struct SolveCase {
    const char* label;
    Vec3 target;
    // A point in the same space as the target, not a direction; it picks the side the middle joint
    // bends to.
    Vec3 pole;
    bool reachable;
};

TEST(TwoBoneSolver, ReachesReachableTargetsAndStretchesTowardOthers) {
    const Vec3 root(0, 0, 0), mid(0, -1, 0.05f), end(0, -2, 0);  // lengths ~1 and ~1
    // Both lengths are sqrt(1 + 0.05 * 0.05), about 1.00125, so the chain reaches about 2.0025.
    // The first target is about 1.53 away and within reach; "far below" is about 5.1 away and is
    // not. Equal lengths also let the chain fold back almost to the root, which "near the root"
    // uses.
    const float a = glm::length(mid - root), b = glm::length(end - mid);
    const SolveCase cases[] = {
        {"below, bend forward", {0, -1.5f, 0.3f}, {0, -1, 5}, true},
        {"side, bend back", {1.2f, -0.8f, 0}, {0, 0, -5}, true},
        {"near the root", {0.1f, -0.1f, 0}, {0, 0, 5}, true},
        {"far below", {0, -5, 1}, {0, -1, 5}, false},
        {"far sideways", {4, 0, 0}, {0, -1, 5}, false},
    };
    for (const SolveCase& c : cases) {
        TwoBoneResult r = solveTwoBone(root, mid, end, c.target, c.pole);
        EXPECT_EQ(r.reached, c.reachable) << c.label;
        // Bone lengths must survive the solve whether or not the target is reached.
        EXPECT_NEAR(glm::length(r.mid - root), a, 1e-4f) << c.label;
        EXPECT_NEAR(glm::length(r.end - r.mid), b, 1e-4f) << c.label;
        if (c.reachable) {
            EXPECT_LT(glm::distance(r.end, c.target), 1e-4f) << c.label;
        } else {
            // Straight toward the target, as far as the chain reaches.
            Vec3 dir = glm::normalize(c.target - root);
            EXPECT_LT(glm::distance(r.end, root + dir * (a + b)), 1e-4f) << c.label;
            // The cross product with a unit direction gives the middle joint's distance from the
            // line, so a value near zero means the chain is straight.
            EXPECT_LT(glm::length(glm::cross(r.mid - root, dir)), 1e-3f) << c.label;
        }
        // The middle joint lies on the pole's side of the root-target line.
        Vec3 dir = glm::normalize(c.target - root);
        // Removes the part of the offset that runs along the root-target line and leaves the
        // perpendicular part. A positive dot product of two such offsets means both points lie on
        // the same side.
        auto side = [&](Vec3 p) { return p - root - dir * glm::dot(p - root, dir); };
        // A stretched chain has its middle joint on the line itself, so there is no side to
        // compare.
        if (c.reachable) {
            EXPECT_GT(glm::dot(side(r.mid), side(c.pole)), 0) << c.label;
        }
    }
}

TEST(TwoBoneSolver, PoleOnTheLineKeepsTheCurrentBend) {
    const Vec3 root(0, 0, 0), mid(0, -1, -0.2f), end(0, -2, 0);
    // The pole lies on the line through root and target, so it gives no bend direction. The target
    // is 1.6 away and the chain about 2.04 long, so the joint must still bend, and the starting
    // offset of -0.2 in z decides where.
    TwoBoneResult r = solveTwoBone(root, mid, end, {0, -1.6f, 0}, {0, -3, 0});
    EXPECT_LT(r.mid.z, 0);
}

// ---- On a skeleton ----------------------------------------------------------
// hips with a spine and head, and a straight left leg hanging from the hip.
std::shared_ptr<Skeleton> legSkeleton() {
    auto sk = std::make_shared<Skeleton>();
    int hips = sk->addBone("hips", -1, {{0, 1, 0}, identityQuat()});
    int spine = sk->addBone("spine", hips, {{0, 0.1f, 0}, identityQuat()});
    int head = sk->addBone("head", spine, {{0, 0.6f, 0}, identityQuat()});
    // Each bone's offset is relative to its parent. Thigh and shin add up to 0.9, which puts the
    // foot at height 1 - 0.9 = 0.1. The straight leg has no bend of its own to follow, so tests
    // that check the knee's direction supply a hint.
    int upper = sk->addBone("thigh", hips, {{0.1f, 0, 0}, identityQuat()});
    int lower = sk->addBone("shin", upper, {{0, -0.45f, 0}, identityQuat()});
    int foot = sk->addBone("foot", lower, {{0, -0.45f, 0}, identityQuat()});
    // The tests look bones up by these humanoid roles, not by names such as "thigh" or "shin".
    sk->setHumanBone(HumanBone::Hips, hips);
    sk->setHumanBone(HumanBone::Spine, spine);
    sk->setHumanBone(HumanBone::Head, head);
    sk->setHumanBone(HumanBone::LeftUpperLeg, upper);
    sk->setHumanBone(HumanBone::LeftLowerLeg, lower);
    sk->setHumanBone(HumanBone::LeftFoot, foot);
    return sk;
}

// No state has a motion, so the skeleton stays in its bind pose. Only layers 0 and 2 ask for an IK
// pass; layer 1 sits between them to show that it is skipped.
const char* kIkController = R"({"layers": [
  {"name": "Base", "ikPass": true, "entry": "T", "states": [{"name": "T"}]},
  {"name": "Arms", "entry": "T", "states": [{"name": "T"}]},
  {"name": "Hands", "ikPass": true, "entry": "T", "states": [{"name": "T"}]}]})";

class SkeletonIk : public ::testing::Test {
protected:
    void SetUp() override {
        anim = Testing::instanceFrom(kIkController, legSkeleton());
        ASSERT_TRUE(anim);
        // Evaluates the pose once, so every test starts from an animated local pose. A fatal
        // failure above keeps the test body from running.
        anim->update(0.016f);
    }
    // Reads the world pose as last computed. SetUp passes no root transform, so call this only
    // after beginIk, runIk or computeWorldPose has been given one.
    Vec3 world(HumanBone b) const { return anim->worldPose().positions[static_cast<std::size_t>(anim->humanBone(b))]; }
    std::unique_ptr<AnimationInstance> anim;
    const Vec3 rootPos{2, 0, 3};
    // The turn maps local +z to world +x and local +x to world -z. With the shifted root, this
    // makes any mix-up of character and world space show in the results.
    const Quat rootRot = fromEuler(0, 90, 0);  // facing +x
};

TEST_F(SkeletonIk, CallbackPerIkLayerThenFootReachesGoalBendingTowardTheHint) {
    std::vector<int> layers;
    Vec3 animatedFoot(0), animatedKnee(0);
    // The hip is at rootPos + (0, 1, -0.1), so the goal is about 0.78 away: inside the 0.9 reach,
    // but close enough to force a bend.
    const Vec3 goal = rootPos + Vec3(0.2f, 0.25f, -0.1f);
    anim->runIk(rootPos, rootRot, [&](int layer, IkRequest& ik) {
        layers.push_back(layer);
        // Only the first call can record the untouched pose, since by the second one this callback
        // has already set goals.
        if (layers.size() == 1) {  // the request starts on the animated pose
            animatedFoot = ik.goal(LimbGoal::LeftFoot).position;
            animatedKnee = ik.hint(LimbHint::LeftKnee).position;
        }
        ik.setGoalPosition(LimbGoal::LeftFoot, goal);
        ik.setGoalPositionWeight(LimbGoal::LeftFoot, 1);
        ik.setGoalRotation(LimbGoal::LeftFoot, fromEuler(0, 90, 20));
        ik.setGoalRotationWeight(LimbGoal::LeftFoot, 1);
        ik.setHintPosition(LimbHint::LeftKnee, rootPos + Vec3(3, 0.5f, 0));  // in front of the character
        ik.setHintWeight(LimbHint::LeftKnee, 1);
    });
    EXPECT_EQ(layers, (std::vector<int>{0, 2}));
    // Local (0.1, 0.1, 0) turns into (0, 0.1, -0.1), so the foot is expected at (2, 0.1, 2.9).
    EXPECT_LT(glm::distance(animatedFoot, rootPos + rootRot * Vec3(0.1f, 0.1f, 0)), 1e-5f);
    EXPECT_LT(glm::distance(animatedKnee, rootPos + rootRot * Vec3(0.1f, 0.55f, 0)), 1e-5f);

    EXPECT_LT(glm::distance(world(HumanBone::LeftFoot), goal), 1e-4f);
    EXPECT_NEAR(glm::distance(world(HumanBone::LeftLowerLeg), world(HumanBone::LeftUpperLeg)), 0.45f, 1e-4f);
    EXPECT_GT(world(HumanBone::LeftLowerLeg).x, world(HumanBone::LeftUpperLeg).x);  // knee forward
    const auto foot = static_cast<std::size_t>(anim->humanBone(HumanBone::LeftFoot));
    // Goal rotations are in world space, so the foot is compared through the world pose.
    EXPECT_LT(angleBetween(anim->worldPose().rotations[foot], fromEuler(0, 90, 20)), 0.05f);

    // The local pose carries the result: recomputing the world pose agrees.
    Vec3 solved = world(HumanBone::LeftFoot);
    anim->computeWorldPose(rootPos, rootRot);
    EXPECT_LT(glm::distance(world(HumanBone::LeftFoot), solved), 1e-5f);
}

TEST_F(SkeletonIk, PartialWeightAimsPartway) {
    // beginIk and applyIk are the manual form of runIk: fill in the returned request between the
    // two calls.
    IkRequest& ik = anim->beginIk(rootPos, rootRot);
    Vec3 animated = ik.goal(LimbGoal::LeftFoot).position;
    Vec3 goal = animated + Vec3(0, 0.3f, 0.1f);
    ik.setGoalPosition(LimbGoal::LeftFoot, goal);
    ik.setGoalPositionWeight(LimbGoal::LeftFoot, 0.5f);
    ik.setHintPosition(LimbHint::LeftKnee, rootPos + Vec3(3, 0.5f, 0));
    ik.setHintWeight(LimbHint::LeftKnee, 1);
    anim->applyIk();
    // Half weight moves the foot by half the offset, (0, 0.15, 0.05).
    EXPECT_LT(glm::distance(world(HumanBone::LeftFoot), glm::mix(animated, goal, 0.5f)), 1e-4f);
}

TEST_F(SkeletonIk, UnreachableGoalStretchesTheLegTowardIt) {
    IkRequest& ik = anim->beginIk(rootPos, rootRot);
    Vec3 hip = world(HumanBone::LeftUpperLeg);
    Vec3 goal = hip + Vec3(0, -3, 1);
    ik.setGoalPosition(LimbGoal::LeftFoot, goal);
    ik.setGoalPositionWeight(LimbGoal::LeftFoot, 1);
    anim->applyIk();
    // The goal is sqrt(10), about 3.16, from the hip, so the foot stops 0.9 along that direction.
    // The hip read before applyIk still serves, as no body position was set.
    EXPECT_LT(glm::distance(world(HumanBone::LeftFoot), hip + glm::normalize(goal - hip) * 0.9f), 1e-4f);
}

TEST_F(SkeletonIk, LookAtTurnsTheHeadWithinTheClamp) {
    auto headFacing = [&] {
        auto head = static_cast<std::size_t>(anim->humanBone(HumanBone::Head));
        return anim->worldPose().rotations[head] * kForward;
    };
    // Target to the character's left at head height: within reach of the clamp.
    IkRequest& ik = anim->beginIk(rootPos, rootRot);
    Vec3 head = world(HumanBone::Head);
    // 45 degrees to the left of straight ahead.
    Vec3 left = head + rootRot * Vec3(-1, 0, 1);
    ik.setLookAtPosition(left);
    ik.setLookAtWeight(1, 0, 1, 0, 0.5f);
    anim->applyIk();
    EXPECT_NEAR(angleBetweenDirections(headFacing(), left - head), 0.0f, 0.05f);

    // Directly behind: the head turns only as far as the clamp allows (90 degrees).
    ik = anim->beginIk(rootPos, rootRot);
    // The small sideways offset keeps the target from being exactly behind, where left and right
    // would be equally good. The weights match the first half, so only the direction brings in the
    // clamp.
    ik.setLookAtPosition(head + rootRot * Vec3(0.01f, 0, -1));
    ik.setLookAtWeight(1, 0, 1, 0, 0.5f);
    anim->applyIk();
    EXPECT_NEAR(angleBetweenDirections(headFacing(), rootRot * kForward), 90.0f, 0.5f);
}

TEST_F(SkeletonIk, BodyPositionAndBoneRotationsApplyBeforeTheLimbs) {
    IkRequest& ik = anim->beginIk(rootPos, rootRot);
    Vec3 body = ik.bodyPosition();
    EXPECT_LT(glm::distance(body, rootPos + Vec3(0, 1, 0)), 1e-5f);
    // Taken before the hips move, so the goal is the foot's animated place.
    Vec3 footGoal = world(HumanBone::LeftFoot);
    // Lowering the hips leaves 0.7 between hip and foot for a 0.9 leg, so the knee has to bend. If
    // the limbs were solved first, the foot would sink 0.2 with the body.
    ik.setBodyPosition(body - Vec3(0, 0.2f, 0));  // crouch the hips, keep the foot planted
    ik.setGoalPosition(LimbGoal::LeftFoot, footGoal);
    ik.setGoalPositionWeight(LimbGoal::LeftFoot, 1);
    ik.setHintPosition(LimbHint::LeftKnee, rootPos + Vec3(3, 0.5f, 0));
    ik.setHintWeight(LimbHint::LeftKnee, 1);
    EXPECT_TRUE(ik.setBoneLocalRotation(anim->humanBone(HumanBone::Spine), fromEuler(15, 0, 0)));
    // The skeleton has six bones; an index out of range is refused and reported by the return
    // value.
    EXPECT_FALSE(ik.setBoneLocalRotation(99, identityQuat()));
    anim->applyIk();
    EXPECT_LT(glm::distance(world(HumanBone::Hips), body - Vec3(0, 0.2f, 0)), 1e-5f);
    EXPECT_LT(glm::distance(world(HumanBone::LeftFoot), footGoal), 1e-4f);
    EXPECT_GT(world(HumanBone::LeftLowerLeg).x, world(HumanBone::LeftFoot).x);  // knee bent forward
    // Compared in the local pose because the rotation was set relative to the parent.
    EXPECT_LT(angleBetween(anim->localPose().rotations[static_cast<std::size_t>(anim->humanBone(HumanBone::Spine))],
                           fromEuler(15, 0, 0)),
              1e-3f);
}

TEST_F(SkeletonIk, NoGoalsLeaveTheAnimatedPose) {
    // A copy, not a reference, so it keeps the values from before the IK passes.
    Pose before = anim->localPose();
    anim->runIk(rootPos, rootRot, [](int, IkRequest&) {});
    for (std::size_t b = 0; b < before.size(); ++b) {
        EXPECT_LT(angleBetween(anim->localPose().rotations[b], before.rotations[b]), 1e-4f);
        EXPECT_LT(glm::distance(anim->localPose().positions[b], before.positions[b]), 1e-6f);
    }
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
