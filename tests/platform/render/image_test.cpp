/*
 * Writes a tiny image to disk and reads it back, then feeds broken input to the same functions.
 * Pixels are stored as RGBA bytes with the top row first, and the failure checks rely on error
 * texts that name the file concerned.
 */
#include "platform/render/image.hpp"

#include <gtest/gtest.h>

#include <filesystem>

namespace Halvenmark::Fennick::Platform {
namespace {

TEST(Image, PngRoundTripKeepsPixelsAndRowOrder) {
    Image img{3, 2, std::vector<std::uint8_t>(3 * 2 * 4, 0)};
    img.rgba[0] = 255;             // top-left red
    // Row 1, column 2 of a 3-wide image is pixel 5, and blue is its byte 2, so this sets byte 22.
    img.rgba[(1 * 3 + 2) * 4 + 2] = 255;  // bottom-right blue
    for (std::size_t i = 3; i < img.rgba.size(); i += 4) img.rgba[i] = 255;
    const auto path = (std::filesystem::temp_directory_path() / "fennick_image_test.png").string();
    std::string error;
    ASSERT_TRUE(writePng(path, img, &error)) << error;
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    auto back = loadImage(path, &error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->width, 3);
    EXPECT_EQ(back->rgba, img.rgba);
    EXPECT_EQ(back->pixel(0, 0), (Color32{255, 0, 0, 255}));
    // Counted from the bottom, row 0 is the last stored row, where the blue pixel was put.
    EXPECT_EQ(back->pixelFromBottom(2, 0), (Color32{0, 0, 255, 255}));
    std::filesystem::remove(path);
}

TEST(Image, BrokenFilesAndImagesAreReported) {
    std::string error;
    // The bytes begin like a PNG signature but stop short of its eight bytes.
    const std::uint8_t junk[] = {0x89, 'P', 'N', 'G', 1, 2, 3};
    EXPECT_FALSE(decodeImage(junk, "ui/panel.png", &error));
    EXPECT_NE(error.find("ui/panel.png: cannot decode image"), std::string::npos) << error;
    EXPECT_FALSE(loadImage("/nonexistent/a.png", &error));
    EXPECT_NE(error.find("/nonexistent/a.png"), std::string::npos);
    // A 2 x 2 image needs 16 bytes, so 3 must be refused. The next call has a valid image, which
    // leaves the path as the cause of failure.
    EXPECT_FALSE(writePng("/tmp/x.png", Image{2, 2, std::vector<std::uint8_t>(3)}, &error));
    EXPECT_FALSE(writePng("/nonexistent/dir/x.png", Image{1, 1, std::vector<std::uint8_t>(4)}, &error));
    EXPECT_NE(error.find("/nonexistent/dir/x.png"), std::string::npos);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
