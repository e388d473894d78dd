#pragma once
// Text layout: a UTF-8 string (optionally with colour mark-up) laid out in a
// box into glyph quads with atlas uv, ready for the interface draw list.
//
// Pixels, y up, box origin at its bottom-left corner. Lines break at '\n'
// and, when wrapping, at the last space that keeps the line inside the box
// width (a single word wider than the box breaks between characters). Spaces
// where a wrapped line breaks are dropped, and trailing spaces never count
// toward a line's width, so alignment looks at the visible text. Text taller
// than the box overflows it (nothing is cut); clipping is the draw list's job.

#include "platform/math.hpp"
#include "platform/text/font.hpp"

#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

enum class HAlign { Left, Center, Right };
enum class VAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 0;  // pixel size; 0 uses the atlas's baked size (other sizes scale its glyphs)
    Color color = Color::white();
    HAlign align = HAlign::Left;
    VAlign verticalAlign = VAlign::Top;
    bool wrap = false;        // wrap at the box width
    float lineSpacing = 1.0f;  // multiple of the font's line height
    bool richText = true;      // interpret colour mark-up; false shows tags as text
};

struct GlyphQuad {
    Rect rect;  // pixels, y up
    Rect uv;    // atlas, v up
    Color color;
    char32_t codepoint = 0;
};

struct TextLine {
    std::size_t firstGlyph = 0;  // index into TextLayout::glyphs
    std::size_t glyphCount = 0;
    float width = 0;     // visible width, trailing spaces excluded
    float baseline = 0;  // y of the baseline
    float left = 0;      // x where the line starts after alignment
};

struct TextLayout {
    std::vector<GlyphQuad> glyphs;  // visible glyphs only (no quads for spaces)
    std::vector<TextLine> lines;
    Vec2 size{0};  // widest line, height of the line block
};

TextLayout layoutText(const FontAtlas& atlas, std::string_view text, const TextStyle& style, const Rect& box);

// Size of the laid-out text: widest line and height of the line block.
// `wrapWidth` > 0 wraps at that width (style.wrap is ignored here).
Vec2 measureText(const FontAtlas& atlas, std::string_view text, const TextStyle& style, float wrapWidth = 0);

}  // namespace Halvenmark::Fennick::Platform
