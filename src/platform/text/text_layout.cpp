/*
 * Places text in a box as glyph quads, or just measures it. Text is first decoded into a flat list
 * of coloured characters with the mark-up gone, and breakLines then cuts that list into index
 * ranges with their visible widths. layoutText aligns each range and walks it again to emit quads,
 * while measureText stops at the ranges. Both use the same Measurer and line breaker, so a
 * measured size matches the layout for the same style and wrap width.
 */
#include "platform/text/text_layout.hpp"

#include "platform/text/rich_text.hpp"
#include "platform/text/utf8.hpp"

#include <cmath>

namespace Halvenmark::Fennick::Platform {
namespace {

struct Char {
    char32_t cp;
    Color color;
};

struct LineSpan {
    std::size_t begin = 0, end = 0;  // [begin, end) into the character list
    float width = 0;
};

std::vector<Char> decode(std::string_view text, const TextStyle& style) {
    std::vector<Char> chars;
    const auto append = [&](std::string_view s, Color c) {
        for (std::size_t pos = 0; pos < s.size();) {
            char32_t cp = decodeUtf8(s, pos);
            // Dropping '\r' makes "\r\n" behave as a single line break.
            if (cp != U'\r') chars.push_back({cp, c});
        }
    };
    if (style.richText)
        for (const TextRun& run : parseRichText(text, style.color)) append(run.text, run.color);
    else
        append(text, style.color);
    return chars;
}

bool isSpace(char32_t cp) { return cp == U' ' || cp == U'\t' || cp == 0xA0; }

class Measurer {
public:
    Measurer(const FontAtlas& atlas, float scale) : atlas_(atlas), scale_(scale) {}
    float advance(char32_t cp) const {
        // A tab is a fixed four spaces wide, not a jump to a tab stop.
        if (cp == U'\t') return advance(U' ') * 4;
        const GlyphInfo* g = atlas_.glyph(cp);
        // The atlas returns nullptr when it has neither the character nor '?'; such characters
        // take no room.
        return g ? g->advance * scale_ : 0.0f;
    }
    float kern(char32_t a, char32_t b) const { return atlas_.kerning(a, b) * scale_; }

private:
    const FontAtlas& atlas_;
    float scale_;
};

// Visible width of chars[begin, end): pen travel up to the last non-space.
float visibleWidth(const std::vector<Char>& chars, std::size_t begin, std::size_t end, const Measurer& m) {
    float pen = 0, width = 0;
    for (std::size_t i = begin; i < end; ++i) {
        if (i > begin) pen += m.kern(chars[i - 1].cp, chars[i].cp);
        pen += m.advance(chars[i].cp);
        // Spaces move the pen, but the width follows only at the next visible character. With 10
        // px advances and no kerning, "ab  " leaves the pen at 40 and the width at 20.
        if (!isSpace(chars[i].cp)) width = pen;
    }
    return width;
}

// Returns at least one line even for empty text, which layoutText relies on when it computes
// spans.size() - 1. Text ending in '\n' gets a final empty line.
std::vector<LineSpan> breakLines(const std::vector<Char>& chars, const Measurer& m, float wrapWidth) {
    std::vector<LineSpan> lines;
    std::size_t begin = 0;
    const auto finish = [&](std::size_t end) {
        lines.push_back({begin, end, visibleWidth(chars, begin, end, m)});
    };
    float pen = 0;
    std::size_t lastBreak = std::string_view::npos;  // index just after a space
    for (std::size_t i = 0; i < chars.size(); ++i) {
        const char32_t cp = chars[i].cp;
        if (cp == U'\n') {
            finish(i);
            begin = i + 1;
            pen = 0;
            lastBreak = std::string_view::npos;
            continue;
        }
        float step = m.advance(cp) + (i > begin ? m.kern(chars[i - 1].cp, cp) : 0.0f);
        // Spaces never trigger a wrap, since they may hang past the edge. i > begin keeps at least
        // one character on each line, so even a tiny width makes progress. The small tolerance
        // absorbs float rounding when text is wrapped at exactly its measured width.
        if (wrapWidth > 0 && !isSpace(cp) && i > begin && pen + step > wrapWidth + 1e-3f) {
            // At wrap width 50 with 10 px characters and no kerning, "ab cdef" overflows at 'e'
            // (index 5). lastBreak is 3, so the first line is [0, 2) and the next starts at 'c'.
            // Without a space to break at, the cut falls right before the current character.
            std::size_t cut = lastBreak != std::string_view::npos ? lastBreak : i;
            // Drop the spaces where the line breaks.
            std::size_t end = cut;
            while (end > begin && isSpace(chars[end - 1].cp)) --end;
            finish(end);
            begin = cut;
            while (begin < i && isSpace(chars[begin].cp)) ++begin;
            lastBreak = std::string_view::npos;
            pen = 0;
            // The characters between the cut and i move to the new line, so the pen is measured
            // again from there: 20 for "cd" in that example.
            for (std::size_t j = begin; j < i; ++j)
                pen += m.advance(chars[j].cp) + (j > begin ? m.kern(chars[j - 1].cp, chars[j].cp) : 0.0f);
            // If the current character now starts the line, its kerning against the previous one
            // no longer applies.
            step = m.advance(cp) + (i > begin ? m.kern(chars[i - 1].cp, cp) : 0.0f);
        }
        pen += step;
        if (isSpace(cp)) lastBreak = i + 1;
    }
    finish(chars.size());
    return lines;
}

float scaleFor(const FontAtlas& atlas, const TextStyle& style) {
    // Size 24 on an atlas baked at 16 gives 1.5.
    return style.size > 0 && atlas.pixelSize > 0 ? style.size / atlas.pixelSize : 1.0f;
}

float blockHeight(const FontAtlas& atlas, float scale, float lineStep, std::size_t lineCount) {
    if (lineCount == 0) return 0;
    // Line spacing counts only between baselines. With ascent 12, descent -4 and step 20, three
    // lines are 16 + 40 = 56 high.
    return (atlas.metrics.ascent - atlas.metrics.descent) * scale + lineStep * static_cast<float>(lineCount - 1);
}

}  // namespace

TextLayout layoutText(const FontAtlas& atlas, std::string_view text, const TextStyle& style, const Rect& box) {
    TextLayout out;
    const float scale = scaleFor(atlas, style);
    const Measurer m(atlas, scale);
    const std::vector<Char> chars = decode(text, style);
    // Width 0 turns wrapping off, leaving only the breaks at '\n'.
    const std::vector<LineSpan> spans = breakLines(chars, m, style.wrap ? box.width : 0.0f);

    const float ascent = atlas.metrics.ascent * scale;
    const float descent = atlas.metrics.descent * scale;
    const float lineStep = atlas.metrics.lineHeight() * scale * style.lineSpacing;
    const float height = blockHeight(atlas, scale, lineStep, spans.size());
    float firstBaseline = 0;
    switch (style.verticalAlign) {
        case VAlign::Top: firstBaseline = box.y + box.height - ascent; break;
        // In a box from y = 0 to 100, one line with ascent 12 and descent -4 gets baseline 50 + 8
        // - 12 = 46 and covers 42 to 58.
        case VAlign::Middle: firstBaseline = box.y + box.height * 0.5f + height * 0.5f - ascent; break;
        case VAlign::Bottom:
            // Puts the last line's descent on the bottom edge, then climbs one step for each line
            // above it.
            firstBaseline = box.y - descent + lineStep * static_cast<float>(spans.size() - 1);
            break;
    }

    float widest = 0;
    for (std::size_t li = 0; li < spans.size(); ++li) {
        const LineSpan& span = spans[li];
        TextLine line;
        line.width = span.width;
        widest = std::max(widest, span.width);
        float left = box.x;
        if (style.align == HAlign::Center) left = box.x + (box.width - span.width) * 0.5f;
        else if (style.align == HAlign::Right) left = box.x + box.width - span.width;
        // Whole-pixel pen origins keep baked glyphs crisp.
        line.left = std::round(left);
        // Rounds from the exact first baseline each time, so errors do not build up. A step of
        // 20.4 from 0 gives -20, -41, -61.
        line.baseline = std::round(firstBaseline - lineStep * static_cast<float>(li));
        line.firstGlyph = out.glyphs.size();
        float pen = line.left;
        for (std::size_t i = span.begin; i < span.end; ++i) {
            const char32_t cp = chars[i].cp;
            if (i > span.begin) pen += m.kern(chars[i - 1].cp, cp);
            // A tab is kept away from the atlas, where a missing glyph would turn into a visible
            // '?'.
            const GlyphInfo* g = cp == U'\t' ? nullptr : atlas.glyph(cp);
            if (g && g->box.width > 0 && g->box.height > 0) {
                GlyphQuad q;
                q.rect = {pen + g->box.x * scale, line.baseline + g->box.y * scale, g->box.width * scale,
                          g->box.height * scale};
                q.uv = g->uv;
                q.color = chars[i].color;
                q.codepoint = cp;
                out.glyphs.push_back(q);
            }
            // Runs even when no quad was emitted, so spaces and tabs still take up room.
            pen += m.advance(cp);
        }
        line.glyphCount = out.glyphs.size() - line.firstGlyph;
        out.lines.push_back(line);
    }
    out.size = {widest, height};
    return out;
}

Vec2 measureText(const FontAtlas& atlas, std::string_view text, const TextStyle& style, float wrapWidth) {
    const float scale = scaleFor(atlas, style);
    const Measurer m(atlas, scale);
    const std::vector<LineSpan> spans = breakLines(decode(text, style), m, wrapWidth);
    float widest = 0;
    for (const LineSpan& s : spans) widest = std::max(widest, s.width);
    const float lineStep = atlas.metrics.lineHeight() * scale * style.lineSpacing;
    return {widest, blockHeight(atlas, scale, lineStep, spans.size())};
}

}  // namespace Halvenmark::Fennick::Platform
