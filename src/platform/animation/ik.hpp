#pragma once
// Inverse kinematics on a posed skeleton: hand and foot goals with elbow and
// knee hints (analytic two-bone solver), a look-at for spine, head and eyes,
// the body (hips) position, and direct bone local rotations.
//
// A request is filled during the inverse-kinematics callbacks of a frame and
// applied once, in this order: bone local rotations, body position, look-at,
// feet, hands. All positions and rotations are in world space.

#include "platform/animation/skeleton.hpp"

#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Goals ------------------------------------------------------------------
enum class LimbGoal : std::uint8_t { LeftFoot, RightFoot, LeftHand, RightHand, Count };
enum class LimbHint : std::uint8_t { LeftKnee, RightKnee, LeftElbow, RightElbow, Count };
inline constexpr int kLimbCount = 4;

struct IkGoal {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
    float positionWeight = 0;
    float rotationWeight = 0;
};

struct IkHint {
    Vec3 position{0};
    float weight = 0;
};

// Weights as fractions 0..1; `clamp` 0 lets the look turn freely, 1 forbids
// any turn, 0.5 allows 90 degrees.
struct LookAtGoal {
    Vec3 position{0};
    float weight = 0;
    float bodyWeight = 0;
    float headWeight = 1;
    float eyesWeight = 0;
    float clampWeight = 0.5f;
};

class IkRequest {
public:
    // Goals and hints start at the animated pose with weight 0 each frame.
    IkGoal& goal(LimbGoal g) { return goals_[static_cast<int>(g)]; }
    const IkGoal& goal(LimbGoal g) const { return goals_[static_cast<int>(g)]; }
    IkHint& hint(LimbHint h) { return hints_[static_cast<int>(h)]; }
    const IkHint& hint(LimbHint h) const { return hints_[static_cast<int>(h)]; }
    LookAtGoal& lookAt() { return lookAt_; }
    const LookAtGoal& lookAt() const { return lookAt_; }

    void setGoalPosition(LimbGoal g, const Vec3& p) { goal(g).position = p; }
    void setGoalRotation(LimbGoal g, const Quat& q) { goal(g).rotation = q; }
    void setGoalPositionWeight(LimbGoal g, float w) { goal(g).positionWeight = clamp01(w); }
    void setGoalRotationWeight(LimbGoal g, float w) { goal(g).rotationWeight = clamp01(w); }
    void setHintPosition(LimbHint h, const Vec3& p) { hint(h).position = p; }
    void setHintWeight(LimbHint h, float w) { hint(h).weight = clamp01(w); }
    void setLookAtPosition(const Vec3& p) { lookAt_.position = p; }
    void setLookAtWeight(float weight, float body = 0, float head = 1, float eyes = 0, float clamp = 0.5f);

    // World position of the body (the hips); starts at the animated position.
    const Vec3& bodyPosition() const { return bodyPosition_; }
    void setBodyPosition(const Vec3& p) { bodyPosition_ = p, bodyMoved_ = true; }

    // Replaces a bone's local rotation for this frame; false for an unknown bone.
    bool setBoneLocalRotation(int bone, const Quat& rotation);
    // The local rotation set for a bone in this frame's request, or null when none is.
    const Quat* boneLocalRotation(int bone) const {
        return bone >= 0 && bone < static_cast<int>(boneRotationSet_.size()) && boneRotationSet_[bone]
                   ? &boneRotations_[bone]
                   : nullptr;
    }

    // Resets everything to the animated pose (called by the instance each frame).
    void begin(const Skeleton& skeleton, const WorldPose& animated);

    // Applies the request to `local` and keeps `world` in step.
    void apply(const Skeleton& skeleton, Pose& local, WorldPose& world) const;

private:
    IkGoal goals_[kLimbCount];
    IkHint hints_[kLimbCount];
    LookAtGoal lookAt_;
    Vec3 bodyPosition_{0};
    bool bodyMoved_ = false;
    std::vector<Quat> boneRotations_;
    std::vector<unsigned char> boneRotationSet_;
    bool anyBoneRotation_ = false;
    const Skeleton* lookSkeleton_ = nullptr;
    std::vector<Vec3> lookForward_;
    mutable std::vector<unsigned char> stale_;  // apply's scratch: bones whose world pose it refreshes
};

// ---- Two-bone solver --------------------------------------------------------
struct TwoBoneResult {
    Vec3 mid{0};
    Vec3 end{0};
    bool reached = false;
};

// Places the middle joint and the end of a chain root-mid-end so the end lies
// on `target` when it is within reach, else on the straight line toward it.
// The chain bends in the plane through root, target and `pole`; a pole on the
// line root-target keeps the current bend plane.
TwoBoneResult solveTwoBone(const Vec3& root, const Vec3& mid, const Vec3& end, const Vec3& target, const Vec3& pole);

}  // namespace Halvenmark::Fennick::Platform
