#pragma once
// Handles of renderer resources. Plain numbers so that headless code can keep
// them in frame descriptions; the renderer hands them out and 0 means none.

#include <cstdint>

namespace Halvenmark::Fennick::Platform {

using TextureId = std::uint32_t;  // also names render textures
using MeshId = std::uint32_t;

// Meshes every renderer has from the start, under these fixed ids:
//   Box      1 x 1 x 1 centred on the origin
//   Sphere   diameter 1
//   Capsule  radius 0.5, height 2 along y
//   Cylinder radius 0.5, height 2 along y
//   Plane    10 x 10 in x/z, facing +y, 10 x 10 cells
//   Quad     1 x 1 in x/y, facing -z (toward a camera looking along +z)
enum class BuiltinMesh : MeshId { Box = 1, Sphere, Capsule, Cylinder, Plane, Quad };
inline constexpr MeshId kBuiltinMeshCount = 6;
inline constexpr MeshId meshId(BuiltinMesh m) { return static_cast<MeshId>(m); }

}  // namespace Halvenmark::Fennick::Platform
