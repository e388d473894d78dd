/*
 * Turns TrueType bytes into a parsed font, then bakes a character set into one alpha image with
 * quads, uv and kerning. load reads a file and passes the bytes to fromBytes, which checks the
 * table directory before stb_truetype parses it; bake then reads both the stored bytes and the
 * parsed info. The resulting atlas owns all its data, so it can outlive the font. Failures return
 * nullopt and leave a message when the caller passed an error pointer.
 */
#include "platform/text/font.hpp"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace Halvenmark::Fennick::Platform {
namespace {

// The left character takes the high 32 bits, so order matters: ('A', 'V') gives 0x4100000056,
// while ('V', 'A') gives 0x5600000041.
std::uint64_t pairKey(char32_t a, char32_t b) { return (static_cast<std::uint64_t>(a) << 32) | b; }

void setError(std::string* error, std::string message) {
    if (error) *error = std::move(message);
}

constexpr char32_t kExtraCharacters[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D,
                                         0x2022, 0x2026, 0x20AC, 0xFFFD};

// Skips the control ranges 127 to 159. The total is 95 + 96 + 10 = 201 characters, already free of
// duplicates.
std::vector<char32_t> buildDefaultSet() {
    std::vector<char32_t> set;
    for (char32_t c = 32; c < 127; ++c) set.push_back(c);
    for (char32_t c = 160; c < 256; ++c) set.push_back(c);
    set.insert(set.end(), std::begin(kExtraCharacters), std::end(kExtraCharacters));
    return set;
}

}  // namespace

// ---- FontAtlas ----------------------------------------------------------------
const GlyphInfo* FontAtlas::glyph(char32_t cp) const {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return &it->second;
    // Works only if '?' was baked too. A custom character set without it makes this return
    // nullptr, so callers must check.
    if (auto it = glyphs_.find(U'?'); it != glyphs_.end()) return &it->second;
    return nullptr;
}

float FontAtlas::kerning(char32_t left, char32_t right) const {
    auto it = kerning_.find(pairKey(left, right));
    return it == kerning_.end() ? 0.0f : it->second;
}

void FontAtlas::addKerning(char32_t left, char32_t right, float amount) {
    if (amount != 0.0f) kerning_[pairKey(left, right)] = amount;
}

// ---- Font ---------------------------------------------------------------------
struct Font::Parsed {
    // stb keeps a raw pointer into the font bytes here, so this is valid only while the owning
    // Font's bytes_ buffer lives and is not reallocated.
    stbtt_fontinfo info{};
};

// Defaulted here because unique_ptr needs the complete Parsed type to destroy it. Moving is sound
// because a moved vector hands over its heap buffer, so the pointer inside Parsed still points at
// the same bytes.
Font::Font(Font&&) noexcept = default;
Font& Font::operator=(Font&&) noexcept = default;
Font::~Font() = default;

std::span<const char32_t> defaultCharacterSet() {
    // Built on the first call and never changed afterwards, so the returned span stays valid for
    // the rest of the program.
    static const std::vector<char32_t> set = buildDefaultSet();
    return set;
}

std::optional<Font> Font::load(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        setError(error, path + ": cannot open font file");
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return fromBytes(std::move(bytes), path, error);
}

