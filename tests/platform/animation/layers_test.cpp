// Layer blending (masks, weights, additive) and clip override slots.

#include "fixtures.hpp"

namespace Halvenmark::Fennick::Platform {
namespace {

using Testing::holdClip;
using Testing::instanceFrom;
using Testing::tinySkeleton;
using Testing::yawOf;

// Matches the order in which tinySkeleton adds its bones, so the values index its poses directly.
// They don't fit the skeletons built in the Rebind test.
enum Bone { Hips, Spine, Head, Leg };

// Base holds every bone at 10 degrees; the upper layer (mask: spine and what
// hangs below it) at 50; the additive layer tilts every bone 20 degrees about
// x relative to its first key.
std::string layeredController(const std::string& upperBlending, const std::string& upperMask) {
    // The mask is spliced in as raw JSON and needs its own brackets and quotes, while the blending
    // name is quoted here. The Tilt layer starts at weight 0, so a test has to raise it to see any
    // effect. Its clip pitches the spine and leg by 40 degrees per second and has no tracks for
    // hips or head.
    return R"({
      "clips": {
        "base": )" + holdClip(1, true, 10) + R"(,
        "upper": )" + holdClip(1, true, 50) + R"(,
        "tilt": {"length": 1, "loop": true, "tracks": [
          {"bone": "spine", "times": [0, 1], "rotations": [[0, 0, 0], [40, 0, 0]]},
          {"bone": "leg", "times": [0, 1], "rotations": [[0, 30, 0], [40, 30, 0]]}]},
        "_Slot": )" + holdClip(2, true, -40, R"("events": [{"time": 0.1, "function": "FromOriginal"}])") + R"(
      },
      "layers": [
        {"name": "Base", "entry": "Idle", "states": [{"name": "Idle", "motion": "base"}, {"name": "Slotted", "motion": "_Slot"}]},
        {"name": "Upper", "blending": ")" + upperBlending + R"(", "mask": )" + upperMask + R"(, "entry": "Hold",
         "states": [{"name": "Hold", "motion": "upper"}]},
        {"name": "Tilt", "blending": "additive", "weight": 0, "entry": "Tilt", "states": [{"name": "Tilt", "motion": "tilt"}]}
      ]})";
}

TEST(LayerMask, MaskedLayerOverridesOnlyItsSubtreeByItsWeight) {
    auto anim = instanceFrom(layeredController("override", R"(["spine"])"));
    ASSERT_TRUE(anim);
    struct Row {
        float weight;
        float hips, spine, head, leg;
    };
    // At weight 0.5 the spine is halfway from 10 to 50, which gives 30, and the head follows as
    // its child. Hips and leg are outside the mask and stay at 10 throughout.
    const Row rows[] = {{1, 10, 50, 50, 10}, {0.5f, 10, 30, 30, 10}, {0, 10, 10, 10, 10}};
    for (const Row& r : rows) {
        anim->setLayerWeight(1, r.weight);
        // Each row advances time, but the clips hold a constant pose, so only the weight matters.
        anim->update(0.1f);
        const Pose& p = anim->localPose();
        EXPECT_NEAR(yawOf(p.rotations[Hips]), r.hips, 0.05f) << "weight " << r.weight;
        EXPECT_NEAR(yawOf(p.rotations[Spine]), r.spine, 0.05f) << "weight " << r.weight;
        EXPECT_NEAR(yawOf(p.rotations[Head]), r.head, 0.05f) << "weight " << r.weight;
        EXPECT_NEAR(yawOf(p.rotations[Leg]), r.leg, 0.05f) << "weight " << r.weight;
    }
}

TEST(LayerMask, HumanoidNamesResolveThroughTheBoneMap) {
    // The skeleton's bone is called "hips"; "Hips" is found only through the humanoid role that
    // tinySkeleton assigns.
    auto anim = instanceFrom(layeredController("override", R"(["Hips"])"));
    ASSERT_TRUE(anim);
    anim->update(0.1f);
    EXPECT_NEAR(yawOf(anim->localPose().rotations[Leg]), 50.0f, 0.05f);  // whole tree under the hips
}

