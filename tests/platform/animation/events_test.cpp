// Animation events: once per crossing, across loop wraps and long steps, at a
// state's start, from the heavier blend-tree child only, and with arguments.

#include "fixtures.hpp"

#include <gmock/gmock.h>

namespace Halvenmark::Fennick::Platform {
namespace {

using Testing::instanceFrom;

// Builds a one-layer controller around the given clip, which is spliced in as raw JSON and so must
// be a complete object. State S plays it directly as "c"; state Tree blends it with "d" by the Mix
// parameter. The loop flag goes to state S only, not to the clip or to Tree.
std::string oneState(const std::string& clip, bool loop = true) {
    return R"({"parameters": [{"name": "Mix", "type": "float"}],
      "clips": {"c": )" + clip + R"(, "d": {"length": 1, "loop": true, "events": [{"time": 0.5, "function": "Other"}]}},
      "layers": [{"name": "Base", "entry": "S", "states": [
        {"name": "S", "motion": "c", "loop": )" + (loop ? "true" : "false") + R"(},
        {"name": "Tree", "motion": {"blend": "1d", "parameter": "Mix", "children": [
           {"threshold": 0, "motion": "c"}, {"threshold": 1, "motion": "d"}]}}]}]})";
}

const char* kStepClip = R"({"length": 1, "loop": true, "events": [
  {"time": 0.05, "function": "Step", "string": "left"},
  {"time": 0.5, "function": "Shout", "int": 3},
  {"time": 0.95, "function": "Step", "float": 0.5}]})";

std::vector<std::string> fired(const AnimationFrame& f) {
    std::vector<std::string> names;
    // std::to_string prints six decimals, so keeping four characters turns 0.050000 into "0.05".
    // This holds for times below 10.
    for (const FiredEvent& e : f.events) names.push_back(e.event->function + "@" + std::to_string(e.event->time).substr(0, 4));
    return names;
}

struct StepCase {
    float dt;
    std::vector<std::string> expected;
};

TEST(Events, EachCrossingFiresOnceInOrder) {
    using ::testing::ElementsAre;
    auto anim = instanceFrom(oneState(kStepClip));
    ASSERT_TRUE(anim);
    // Time runs 0 -> 0.3 -> 0.6 -> 0.9 -> 1.2 (wrap) -> 1.2 (dt 0) -> 4.3 (three cycles at once).
    const StepCase steps[] = {
        {0.3f, {"Step@0.05"}},
        {0.3f, {"Shout@0.50"}},
        {0.3f, {}},
        {0.3f, {"Step@0.95", "Step@0.05"}},
        {0.0f, {}},
        {3.1f, {"Shout@0.50", "Step@0.95", "Step@0.05", "Shout@0.50", "Step@0.95", "Step@0.05", "Shout@0.50",
                "Step@0.95", "Step@0.05"}},
    };
    // All rows share one instance, so each step starts where the previous one stopped and the rows
    // can't be reordered. The last step, 1.2 to 4.3, fires 2 events left in its first cycle, 3 in
    // each of two full cycles and 1 after the final wrap: 9 in all.
    for (const StepCase& s : steps) EXPECT_EQ(fired(anim->update(s.dt)), s.expected) << "dt " << s.dt;
}

TEST(Events, StartTimeCountsAndNonLoopingClipsFireOnce) {
    auto anim = instanceFrom(oneState(R"({"length": 1, "events": [
        {"time": 0, "function": "Begin"}, {"time": 1, "function": "End"}]})", false));
    ASSERT_TRUE(anim);
    EXPECT_EQ(fired(anim->update(0.5f)), std::vector<std::string>{"Begin@0.00"});
    // 0.5 + 0.75 overshoots the length of 1, yet the event placed exactly at the end still fires,
    // once.
    EXPECT_EQ(fired(anim->update(0.75f)), std::vector<std::string>{"End@1.00"});
    EXPECT_TRUE(fired(anim->update(5.0f)).empty());
    anim->play("S", 0, 0.0f);  // replaying from the start reports the start again
    EXPECT_EQ(fired(anim->update(0.1f)), std::vector<std::string>{"Begin@0.00"});
}

TEST(Events, ArgumentsArriveWithTheirTypes) {
    auto anim = instanceFrom(oneState(kStepClip));
    ASSERT_TRUE(anim);
    const AnimationFrame& f = anim->update(0.96f);
    // Must be fatal, because the checks below index three events.
    ASSERT_EQ(f.events.size(), 3u);
    EXPECT_EQ(f.events[0].event->argument, EventArgument::String);
    EXPECT_EQ(f.events[0].event->stringValue, "left");
    EXPECT_EQ(f.events[1].event->argument, EventArgument::Int);
    EXPECT_EQ(f.events[1].event->intValue, 3);
    EXPECT_EQ(f.events[2].event->argument, EventArgument::Float);
    EXPECT_FLOAT_EQ(f.events[2].event->floatValue, 0.5f);
    EXPECT_EQ(f.events[0].layer, 0);
    EXPECT_FLOAT_EQ(f.events[0].weight, 1.0f);
}

TEST(Events, BlendTreeReportsOnlyItsHeaviestClip) {
    auto anim = instanceFrom(oneState(kStepClip));
    ASSERT_TRUE(anim);
    anim->play("Tree");
    anim->setFloat("Mix", 0.3f);  // c weighs 0.7
    // By 0.6 the step has also passed d's event at 0.5, which stays unreported because d weighs
    // only 0.3.
    EXPECT_EQ(fired(anim->update(0.6f)), (std::vector<std::string>{"Step@0.05", "Shout@0.50"}));
    anim->setFloat("Mix", 0.8f);  // d weighs 0.8
    // Restarting is needed: carrying on from 0.6 to 1.2 would never cross 0.5, and Other could not
    // fire.
    anim->play("Tree", 0, 0.0f);
    const AnimationFrame& f = anim->update(0.6f);
    EXPECT_EQ(fired(f), std::vector<std::string>{"Other@0.50"});
    EXPECT_NEAR(f.events[0].weight, 0.8f, 1e-5f);
}

TEST(Events, SilentLayerFiresNothing) {
    auto anim = instanceFrom(oneState(kStepClip));
    ASSERT_TRUE(anim);
    anim->setLayerWeight(0, 0);
    // The same step on a layer of full weight would cross the events at 0.05 and 0.5.
    EXPECT_TRUE(anim->update(0.6f).events.empty());
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
