#include "platform/animation/ik.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

namespace {
struct LimbBones {
    HumanBone upper, lower, end, hintOf;
};
// Indexed by LimbGoal; the hint that shapes each limb is the LimbHint of the same index.
constexpr LimbBones kLimbs[kLimbCount] = {
    {HumanBone::LeftUpperLeg, HumanBone::LeftLowerLeg, HumanBone::LeftFoot, HumanBone::LeftLowerLeg},
    {HumanBone::RightUpperLeg, HumanBone::RightLowerLeg, HumanBone::RightFoot, HumanBone::RightLowerLeg},
    {HumanBone::LeftUpperArm, HumanBone::LeftLowerArm, HumanBone::LeftHand, HumanBone::LeftLowerArm},
    {HumanBone::RightUpperArm, HumanBone::RightLowerArm, HumanBone::RightHand, HumanBone::RightLowerArm},
};

Vec3 anyPerpendicular(const Vec3& v) {
    Vec3 c = glm::cross(v, std::abs(v.y) < 0.9f ? kUp : kRight);
    return normalizeSafe(c);
}

// Rotation taking direction a1 onto a2 and the plane spanned by (a1, b1) onto
// the plane of (a2, b2); falls back to the shortest arc when a plane is degenerate.
Quat alignFrames(const Vec3& a1, const Vec3& b1, const Vec3& a2, const Vec3& b2) {
    Vec3 x1 = normalizeSafe(a1), x2 = normalizeSafe(a2);
    Vec3 z1 = glm::cross(x1, b1), z2 = glm::cross(x2, b2);
    if (glm::length(z1) < 1e-5f || glm::length(z2) < 1e-5f || x1 == Vec3(0) || x2 == Vec3(0))
        return fromToRotation(a1, a2);
    z1 = glm::normalize(z1);
    z2 = glm::normalize(z2);
    Mat3 m1(x1, glm::cross(z1, x1), z1);
    Mat3 m2(x2, glm::cross(z2, x2), z2);
    return glm::normalize(glm::quat_cast(m2 * glm::transpose(m1)));
}

// Places one bone from its parent's world transform and its local one.
void placeBone(const Skeleton& skeleton, const Pose& local, int bone, WorldPose& world) {
    int p = skeleton.parent(bone);
    const Vec3& pp = p < 0 ? world.rootPosition : world.positions[p];
    const Quat& pr = p < 0 ? world.rootRotation : world.rotations[p];
    world.positions[bone] = pp + pr * local.positions[bone];
    world.rotations[bone] = glm::normalize(pr * local.rotations[bone]);
}

// Refreshes the bones from `top` down to `bone`, a bone of its subtree,
// parents first (a path too long for the buffer: the whole subtree).
void placePath(const Skeleton& skeleton, const Pose& local, int top, int bone, WorldPose& world) {
    constexpr int kMaxPath = 64;
    int path[kMaxPath];
    int n = 0;
    for (int b = bone; b >= 0 && n < kMaxPath; b = skeleton.parent(b)) {
        path[n++] = b;
        if (b == top) {
            for (int i = n - 1; i >= 0; --i) placeBone(skeleton, local, path[i], world);
            return;
        }
    }
    updateWorldSubtree(skeleton, local, top, world);
}

// Gives `bone` the world rotation `world` and refreshes the bones from it
// down to `through` (a bone of its subtree), leaving the rest of the subtree
// for the caller to bring up to date once; -1 refreshes the whole subtree.
void setWorldRotation(const Skeleton& skeleton, Pose& local, WorldPose& pose, int bone, const Quat& world,
                      int through) {
    int p = skeleton.parent(bone);
    Quat parentRot = p < 0 ? pose.rootRotation : pose.rotations[p];
    local.rotations[bone] = glm::normalize(glm::conjugate(parentRot) * world);
    if (through < 0) updateWorldSubtree(skeleton, local, bone, pose);
    else placePath(skeleton, local, bone, through, pose);
}

Quat partial(const Quat& q, float f) { return slerp(identityQuat(), q, f); }
}  // namespace