TEST(AdditiveLayer, AddsTheChangeSinceTheFirstKeyOnTopOfLowerLayers) {
    auto anim = instanceFrom(layeredController("override", R"(["spine"])"));
    ASSERT_TRUE(anim);
    // Silences the upper layer so that the additive one is measured against the plain 10 degrees
    // of the base.
    anim->setLayerWeight(1, 0);
    anim->setLayerWeight(2, 1);
    anim->update(0.5f);  // tilt at 20 degrees of pitch beyond its first key
    const Pose& p = anim->localPose();
    // The change is multiplied on the right of the lower pose, so it acts in the bone's own turned
    // frame. Swapping the factors would give another rotation.
    EXPECT_LT(angleBetween(p.rotations[Spine], fromEuler(0, 10, 0) * fromEuler(20, 0, 0)), 0.05f);
    // The leg's first key carries a 30 degree yaw: only the change is added.
    EXPECT_LT(angleBetween(p.rotations[Leg], fromEuler(0, 10, 0) * (glm::conjugate(fromEuler(0, 30, 0)) * fromEuler(20, 30, 0))), 0.05f);
    EXPECT_LT(angleBetween(p.rotations[Hips], fromEuler(0, 10, 0)), 0.05f);  // no track: unchanged

    anim->setLayerWeight(2, 0.5f);
    // A zero step evaluates the pose again at the same time with the new weight, and half of the
    // 20 degrees is left.
    anim->update(0.0f);
    EXPECT_LT(angleBetween(anim->localPose().rotations[Spine], fromEuler(0, 10, 0) * fromEuler(10, 0, 0)), 0.1f);
}

TEST(MaskErrors, UnknownMaskBoneFailsBindingWithItsPlace) {
    // Parsing succeeds because it knows no skeleton; bone names are resolved only when an instance
    // is created.
    auto controller = Testing::controllerFrom(layeredController("override", R"(["spine", "tail"])"));
    ASSERT_TRUE(controller);
    auto created = AnimationInstance::create(controller, tinySkeleton());
    EXPECT_FALSE(created);
    // The path counts from zero, so mask/1 is the second entry, "tail".
    EXPECT_EQ(created.error.text(), "test.json: /layers/1/mask/1: no bone or humanoid bone 'tail' in the skeleton");
}

TEST(Rebind, NewSkeletonResolvesAgainAndAFailedRebindKeepsTheOldOne) {
    auto anim = instanceFrom(layeredController("override", R"(["spine"])"));
    ASSERT_TRUE(anim);
    // Same names in another order with an extra bone: tracks follow the names.
    auto other = std::make_shared<Skeleton>();
    // The indices become hips 0, leg 1, spine 2, head 3 and tail 4. Spine was 1 before, so tracks
    // or masks still bound to old indices would turn the leg instead.
    int hips = other->addBone("hips", -1, {{0, 0.9f, 0}, identityQuat()});
    int leg = other->addBone("leg", hips, {});
    int spine = other->addBone("spine", hips, {});
    other->addBone("head", spine, {});
    other->addBone("tail", hips, {});
    EXPECT_TRUE(anim->rebind(other));
    anim->update(0.1f);
    // Uses the index returned by addBone, since the Bone enum describes the other order.
    EXPECT_NEAR(yawOf(anim->localPose().rotations[static_cast<std::size_t>(spine)]), 50.0f, 0.05f);
    EXPECT_NEAR(yawOf(anim->localPose().rotations[static_cast<std::size_t>(leg)]), 10.0f, 0.05f);
    EXPECT_NEAR(yawOf(anim->localPose().rotations[4]), 0.0f, 0.05f);  // no track: bind pose

    auto noSpine = std::make_shared<Skeleton>();
    // Lacks the spine that the Upper layer's mask names, so binding must fail at that mask entry.
    noSpine->addBone("hips", -1, {});
    AssetError error;
    EXPECT_FALSE(anim->rebind(noSpine, &error));
    EXPECT_EQ(error.where, "/layers/1/mask/0");
    // Five bones means the earlier skeleton is still bound, and the update below shows that the
    // pose still matches it.
    EXPECT_EQ(anim->skeleton().boneCount(), 5);
    anim->update(0.1f);
    EXPECT_EQ(anim->localPose().size(), 5u);
}