std::optional<Font> Font::fromBytes(std::vector<std::uint8_t> bytes, std::string name, std::string* error) {
    // stb_truetype trusts table offsets, so check the header and table directory
    // against the buffer before handing it over.
    if (bytes.size() < 12) {
        setError(error, name + ": not a TrueType font (file too short)");
        return std::nullopt;
    }
    // Font files are big-endian, so values are assembled byte by byte, whatever the host's byte
    // order. Neither helper checks bounds; each call relies on a size check made before it.
    const auto be16 = [&](std::size_t at) { return static_cast<unsigned>(bytes[at] << 8 | bytes[at + 1]); };
    const auto be32 = [&](std::size_t at) {
        return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
               static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    };
    const std::uint32_t tag = be32(0);
    if (tag != 0x00010000u && tag != 0x74727565u /* 'true' */ && tag != 0x4F54544Fu /* 'OTTO' */) {
        setError(error, name + ": not a TrueType font (bad header tag at offset 0)");
        return std::nullopt;
    }
    const std::size_t tableCount = be16(4);
    // The directory is a 12-byte header plus 16 bytes per table, so 10 tables need 172 bytes.
    // Passing this check is what allows the loop below to read every entry.
    if (12 + tableCount * 16 > bytes.size()) {
        setError(error, name + ": truncated table directory (" + std::to_string(tableCount) + " tables)");
        return std::nullopt;
    }
    for (std::size_t i = 0; i < tableCount; ++i) {
        const std::size_t entry = 12 + i * 16;
        // Held in 64 bits so that the sum cannot wrap. In 32 bits, offset 0xFFFFFFF0 plus length
        // 0x20 would come out as 0x10 and pass the test.
        const std::uint64_t offset = be32(entry + 8), length = be32(entry + 12);
        if (offset + length > bytes.size()) {
            setError(error, name + ": table " + std::to_string(i) + " at offset " + std::to_string(offset) +
                                " runs past the end of the file");
            return std::nullopt;
        }
    }

    Font font;
    font.name_ = std::move(name);
    // The bytes must reach their final owner before stbtt_InitFont, which stores the data pointer.
    // From here on name and bytes are moved from, so messages use font.name_.
    font.bytes_ = std::move(bytes);
    font.parsed_ = std::make_unique<Parsed>();
    if (!stbtt_InitFont(&font.parsed_->info, font.bytes_.data(), 0)) {
        setError(error, font.name_ + ": font tables could not be read");
        return std::nullopt;
    }
    return font;
}

bool Font::hasCodepoint(char32_t cp) const {
    // Glyph index 0 is the font's "missing glyph", which is how stb reports an unmapped character.
    return stbtt_FindGlyphIndex(&parsed_->info, static_cast<int>(cp)) != 0;
}

