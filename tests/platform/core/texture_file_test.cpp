// PNG textures: damage is named with its byte offset, and images past the size
// limit are refused before they are decoded.

#include "platform/basic_assets.hpp"

#include <gtest/gtest.h>

#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wcast-align"
#include <stb/stb_image_write.h>
#pragma GCC diagnostic pop

#include <string>
#include <vector>

using namespace Halvenmark::Fennick::Platform;

namespace {

// Encodes flat-coloured RGBA images to PNG bytes in memory with stb, so the test needs no image
// files. The test decodes one good image, then damaged copies of it, an oversized image and an
// empty string. Each bad input must fail with a message that names the cause.
std::string png(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 200);
    std::string out;
    stbi_write_png_to_func([](void* context, void* data, int size) { static_cast<std::string*>(context)->append(static_cast<char*>(data), static_cast<std::size_t>(size)); },
                           &out, width, height, 4, rgba.data(), width * 4);
    return out;
}

TEST(TextureFile, DamageIsNamedWithItsOffset) {
    const std::string good = png(3, 2);
    Texture t;
    std::string error;
    ASSERT_TRUE(Texture::decodePng(t, good, error)) << error;
    EXPECT_EQ(t.width(), 3);
    EXPECT_EQ(t.height(), 2);

    // A PNG chunk is a 4-byte big-endian length, a 4-byte type, the data and a CRC, so stepping
    // back 4 from the type gives the chunk's start.
    const std::size_t data = good.find("IDAT") - 4;
    std::string flipped = good, cut = good.substr(0, good.size() - 12), signature = good, longChunk = good;
    // Offset 10 is the third data byte, past length and type, so only the CRC stops matching.
    flipped[data + 10] = static_cast<char>(flipped[data + 10] ^ 0x40);
    signature[1] = 'Q';
    // This is the length's top byte: the chunk now claims over two billion bytes.
    longChunk[data] = '\x7f';
    const struct {
        std::string bytes, message;
    } cases[] = {
        {signature, "byte 0: not a PNG file"},
        {flipped, "byte " + std::to_string(data) + ": chunk \"IDAT\" is damaged"},
        {cut, "the file ends inside a chunk"},
        {longChunk, "byte " + std::to_string(data) + ": chunk \"IDAT\" declares"},
        {png(Texture::kMaxSide + 1, 1), "byte 16: an image of 8193 x 1 pixels is outside the limit"},
        {"", "byte 0: not a PNG file"},
    };
    for (const auto& c : cases) {
        Texture damaged;
        EXPECT_FALSE(Texture::decodePng(damaged, c.bytes, error));
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
        // A refused image leaves the texture without a size.
        EXPECT_EQ(damaged.width(), 0);
    }
}

}  // namespace
