/*
 * Checks line breaking, alignment, colouring and measuring of text against an atlas baked once at
 * 20 pixels. Expected positions are computed from the atlas's own advances, kerning and metrics,
 * so the tests do not depend on the exact widths of the font in use. Coordinates have y pointing
 * up: later lines have smaller baselines and the descent is negative.
 */
#include "platform/text/text_layout.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform {
namespace {

class TextLayoutTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        auto font = Font::load(defaultFontPath(std::string(FENNICK_SOURCE_DIR) + "/assets"), &error);
        ASSERT_TRUE(font) << error;
        auto baked = font->bake(20, &error);
        ASSERT_TRUE(baked) << error;
        atlas_ = new FontAtlas(std::move(*baked));
    }
    static void TearDownTestSuite() { delete atlas_; }

    static float advance(char32_t c) { return atlas_->glyph(c)->advance; }
    static float lineStep() { return atlas_->metrics.lineHeight(); }
    // Rebuilds a line from its slice of the shared glyph array. Spaces leave no glyph, so "aaa
    // bbb" reads back as "aaabbb". The cast to char keeps only ASCII intact.
    static std::string lineText(const TextLayout& l, std::size_t line) {
        std::string s;
        for (std::size_t i = 0; i < l.lines[line].glyphCount; ++i)
            s += static_cast<char>(l.glyphs[l.lines[line].firstGlyph + i].codepoint);
        return s;
    }
    static FontAtlas* atlas_;
};
FontAtlas* TextLayoutTest::atlas_ = nullptr;

TEST_F(TextLayoutTest, NewlinesStartLinesOneLineHeightApart) {
    TextStyle style;
    // Splits into "ab", "cd", an empty line and "x". The \r\n pair is a single break and the \r
    // leaves no glyph, while the empty line still takes up its place in l.lines.
    TextLayout l = layoutText(*atlas_, "ab\ncd\r\n\nx", style, {0, 0, 500, 200});
    ASSERT_EQ(l.lines.size(), 4u);
    EXPECT_EQ(lineText(l, 0), "ab");
    EXPECT_EQ(lineText(l, 1), "cd");
    EXPECT_EQ(l.lines[2].glyphCount, 0u);
    EXPECT_EQ(lineText(l, 3), "x");
    EXPECT_NEAR(l.lines[0].baseline - l.lines[1].baseline, lineStep(), 1.0f);
    EXPECT_NEAR(l.lines[0].baseline, 200 - atlas_->metrics.ascent, 1.0f);  // top aligned
}

TEST_F(TextLayoutTest, WrapsAtSpacesAndBreaksOverlongWords) {
    TextStyle style;
    style.wrap = true;
    // Room for "aaa bbb" but not "aaa bbb ccc".
    const float w = advance('a') * 3 + advance(' ') + advance('b') * 3 + 1;
    TextLayout l = layoutText(*atlas_, "aaa bbb ccc", style, {0, 0, w, 100});
    ASSERT_EQ(l.lines.size(), 2u);
    EXPECT_EQ(lineText(l, 0), "aaabbb");
    EXPECT_EQ(lineText(l, 1), "ccc");
    EXPECT_EQ(l.lines[1].left, 0.0f);  // the space at the break is dropped

    // With no space to break at, the word is cut wherever the next glyph no longer fits: ten
    // letters at four per line give 4, 4 and 2.
    TextLayout word = layoutText(*atlas_, "mmmmmmmmmm", style, {0, 0, advance('m') * 4 + 1, 100});
    ASSERT_EQ(word.lines.size(), 3u);
    EXPECT_EQ(lineText(word, 0), "mmmm");
    EXPECT_EQ(lineText(word, 2), "mm");
    for (const TextLine& line : word.lines) EXPECT_LE(line.width, advance('m') * 4 + 1);

    style.wrap = false;
    EXPECT_EQ(layoutText(*atlas_, "aaa bbb ccc", style, {0, 0, w, 100}).lines.size(), 1u);
}

