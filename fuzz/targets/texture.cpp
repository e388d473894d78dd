// PNG textures.

#include "fuzz_target.hpp"

#include "platform/basic_assets.hpp"

#include <exception>

namespace F = Halvenmark::Fennick::Fuzz;
namespace P = Halvenmark::Fennick::Platform;

// Decodes the bytes as a PNG. Success must leave four elements per pixel, so 3 by 2 gives 24, with
// the product taken in size_t to avoid int overflow; a refusal must start with "byte ".
FENNICK_FUZZ_TARGET(texture) {
    try {
        P::Texture t;
        std::string error;
        if (P::Texture::decodePng(t, std::string_view(reinterpret_cast<const char*>(data), size), error)) {
            if (t.pixels().size() != static_cast<std::size_t>(t.width()) * t.height() * 4) F::finding("pixels do not fit the size");
        } else if (!error.starts_with("byte ")) {
            F::finding("refused without the byte offset: " + error);
        }
    } catch (const std::exception& e) {
        F::finding(std::string("exception: ") + e.what());
    }
    return 0;
}
