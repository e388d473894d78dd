/*
 * Exercises font loading and baking on the font that defaultFontPath finds under the source tree's
 * assets. Both steps give a result that tests false on failure and write a message through an
 * error pointer, which the rejection tests search for key phrases. The atlas tests share one
 * atlas, baked at 24 pixels before the first of them and only read afterwards.
 */
#include "platform/text/font.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace Halvenmark::Fennick::Platform {
namespace {

std::string fontPath() { return defaultFontPath(std::string(FENNICK_SOURCE_DIR) + "/assets"); }

// A path that cannot be opened gives an empty vector, because the stream iterator is at its end
// from the start. Callers have to check the size themselves.
std::vector<std::uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct BrokenFont {
    const char* name;
    std::vector<std::uint8_t> bytes;
    const char* expected;  // part of the error text
};

TEST(FontLoad, RejectsBrokenFilesNamingTheFileAndProblem) {
    std::vector<std::uint8_t> real = fileBytes(fontPath());
    ASSERT_GT(real.size(), 1000u);
    std::vector<std::uint8_t> pastEnd = real;
    pastEnd.resize(4096);  // table directory intact, tables cut off
    // A valid version 1.0 tag followed by a big-endian table count of 0xffff. The 12 bytes end
    // with the header, so none of the 65535 promised directory records exist.
    std::vector<std::uint8_t> manyTables = {0, 1, 0, 0, 0xff, 0xff, 0, 0, 0, 0, 0, 0};
    const BrokenFont cases[] = {
        {"empty.ttf", {}, "too short"},
        {"text.ttf", {'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!'}, "bad header"},
        {"directory.ttf", manyTables, "truncated table directory"},
        {"cut.ttf", pastEnd, "runs past the end"},
    };
    for (const BrokenFont& c : cases) {
        std::string error;
        EXPECT_FALSE(Font::fromBytes(c.bytes, c.name, &error)) << c.name;
        EXPECT_NE(error.find(c.name), std::string::npos) << error;
        EXPECT_NE(error.find(c.expected), std::string::npos) << error;
    }
    std::string error;
    EXPECT_FALSE(Font::load("/nonexistent/font.ttf", &error));
    EXPECT_NE(error.find("/nonexistent/font.ttf"), std::string::npos);
}

class FontAtlasTest : public ::testing::Test {
protected:
    // Runs once for the suite. The baked atlas is moved to the heap so that it outlives the local
    // result, and TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        std::string error;
        auto font = Font::load(fontPath(), &error);
        ASSERT_TRUE(font) << error;
        auto baked = font->bake(24, &error);
        ASSERT_TRUE(baked) << error;
        atlas_ = new FontAtlas(std::move(*baked));
    }
    static void TearDownTestSuite() { delete atlas_; }
    static FontAtlas* atlas_;
};
FontAtlas* FontAtlasTest::atlas_ = nullptr;

TEST_F(FontAtlasTest, GlyphUvCoversInkInTheAtlas) {
    const FontAtlas& a = *atlas_;
    const GlyphInfo* g = a.glyph(U'A');
    ASSERT_NE(g, nullptr);
    EXPECT_GT(g->advance, 10.0f);
    EXPECT_GT(g->box.height, 10.0f);
    EXPECT_NEAR(g->box.y, 0.0f, 1.0f);  // capital sits on the baseline
    ASSERT_GE(g->uv.x, 0.0f);
    ASSERT_LE(g->uv.x + g->uv.width, 1.0f);
    // uv has v up while the pixels are stored top row first.
    int x0 = static_cast<int>(g->uv.x * a.width), x1 = static_cast<int>((g->uv.x + g->uv.width) * a.width);
    // The glyph's top edge is v = uv.y + uv.height, so its first row is (1 - v) * height. With
    // height 256, uv.y 0.5 and uv.height 0.125 the rows run from 96 up to 128.
    int rowTop = static_cast<int>((1.0f - g->uv.y - g->uv.height) * a.height);
    int rowBottom = static_cast<int>((1.0f - g->uv.y) * a.height);
    int ink = 0;
    for (int y = rowTop; y < rowBottom; ++y)
        for (int x = x0; x < x1; ++x) ink += a.alpha[static_cast<std::size_t>(y * a.width + x)] > 128;
    EXPECT_GT(ink, 20);
    EXPECT_GT(a.metrics.ascent, 0.0f);
    EXPECT_LT(a.metrics.descent, 0.0f);
}

TEST_F(FontAtlasTest, MissingCharactersFallBackToQuestionMark) {
    EXPECT_FALSE(atlas_->hasGlyph(0x4E2D));
    // Compares pointers: the fallback must be the question mark's own entry, not an equal copy.
    EXPECT_EQ(atlas_->glyph(0x4E2D), atlas_->glyph(U'?'));
    EXPECT_TRUE(atlas_->hasGlyph(0x00E9));  // é from Latin-1
}

TEST_F(FontAtlasTest, KerningPairsComeFromTheFont) {
    EXPECT_LT(atlas_->kerning(U'A', U'V'), 0.0f);
    EXPECT_EQ(atlas_->kerning(U'l', U'l'), 0.0f);
}

TEST(FontBake, RejectsUnusablePixelSizes) {
    std::string error;
    auto font = Font::load(fontPath(), &error);
    ASSERT_TRUE(font) << error;
    EXPECT_FALSE(font->bake(0, &error));
    EXPECT_NE(error.find("pixel size"), std::string::npos);
    // A character set made up solely of a character the font is expected to lack leaves nothing to
    // bake, so a valid pixel size still fails.
    const char32_t none[] = {0x4E2D};
    EXPECT_FALSE(font->bake(16, &error, none));
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
