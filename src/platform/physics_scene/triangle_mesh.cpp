/*
 * Turns OBJ text into a flat vertex list and a triangle index list. loadFile reads a size-limited
 * file into a string and passes it to parseObj, which fills a local mesh line by line and moves it
 * into the caller's object only on success, so a failed parse leaves that object as it was. The
 * macro at the end registers the type with the asset system.
 */
#include "platform/physics_scene/triangle_mesh.hpp"
#include "platform/registration.hpp"

#include "platform/field_io.hpp"
#include "platform/json_text.hpp"

#include <sstream>

namespace Halvenmark::Fennick::Platform {


bool TriangleMesh::loadFile(TriangleMesh& m, const std::filesystem::path& file, std::string& error) {
    std::string text;
    return readFileBounded(file, kMaxAssetFileBytes, text, error) && parseObj(text, m, error);
}

bool TriangleMesh::parseObj(const std::string& text, TriangleMesh& out, std::string& error) {
    TriangleMesh m;
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Counted before blank and comment lines are skipped, so error messages agree with the
        // line numbers of the file.
        ++number;
        std::istringstream ls(line);
        std::string tag;
        if (!(ls >> tag) || tag[0] == '#') continue;
        if (tag == "v") {
            Vec3 v;
            if (!(ls >> v.x >> v.y >> v.z)) {
                error = "line " + std::to_string(number) + ": a vertex needs three numbers";
                return false;
            }
            m.vertices.push_back(v);
        } else if (tag == "f") {
            // Faces are fans; "i", "i/t", "i//n" and "i/t/n" forms, negative indices relative.
            std::vector<std::uint32_t> face;
            std::string item;
            while (ls >> item) {
                long index = 0;
                try {
                    // For "7/2/5" this parses "7"; without a slash, find gives npos and the whole
                    // item is parsed. stol throws both for missing digits and for overflow, and
                    // both end in the catch below.
                    index = std::stol(item.substr(0, item.find('/')));
                } catch (...) {
                    error = "line " + std::to_string(number) + ": bad face index \"" + item + "\"";
                    return false;
                }
                long n = static_cast<long>(m.vertices.size());
                // Positive indices count from 1, negative ones back from the newest vertex: with
                // four vertices read, 1 becomes 0 and -1 becomes 3. Since n is the count so far, a
                // face can use only vertices listed above it.
                long resolved = index > 0 ? index - 1 : n + index;
                if (index == 0 || resolved < 0 || resolved >= n) {
                    error = "line " + std::to_string(number) + ": face index " + std::to_string(index) +
                            " is out of range";
                    return false;
                }
                face.push_back(static_cast<std::uint32_t>(resolved));
            }
            if (face.size() < 3) {
                error = "line " + std::to_string(number) + ": a face needs at least three vertices";
                return false;
            }
            // The corners 0 1 2 3 give the triangles 0 1 2 and 0 2 3.
            for (std::size_t i = 1; i + 1 < face.size(); ++i) {
                m.indices.push_back(face[0]);
                m.indices.push_back(face[i]);
                m.indices.push_back(face[i + 1]);
            }
        }
    }
    if (m.indices.empty()) {
        error = "no faces";
        return false;
    }
    out.vertices = std::move(m.vertices);
    out.indices = std::move(m.indices);
    return true;
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_ASSET(Halvenmark::Fennick::Platform::TriangleMesh)
