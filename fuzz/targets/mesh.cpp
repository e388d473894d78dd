// OBJ meshes, as the physics and the renderer each read them.

#include "fuzz_target.hpp"

#include "platform/physics_scene/triangle_mesh.hpp"
#include "platform/render/mesh_data.hpp"

#include <exception>

namespace F = Halvenmark::Fennick::Fuzz;
namespace P = Halvenmark::Fennick::Platform;

// Gives the same text to two OBJ readers and holds both to the same rules: a refusal has a reason,
// and every index points at an existing vertex. The readers may disagree on whether to accept the
// text.
FENNICK_FUZZ_TARGET(mesh) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        P::TriangleMesh triangles;
        std::string error;
        if (!P::TriangleMesh::parseObj(text, triangles, error) && error.empty()) F::finding("refused without a reason");
        // Also runs after a refusal, so whatever triangles holds by then must be consistent too.
        for (std::uint32_t i : triangles.indices)
            if (i >= triangles.vertices.size()) F::finding("an index past the vertices");
        std::string why;
        auto drawn = P::parseObj(text, "fuzz.obj", &why);
        if (!drawn && why.empty()) F::finding("refused without a reason");
        if (drawn)
            for (std::uint32_t i : drawn->indices)
                if (i >= drawn->positions.size()) F::finding("an index past the vertices");
    } catch (const std::exception& e) {
        F::finding(std::string("exception: ") + e.what());
    }
    return 0;
}
