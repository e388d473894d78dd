#pragma once
// TrueType fonts and baked glyph atlases (stb_truetype).
//
// A Font holds the parsed font file; baking it at a pixel size gives a
// FontAtlas: one alpha image with every glyph of the baked character set plus
// the metrics and kerning that layout needs. Layout and measurement only read
// the atlas, so headless code can measure text exactly as the window draws it.
//
// Coordinates follow the interface convention: y up, the pen on the baseline.
// Atlas uv have v = 0 at the bottom row of the image (the renderer uploads
// images bottom row first), and `alpha` is stored top row first.

#include "platform/math.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Baked glyphs -------------------------------------------------------------
struct GlyphInfo {
    float advance = 0;  // pen advance in pixels at the baked size
    Rect box;           // quad relative to the pen on the baseline, y up
    Rect uv;            // atlas rectangle, v up
};

struct FontMetrics {
    float ascent = 0;     // baseline to the top of the tallest glyph (positive)
    float descent = 0;    // baseline to the bottom (negative)
    float lineGap = 0;
    float lineHeight() const { return ascent - descent + lineGap; }
};

class FontAtlas {
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> alpha;  // width * height coverage, top row first
    float pixelSize = 0;
    FontMetrics metrics;
    std::string fontName;

    // The glyph of `cp`; characters not in the atlas fall back to '?'
    // (and to nullptr only when even that is missing).
    const GlyphInfo* glyph(char32_t cp) const;
    bool hasGlyph(char32_t cp) const { return glyphs_.contains(cp); }
    // Extra advance between two baked characters, in pixels at the baked size.
    float kerning(char32_t left, char32_t right) const;

    // Filled by Font::bake.
    void addGlyph(char32_t cp, const GlyphInfo& g) { glyphs_[cp] = g; }
    void addKerning(char32_t left, char32_t right, float amount);
    std::size_t glyphCount() const { return glyphs_.size(); }

private:
    std::unordered_map<char32_t, GlyphInfo> glyphs_;
    std::unordered_map<std::uint64_t, float> kerning_;
};

// ---- Fonts --------------------------------------------------------------------
// The characters baked when no set is given: printable ASCII, Latin-1 and a few
// punctuation marks (dashes, quotes, bullet, ellipsis, euro, replacement char).
std::span<const char32_t> defaultCharacterSet();

class Font {
public:
    // Errors name the file and the problem; nothing is returned half-loaded.
    static std::optional<Font> load(const std::string& path, std::string* error);
    static std::optional<Font> fromBytes(std::vector<std::uint8_t> bytes, std::string name, std::string* error);

    // Bakes `characters` at `pixelSize` (em height in pixels) into an atlas that
    // grows from 256 px up to 4096 px square until everything fits.
    std::optional<FontAtlas> bake(float pixelSize, std::string* error,
                                  std::span<const char32_t> characters = defaultCharacterSet()) const;

    const std::string& name() const { return name_; }
    bool hasCodepoint(char32_t cp) const;

    Font(Font&&) noexcept;
    Font& operator=(Font&&) noexcept;
    ~Font();

private:
    struct Parsed;
    Font() = default;
    std::string name_;
    std::vector<std::uint8_t> bytes_;
    std::unique_ptr<Parsed> parsed_;
};

// The bundled interface font (assets/fonts/DejaVuSans.ttf under `assetsRoot`),
// or the system copy from fonts-dejavu-core when the bundled one is absent.
std::string defaultFontPath(const std::string& assetsRoot);

}  // namespace Halvenmark::Fennick::Platform
