/*
 * Builds a bone hierarchy, looks bones up by humanoid or plain name, and turns parent-relative
 * poses into world transforms. addBone grows the arrays for names, parents, descendants and bind
 * pose together, and its rule that a parent must already exist produces the parent-first order.
 * computeWorldPose relies on that order for its single pass, while updateWorldSubtree follows a
 * stored descendant list to redo one branch.
 */
#include "platform/animation/skeleton.hpp"

#include <array>

namespace Halvenmark::Fennick::Platform {

namespace {
// A name's position is its enumerator's value, so this table must keep the order of HumanBone:
// index 1 is "Spine" because HumanBone::Spine is 1.
constexpr std::array<std::string_view, kHumanBoneCount> kHumanNames = {
    "Hips", "Spine", "Chest", "UpperChest", "Neck", "Head", "LeftEye", "RightEye", "Jaw",
    "LeftShoulder", "LeftUpperArm", "LeftLowerArm", "LeftHand",
    "RightShoulder", "RightUpperArm", "RightLowerArm", "RightHand",
    "LeftUpperLeg", "LeftLowerLeg", "LeftFoot", "LeftToes",
    "RightUpperLeg", "RightLowerLeg", "RightFoot", "RightToes",
    "LeftThumbProximal", "LeftThumbIntermediate", "LeftThumbDistal",
    "LeftIndexProximal", "LeftIndexIntermediate", "LeftIndexDistal",
    "LeftMiddleProximal", "LeftMiddleIntermediate", "LeftMiddleDistal",
    "LeftRingProximal", "LeftRingIntermediate", "LeftRingDistal",
    "LeftLittleProximal", "LeftLittleIntermediate", "LeftLittleDistal",
    "RightThumbProximal", "RightThumbIntermediate", "RightThumbDistal",
    "RightIndexProximal", "RightIndexIntermediate", "RightIndexDistal",
    "RightMiddleProximal", "RightMiddleIntermediate", "RightMiddleDistal",
    "RightRingProximal", "RightRingIntermediate", "RightRingDistal",
    "RightLittleProximal", "RightLittleIntermediate", "RightLittleDistal",
};
}  // namespace

std::string_view humanBoneName(HumanBone bone) {
    // Values outside the table, HumanBone::Count among them, give an empty view instead of an
    // index past its end.
    int i = static_cast<int>(bone);
    return i >= 0 && i < kHumanBoneCount ? kHumanNames[i] : std::string_view{};
}

std::optional<HumanBone> humanBoneFromName(std::string_view name) {
    for (int i = 0; i < kHumanBoneCount; ++i)
        if (kHumanNames[i] == name) return static_cast<HumanBone>(i);
    return std::nullopt;
}

int Skeleton::addBone(std::string name, int parent, const BoneTransform& bind) {
    // Both checks come before the first push_back, so a refused bone leaves the parallel arrays at
    // equal length.
    if (name.empty() || findBone(name) >= 0) return -1;
    if (parent < -1 || parent >= boneCount()) return -1;
    names_.push_back(std::move(name));
    parents_.push_back(parent);
    descendants_.emplace_back();
    int index = static_cast<int>(names_.size()) - 1;
    // Enters the new index in the list of each ancestor. With Hips 0 and Spine 1, adding Chest
    // under Spine puts 2 into the lists of 1 and then 0. New indices only grow, which keeps the
    // lists ascending.
    for (int a = parent; a >= 0; a = parents_[a]) descendants_[a].push_back(index);
    bind_.positions.push_back(bind.position);
    bind_.rotations.push_back(glm::normalize(bind.rotation));
    return boneCount() - 1;
}

bool Skeleton::setHumanBone(HumanBone human, int bone) {
    int h = static_cast<int>(human);
    if (h < 0 || h >= kHumanBoneCount || bone < 0 || bone >= boneCount()) return false;
    human_[h] = bone;
    return true;
}

int Skeleton::findBone(std::string_view name) const {
    for (int i = 0; i < boneCount(); ++i)
        if (names_[i] == name) return i;
    return -1;
}

int Skeleton::resolve(std::string_view name) const {
    if (auto h = humanBoneFromName(name)) {
        // A humanoid name whose slot is still -1 falls through to the plain search, so a bone that
        // is itself called "Head" is found without a mapping.
        int b = human_[static_cast<int>(*h)];
        if (b >= 0) return b;
    }
    return findBone(name);
}

bool Skeleton::isInSubtree(int bone, int subtreeRoot) const {
    for (int b = bone; b >= 0; b = parents_[b])
        if (b == subtreeRoot) return true;
    return false;
}

void computeWorldPose(const Skeleton& skeleton, const Pose& local, const Vec3& rootPosition,
                      const Quat& rootRotation, WorldPose& out) {
    std::size_t n = static_cast<std::size_t>(skeleton.boneCount());
    out.rootPosition = rootPosition;
    out.rootRotation = rootRotation;
    out.positions.resize(n);
    out.rotations.resize(n);
    const auto& parents = skeleton.parents();
    // p < i holds for each bone, so the parent's world entry is final before a child reads it.
    // Normalizing stops rounding errors from growing along a chain.
    for (std::size_t i = 0; i < n; ++i) {
        int p = parents[i];
        const Vec3& pp = p < 0 ? out.rootPosition : out.positions[static_cast<std::size_t>(p)];
        const Quat& pr = p < 0 ? out.rootRotation : out.rotations[static_cast<std::size_t>(p)];
        out.positions[i] = pp + pr * local.positions[i];
        out.rotations[i] = glm::normalize(pr * local.rotations[i]);
    }
}

void updateWorldSubtree(const Skeleton& skeleton, const Pose& local, int bone, WorldPose& world) {
    const auto& parents = skeleton.parents();
    auto place = [&](int i) {
        int p = parents[i];
        const Vec3& pp = p < 0 ? world.rootPosition : world.positions[p];
        const Quat& pr = p < 0 ? world.rootRotation : world.rotations[p];
        world.positions[i] = pp + pr * local.positions[i];
        world.rotations[i] = glm::normalize(pr * local.rotations[i]);
    };
    // The bone is placed before its descendants, which read it. Ancestors are not recomputed, so
    // `world` must already hold their current transforms.
    place(bone);
    for (int d : skeleton.descendants(bone)) place(d);
}

bool Skeleton::isHuman() const {
    // These fifteen bones are enough; chest, neck, shoulders, toes, eyes, jaw and fingers may stay
    // unmapped.
    for (HumanBone b : {HumanBone::Hips, HumanBone::Spine, HumanBone::Head, HumanBone::LeftUpperArm,
                        HumanBone::LeftLowerArm, HumanBone::LeftHand, HumanBone::RightUpperArm,
                        HumanBone::RightLowerArm, HumanBone::RightHand, HumanBone::LeftUpperLeg,
                        HumanBone::LeftLowerLeg, HumanBone::LeftFoot, HumanBone::RightUpperLeg,
                        HumanBone::RightLowerLeg, HumanBone::RightFoot})
        if (humanBone(b) < 0) return false;
    return true;
}

}  // namespace Halvenmark::Fennick::Platform
