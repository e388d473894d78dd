/*
 * Checks mesh geometry on the CPU: the built-in shapes for size, centre and winding, and the OBJ
 * reader for indices, normals and error texts. The shape tests share a helper that compares
 * triangles with the direction away from the mesh centre. The reader tests use short inline texts,
 * so expected vertices and line numbers can be worked out by hand.
 */
#include "platform/render/mesh_data.hpp"

#include <gtest/gtest.h>

namespace Halvenmark::Fennick::Platform {
namespace {

// Every triangle of a convex shape must wind around an outward normal
// (the renderer culls by winding), and vertex normals must point outward too.
void expectOutwardWinding(const MeshData& m, const std::string& label) {
    const Vec3 center = m.bounds().center;
    // The loop reads three indices at a time, so a count that is not a multiple of 3 would run
    // past the end. A failed ASSERT leaves just this helper, and the caller goes on to the next
    // shape.
    ASSERT_EQ(m.indices.size() % 3, 0u) << label;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
        const Vec3 a = m.positions[m.indices[i]], b = m.positions[m.indices[i + 1]], c = m.positions[m.indices[i + 2]];
        const Vec3 face = glm::cross(b - a, c - a);
        // The line from the mesh centre to the triangle's centroid points outward only because the
        // shape is convex. A concave mesh could fail here with correct winding.
        const Vec3 outward = (a + b + c) / 3.0f - center;
        // A triangle without area has a zero cross product and fails as well, since the comparison
        // is strict.
        ASSERT_GT(glm::dot(face, outward), 0.0f) << label << " triangle " << i / 3;
        ASSERT_GT(glm::dot(m.normals[m.indices[i]], outward), -1e-4f) << label << " triangle " << i / 3;
    }
}

TEST(BuiltinMeshes, HaveTheDocumentedSizesAndWindOutward) {
    struct Case {
        BuiltinMesh mesh;
        const char* name;
        Vec3 size;
    };
    const Case cases[] = {
        {BuiltinMesh::Box, "Box", {1, 1, 1}},         {BuiltinMesh::Sphere, "Sphere", {1, 1, 1}},
        {BuiltinMesh::Capsule, "Capsule", {1, 2, 1}}, {BuiltinMesh::Cylinder, "Cylinder", {1, 2, 1}},
        {BuiltinMesh::Plane, "Plane", {10, 0, 10}},   {BuiltinMesh::Quad, "Quad", {1, 1, 0}},
    };
    for (const Case& c : cases) {
        MeshData m = makeBuiltinMesh(c.mesh);
        EXPECT_EQ(builtinMeshFromName(c.name), c.mesh);
        const Bounds b = m.bounds();
        for (int axis = 0; axis < 3; ++axis) EXPECT_NEAR(b.size()[axis], c.size[axis], 1e-4f) << c.name << axis;
        EXPECT_NEAR(glm::length(b.center), 0.0f, 1e-4f) << c.name;
        EXPECT_EQ(m.normals.size(), m.positions.size());
        EXPECT_EQ(m.uvs.size(), m.positions.size());
        // A flat shape's centre lies in its own plane, so the outward test would give zero for it.
        // The facing check below covers these two.
        if (c.mesh == BuiltinMesh::Plane || c.mesh == BuiltinMesh::Quad) continue;
        expectOutwardWinding(m, c.name);
    }
    // The flat shapes face their documented side.
    const auto facing = [](const MeshData& m) {
        const Vec3 a = m.positions[m.indices[0]], b = m.positions[m.indices[1]], c = m.positions[m.indices[2]];
        return glm::normalize(glm::cross(b - a, c - a));
    };
    EXPECT_NEAR(glm::dot(facing(makePlane()), kUp), 1.0f, 1e-5f);
    // The quad faces against kForward, so a viewer looking forward sees its front.
    EXPECT_NEAR(glm::dot(facing(makeQuad()), -kForward), 1.0f, 1e-5f);
    // Cube is accepted as a second name for the box, while an unknown name gives an empty result.
    EXPECT_EQ(builtinMeshFromName("Cube"), BuiltinMesh::Box);
    EXPECT_FALSE(builtinMeshFromName("Torus"));
}

TEST(ParseObj, ReadsFacesWithAllCornerFormsAndComputesMissingNormals) {
    // The square is one four-cornered face that ends in a carriage return, and it has to be split
    // into triangles. When the last face is read, five vertices and four texture coordinates
    // exist, so vertex -5 is 1 and texture coordinate -4 is 1.
    const char* obj =
        "# a unit square on the ground and a triangle standing on its edge\n"
        "o square\n"
        "v 0 0 0\nv 1 0 0\nv 1 0 1\nv 0 0 1\n"
        "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
        "usemtl stone\ns off\n"
        "f 1/1 4/4 3/3 2/2\r\n"
        "v 0 1 0\n"
        "f -5/-4 -4/-3 -1\n";  // relative indices: 1/1 2/2 5
    std::string error;
    auto m = parseObj(obj, "square.obj", &error);
    ASSERT_TRUE(m) << error;
    // The square gives two triangles and the standing face one.
    EXPECT_EQ(m->triangleCount(), 3u);
    // Vertices 1 and 2 appear in both faces with the same texture coordinates, so they are stored
    // once. Together with 3, 4 and 5 that makes five.
    EXPECT_EQ(m->positions.size(), 5u);  // corners shared between faces
    EXPECT_EQ(m->uvs[2], Vec2(1, 1));
    // Counter-clockwise seen from above: the quad faces +y.
    const Vec3 a = m->positions[m->indices[0]], b = m->positions[m->indices[1]], c = m->positions[m->indices[2]];
    EXPECT_GT(glm::cross(b - a, c - a).y, 0.0f);
    for (const Vec3& n : m->normals) EXPECT_NEAR(glm::length(n), 1.0f, 1e-5f);
    // Corners shared by both faces blend the face normals by area: vertex 1 is
    // in both halves of the square (+y twice) and in the standing triangle (+z once).
    EXPECT_NEAR(m->normals[0].y, 2 * m->normals[0].z, 1e-5f);
    // Vertex 3 belongs to the square alone, so its normal stays straight up.
    EXPECT_NEAR(m->normals[2].y, 1.0f, 1e-5f);

    // The winding of this face gives +z, while the file says -z. Getting -z back shows that
    // normals from the file are kept and not recomputed.
    auto withNormals = parseObj("v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 -1\nf 1//1 2//1 3//1\n", "n.obj", &error);
    ASSERT_TRUE(withNormals) << error;
    EXPECT_EQ(withNormals->normals[0], Vec3(0, 0, -1));
}

TEST(ParseObj, RejectsBadFilesNamingFileAndLine) {
    struct Case {
        const char* text;
        const char* expected;
    };
    // Line numbers count from 1 and name the offending statement. With three vertices, -4 reaches
    // one before the first. A file without faces has no single line to blame, so that message
    // carries just the name.
    const Case cases[] = {
        {"v 0 0 0\nv 1 0\n", "mesh.obj:2: 'v' needs 3 numbers"},
        {"v 0 0 zero\n", "mesh.obj:1: bad number 'zero'"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2\n", "mesh.obj:4: a face needs at least 3 corners"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 4\n", "mesh.obj:4: face refers to vertex 4 but 3 are defined"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1/1 2/1 3/1\n", "mesh.obj:4: face refers to texture coordinate 1 but 0 are defined"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf -4 1 2\n", "mesh.obj:4: face refers to vertex -4"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 x\n", "mesh.obj:4: bad face corner 'x'"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 1 2 /3\n", "mesh.obj:4: face corner '/3' has no vertex"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nf 0/1/1 2 3\n", "mesh.obj:4: face corner '0/1/1' has index 0"},
        {"v 0 0 0\nv 1 0 0\nv 0 1 0\nvn 0 0 1\nf 1//0 2//1 3//1\n", "mesh.obj:5: face corner '1//0' has index 0"},
        {"v 0 0 0\ncurv 0 1\n", "mesh.obj:2: unsupported statement 'curv'"},
        {"v 0 0 0\n# nothing else\n", "mesh.obj: no faces"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(parseObj(c.text, "mesh.obj", &error)) << c.text;
        // Just the beginning of the message is compared, so its wording may continue after the
        // expected text.
        EXPECT_EQ(error.substr(0, std::string(c.expected).size()), c.expected) << error;
    }
    std::string error;
    EXPECT_FALSE(loadObj("/nonexistent/mesh.obj", &error));
    EXPECT_NE(error.find("/nonexistent/mesh.obj"), std::string::npos);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
