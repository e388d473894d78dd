#pragma once
// Triangle meshes on the CPU: the built-in shapes and Wavefront OBJ files.
// Triangles wind counter-clockwise around their outward normal (right-hand
// rule), as OBJ writers do; positions are in the world convention (x right,
// y up, z forward) and taken from files as they are.

#include "platform/math.hpp"
#include "platform/render/render_ids.hpp"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct MeshData {
    std::vector<Vec3> positions;
    std::vector<Vec3> normals;  // one per position
    std::vector<Vec2> uvs;      // one per position
    std::vector<std::uint32_t> indices;

    Bounds bounds() const;
    std::size_t triangleCount() const { return indices.size() / 3; }
};

// ---- Built-in shapes (sizes in render_ids.hpp) ----------------------------------
MeshData makeBox(const Vec3& size = Vec3(1));
MeshData makeSphere(float radius = 0.5f, int segments = 24, int rings = 16);
MeshData makeCapsule(float radius = 0.5f, float height = 2.0f, int segments = 24, int rings = 8);
MeshData makeCylinder(float radius = 0.5f, float height = 2.0f, int segments = 24);
MeshData makePlane(float size = 10.0f, int cells = 10);
MeshData makeQuad(float size = 1.0f);
MeshData makeBuiltinMesh(BuiltinMesh mesh);
// "Box" (or "Cube"), "Sphere", "Capsule", "Cylinder", "Plane", "Quad".
std::optional<BuiltinMesh> builtinMeshFromName(std::string_view name);

// ---- OBJ files ------------------------------------------------------------------
// Reads v / vt / vn / f (faces of 3+ corners as v, v/t, v//n or v/t/n, negative
// indices relative to the end); o, g, s, usemtl, mtllib, l, p and comments are
// skipped. Missing normals are computed (smooth per position), missing uv are
// zero. Errors name the file and line.
std::optional<MeshData> loadObj(const std::string& path, std::string* error);
std::optional<MeshData> parseObj(std::string_view text, const std::string& name, std::string* error);

}  // namespace Halvenmark::Fennick::Platform
