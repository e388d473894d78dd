// Weapon records: the values of new records, the settings-slot copies and the
// choice of a settings slot per character tag and view mode.

#include "weapons/weapon_controller.hpp"

#include "character/controller.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;
using Info = WeaponsHelper::WeaponInfo;

namespace {

TEST(WeaponRecords, NewRecordsHaveTheirDocumentedValues) {
    const WeaponsHelper::Attack a;
    // Fatal on purpose: with an empty list, the loop below would pass without checking anything.
    ASSERT_EQ(a.BulletsSettings.size(), 2u);
    for (const auto& mode : a.BulletsSettings) {
        EXPECT_TRUE(mode.Active);
        EXPECT_FLOAT_EQ(mode.RateOfShoot, 0.5f);
    }
    // The centre first, then 30 units along y in both directions, then along x. The arrays are
    // compared as a whole, so the order counts too.
    const std::array<P::Vec2, 5> offsets{P::Vec2(0, 0), P::Vec2(0, 30), P::Vec2(0, -30), P::Vec2(30, 0), P::Vec2(-30, 0)};
    EXPECT_EQ(a.crosshairPartsPositions, offsets);
    EXPECT_EQ(a.WeaponAttacks.size(), 1u);
    EXPECT_EQ(a.ammoName, "gun");

    const Info info;
    EXPECT_TRUE(info.disableElbowIK);
    EXPECT_FLOAT_EQ(info.timeInHand_FPS, 2);
    EXPECT_FLOAT_EQ(info.timeBeforeCreating_FPS, 1);
    EXPECT_FLOAT_EQ(info.timeInHand_TPS, 2);
    EXPECT_FLOAT_EQ(info.timeBeforeCreating_TPS, 1);
    EXPECT_FALSE(info.normal().any() || info.aim().any() || info.crouch().any() || info.wall().any());
}

// A record with every field set to a distinct value.
Info distinctInfo() {
    // Walks the fields through reflectFields, so a field added to that list is covered without
    // touching this test. The counter rises by one per field, whatever its type.
    Info i;
    float v = 1;
    Info::reflectFields(i, [&](const char*, auto& field) {
        using T = std::decay_t<decltype(field)>;
        // The three components differ, so swapped axes would show as well: the first field, if a
        // vector, gets (1, 1.5, 1.25). A bool has only two values and follows whether the counter
        // is even.
        if constexpr (std::is_same_v<T, P::Vec3>) field = P::Vec3(v, v + 0.5f, v + 0.25f);
        else if constexpr (std::is_same_v<T, float>) field = v;
        else if constexpr (std::is_same_v<T, bool>) field = static_cast<int>(v) % 2 == 0;
        v += 1;
    });
    return i;
}

TEST(WeaponRecords, CloneCopiesEveryValueAndLeavesTheSourceAlone) {
    const Info source = distinctInfo();
    Info copy;
    copy.Clone(source);
    // Compares field by field instead of whole records, so a failure names the field that was not
    // copied.
    Info::reflectFieldPairs(copy, source, [](const char* name, const auto& a, const auto& b) {
        EXPECT_EQ(a, b) << name;
    });
    // Changing the copy afterwards shows that the two records share no storage.
    copy.RightAimPosition = P::Vec3(-9);
    EXPECT_NE(source.RightAimPosition, P::Vec3(-9));
}

TEST(WeaponRecords, StanceCopiesTakeTheNamedStance) {
    const Info source = distinctInfo();
    struct Case {
        const char* state;
        Info::Stance expected;
    } cases[] = {
        {"Norm", source.normal()}, {"Crouch", source.crouch()}, {"Aim", source.aim()}, {"Wall", source.wall()},
        {"Sprint", Info{}.aim()},  // an unknown stance moves no hand vector
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.state);
        Info target;
        // Whatever stance is named, its values land in the aim stance of the target. As the
        // source's vectors all differ, reading the wrong stance cannot give a match.
        target.CloneToAim(source, k.state);
        EXPECT_EQ(target.aim().rightPosition, k.expected.rightPosition);
        EXPECT_EQ(target.aim().leftRotation, k.expected.leftRotation);
        // The weapon's placement comes along whatever the stance.
        EXPECT_EQ(target.WeaponPosition, source.WeaponPosition);
        EXPECT_EQ(target.WeaponSize, source.WeaponSize);
    }
    Info norm;
    norm.CloneToNorm(source, "Norm");
    EXPECT_EQ(norm.disableIkInNormalState, source.disableIkInNormalState);
    Info fromWall;
    // Starts from the opposite of the source's value, so that a copied flag would be noticed.
    fromWall.disableIkInNormalState = !source.disableIkInNormalState;
    fromWall.CloneToNorm(source, "Wall");
    EXPECT_NE(fromWall.disableIkInNormalState, source.disableIkInNormalState) << "only the normal stance carries its flag";
}

// The settings slot for a tag and view mode, with the first entry standing in for unknown tags.
TEST(WeaponRecords, SettingsSlotFollowsTagAndViewMode) {
    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene& scene = runtime.newEmptyScene();
    auto* holder = scene.createObject("Holder")->addComponent<Controller>();
    auto* weapon = scene.createObject("Weapon")->addComponent<WeaponController>();
    // The view choice reads `tdModeLikeTp` from the holder, so the weapon needs one even though
    // nothing is spawned.
    weapon->Controller = holder;
    // Each entry lists the slots for first person, third person and top-down, then the character
    // tag. This differs from the order of the view constants below, so a view number is not an
    // index into an entry.
    weapon->IkSlots = {{1, 2, 3, 0}, {4, 5, 6, 7}};
    constexpr int TP = 0, FP = 1, TD = 2;
    const struct Case {
        int tag, view;
        bool likeTopDown;
        int expected;
    } cases[] = {
        {7, FP, false, 4}, {7, TD, false, 6}, {7, TP, false, 5}, {7, TP, true, 6},
        {9, FP, false, 1}, {9, TD, false, 3}, {9, TP, false, 2},
        {9, TP, true, 2},  // without a match the top-down-like flag is not looked at
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(::testing::Message() << "tag " << k.tag << " view " << k.view << " like " << k.likeTopDown);
        holder->tdModeLikeTp = k.likeTopDown;
        // No entry holds -1, so a slot that was not written cannot pass for a result.
        int slot = -1;
        WeaponsHelper::SetHandsSettingsSlot(slot, k.tag, k.view, *weapon);
        EXPECT_EQ(slot, k.expected);
    }
    // A bool argument picks a different overload from the int view mode: true means first person
    // and gives 4, false means third person and gives 5. Passing 1 instead of true would call the
    // other form.
    int slot = -1;
    WeaponsHelper::SetHandsSettingsSlot(slot, 7, true, *weapon);
    EXPECT_EQ(slot, 4);
    WeaponsHelper::SetHandsSettingsSlot(slot, 7, false, *weapon);
    EXPECT_EQ(slot, 5);
    // Reset first, or the 5 from the call above would hide whether the slot was written.
    slot = -1;
    WeaponsHelper::SetHandsSettingsSlot(slot, 9, true, *weapon);
    EXPECT_EQ(slot, -1) << "the flag form leaves the slot alone without a match";
    // Without entries there is no first one to stand in for an unknown tag, so even the view-mode
    // form must not write.
    weapon->IkSlots.clear();
    slot = 3;
    WeaponsHelper::SetHandsSettingsSlot(slot, 7, FP, *weapon);
    EXPECT_EQ(slot, 3) << "an empty list leaves the slot unchanged";
}

}  // namespace