// ---- Request ----------------------------------------------------------------
void IkRequest::setLookAtWeight(float weight, float body, float head, float eyes, float clamp) {
    lookAt_.weight = clamp01(weight);
    lookAt_.bodyWeight = clamp01(body);
    lookAt_.headWeight = clamp01(head);
    lookAt_.eyesWeight = clamp01(eyes);
    lookAt_.clampWeight = clamp01(clamp);
}

bool IkRequest::setBoneLocalRotation(int bone, const Quat& rotation) {
    if (bone < 0 || bone >= static_cast<int>(boneRotations_.size())) return false;
    boneRotations_[bone] = glm::normalize(rotation);
    boneRotationSet_[bone] = 1;
    anyBoneRotation_ = true;
    return true;
}

void IkRequest::begin(const Skeleton& skeleton, const WorldPose& animated) {
    for (int i = 0; i < kLimbCount; ++i) {
        int end = skeleton.humanBone(kLimbs[i].end);
        int mid = skeleton.humanBone(kLimbs[i].hintOf);
        goals_[i] = {};
        hints_[i] = {};
        if (end >= 0) {
            goals_[i].position = animated.positions[end];
            goals_[i].rotation = animated.rotations[end];
        }
        if (mid >= 0) hints_[i].position = animated.positions[mid];
    }
    lookAt_ = {};
    int head = skeleton.humanBone(HumanBone::Head);
    lookAt_.position = head >= 0 ? animated.positions[head] + animated.rootRotation * kForward
                                 : animated.rootPosition + animated.rootRotation * kForward;
    int hips = skeleton.humanBone(HumanBone::Hips);
    bodyPosition_ = hips >= 0 ? animated.positions[hips] : animated.rootPosition;
    bodyMoved_ = false;
    std::size_t n = static_cast<std::size_t>(skeleton.boneCount());
    if (lookSkeleton_ != &skeleton || lookForward_.size() != n) {
        // Each bone's forward in its own frame, from the bind pose.
        std::vector<Quat> bindWorld(n);
        lookForward_.resize(n);
        for (std::size_t b = 0; b < n; ++b) {
            int p = skeleton.parent(static_cast<int>(b));
            bindWorld[b] = (p < 0 ? identityQuat() : bindWorld[static_cast<std::size_t>(p)]) * skeleton.bindPose().rotations[b];
            lookForward_[b] = glm::conjugate(bindWorld[b]) * kForward;
        }
        lookSkeleton_ = &skeleton;
    }
    if (boneRotations_.size() != n) {
        boneRotations_.assign(n, identityQuat());
        boneRotationSet_.assign(n, 0);
    } else if (anyBoneRotation_) {
        std::fill(boneRotationSet_.begin(), boneRotationSet_.end(), 0);
    }
    anyBoneRotation_ = false;
}

