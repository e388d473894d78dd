/*
 * Builds a flat list of quads in paint order and the clip records they point to. The add methods
 * end in addQuad(), which stamps a quad with the top of the clip stack. A push appends an adjusted
 * copy of the current clip, and a pop shortens only the stack, so indices in earlier quads stay
 * valid.
 */
#include "platform/render/draw_list.hpp"

#include "platform/text/text_layout.hpp"

namespace Halvenmark::Fennick::Platform {
namespace {

std::array<Vec2, 4> rectCorners(const Rect& r) {
    return {Vec2(r.x, r.y), Vec2(r.x + r.width, r.y), Vec2(r.x + r.width, r.y + r.height), Vec2(r.x, r.y + r.height)};
}

Color multiply(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

}  // namespace

void UiDrawList::clear() {
    quads_.clear();
    // An empty stack refers to entry 0, so it must exist before anything is added.
    clips_.assign(1, UiClip{});
    stack_.clear();
}

void UiDrawList::addQuad(UiQuad quad) {
    quad.clip = stack_.empty() ? 0 : stack_.back();
    quads_.push_back(quad);
}

void UiDrawList::addRect(const Rect& rect, const Color& color, TextureId texture, const Rect& uv) {
    addQuad({rectCorners(rect), rectCorners(uv), color, texture, 0});
}

void UiDrawList::addRotatedRect(const Vec2& center, const Vec2& size, float degrees, const Color& color,
                                TextureId texture, const Rect& uv) {
    const float c = std::cos(degrees * kDeg2Rad), s = std::sin(degrees * kDeg2Rad);
    const Vec2 h = size * 0.5f;
    const Vec2 local[4] = {{-h.x, -h.y}, {h.x, -h.y}, {h.x, h.y}, {-h.x, h.y}};
    UiQuad q{{}, rectCorners(uv), color, texture, 0};
    // Rotates about the centre before moving: at 90 degrees the local point (1, 0) becomes (0, 1).
    for (int i = 0; i < 4; ++i) q.corners[i] = center + Vec2(local[i].x * c - local[i].y * s, local[i].x * s + local[i].y * c);
    addQuad(q);
}

void UiDrawList::addText(const TextLayout& layout, TextureId atlas, const Vec2& offset, const Color& tint) {
    for (const GlyphQuad& g : layout.glyphs) {
        Rect r = g.rect;
        r.x += offset.x;
        r.y += offset.y;
        addQuad({rectCorners(r), rectCorners(g.uv), multiply(g.color, tint), atlas, 0});
    }
}

void UiDrawList::pushClipRect(const Rect& rect) {
    UiClip clip = clips_[stack_.empty() ? 0 : stack_.back()];
    if (clip.hasRect) {
        const Vec2 mn = glm::max(clip.rect.min(), rect.min());
        // Rectangles that don't meet collapse to zero size instead of a negative one: x spans
        // 0..10 and 20..30 give mn 20, mx 20 and width 0.
        const Vec2 mx = glm::max(glm::min(clip.rect.max(), rect.max()), mn);
        clip.rect = {mn.x, mn.y, mx.x - mn.x, mx.y - mn.y};
    } else {
        clip.rect = rect;
        clip.hasRect = true;
    }
    clips_.push_back(clip);
    stack_.push_back(static_cast<std::uint32_t>(clips_.size() - 1));
}

void UiDrawList::pushCircleMask(const Vec2& center, float radius) {
    UiClip clip = clips_[stack_.empty() ? 0 : stack_.back()];
    clip.circleCenter = center;
    // Radius 0 means no mask, so zero or less is raised to a tiny circle. An inner mask replaces
    // the outer circle.
    clip.circleRadius = std::max(radius, 1e-3f);
    clips_.push_back(clip);
    stack_.push_back(static_cast<std::uint32_t>(clips_.size() - 1));
}

void UiDrawList::popClip() {
    if (!stack_.empty()) stack_.pop_back();
}

}  // namespace Halvenmark::Fennick::Platform
