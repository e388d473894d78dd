#pragma once
// Line and trail renderers: camera-facing ribbons whose width and colour run
// from a start value to an end value along the line (the texture stretches
// along it once). Blending comes from the material (alpha blending when it
// names none).

#include "platform/render_scene/renderers.hpp"

#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Lines ---------------------------------------------------------------------------------
class LineRenderer : public Renderable {
public:
    std::vector<Vec3> positions;
    bool useWorldSpace = true;  // false: positions are in the object's space
    bool loop = false;
    float startWidth = 1;
    float endWidth = 1;
    float widthMultiplier = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    FENNICK_FIELDS_EXTEND(Renderable, positions, useWorldSpace, loop, startWidth, endWidth, widthMultiplier,
                          startColor, endColor)

    int positionCount() const { return static_cast<int>(positions.size()); }
    // New positions start at the origin.
    void setPositionCount(int count);
    // Indices outside the line are ignored (reading one gives the origin).
    void setPosition(int index, const Vec3& position);
    Vec3 getPosition(int index) const;

    void draw(FrameContext& context) const override;
};

// ---- Trails --------------------------------------------------------------------------------
// The path its object took during the last `trailTime` seconds (scaled time),
// sampled after all per-frame work whenever the object moved at least
// `minVertexDistance`. The start values apply at the object, the end values
// at the oldest point. With autodestruct the object is destroyed once its
// trail has faded after it stopped moving.
class TrailRenderer : public Renderable {
public:
    float trailTime = 5;
    float minVertexDistance = 0.1f;
    float startWidth = 1;
    float endWidth = 0;
    float widthMultiplier = 1;
    Color startColor = Color::white();
    Color endColor = Color::white();
    bool emitting = true;
    bool autodestruct = false;
    FENNICK_FIELDS_EXTEND(Renderable, trailTime, minVertexDistance, startWidth, endWidth, widthMultiplier,
                          startColor, endColor, emitting, autodestruct)

    void clear() { points_.clear(); }
    // Points kept, the object's current position not counted.
    int pointCount() const { return static_cast<int>(points_.size()); }

    void onEnable() override;
    void onLateFrame() override;
    void draw(FrameContext& context) const override;

private:
    struct Point {
        Vec3 position;
        double time;  // scaled time when it was recorded
    };
    std::vector<Point> points_;  // oldest first
    bool hadTrail_ = false;  // has held two points or more
};

}  // namespace Halvenmark::Fennick::Platform
