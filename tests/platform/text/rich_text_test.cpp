/*
 * Checks the mark-up functions from plain string input: one strips tags, one splits text into
 * coloured runs and one reads a colour value. The shared rule is that a tag counts only when its
 * name and value are understood; otherwise its characters stay in the text.
 */
#include "platform/text/rich_text.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform {
namespace {

struct StripCase {
    const char* input;
    const char* stripped;
};

class StripRichText : public ::testing::TestWithParam<StripCase> {};

TEST_P(StripRichText, RemovesRecognisedTagsOnly) {
    EXPECT_EQ(stripRichText(GetParam().input), GetParam().stripped);
}

// Tag names match in either case, so <Color=red> may be closed by </color>, and an unclosed colour
// simply runs to the end. When an opening tag is refused for its value, as in <color=notacolour>,
// its closing tag stays literal too.
INSTANTIATE_TEST_SUITE_P(
    Cases, StripRichText,
    ::testing::Values(
        StripCase{"plain text", "plain text"},
        StripCase{"(Weapon) <color=red>Missing component</color> [AttackSpawnPoint]",
                  "(Weapon) Missing component [AttackSpawnPoint]"},
        StripCase{"<Color=red>Missing component</color> [This camera]", "Missing component [This camera]"},
        StripCase{"(Enemy) <color=red>Missing components [AttackSpawnPoint]</Color>. Add it",
                  "(Enemy) Missing components [AttackSpawnPoint]. Add it"},
        StripCase{"<color=#ff8000>hex</color> <color=#11223344>alpha</color>", "hex alpha"},
        StripCase{"<b>bold</b> <i>it</i> <size=20>big</size>", "bold it big"},
        StripCase{"<color=red>outer <color=blue>inner</color> back</color>", "outer inner back"},
        StripCase{"open <color=yellow>to the end", "open to the end"},
        // Not mark-up: stays literally.
        StripCase{"a < b and c > d", "a < b and c > d"},
        StripCase{"<unknown>x</unknown>", "<unknown>x</unknown>"},
        StripCase{"<color=notacolour>x</color>", "<color=notacolour>x</color>"},
        StripCase{"stray </color> close", "stray </color> close"},
        StripCase{"<size=big>x</size>", "<size=big>x</size>"},
        StripCase{"<color=red", "<color=red"}));

TEST(ParseRichText, GivesOneRunPerColourWithNestingRestoringTheOuterColour) {
    const Color base = Color::white();
    // The colours in force go base, red, blue, red, base. Closing blue returns to the enclosing
    // red for "d", not to the base colour.
    auto runs = parseRichText("a<color=red>b<color=#0000ff>c</color>d</color>e", base);
    ASSERT_EQ(runs.size(), 5u);
    EXPECT_EQ(runs[0].text, "a");
    EXPECT_EQ(runs[0].color, base);
    EXPECT_EQ(runs[1].text, "b");
    EXPECT_EQ(runs[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(runs[2].text, "c");
    EXPECT_EQ(runs[2].color, Color(0, 0, 1, 1));
    EXPECT_EQ(runs[3].color, Color(1, 0, 0, 1));
    EXPECT_EQ(runs[4].color, base);
}

TEST(ParseRichText, MergesNeighbouringRunsOfTheSameColour) {
    // Bold and italic tags disappear without splitting the text, so the three pieces share one
    // colour and join up.
    auto runs = parseRichText("<b>x</b>y<i>z</i>", Color::black());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].text, "xyz");
}

TEST(ParseMarkupColor, NamesAndHexForms) {
    EXPECT_EQ(parseMarkupColor("RED"), Color(1, 0, 0, 1));
    auto grey = parseMarkupColor("grey");
    ASSERT_TRUE(grey);
    // 128 / 255 is about 0.502; the tolerance of 1e-6 would reject a plain 0.5.
    EXPECT_NEAR(grey->r, 128 / 255.0f, 1e-6);
    auto half = parseMarkupColor("#00ff0080");
    ASSERT_TRUE(half);
    EXPECT_NEAR(half->a, 128 / 255.0f, 1e-6);
    // Five digits fit no accepted length, while the next value has six characters but ends in a
    // non-hex one.
    EXPECT_FALSE(parseMarkupColor("#12345"));
    EXPECT_FALSE(parseMarkupColor("#12345g"));
    EXPECT_FALSE(parseMarkupColor(""));
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
