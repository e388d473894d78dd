#pragma once
// Basic asset kinds: textures (PNG), render textures, sprites (a rectangle of
// a texture) and materials. The renderer reads them; game logic only
// stores and passes references.

#include "platform/asset.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflection.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Textures -----------------------------------------------------------------
class Texture : public Asset {
public:
    int width() const { return width_; }
    int height() const { return height_; }
    // RGBA8 rows, bottom row first (matching the screen's y-up convention).
    const std::vector<std::uint8_t>& pixels() const { return pixels_; }
    // Alpha 0..1 at a pixel; nullopt when the texture keeps no pixels or the point is outside.
    std::optional<float> alphaAt(int x, int y) const;
    void setPixels(int width, int height, std::vector<std::uint8_t> rgba);

    static bool loadFile(Texture& t, const std::filesystem::path& file, std::string& error);
    static std::vector<std::string> fileExtensions() { return {".png"}; }
    // A PNG file's bytes. Its chunks are checked first (checksums, the header,
    // at most kMaxSide pixels a side), so damage is named with its byte offset.
    static bool decodePng(Texture& t, std::string_view bytes, std::string& error);
    static constexpr int kMaxSide = 8192;

private:
    int width_ = 0;
    int height_ = 0;
    std::vector<std::uint8_t> pixels_;
};

// A render target the renderer draws a camera into.
class RenderTexture : public Asset {
public:
    int width = 256;
    int height = 256;
    int depthBits = 24;
    FENNICK_FIELDS(width, height, depthBits)
};

// ---- Sprites --------------------------------------------------------------------
class Sprite : public Asset {
public:
    Ref<Texture> texture;
    Vec4 rect{0, 0, 0, 0};    // x, y, width, height in texture pixels (origin bottom-left); zero = whole texture
    Vec4 border{0, 0, 0, 0};  // left, bottom, right, top (nine-slice)
    Vec2 pivot{0.5f, 0.5f};
    float pixelsPerUnit = 100;
    FENNICK_FIELDS(texture, rect, border, pivot, pixelsPerUnit)

    // The rectangle in pixels, the whole texture when none is set.
    Vec4 pixelRect() const;
};

// ---- Materials --------------------------------------------------------------------
class Material : public Asset {
public:
    Color color = Color::white();
    Ref<Texture> mainTexture;
    // What a camera drew into this target is shown instead of mainTexture
    // (a scope lens showing its camera's view).
    Ref<RenderTexture> renderTexture;
    std::vector<std::string> keywords;
    int renderQueue = -1;  // -1: the shader's own
    std::string shader = "Standard";
    FENNICK_FIELDS(color, mainTexture, renderTexture, keywords, renderQueue, shader)

    // A new material with this one's fields and named numbers, for an object
    // that changes its own material without touching the shared one.
    std::unique_ptr<Material> clone() const;

    bool isKeywordEnabled(const std::string& k) const;
    void enableKeyword(const std::string& k);
    void disableKeyword(const std::string& k);
    // Named numeric properties ("_SrcBlend", "_ZWrite", ...).
    void setInt(const std::string& name, int value);
    int getInt(const std::string& name, int fallback = 0) const;

private:
    std::vector<std::pair<std::string, int>> ints_;
};

}  // namespace Halvenmark::Fennick::Platform
