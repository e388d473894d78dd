/*
 * Produces indexed triangle meshes in two ways: from formulas for the built-in shapes and from OBJ
 * text. The shapes feed vertices into a Builder, which appends them to one MeshData and turns each
 * triangle to match its normals, so the shape code need not care about corner order. The OBJ path
 * runs from loadObj to parseObj, which gathers the file's separate position, uv and normal lists,
 * merges face corners into shared vertices and fills in absent normals at the end. Either way
 * positions, normals and uvs stay the same length, since one index addresses all three.
 */
#include "platform/render/mesh_data.hpp"

#include <charconv>
#include <fstream>
#include <map>
#include <sstream>
#include <tuple>

namespace Halvenmark::Fennick::Platform {
namespace {

// Collects one mesh piece by piece. Vertices have to be added before the triangles that use them,
// because triangle() reads their positions and normals to choose the winding.
class Builder {
public:
    MeshData mesh;

    std::uint32_t vertex(const Vec3& p, const Vec3& n, const Vec2& uv) {
        mesh.positions.push_back(p);
        mesh.normals.push_back(n);
        mesh.uvs.push_back(uv);
        return static_cast<std::uint32_t>(mesh.positions.size() - 1);
    }
    // Winds the triangle so that it faces along its vertices' normals.
    void triangle(std::uint32_t a, std::uint32_t b, std::uint32_t c) {
        const auto& p = mesh.positions;
        const Vec3 face = glm::cross(p[b] - p[a], p[c] - p[a]);
        const Vec3 n = mesh.normals[a] + mesh.normals[b] + mesh.normals[c];
        // A negative dot product means the corners run clockwise seen from the normal's side, and
        // swapping two of them reverses that. With a (0,0,0), b (0,1,0), c (1,0,0) and normals +z
        // the cross product is (0,0,-1), so b and c change places.
        if (glm::dot(face, n) < 0) std::swap(b, c);
        mesh.indices.insert(mesh.indices.end(), {a, b, c});
    }
    void quad(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
        triangle(a, b, c);
        triangle(a, c, d);
    }
    // A grid of (columns + 1) x (rows + 1) vertices from `at(u, v)` with u, v in 0..1.
    template <typename At>
    void grid(int columns, int rows, At&& at) {
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (int r = 0; r <= rows; ++r)
            for (int c = 0; c <= columns; ++c) {
                const float u = static_cast<float>(c) / static_cast<float>(columns);
                const float v = static_cast<float>(r) / static_cast<float>(rows);
                auto [p, n] = at(u, v);
                vertex(p, n, {u, v});
            }
        // One more vertex than cells per row: on round shapes the first and last column share a
        // position but need u = 0 and u = 1 for the texture to close.
        const auto stride = static_cast<std::uint32_t>(columns + 1);
        for (int r = 0; r < rows; ++r)
            for (int c = 0; c < columns; ++c) {
                const std::uint32_t i = base + static_cast<std::uint32_t>(r) * stride + static_cast<std::uint32_t>(c);
                // Skip triangles that collapse at a pole.
                const auto& p = mesh.positions;
                // This triangle rests on the cell's lower edge and the next one on its upper edge,
                // so each is tested by its own edge. In the bottom row of a sphere only this one
                // is dropped, in the top row only the other.
                if (glm::length(p[i] - p[i + 1]) > 1e-6f) triangle(i, i + 1, i + stride + 1);
                if (glm::length(p[i + stride] - p[i + stride + 1]) > 1e-6f) triangle(i, i + stride + 1, i + stride);
            }
    }
};

struct PointNormal {
    Vec3 p, n;
};

}  // namespace

Bounds MeshData::bounds() const {
    if (positions.empty()) return {};
    Vec3 mn = positions[0], mx = positions[0];
    for (const Vec3& p : positions) {
        mn = glm::min(mn, p);
        mx = glm::max(mx, p);
    }
    return Bounds::fromMinMax(mn, mx);
}

// ---- Built-in shapes ----------------------------------------------------------------
MeshData makeBox(const Vec3& size) {
    Builder b;
    const Vec3 h = size * 0.5f;
    for (int axis = 0; axis < 3; ++axis)
        for (float sign : {-1.0f, 1.0f}) {
            Vec3 n(0);
            n[axis] = sign;
            // u and v are the two axes lying in the face. Their order does not always give an
            // outward winding, for example z cross y is -x on the +x face, and triangle() corrects
            // it.
            const Vec3 u = axis == 0 ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
            const Vec3 v = axis == 1 ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
            const Vec3 c = n * h;
            const Vec3 du = u * h, dv = v * h;
            // Each face gets four vertices of its own, 24 in all, because neighbouring faces need
            // different normals at a shared corner. For size (2, 4, 6) the +x face has c = (1, 0,
            // 0), du = (0, 0, 3) and dv = (0, 2, 0).
            const std::uint32_t i0 = b.vertex(c - du - dv, n, {0, 0});
            const std::uint32_t i1 = b.vertex(c + du - dv, n, {1, 0});
            const std::uint32_t i2 = b.vertex(c + du + dv, n, {1, 1});
            const std::uint32_t i3 = b.vertex(c - du + dv, n, {0, 1});
            b.quad(i0, i1, i2, i3);
        }
    return b.mesh;
}

MeshData makeSphere(float radius, int segments, int rings) {
    Builder b;
    b.grid(std::max(segments, 3), std::max(rings, 2), [&](float u, float v) {
        // Yaw starts at +z and turns towards +x; pitch climbs from -90 degrees at v = 0 to +90 at
        // v = 1. At v = 0.75 the pitch is 45 degrees.
        const float yaw = u * 2 * kPi, pitch = (v - 0.5f) * kPi;
        const Vec3 n(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
        return PointNormal{n * radius, n};
    });
    return b.mesh;
}

MeshData makeCapsule(float radius, float height, int segments, int rings) {
    Builder b;
    // Half the length of the straight part. Radius 0.5 and height 2 give 0.5; a height below the
    // diameter gives 0, which leaves a sphere of the full radius.
    const float half = std::max(height * 0.5f - radius, 0.0f);
    // Bottom cap, side, top cap: the side is the seam between two half spheres.
    rings = std::max(rings, 2);
    const int total = rings * 2 + 1;
    b.grid(std::max(segments, 3), total, [&](float u, float v) {
        const float yaw = u * 2 * kPi;
        // Turns v back into the row number that grid() divided, rounding because the division and
        // multiplication need not return an exact whole number.
        const int row = static_cast<int>(std::lround(v * static_cast<float>(total)));
        float pitch;
        float y;
        // Both caps have their own equator row. With rings = 8, row 8 has pitch 0 at -half and row
        // 9 has pitch 0 at +half, so the cells between them form the straight side with horizontal
        // normals.
        if (row <= rings) {
            pitch = (static_cast<float>(row) / static_cast<float>(rings) - 1.0f) * kPi * 0.5f;
            y = -half;
        } else {
            pitch = static_cast<float>(row - rings - 1) / static_cast<float>(rings) * kPi * 0.5f;
            y = half;
        }
        const Vec3 n(std::cos(pitch) * std::sin(yaw), std::sin(pitch), std::cos(pitch) * std::cos(yaw));
        return PointNormal{n * radius + Vec3(0, y, 0), n};
    });
    return b.mesh;
}

MeshData makeCylinder(float radius, float height, int segments) {
    Builder b;
    segments = std::max(segments, 3);
    const float h = height * 0.5f;
    // The wall alone; its normals are horizontal, so the caps below add separate rim vertices with
    // vertical normals to keep the edge sharp.
    b.grid(segments, 1, [&](float u, float v) {
        const float yaw = u * 2 * kPi;
        const Vec3 n(std::sin(yaw), 0, std::cos(yaw));
        return PointNormal{n * radius + Vec3(0, (v - 0.5f) * height, 0), n};
    });
    for (float sign : {-1.0f, 1.0f}) {
        const Vec3 n(0, sign, 0);
        const std::uint32_t center = b.vertex({0, h * sign, 0}, n, {0.5f, 0.5f});
        std::uint32_t prev = 0;
        for (int i = 0; i <= segments; ++i) {
            const float yaw = static_cast<float>(i) / static_cast<float>(segments) * 2 * kPi;
            const Vec3 d(std::sin(yaw), 0, std::cos(yaw));
            const std::uint32_t cur = b.vertex(d * radius + Vec3(0, h * sign, 0), n, Vec2(0.5f) + Vec2(d.x, d.z) * 0.5f);
            if (i > 0) b.triangle(center, prev, cur);
            prev = cur;
        }
    }
    return b.mesh;
}

MeshData makePlane(float size, int cells) {
    Builder b;
    cells = std::max(cells, 1);
    b.grid(cells, cells, [&](float u, float v) {
        return PointNormal{{(u - 0.5f) * size, 0, (v - 0.5f) * size}, kUp};
    });
    return b.mesh;
}

MeshData makeQuad(float size) {
    Builder b;
    const float h = size * 0.5f;
    const Vec3 n(0, 0, -1);
    // C++ does not fix the order in which these four arguments are evaluated, so vertex numbering
    // may vary between compilers. The mesh stays correct because each index is passed in its own
    // corner's place.
    b.quad(b.vertex({-h, -h, 0}, n, {0, 0}), b.vertex({h, -h, 0}, n, {1, 0}), b.vertex({h, h, 0}, n, {1, 1}),
           b.vertex({-h, h, 0}, n, {0, 1}));
    return b.mesh;
}

MeshData makeBuiltinMesh(BuiltinMesh mesh) {
    switch (mesh) {
        case BuiltinMesh::Box: return makeBox();
        case BuiltinMesh::Sphere: return makeSphere();
        case BuiltinMesh::Capsule: return makeCapsule();
        case BuiltinMesh::Cylinder: return makeCylinder();
        case BuiltinMesh::Plane: return makePlane();
        case BuiltinMesh::Quad: return makeQuad();
    }
    return {};
}

std::optional<BuiltinMesh> builtinMeshFromName(std::string_view name) {
    if (name == "Box" || name == "Cube") return BuiltinMesh::Box;
    if (name == "Sphere") return BuiltinMesh::Sphere;
    if (name == "Capsule") return BuiltinMesh::Capsule;
    if (name == "Cylinder") return BuiltinMesh::Cylinder;
    if (name == "Plane") return BuiltinMesh::Plane;
    if (name == "Quad") return BuiltinMesh::Quad;
    return std::nullopt;
}

// ---- OBJ files ------------------------------------------------------------------
namespace {

// Cuts a line at spaces and tabs without copying: the words are views into the caller's text and
// must not outlive it.
std::vector<std::string_view> splitWords(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) words.push_back(line.substr(start, i - start));
    }
    return words;
}

// Accepts a word only if the whole of it is a finite number: '1.5x' stops early, and 'inf' or
// 'nan' parse but fail the last test.
bool parseFloat(std::string_view s, float& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size() && std::isfinite(out);
}

bool parseInt(std::string_view s, long& out) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
    return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

std::optional<MeshData> parseObj(std::string_view text, const std::string& name, std::string* error) {
    std::size_t lineNo = 0;
    const auto fail = [&](const std::string& problem) -> std::optional<MeshData> {
        if (error) *error = name + ":" + std::to_string(lineNo) + ": " + problem;
        return std::nullopt;
    };
    std::vector<Vec3> positions, normals;
    std::vector<Vec2> uvs;
    MeshData mesh;
    std::vector<long> positionOf;  // per output vertex: its position index
    std::map<std::tuple<long, long, long>, std::uint32_t> corners;
    bool anyMissingNormal = false;

    std::size_t pos = 0;
    // The last line may lack a newline: end then becomes the text size, pos moves one past it and
    // the loop stops.
    while (pos <= text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> w = splitWords(line);
        if (w.empty()) continue;
        const std::string_view key = w[0];

        if (key == "v" || key == "vn" || key == "vt") {
            const std::size_t need = key == "vt" ? 2 : 3;
            if (w.size() < need + 1) return fail("'" + std::string(key) + "' needs " + std::to_string(need) + " numbers");
            float f[3] = {0, 0, 0};
            for (std::size_t i = 0; i < need; ++i)
                if (!parseFloat(w[i + 1], f[i])) return fail("bad number '" + std::string(w[i + 1]) + "'");
            if (key == "v") positions.emplace_back(f[0], f[1], f[2]);
            else if (key == "vn") normals.push_back(normalizeSafe(Vec3(f[0], f[1], f[2])));
            else uvs.emplace_back(f[0], f[1]);
        } else if (key == "f") {
            if (w.size() < 4) return fail("a face needs at least 3 corners");
            std::vector<std::uint32_t> face;
            for (std::size_t i = 1; i < w.size(); ++i) {
                long idx[3] = {0, 0, 0};
                std::string_view ref = w[i];
                // Cuts the corner at its slashes; '7//3' becomes {7, 0, 3}, where 0 marks the
                // empty part.
                for (int part = 0; part < 3; ++part) {
                    std::size_t slash = ref.find('/');
                    std::string_view piece = ref.substr(0, slash);
                    if (!piece.empty() && !parseInt(piece, idx[part]))
                        return fail("bad face corner '" + std::string(w[i]) + "'");
                    // Indices count from 1 (or back from -1): 0 would read as "absent".
                    if (!piece.empty() && idx[part] == 0)
                        return fail("face corner '" + std::string(w[i]) + "' has index 0 (indices count from 1)");
                    if (part == 0 && piece.empty()) return fail("face corner '" + std::string(w[i]) + "' has no vertex");
                    if (slash == std::string_view::npos) break;
                    ref = ref.substr(slash + 1);
                }
                // Counts as of this line, so a face can refer only to elements defined above it,
                // and negative indices count back from here.
                const std::size_t counts[3] = {positions.size(), uvs.size(), normals.size()};
                const char* what[3] = {"vertex", "texture coordinate", "normal"};
                for (int part = 0; part < 3; ++part) {
                    long& v = idx[part];
                    if (v == 0) {
                        v = -1;  // absent (only allowed for uv and normal, checked above)
                        continue;
                    }
                    // With 8 positions, 8 and -1 both resolve to 7, while 9 and -9 fall outside
                    // and are refused.
                    long resolved = v > 0 ? v - 1 : static_cast<long>(counts[part]) + v;
                    if (resolved < 0 || resolved >= static_cast<long>(counts[part]))
                        return fail("face refers to " + std::string(what[part]) + " " + std::to_string(v) +
                                    " but " + std::to_string(counts[part]) + " are defined");
                    v = resolved;
                }
                auto key3 = std::make_tuple(idx[0], idx[1], idx[2]);
                // Corners with the same position, uv and normal share one output vertex; a
                // difference in any of them makes a new one. A cube with 8 positions and 6 face
                // normals therefore comes out with 24 vertices.
                auto it = corners.find(key3);
                if (it == corners.end()) {
                    mesh.positions.push_back(positions[static_cast<std::size_t>(idx[0])]);
                    mesh.uvs.push_back(idx[1] >= 0 ? uvs[static_cast<std::size_t>(idx[1])] : Vec2(0));
                    mesh.normals.push_back(idx[2] >= 0 ? normals[static_cast<std::size_t>(idx[2])] : Vec3(0));
                    anyMissingNormal |= idx[2] < 0;
                    positionOf.push_back(idx[0]);
                    it = corners.emplace(key3, static_cast<std::uint32_t>(mesh.positions.size() - 1)).first;
                }
                face.push_back(it->second);
            }
            // Splits the face into a fan around its first corner, keeping the file's winding:
            // corners 0 1 2 3 give (0, 1, 2) and (0, 2, 3).
            for (std::size_t i = 1; i + 1 < face.size(); ++i)
                mesh.indices.insert(mesh.indices.end(), {face[0], face[i], face[i + 1]});
        } else if (key == "o" || key == "g" || key == "s" || key == "usemtl" || key == "mtllib" || key == "l" ||
                   key == "p" || key == "vp") {
            // Grouping, smoothing, materials and non-triangle elements do not change the mesh.
        } else {
            return fail("unsupported statement '" + std::string(key) + "'");
        }
    }
    if (mesh.indices.empty()) {
        if (error) *error = name + ": no faces";
        return std::nullopt;
    }

    if (anyMissingNormal) {
        // Area-weighted normals shared by every corner on the same position.
        std::vector<Vec3> accum(positions.size(), Vec3(0));
        for (std::size_t i = 0; i < mesh.indices.size(); i += 3) {
            const std::uint32_t a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
            // Its length is twice the triangle's area, so a triangle of area 2 counts four times
            // as much as one of 0.5.
            const Vec3 n = glm::cross(mesh.positions[b] - mesh.positions[a], mesh.positions[c] - mesh.positions[a]);
            for (std::uint32_t v : {a, b, c}) accum[static_cast<std::size_t>(positionOf[v])] += n;
        }
        for (std::size_t v = 0; v < mesh.normals.size(); ++v)
            if (mesh.normals[v] == Vec3(0)) mesh.normals[v] = normalizeSafe(accum[static_cast<std::size_t>(positionOf[v])]);
    }
    return mesh;
}

std::optional<MeshData> loadObj(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open mesh file";
        return std::nullopt;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return parseObj(ss.str(), path, error);
}

}  // namespace Halvenmark::Fennick::Platform
