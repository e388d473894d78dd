#pragma once
// The interface draw list: what a screen-space (or world-space) canvas draws,
// in painter's order. Plain data, no GL or SDL, so the headless interface
// model can build it and tests can inspect it.
//
// Coordinates are canvas pixels with the origin at the bottom-left and y up;
// for the screen canvas these are window pixels. uv have v = 0 at the bottom
// of the image. Nine-slice and filled images arrive as several quads.
//
// Clipping: pushClipRect / pushCircleMask / popClip keep a stack; each quad
// records the clip in force when it was added. Nested rectangles intersect;
// a circle mask (a round minimap) applies together with the current rectangle.

#include "platform/math.hpp"
#include "platform/render/render_ids.hpp"

#include <array>
#include <cstdint>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct TextLayout;

struct UiClip {
    bool hasRect = false;
    Rect rect;
    float circleRadius = 0;  // > 0: only pixels inside the circle are drawn
    Vec2 circleCenter{0};
};

struct UiQuad {
    std::array<Vec2, 4> corners;  // bottom-left, bottom-right, top-right, top-left
    std::array<Vec2, 4> uvs;
    Color color = Color::white();
    TextureId texture = 0;  // 0 = plain colour
    std::uint32_t clip = 0;  // index into UiDrawList::clips()
};

class UiDrawList {
public:
    UiDrawList() { clear(); }

    // Keeps the storage for the next frame.
    void clear();

    // ---- Quads --------------------------------------------------------------------
    void addQuad(UiQuad quad);  // takes the current clip
    void addRect(const Rect& rect, const Color& color, TextureId texture = 0, const Rect& uv = {0, 0, 1, 1});
    // A rectangle of `size` centred on `center`, turned `degrees` counter-clockwise.
    void addRotatedRect(const Vec2& center, const Vec2& size, float degrees, const Color& color,
                        TextureId texture = 0, const Rect& uv = {0, 0, 1, 1});
    // Glyph quads of laid-out text; `offset` moves the whole layout. Glyph
    // colours are multiplied by `tint`.
    void addText(const TextLayout& layout, TextureId atlas, const Vec2& offset = {0, 0},
                 const Color& tint = Color::white());

    // ---- Clipping -----------------------------------------------------------------
    void pushClipRect(const Rect& rect);
    void pushCircleMask(const Vec2& center, float radius);
    void popClip();  // popping past the bottom does nothing

    const std::vector<UiQuad>& quads() const { return quads_; }
    const std::vector<UiClip>& clips() const { return clips_; }  // clips()[0] = none
    bool empty() const { return quads_.empty(); }

private:
    std::vector<UiQuad> quads_;
    std::vector<UiClip> clips_;
    std::vector<std::uint32_t> stack_;  // indices into clips_
};

}  // namespace Halvenmark::Fennick::Platform