TEST_F(TextLayoutTest, AlignsEachLineInTheBoxIgnoringTrailingSpaces) {
    struct Case {
        HAlign h;
        VAlign v;
    };
    // The box spans x from 100 to 400 and y from 50 to 170. Its offset from the origin would
    // expose a layout that ignores the box position.
    const Rect box{100, 50, 300, 120};
    for (Case c : {Case{HAlign::Left, VAlign::Top}, Case{HAlign::Center, VAlign::Middle},
                   Case{HAlign::Right, VAlign::Bottom}}) {
        TextStyle style;
        style.align = c.h;
        style.verticalAlign = c.v;
        TextLayout l = layoutText(*atlas_, "wide line\nab   ", style, box);
        ASSERT_EQ(l.lines.size(), 2u);
        for (const TextLine& line : l.lines) {
            float expected = c.h == HAlign::Left     ? box.x
                             : c.h == HAlign::Right ? box.x + box.width - line.width
                                                    : box.x + (box.width - line.width) / 2;
            // Just over half a unit, which admits a left edge rounded to a whole unit.
            EXPECT_NEAR(line.left, expected, 0.51f) << static_cast<int>(c.h);
        }
        // The three trailing spaces add nothing to the width. If they counted, right-aligned and
        // centred lines would sit too far left.
        EXPECT_NEAR(l.lines[1].width, advance('a') + advance('b') + atlas_->kerning('a', 'b'), 0.01f);
        float top = l.lines[0].baseline + atlas_->metrics.ascent;
        float bottom = l.lines[1].baseline + atlas_->metrics.descent;
        // The block reaches from the first line's ascent to the last line's descent. Top puts its
        // upper edge at 170, Bottom puts its lower edge at 50, and Middle puts its centre at 110.
        float expectedTop = c.v == VAlign::Top      ? box.y + box.height
                            : c.v == VAlign::Bottom ? box.y + (top - bottom)
                                                    : box.y + box.height / 2 + (top - bottom) / 2;
        EXPECT_NEAR(top, expectedTop, 1.0f) << static_cast<int>(c.v);
        EXPECT_NEAR(l.size.y, top - bottom, 1.0f);
    }
}

TEST_F(TextLayoutTest, MarkupColoursGlyphsOrShowsAsTextWhenOff) {
    TextStyle style;
    style.color = Color::white();
    TextLayout l = layoutText(*atlas_, "a<color=red>b</color>c", style, {0, 0, 300, 40});
    ASSERT_EQ(l.glyphs.size(), 3u);
    EXPECT_EQ(l.glyphs[0].color, Color::white());
    EXPECT_EQ(l.glyphs[1].color, Color(1, 0, 0, 1));
    EXPECT_EQ(l.glyphs[2].color, Color::white());

    style.richText = false;
    // With mark-up off each of the five characters, brackets included, becomes a glyph.
    TextLayout raw = layoutText(*atlas_, "a<b>c", style, {0, 0, 300, 40});
    EXPECT_EQ(raw.glyphs.size(), 5u);
}

TEST_F(TextLayoutTest, MeasureMatchesLayoutAndScalesWithSize) {
    TextStyle style;
    const char* text = "Health <color=green>100</color>\nAmmo 30 / 90";
    // Without a width argument the text is not wrapped, so it has to agree with a layout in a box
    // wide enough for both lines.
    Vec2 measured = measureText(*atlas_, text, style);
    TextLayout l = layoutText(*atlas_, text, style, {0, 0, 1000, 100});
    EXPECT_FLOAT_EQ(measured.x, l.size.x);
    EXPECT_FLOAT_EQ(measured.y, l.size.y);
    EXPECT_EQ(measureText(*atlas_, "", style).x, 0.0f);

    style.size = 40;  // twice the baked size
    Vec2 big = measureText(*atlas_, text, style);
    EXPECT_NEAR(big.x, measured.x * 2, 0.01f);
    EXPECT_NEAR(big.y, measured.y * 2, 0.01f);

    // Size 0 lays out at the baked size, so the limit below can use advance() unscaled.
    style.size = 0;
    Vec2 wrapped = measureText(*atlas_, "one two three four", style, advance('o') * 8);
    EXPECT_LE(wrapped.x, advance('o') * 8);
    EXPECT_GT(wrapped.y, measured.y);  // more than two lines
}

TEST_F(TextLayoutTest, MalformedUtf8LaysOutAsReplacementGlyphs) {
    TextStyle style;
    // The length is given explicitly. 0xff can never occur in UTF-8, and 0xc3 opens a two-byte
    // sequence that "z" does not continue. Each bad byte becomes one U+FFFD, and "z" must not be
    // swallowed with the second.
    TextLayout l = layoutText(*atlas_, std::string("a\xff\xc3z", 4), style, {0, 0, 300, 40});
    ASSERT_EQ(l.glyphs.size(), 4u);
    EXPECT_EQ(l.glyphs[1].codepoint, 0xFFFDu);
    EXPECT_EQ(l.glyphs[3].codepoint, U'z');
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
