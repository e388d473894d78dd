#pragma once
// Triangle meshes for static level geometry, from Wavefront OBJ files
// (vertices and faces; other statements are ignored).

#include "platform/asset.hpp"
#include "platform/math.hpp"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class TriangleMesh : public Asset {
public:
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle

    static bool loadFile(TriangleMesh& m, const std::filesystem::path& file, std::string& error);
    static std::vector<std::string> fileExtensions() { return {".obj"}; }
    // Parses OBJ text; errors name the line.
    static bool parseObj(const std::string& text, TriangleMesh& out, std::string& error);
};

}  // namespace Halvenmark::Fennick::Platform