void IkRequest::apply(const Skeleton& skeleton, Pose& local, WorldPose& world) const {
    // Bone local rotations, then one parent-first pass over the bones below
    // any of them (the same world pose as refreshing each subtree in turn:
    // a bone's world transform depends only on its parent's and its own).
    if (anyBoneRotation_) {
        const std::size_t n = boneRotationSet_.size();
        std::size_t first = n;
        for (std::size_t b = 0; b < n; ++b) {
            if (!boneRotationSet_[b]) continue;
            local.rotations[b] = boneRotations_[b];
            first = std::min(first, b);
        }
        stale_.assign(n, 0);
        for (std::size_t b = first; b < n; ++b) {
            const int p = skeleton.parent(static_cast<int>(b));
            if (!boneRotationSet_[b] && (p < 0 || !stale_[static_cast<std::size_t>(p)])) continue;
            stale_[b] = 1;
            placeBone(skeleton, local, static_cast<int>(b), world);
        }
    }

    // Body position.
    int hips = skeleton.humanBone(HumanBone::Hips);
    if (bodyMoved_ && hips >= 0) {
        int p = skeleton.parent(hips);
        Quat parentRot = p < 0 ? world.rootRotation : world.rotations[p];
        local.positions[hips] += glm::conjugate(parentRot) * (bodyPosition_ - world.positions[hips]);
        updateWorldSubtree(skeleton, local, hips, world);
    }

    // Look-at: the body chain shares the body weight, then head, then eyes.
    // Each turn only refreshes the bones on the way to the next one; the
    // subtree below the first turned bone is left stale and brought up to
    // date once at the end, after the limbs (which place the chains they
    // read on the way).
    int stale = -1;
    if (lookAt_.weight > 0) {
        Vec3 rootForward = world.rootRotation * kForward;
        float maxAngle = 180.0f * (1.0f - lookAt_.clampWeight);
        int firstTurned = -1;
        auto refreshPathTo = [&](int bone) {
            if (firstTurned < 0) return;
            int path[64];
            int n = 0;
            for (int b = bone; b >= 0 && b != firstTurned && n < 64; b = skeleton.parent(b)) path[n++] = b;
            for (int i = n - 1; i >= 0; --i) {
                int b = path[i], p = skeleton.parent(b);
                const Vec3& pp = p < 0 ? world.rootPosition : world.positions[p];
                const Quat& pr = p < 0 ? world.rootRotation : world.rotations[p];
                world.positions[b] = pp + pr * local.positions[b];
                world.rotations[b] = glm::normalize(pr * local.rotations[b]);
            }
        };
        auto turnToward = [&](int bone, float fraction) {
            if (bone < 0 || fraction <= 0) return;
            if (firstTurned >= 0 && !skeleton.isInSubtree(bone, firstTurned)) {
                updateWorldSubtree(skeleton, local, firstTurned, world);
                firstTurned = -1;
            }
            refreshPathTo(bone);
            // With the skeleton authored facing +z, a bone faces the character's
            // forward carried by its rotation away from the bind pose.
            Vec3 facing = world.rotations[bone] * lookForward_[static_cast<std::size_t>(bone)];
            Vec3 desired = normalizeSafe(lookAt_.position - world.positions[bone]);
            if (desired == Vec3(0)) return;
            float off = angleBetweenDirections(rootForward, desired);
            if (off > maxAngle && off > 0)
                desired = slerp(identityQuat(), fromToRotation(rootForward, desired), maxAngle / off) * rootForward;
            Quat turn = partial(fromToRotation(facing, desired), fraction);
            int p = skeleton.parent(bone);
            Quat parentRot = p < 0 ? world.rootRotation : world.rotations[p];
            world.rotations[bone] = glm::normalize(turn * world.rotations[bone]);
            local.rotations[bone] = glm::normalize(glm::conjugate(parentRot) * world.rotations[bone]);
            if (firstTurned < 0) firstTurned = bone;
        };
        const HumanBone bodyChain[] = {HumanBone::Spine, HumanBone::Chest, HumanBone::UpperChest, HumanBone::Neck};
        int chain[4];
        int count = 0;
        for (HumanBone h : bodyChain)
            if (int b = skeleton.humanBone(h); b >= 0) chain[count++] = b;
        float body = lookAt_.weight * lookAt_.bodyWeight;
        for (int i = 0; i < count; ++i) turnToward(chain[i], body / static_cast<float>(count - i));
        turnToward(skeleton.humanBone(HumanBone::Head), lookAt_.weight * lookAt_.headWeight);
        float eyes = lookAt_.weight * lookAt_.eyesWeight;
        turnToward(skeleton.humanBone(HumanBone::LeftEye), eyes);
        turnToward(skeleton.humanBone(HumanBone::RightEye), eyes);
        stale = firstTurned;
    }

    // Limbs: feet first, then hands (the hands follow whatever the body did).
    for (int i = 0; i < kLimbCount; ++i) {
        const IkGoal& g = goals_[i];
        if (g.positionWeight <= 0 && g.rotationWeight <= 0) continue;
        int upper = skeleton.humanBone(kLimbs[i].upper);
        int lower = skeleton.humanBone(kLimbs[i].lower);
        int end = skeleton.humanBone(kLimbs[i].end);
        if (upper < 0 || lower < 0 || end < 0) continue;
        // Solving reads only the chain upper-lower-end when it is one.
        const int through =
            skeleton.isInSubtree(lower, upper) && skeleton.isInSubtree(end, lower) ? end : -1;
        // A chain below the stale bone is placed from it; one apart from it is
        // up to date; anything else waits for no one.
        const bool underStale = stale >= 0 && through >= 0 && skeleton.isInSubtree(upper, stale);
        if (underStale) {
            placePath(skeleton, local, stale, end, world);
        } else if (stale >= 0 && (through < 0 || skeleton.isInSubtree(stale, upper))) {
            updateWorldSubtree(skeleton, local, stale, world);
            stale = -1;
        }
        if (g.positionWeight > 0) {
            Vec3 root = world.positions[upper], mid = world.positions[lower], tip = world.positions[end];
            Vec3 target = glm::mix(tip, g.position, g.positionWeight);
            const IkHint& h = hints_[i];
            Vec3 pole = glm::mix(mid, h.position, h.weight);
            TwoBoneResult r = solveTwoBone(root, mid, tip, target, pole);
            Quat upperTurn = alignFrames(mid - root, tip - root, r.mid - root, r.end - root);
            setWorldRotation(skeleton, local, world, upper, upperTurn * world.rotations[upper], through);
            Vec3 curTip = world.positions[end];
            Vec3 curMid = world.positions[lower];
            Quat lowerTurn = fromToRotation(curTip - curMid, r.end - curMid);
            setWorldRotation(skeleton, local, world, lower, lowerTurn * world.rotations[lower], through);
        }
        if (g.rotationWeight > 0)
            setWorldRotation(skeleton, local, world, end, slerp(world.rotations[end], g.rotation, g.rotationWeight),
                             through < 0 ? -1 : end);
        // The limb's chain is placed; what hangs below it (fingers, toes, a
        // weapon bone) follows once, with the stale subtree when inside it.
        if (through >= 0 && !underStale)
            updateWorldSubtree(skeleton, local, g.positionWeight > 0 ? upper : end, world);
    }
    if (stale >= 0) updateWorldSubtree(skeleton, local, stale, world);
}

