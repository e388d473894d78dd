/*
 * Appends boxes and indexed meshes to one shared vertex list and one index list. Each piece takes
 * the vertex count before it appends as the base for its own indices, so pieces can follow one
 * another in any order.
 */
#include "platform/navigation/nav_geometry.hpp"

namespace Halvenmark::Fennick::Platform {

void NavGeometry::addBox(const Vec3& centre, const Vec3& size, const Quat& rotation) {
    // A mirroring scale can hand in a negative size; without abs the corners would swap sides and
    // the faces turn inward.
    Vec3 half = glm::abs(size) * 0.5f;
    Quat q = glm::normalize(rotation);
    auto base = static_cast<std::uint32_t>(vertices.size());
    for (int i = 0; i < 8; ++i)
        vertices.push_back(centre + q * Vec3(i & 1 ? half.x : -half.x, i & 2 ? half.y : -half.y,
                                             i & 4 ? half.z : -half.z));
    // Corner i has bit 0 for +x, bit 1 for +y, bit 2 for +z.
    static constexpr std::uint32_t kFaces[6][4] = {{0, 2, 3, 1}, {4, 5, 7, 6}, {0, 1, 5, 4},
                                                   {2, 6, 7, 3}, {0, 4, 6, 2}, {1, 3, 7, 5}};
    for (const auto& f : kFaces)
        for (std::uint32_t k : {f[0], f[1], f[2], f[0], f[2], f[3]}) indices.push_back(base + k);
}

bool NavGeometry::addTriangles(std::span<const Vec3> meshVertices, std::span<const std::uint32_t> meshIndices,
                               const Vec3& position, const Quat& rotation, const Vec3& scale) {
    if (meshIndices.size() % 3 != 0) return false;
    // All indices are checked before the first push, so a refusal leaves both lists as they were.
    for (std::uint32_t i : meshIndices)
        if (i >= meshVertices.size()) return false;
    Quat q = glm::normalize(rotation);
    auto base = static_cast<std::uint32_t>(vertices.size());
    for (const Vec3& v : meshVertices) vertices.push_back(position + q * (v * scale));
    // An odd number of negative axes flips the winding, so the last two corners trade places:
    // scale (-1, 1, 1) turns 0 1 2 into 0 2 1, while (-1, -1, 1) changes nothing.
    bool mirrored = scale.x * scale.y * scale.z < 0;
    for (std::size_t i = 0; i + 2 < meshIndices.size(); i += 3) {
        indices.push_back(base + meshIndices[i]);
        indices.push_back(base + meshIndices[mirrored ? i + 2 : i + 1]);
        indices.push_back(base + meshIndices[mirrored ? i + 1 : i + 2]);
    }
    return true;
}

void NavGeometry::clear() {
    vertices.clear();
    indices.clear();
}

}  // namespace Halvenmark::Fennick::Platform
