#pragma once
// Navigation queries of a scene and the carving obstacle component.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/reflection.hpp"
#include "platform/scene.hpp"

namespace Halvenmark::Fennick::Platform {

class Navigation {
public:
    // The nearest point on the scene's navigation mesh within `maxDistance` (all areas).
    static bool samplePosition(Scene& scene, const Vec3& position, float maxDistance, Vec3& hit);
};

FENNICK_ENUM(ObstacleShape, Box, Capsule)

// Cuts the navigation mesh where it stands, and follows its object.
class CarvingObstacle : public Component {
public:
    ObstacleShape shape = ObstacleShape::Capsule;
    Vec3 center{0};
    Vec3 size{1};       // box
    float radius = 0.5f;  // capsule
    float height = 2;     // capsule
    bool carve = true;
    FENNICK_FIELDS(shape, center, size, radius, height, carve)
};

}  // namespace Halvenmark::Fennick::Platform
