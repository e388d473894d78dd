#pragma once
// Triangle soup to bake a navigation mesh from: the component layer adds the
// scene's static colliders here. Every helper keeps the winding convention
// of NavBuildSettings (front face cross(b - a, c - a)).

#include "platform/math.hpp"

#include <cstdint>
#include <span>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct NavGeometry {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;

    // A solid box, faces pointing out.
    void addBox(const Vec3& centre, const Vec3& size, const Quat& rotation = identityQuat());
    // Mesh triangles placed by a pose and lossy scale; a mirroring scale keeps
    // the faces pointing the way they did. Refuses (adds nothing) when an
    // index is out of range or the count is not a whole number of triangles.
    bool addTriangles(std::span<const Vec3> meshVertices, std::span<const std::uint32_t> meshIndices,
                      const Vec3& position = Vec3(0), const Quat& rotation = identityQuat(),
                      const Vec3& scale = Vec3(1));
    void clear();
};

}  // namespace Halvenmark::Fennick::Platform