// ---- Two-bone solver --------------------------------------------------------
TwoBoneResult solveTwoBone(const Vec3& root, const Vec3& mid, const Vec3& end, const Vec3& target, const Vec3& pole) {
    TwoBoneResult r{mid, end, false};
    float a = glm::length(mid - root);
    float b = glm::length(end - mid);
    Vec3 toTarget = target - root;
    float d = glm::length(toTarget);
    if (a < 1e-6f || b < 1e-6f || d < 1e-6f) return r;
    Vec3 dir = toTarget / d;
    float minReach = std::abs(a - b), maxReach = a + b;
    r.reached = d <= maxReach * (1 + 1e-5f) && d >= minReach * (1 - 1e-5f);
    float dc = std::clamp(d, std::max(minReach, 1e-6f), maxReach);

    // Bend direction: the pole's offset from the root-target line, else the
    // current bend, else any perpendicular.
    auto perpendicular = [&](const Vec3& p) { return p - dir * glm::dot(p, dir); };
    Vec3 bend = perpendicular(pole - root);
    if (glm::length(bend) < 1e-5f) bend = perpendicular(mid - root);
    if (glm::length(bend) < 1e-5f) bend = anyPerpendicular(dir);
    bend = glm::normalize(bend);

    float cosA = std::clamp((a * a + dc * dc - b * b) / (2 * a * dc), -1.0f, 1.0f);
    float sinA = std::sqrt(std::max(0.0f, 1 - cosA * cosA));
    r.mid = root + a * (cosA * dir + sinA * bend);
    r.end = root + dir * dc;
    return r;
}

}  // namespace Halvenmark::Fennick::Platform