// ---- Override slots ---------------------------------------------------------
TEST(ClipOverrides, ListReplaceAndApply) {
    auto anim = instanceFrom(layeredController("override", R"(["spine"])"));
    ASSERT_TRUE(anim);
    anim->setLayerWeight(1, 0);
    anim->play("Slotted");

    ClipOverrides list = anim->overrides();
    // One entry for each clip of the controller, in the order declared, which puts "_Slot" at
    // index 3.
    ASSERT_EQ(list.size(), 4);
    EXPECT_EQ(list.entries()[3].name, "_Slot");
    EXPECT_EQ(list.entries()[3].original->length, 2.0f);
    // A null replacement means that the slot plays its original.
    EXPECT_EQ(list.get("_Slot"), nullptr);
    EXPECT_EQ(anim->clipLength("_Slot"), 2.0f);

    EXPECT_FALSE(list.set("_Missing", nullptr));  // unknown names change nothing
    // Length, yaw and event name all differ from the original, so each check below can tell which
    // clip is in use.
    Loaded<Clip> weapon = parseClip(holdClip(0.5f, true, 70, R"("events": [{"time": 0.1, "function": "FromWeapon"}])"),
                                    "weapon_idle.json");
    ASSERT_TRUE(weapon) << weapon.error.text();
    EXPECT_TRUE(list.set("_Slot", weapon.value));
    // The list is detached from the instance: editing it has no effect before applyOverrides.
    EXPECT_EQ(anim->clipLength("_Slot"), 2.0f);  // nothing changes until applied

    anim->applyOverrides(list);
    EXPECT_EQ(anim->clipLength("_Slot"), 0.5f);
    EXPECT_EQ(anim->overrides().get("_Slot"), weapon.value);
    // The step ends exactly on the event at 0.1, which counts as crossed.
    const AnimationFrame& f = anim->update(0.1f);
    EXPECT_NEAR(yawOf(anim->localPose().rotations[Hips]), 70.0f, 0.05f);
    // Both clips have an event at 0.1, so a count of one shows that the replaced clip no longer
    // reports.
    ASSERT_EQ(f.events.size(), 1u);
    EXPECT_EQ(f.events[0].event->function, "FromWeapon");

    list.set("_Slot", nullptr);  // back to the original
    anim->applyOverrides(list);
    anim->update(0.1f);
    EXPECT_NEAR(yawOf(anim->localPose().rotations[Hips]), -40.0f, 0.05f);
}

// Curves of the playing clips drive float parameters of the same name.
TEST(ClipCurves, DriveTheParameterOfTheSameName) {
    std::string json = R"({
      "parameters": [{"name": "RightFoot", "type": "float", "default": 0}, {"name": "Mix", "type": "float"}],
      "clips": {
        "a": {"length": 1, "loop": true, "curves": [{"name": "RightFoot", "times": [0, 1], "values": [0, 1]}]},
        "b": {"length": 1, "loop": true}},
      "layers": [{"name": "Base", "entry": "S", "states": [{"name": "S", "motion": {"blend": "1d", "parameter": "Mix",
        "children": [{"threshold": 0, "motion": "a"}, {"threshold": 1, "motion": "b"}]}}]}]})";
    auto anim = instanceFrom(json);
    ASSERT_TRUE(anim);
    anim->update(0.5f);
    // Mix starts at 0, so clip "a" plays alone, and its curve rises from 0 to 1 over the second:
    // 0.5 at time 0.5.
    EXPECT_NEAR(anim->getFloat("RightFoot"), 0.5f, 1e-5f);
    anim->setFloat("Mix", 0.5f);  // b has no curve and contributes the default
    anim->update(0.25f);
    // At time 0.75 the curve gives 0.75; half of that plus half of the default 0 is 0.375.
    EXPECT_NEAR(anim->getFloat("RightFoot"), 0.375f, 1e-5f);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
