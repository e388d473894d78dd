#pragma once
// RGBA8 images on the CPU: PNG (and the other formats stb_image reads) in,
// PNG out. Rows are stored top row first, as in the files; the renderer flips
// them on upload so that uv v = 0 is the bottom of the picture.

#include "platform/math.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4, top row first

    // y counted from the top row.
    Color32 pixel(int x, int y) const;
    // y counted from the bottom row (the interface's pixel coordinates).
    Color32 pixelFromBottom(int x, int y) const { return pixel(x, height - 1 - y); }
    bool empty() const { return width <= 0 || height <= 0; }
};

std::optional<Image> loadImage(const std::string& path, std::string* error);
std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes, const std::string& name, std::string* error);
bool writePng(const std::string& path, const Image& image, std::string* error);

}  // namespace Halvenmark::Fennick::Platform
