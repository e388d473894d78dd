/*
 * Turns line and trail components into strips appended to the frame's line list. A line reads its
 * points from its own field; a trail samples its object's path in the late-frame step and turns
 * the kept points into a strip when drawn. Both share the helpers for material, blend and colour,
 * so the strip carries the common settings and each point its own width and tint. Drawing leaves
 * the components unchanged.
 */
#include "platform/render_scene/frame_context.hpp"

#include "platform/registration.hpp"
#include "platform/render_scene/lines.hpp"
#include "platform/runtime.hpp"

namespace Halvenmark::Fennick::Platform {
namespace {

Color operator*(const Color& a, const Color& b) { return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a}; }

LineStrip stripOf(const Renderable& r, FrameContext& context) {
    // The tint is white because tinted() multiplies in the material's and renderer's colours per
    // point; only texture, blend and queue are taken from here.
    const DrawMaterial m = drawMaterial(r.material.get(), Color::white(), context);
    LineStrip strip;
    strip.texture = m.texture;
    strip.blend = blendedMode(m);
    strip.layer = r.object().layer();
    strip.renderQueue = m.renderQueue >= 0 ? m.renderQueue : 3000;
    return strip;
}

// The colour at `t` (0 at the start, 1 at the end) through the material's and renderer's tints.
Color tinted(const Color& start, const Color& end, float t, const Renderable& r) {
    const Color base = r.material ? r.material->color * r.color : r.color;
    return lerp(start, end, t) * base;
}

}  // namespace

// ---- Lines ---------------------------------------------------------------------------------
void LineRenderer::setPositionCount(int count) { positions.resize(static_cast<std::size_t>(std::max(count, 0)), Vec3(0)); }

void LineRenderer::setPosition(int index, const Vec3& position) {
    if (index >= 0 && index < positionCount()) positions[static_cast<std::size_t>(index)] = position;
}

Vec3 LineRenderer::getPosition(int index) const {
    return index >= 0 && index < positionCount() ? positions[static_cast<std::size_t>(index)] : Vec3(0);
}

void LineRenderer::draw(FrameContext& context) const {
    if (positions.size() < 2) return;
    LineStrip strip = stripOf(*this, context);
    strip.loop = loop;
    strip.points.reserve(positions.size());
    const Mat4& world = transform().localToWorldMatrix();
    // At least 1 after the size check above, so the division is defined: three points get t = 0,
    // 0.5 and 1 whatever their spacing.
    const float last = static_cast<float>(positions.size() - 1);
    for (std::size_t i = 0; i < positions.size(); ++i) {
        const float t = static_cast<float>(i) / last;
        LinePoint p;
        p.position = useWorldSpace ? positions[i] : Vec3(world * Vec4(positions[i], 1));
        p.width = lerpUnclamped(startWidth, endWidth, t) * widthMultiplier;
        p.color = tinted(startColor, endColor, t, *this);
        strip.points.push_back(p);
    }
    context.frame.lines.push_back(std::move(strip));
}

// ---- Trails --------------------------------------------------------------------------------
void TrailRenderer::onEnable() {
    Renderable::onEnable();
    // Without this, a trail enabled again elsewhere would stretch from its old place.
    points_.clear();
    hadTrail_ = false;
}

void TrailRenderer::onLateFrame() {
    const double now = Component::time().time;
    std::erase_if(points_, [&](const Point& p) { return now - p.time > trailTime; });
    const Vec3 here = transform().position();
    // Measured from the last kept point, not the last frame, so slow movement adds up: at 0.04 a
    // frame and a minimum of 0.1, the third frame records.
    if (emitting && (points_.empty() || glm::length(here - points_.back().position) >= minVertexDistance))
        points_.push_back({here, now});
    // Keeps autodestruct away from an object that has not moved yet, which also holds a single
    // point.
    if (points_.size() >= 2) hadTrail_ = true;
    // Everything but the point where the object rests has faded.
    if (autodestruct && hadTrail_ && points_.size() <= 1) {
        points_.clear();
        destroy(&object());
    }
}

void TrailRenderer::draw(FrameContext& context) const {
    if (points_.empty()) return;
    const Vec3 head = transform().position();
    // A head lying on the newest point would only add a zero-length segment.
    const bool headIsLast = glm::length(head - points_.back().position) < 1e-6f;
    const std::size_t count = points_.size() + (headIsLast ? 0 : 1);
    if (count < 2) return;
    LineStrip strip = stripOf(*this, context);
    strip.points.reserve(count);
    const double now = Component::time().time;
    const float span = std::max(trailTime, 1e-4f);
    // Oldest first; t runs from 0 at the object to 1 at the end of the trail.
    const auto add = [&](const Vec3& position, double recorded) {
        // With trailTime 5, a point 2 seconds old gets t = 0.4, and widths 1 to 0 give 0.6.
        const float t = clamp01(static_cast<float>(now - recorded) / span);
        LinePoint p;
        p.position = position;
        p.width = lerpUnclamped(startWidth, endWidth, t) * widthMultiplier;
        p.color = tinted(startColor, endColor, t, *this);
        strip.points.push_back(p);
    };
    for (const Point& p : points_) add(p.position, p.time);
    if (!headIsLast) add(head, now);
    context.frame.lines.push_back(std::move(strip));
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::LineRenderer)
FENNICK_COMPONENT(Halvenmark::Fennick::Platform::TrailRenderer)
