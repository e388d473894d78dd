#pragma once
// Bone hierarchy with bind pose and the humanoid bone map.
//
// Bones are stored parent-first: a bone's parent always has a smaller index,
// so one forward pass over the arrays computes world transforms.

#include "platform/math.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Humanoid bone names ----------------------------------------------------
enum class HumanBone : std::uint8_t {
    Hips, Spine, Chest, UpperChest, Neck, Head, LeftEye, RightEye, Jaw,
    LeftShoulder, LeftUpperArm, LeftLowerArm, LeftHand,
    RightShoulder, RightUpperArm, RightLowerArm, RightHand,
    LeftUpperLeg, LeftLowerLeg, LeftFoot, LeftToes,
    RightUpperLeg, RightLowerLeg, RightFoot, RightToes,
    LeftThumbProximal, LeftThumbIntermediate, LeftThumbDistal,
    LeftIndexProximal, LeftIndexIntermediate, LeftIndexDistal,
    LeftMiddleProximal, LeftMiddleIntermediate, LeftMiddleDistal,
    LeftRingProximal, LeftRingIntermediate, LeftRingDistal,
    LeftLittleProximal, LeftLittleIntermediate, LeftLittleDistal,
    RightThumbProximal, RightThumbIntermediate, RightThumbDistal,
    RightIndexProximal, RightIndexIntermediate, RightIndexDistal,
    RightMiddleProximal, RightMiddleIntermediate, RightMiddleDistal,
    RightRingProximal, RightRingIntermediate, RightRingDistal,
    RightLittleProximal, RightLittleIntermediate, RightLittleDistal,
    Count
};
inline constexpr int kHumanBoneCount = static_cast<int>(HumanBone::Count);

// "Hips", "LeftUpperArm", ... exactly as the enumerators are spelled.
std::string_view humanBoneName(HumanBone bone);
std::optional<HumanBone> humanBoneFromName(std::string_view name);

// ---- Poses ------------------------------------------------------------------
struct BoneTransform {
    Vec3 position{0};
    Quat rotation{1, 0, 0, 0};
};

// Local (parent-relative) transforms, one entry per bone, flat arrays.
struct Pose {
    std::vector<Vec3> positions;
    std::vector<Quat> rotations;
    void resize(std::size_t n) {
        positions.resize(n, Vec3(0));
        rotations.resize(n, identityQuat());
    }
    std::size_t size() const { return positions.size(); }
};

// ---- Skeleton ---------------------------------------------------------------
class Skeleton {
public:
    Skeleton() { human_.fill(-1); }

    // Appends a bone; `parent` must be an existing bone or -1. Returns the new
    // index, or -1 when the name is taken or empty or the parent is invalid.
    int addBone(std::string name, int parent, const BoneTransform& bind);
    // Maps a humanoid name onto a bone (replacing an earlier mapping).
    bool setHumanBone(HumanBone human, int bone);

    int boneCount() const { return static_cast<int>(names_.size()); }
    const std::string& boneName(int bone) const { return names_[bone]; }
    int parent(int bone) const { return parents_[bone]; }
    const std::vector<int>& parents() const { return parents_; }
    const Pose& bindPose() const { return bind_; }

    // -1 when absent.
    int findBone(std::string_view name) const;
    int humanBone(HumanBone human) const { return human_[static_cast<int>(human)]; }
    // A humanoid rig: hips, spine, head and both arms and legs are mapped.
    bool isHuman() const;
    // A humanoid name through the map first, then a bone name; -1 when neither.
    int resolve(std::string_view name) const;
    bool isInSubtree(int bone, int subtreeRoot) const;
    // Every bone below `bone`, in ascending (parent-first) order.
    const std::vector<int>& descendants(int bone) const { return descendants_[bone]; }

private:
    std::vector<std::string> names_;
    std::vector<int> parents_;
    std::vector<std::vector<int>> descendants_;
    Pose bind_;
    std::array<int, kHumanBoneCount> human_;
};

// World transforms of every bone, given the character root's world transform.
struct WorldPose {
    Vec3 rootPosition{0};
    Quat rootRotation{1, 0, 0, 0};
    std::vector<Vec3> positions;
    std::vector<Quat> rotations;
};

// Forward kinematics over the whole pose (allocation-free once `out` is sized).
void computeWorldPose(const Skeleton& skeleton, const Pose& local, const Vec3& rootPosition,
                      const Quat& rootRotation, WorldPose& out);
// Recomputes the world transforms of `bone` and its subtree after its local
// transform changed.
void updateWorldSubtree(const Skeleton& skeleton, const Pose& local, int bone, WorldPose& world);

}  // namespace Halvenmark::Fennick::Platform