std::optional<FontAtlas> Font::bake(float pixelSize, std::string* error, std::span<const char32_t> characters) const {
    // Written as a negated range so that NaN, which fails both comparisons, is refused as well.
    if (!(pixelSize >= 1.0f && pixelSize <= 512.0f)) {
        setError(error, name_ + ": pixel size " + std::to_string(pixelSize) + " is outside 1..512");
        return std::nullopt;
    }
    // Only characters the font really has; the rest fall back to '?' at layout.
    std::vector<int> codepoints;
    for (char32_t c : characters)
        if (hasCodepoint(c)) codepoints.push_back(static_cast<int>(c));
    // Duplicates would each take atlas space, so they are dropped. After this the list stays
    // fixed, because packed[i] and glyphIndex[i] below are matched to codepoints[i] by position.
    std::sort(codepoints.begin(), codepoints.end());
    codepoints.erase(std::unique(codepoints.begin(), codepoints.end()), codepoints.end());
    if (codepoints.empty()) {
        setError(error, name_ + ": none of the requested characters are in the font");
        return std::nullopt;
    }

    std::vector<stbtt_packedchar> packed(codepoints.size());
    FontAtlas atlas;
    bool fitted = false;
    // Tries 256, 512, 1024, 2048 and 4096. Each attempt starts from a cleared image, since a
    // failed one may already have drawn some glyphs.
    for (int size = 256; size <= 4096 && !fitted; size *= 2) {
        atlas.width = atlas.height = size;
        atlas.alpha.assign(static_cast<std::size_t>(size) * static_cast<std::size_t>(size), 0);
        stbtt_pack_context pc;
        // Stride 0 means tightly packed rows, and the 1 px padding keeps neighbouring glyphs from
        // bleeding into each other under filtering.
        if (!stbtt_PackBegin(&pc, atlas.alpha.data(), size, size, 0, 1, nullptr)) break;
        stbtt_pack_range range{};
        range.font_size = pixelSize;
        range.array_of_unicode_codepoints = codepoints.data();
        range.num_chars = static_cast<int>(codepoints.size());
        range.chardata_for_range = packed.data();
        fitted = stbtt_PackFontRanges(&pc, bytes_.data(), 0, &range, 1) != 0;
        stbtt_PackEnd(&pc);
    }
    if (!fitted) {
        setError(error, name_ + ": glyphs at " + std::to_string(pixelSize) + " px do not fit a 4096 px atlas");
        return std::nullopt;
    }

    const stbtt_fontinfo& info = parsed_->info;
    // The same scale stb uses for a positive font_size, so the metrics and kerning converted with
    // it agree with the packed glyphs.
    const float scale = stbtt_ScaleForPixelHeight(&info, pixelSize);
    int ascent = 0, descent = 0, lineGap = 0;
    stbtt_GetFontVMetrics(&info, &ascent, &descent, &lineGap);
    atlas.pixelSize = pixelSize;
    atlas.fontName = name_;
    atlas.metrics = {ascent * scale, descent * scale, lineGap * scale};

    const float w = static_cast<float>(atlas.width), h = static_cast<float>(atlas.height);
    for (std::size_t i = 0; i < codepoints.size(); ++i) {
        const stbtt_packedchar& p = packed[i];
        // With yoff -12 and yoff2 3, the box starts at y = -3 and is 15 tall, so the descender
        // hangs below the baseline.
        GlyphInfo g;
        g.advance = p.xadvance;
        // stb gives boxes relative to the pen with y down; flip to y up.
        g.box = {p.xoff, -p.yoff2, p.xoff2 - p.xoff, p.yoff2 - p.yoff};
        // p.y1 is the glyph's lower edge in a top-first image, so it becomes the smallest v. In a
        // 256 px atlas, rows 64 to 128 give v = 0.5 and height 0.25.
        g.uv = {p.x0 / w, 1.0f - p.y1 / h, (p.x1 - p.x0) / w, (p.y1 - p.y0) / h};
        atlas.addGlyph(static_cast<char32_t>(codepoints[i]), g);
    }
    // Kerning between the baked characters that carry any; the font's kern
    // table is sparse, so only non-zero pairs are kept.
    std::vector<int> glyphIndex(codepoints.size());
    // Looked up once per character because the loop below visits every ordered pair: 201
    // characters make 40401 of them.
    for (std::size_t i = 0; i < codepoints.size(); ++i) glyphIndex[i] = stbtt_FindGlyphIndex(&info, codepoints[i]);
    // Kerning can live in either the kern or the GPOS table, and stbtt_GetGlyphKernAdvance reads
    // both. It answers in font units, hence the scale.
    if (stbtt_GetKerningTableLength(&info) > 0 || info.gpos) {
        for (std::size_t a = 0; a < codepoints.size(); ++a)
            for (std::size_t b = 0; b < codepoints.size(); ++b) {
                int k = stbtt_GetGlyphKernAdvance(&info, glyphIndex[a], glyphIndex[b]);
                if (k != 0)
                    atlas.addKerning(static_cast<char32_t>(codepoints[a]), static_cast<char32_t>(codepoints[b]),
                                     static_cast<float>(k) * scale);
            }
    }
    return atlas;
}

std::string defaultFontPath(const std::string& assetsRoot) {
    std::filesystem::path bundled = std::filesystem::path(assetsRoot) / "fonts" / "DejaVuSans.ttf";
    std::error_code ec;
    // The error_code overload turns a file system error into "not found" instead of an exception.
    // The system path is returned without checking that it exists.
    if (std::filesystem::exists(bundled, ec)) return bundled.string();
    return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
}

}  // namespace Halvenmark::Fennick::Platform
