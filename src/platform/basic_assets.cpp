/*
 * Holds texture, sprite and material logic, with most of the work in turning PNG bytes into
 * pixels. loadFile reads a size-limited file and hands its bytes to decodePng, which has
 * checkPngChunks walk the chunks before stb_image decompresses them. Pixels then go through
 * setPixels as RGBA rows, bottom row first, and alphaAt relies on that layout. Sprites and
 * materials hold references to textures and small lists that are searched linearly.
 */
#include "platform/basic_assets.hpp"
#include "platform/registration.hpp"

#include "platform/field_io.hpp"
#include "platform/json_text.hpp"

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
#include <array>
#include <cstring>

namespace Halvenmark::Fennick::Platform {


// The bounds test must come before the index, since a negative x or y would turn into a huge
// offset. Each pixel takes four bytes with alpha last: in a texture 4 pixels wide, (2, 1) reads
// byte (1 * 4 + 2) * 4 + 3 = 27.
std::optional<float> Texture::alphaAt(int x, int y) const {
    if (pixels_.empty() || x < 0 || y < 0 || x >= width_ || y >= height_) return std::nullopt;
    return pixels_[(static_cast<std::size_t>(y) * width_ + x) * 4 + 3] / 255.0f;
}

// The caller must pass width * height * 4 bytes, or an empty vector for a texture without pixels.
// The size is not checked here, and alphaAt computes its index from width and height alone.
void Texture::setPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    width_ = width;
    height_ = height;
    pixels_ = std::move(rgba);
}

// The && keeps decodePng from running on a failed read, so `error` holds the message of the step
// that failed.
bool Texture::loadFile(Texture& t, const std::filesystem::path& file, std::string& error) {
    std::string bytes;
    return readFileBounded(file, kMaxAssetFileBytes, bytes, error) && decodePng(t, bytes, error);
}

namespace {

// Inverting `crc` on entry and on return lets one call's result be passed in as the start value of
// the next, so data can be summed in pieces. The table is built once, on the first call.
std::uint32_t crc32(const unsigned char* data, std::size_t n, std::uint32_t crc = 0) {
    static const auto table = [] {
        std::array<std::uint32_t, 256> t{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            std::uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (std::size_t i = 0; i < n; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

// Walks the chunks of a PNG file; false with "byte N: problem" for damage.
// `imageData` is where the first image data chunk starts.
bool checkPngChunks(std::string_view bytes, int& width, int& height, std::size_t& imageData, std::string& error) {
    const auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    const auto be32 = [&](std::size_t at) {
        return std::uint32_t(b[at]) << 24 | std::uint32_t(b[at + 1]) << 16 | std::uint32_t(b[at + 2]) << 8 | b[at + 3];
    };
    const auto fail = [&](std::size_t at, const std::string& problem) {
        error = "byte " + std::to_string(at) + ": " + problem;
        return false;
    };
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (bytes.size() < 8 || std::memcmp(b, kSignature, 8) != 0) return fail(0, "not a PNG file (no PNG signature)");
    imageData = 0;
    // The signature takes 8 bytes, so chunks start there. The loop ends only through a return: at
    // the first damage or at IEND, after which further bytes are ignored.
    for (std::size_t at = 8;;) {
        // A chunk is 12 bytes plus its data: length, type and checksum of 4 bytes each. `at` never
        // passes the end of the file, because the length check below bounds every step, so this
        // subtraction cannot wrap.
        if (bytes.size() - at < 12) return fail(at, "the file ends inside a chunk (no end chunk)");
        const std::uint32_t length = be32(at);
        const std::string type = printableText(bytes.substr(at + 4, 4));
        // The length is compared with what remains instead of being added to `at`, and this must
        // precede the checksum, which reads that many bytes.
        if (length > bytes.size() - at - 12)
            return fail(at, "chunk \"" + type + "\" declares " + std::to_string(length) + " bytes, more than the file holds");
        // The checksum covers the type and the data but not the length field, hence the start at +
        // 4 and the count length + 4.
        if (crc32(b + at + 4, length + 4) != be32(at + 8 + length))
            return fail(at, "chunk \"" + type + "\" is damaged (its checksum does not match)");
        // The header's size is checked here, before stb_image sees the data, so an oversized image
        // is refused before its pixels are allocated. A header chunk spans 12 + 13 bytes, which
        // puts the next chunk at byte 33.
        if (at == 8) {
            if (type != "IHDR" || length != 13) return fail(at, "the first chunk is not the image header");
            const std::uint32_t w = be32(at + 8), h = be32(at + 12);
            if (w < 1 || h < 1 || w > std::uint32_t(Texture::kMaxSide) || h > std::uint32_t(Texture::kMaxSide))
                return fail(at + 8, "an image of " + std::to_string(w) + " x " + std::to_string(h) +
                                        " pixels is outside the limit of 1 to " + std::to_string(Texture::kMaxSide) +
                                        " pixels a side");
            width = static_cast<int>(w);
            height = static_cast<int>(h);
        }
        // Zero can mean "none yet" because no chunk starts before byte 8. Later IDAT chunks leave
        // the first position in place.
        if (type == "IDAT" && imageData == 0) imageData = at;
        if (type == "IEND") {
            if (imageData == 0) return fail(at, "no image data before the end chunk");
            return true;
        }
        at += 12 + length;
    }
}

}  // namespace

// The texture is changed only at the very end, so a failed decode leaves its former size and
// pixels intact.
bool Texture::decodePng(Texture& t, std::string_view bytes, std::string& error) {
    int w = 0, h = 0, n = 0;
    std::size_t imageData = 0;
    if (!checkPngChunks(bytes, w, h, imageData, error)) return false;
    // The final 4 forces RGBA output whatever the file stores; `n` only receives the file's own
    // channel count.
    unsigned char* data = stbi_load_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()),
                                                static_cast<int>(bytes.size()), &w, &h, &n, 4);
    if (!data) {
        const char* why = stbi_failure_reason();
        error = "byte " + std::to_string(imageData) + ": the image data cannot be decoded (" +
                (why && *why ? why : "damaged") + ")";
        return false;
    }
    // Keep rows bottom-first so pixel (x, y) matches screen coordinates.
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(w) * h * 4);
    // PNG rows come top first, so the copy reverses them: with h = 3, row 0 is taken from decoded
    // row 2 and row 2 from decoded row 0.
    for (int row = 0; row < h; ++row)
        std::copy_n(data + static_cast<std::size_t>(h - 1 - row) * w * 4, static_cast<std::size_t>(w) * 4,
                    rgba.begin() + static_cast<std::ptrdiff_t>(row) * w * 4);
    stbi_image_free(data);
    t.setPixels(w, h, std::move(rgba));
    return true;
}

// Both sides must be positive for the rectangle to count. With a width of 32 and a height of 0 the
// whole texture is used and the x and y offsets are dropped. Without a texture the rectangle comes
// back as it is.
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
// Removes every occurrence, because `keywords` is a public field and may hold duplicates that
// enableKeyword would not have added.
void Material::disableKeyword(const std::string& k) {
    keywords.erase(std::remove(keywords.begin(), keywords.end(), k), keywords.end());
}
// Overwrites an existing entry in place, so each name appears once and getInt can stop at its
// first match.
void Material::setInt(const std::string& name, int value) {
    for (auto& [n, v] : ints_)
        if (n == name) {
            v = value;
            return;
        }
    ints_.push_back({name, value});
}
// Members are copied one by one, so a member added to Material must be added here too or clones
// will hold its default.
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
