/*
 * Moves RGBA8 pictures between files and memory through stb_image and stb_image_write. loadImage
 * reads the whole file into a byte buffer and hands it to decodeImage, so files and in-memory data
 * share one set of checks and error texts. Failures come back as an empty optional or false, with
 * a message written only when the caller passed an error pointer.
 */
#include "platform/render/image.hpp"

#include <stb_image.h>
#include <stb_image_write.h>

#include <fstream>
#include <iterator>

namespace Halvenmark::Fennick::Platform {

Color32 Image::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    // Four bytes per pixel, rows packed without padding: in a 10 wide image, pixel (3, 2) starts
    // at (2 * 10 + 3) * 4 = 92.
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4;
    return {rgba[i], rgba[i + 1], rgba[i + 2], rgba[i + 3]};
}

std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes, const std::string& name, std::string* error) {
    // stb_image takes the length as an int, so a larger buffer has to be refused before the cast
    // below.
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT32_MAX)) {
        if (error) *error = name + ": empty or oversized image file";
        return std::nullopt;
    }
    int w = 0, h = 0, channels = 0;
    // The final 4 makes stb_image expand its output to RGBA, so the size computed below holds even
    // for grey or RGB files.
    stbi_uc* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) {
        if (error) *error = name + ": cannot decode image (" + stbi_failure_reason() + ")";
        return std::nullopt;
    }
    Image image;
    image.width = w;
    image.height = h;
    image.rgba.assign(data, data + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(data);
    return image;
}

std::optional<Image> loadImage(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open image file";
        return std::nullopt;
    }
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return decodeImage(bytes, path, error);
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
    if (image.empty() || image.rgba.size() != static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 4) {
        if (error) *error = path + ": image to write is empty or inconsistent";
        return false;
    }
    // Write next to the target and rename, so a failed write leaves no half file.
    const std::string temp = path + ".tmp";
    if (!stbi_write_png(temp.c_str(), image.width, image.height, 4, image.rgba.data(), image.width * 4)) {
        if (error) *error = path + ": cannot write PNG";
        std::remove(temp.c_str());
        return false;
    }
    if (std::rename(temp.c_str(), path.c_str()) != 0) {
        if (error) *error = path + ": cannot move the written PNG into place";
        std::remove(temp.c_str());
        return false;
    }
    return true;
}

}  // namespace Halvenmark::Fennick::Platform
