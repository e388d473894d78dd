#include "platform/basic_assets.hpp"
#include "platform/registration.hpp"

#include "platform/field_io.hpp"

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_NO_STDIO
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wcast-align"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb/stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <fstream>
#include <iterator>

namespace Halvenmark::Fennick::Platform {


std::optional<float> Texture::alphaAt(int x, int y) const {
    if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return std::nullopt;
    return pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4 + 3] / 255.0f;
}

void Texture::setPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

bool Texture::loadFile(Texture& t, const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "file not found";
        return false;
    }
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    int w = 0, h = 0, n = 0;
    unsigned char* data = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        error = std::string("not a readable PNG image (") + stbi_failure_reason() + ")";
        return false;
    }
    // Keep rows bottom-first so pixel (x, y) matches screen coordinates.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    for (int row = 0; row < h; ++row)
        std::copy_n(data + static_cast<std::size_t>(h - 1 - row) * w * 4, static_cast<std::size_t>(w) * 4,
                    rgba.begin() + static_cast<std::ptrdiff_t>(row) * w * 4);
    stbi_image_free(data);
    t.setPixels(w, h, std::move(rgba));
    return true;
}

Vec4 Sprite::pixelRect() const {
    if (rect.z > 0 && rect.w > 0) return rect;
    if (texture) return {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
    return rect;
}

bool Material::isKeywordEnabled(const std::string& k) const {
    return std::find(keywords.begin(), keywords.end(), k) != keywords.end();
}
void Material::enableKeyword(const std::string& k) {
    if (!isKeywordEnabled(k)) keywords.push_back(k);
}
void Material::disableKeyword(const std::string& k) {
    keywords.erase(std::remove(keywords.begin(), keywords.end(), k), keywords.end());
}
void Material::setInt(const std::string& name, int value) {
    for (auto& [n, v] : ints_)
        if (n == name) {
            v = value;
            return;
        }
    ints_.push_back({name, value});
}
std::unique_ptr<Material> Material::clone() const {
    auto copy = std::make_unique<Material>();
    copy->color = color;
    copy->mainTexture = mainTexture;
    copy->renderTexture = renderTexture;
    copy->keywords = keywords;
    copy->renderQueue = renderQueue;
    copy->shader = shader;
    copy->ints_ = ints_;
    return copy;
}
int Material::getInt(const std::string& name, int fallback) const {
    for (const auto& [n, v] : ints_)
        if (n == name) return v;
    return fallback;
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_ASSET(Halvenmark::Fennick::Platform::Texture)
FENNICK_ASSET(Halvenmark::Fennick::Platform::RenderTexture)
FENNICK_ASSET(Halvenmark::Fennick::Platform::Sprite)
FENNICK_ASSET(Halvenmark::Fennick::Platform::Material)
