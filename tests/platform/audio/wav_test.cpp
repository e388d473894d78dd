/*
 * Checks WAV reading at three levels: parsing bytes in memory, loading one file and loading a
 * whole folder. The in-memory files come from a builder whose calls append bytes and return the
 * builder, so a chain of calls reads in file order. Broken input must give no clip and an error
 * with the path, the byte offset and the problem; valid input must give float samples scaled to -1
 * to 1. The loading tests also need the project's sound files under FENNICK_SOURCE_DIR.
 */
#include "platform/audio/wav.hpp"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

namespace Halvenmark::Fennick::Platform {
namespace {

// Assembles WAV files chunk by chunk so each case breaks exactly one thing.
struct WavBuilder {
    std::vector<std::uint8_t> bytes;

    // Copies exactly four characters and no terminator, so t must hold at least four.
    WavBuilder& tag(const char* t) {
        bytes.insert(bytes.end(), t, t + 4);
        return *this;
    }
    WavBuilder& u16(unsigned v) {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xff));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8 & 0xff));
        return *this;
    }
    // WAV numbers are little-endian, so the low half goes first: 8000 is 0x1F40 and becomes 40 1F
    // 00 00.
    WavBuilder& u32(std::uint32_t v) { return u16(v & 0xffff).u16(v >> 16); }
    WavBuilder& raw(std::initializer_list<std::uint8_t> b) {
        bytes.insert(bytes.end(), b);
        return *this;
    }
    // The RIFF size stays 0 even in the files that must parse, so these tests rely on the parser
    // not rejecting a wrong total size.
    WavBuilder& header() { return tag("RIFF").u32(0).tag("WAVE"); }
    // A negative blockAlign means the value is derived, for example 2 channels * 16 bits / 8 = 4.
    // Passing one explicitly allows a header that contradicts itself.
    WavBuilder& fmt(unsigned format, unsigned channels, std::uint32_t rate, unsigned bits, int blockAlign = -1) {
        unsigned align = blockAlign >= 0 ? static_cast<unsigned>(blockAlign) : channels * bits / 8;
        return tag("fmt ").u32(16).u16(format).u16(channels).u32(rate).u32(rate * align).u16(align).u16(bits);
    }
    // The declared size normally matches the bytes; a case overrides it to claim more than the
    // file holds. No pad byte is added after an odd size.
    WavBuilder& data(std::initializer_list<std::uint8_t> b, int declared = -1) {
        tag("data").u32(declared >= 0 ? static_cast<std::uint32_t>(declared) : static_cast<std::uint32_t>(b.size()));
        return raw(b);
    }
};

struct BrokenWav {
    const char* label;
    std::vector<std::uint8_t> bytes;
    const char* problem;
    std::size_t offset;
};

TEST(ParseWav, RejectsBrokenFilesNamingFileOffsetAndProblem) {
    // The expected offsets follow from the layout. The RIFF header takes 12 bytes, so the first
    // chunk starts at 12 and its body at 20. Within a 16-byte fmt body the format is at 20,
    // channels at 22, rate at 24, block align at 32 and bits at 34. The next chunk header is at 36
    // and its body at 44. Problems with a whole chunk point at its header, while a bad field
    // points at the field itself.
    const BrokenWav cases[] = {
        {"too short", WavBuilder().tag("RIFF").bytes, "too short", 0},
        {"not riff", WavBuilder().tag("RIFX").u32(0).tag("WAVE").bytes, "not a RIFF file", 0},
        {"not wave", WavBuilder().tag("RIFF").u32(0).tag("AVI ").bytes, "not WAVE", 8},
        {"no fmt", WavBuilder().header().bytes, "no fmt chunk", 12},
        {"short fmt", WavBuilder().header().tag("fmt ").u32(8).u32(0).u32(0).bytes, "fmt chunk too short", 12},
        {"adpcm", WavBuilder().header().fmt(2, 1, 8000, 4, 1).bytes, "unsupported sample format 2", 20},
        {"three channels", WavBuilder().header().fmt(1, 3, 8000, 16).bytes, "channel count 3", 22},
        {"zero rate", WavBuilder().header().fmt(1, 1, 0, 16).bytes, "sample rate 0", 24},
        {"24-bit", WavBuilder().header().fmt(1, 1, 8000, 24).bytes, "24-bit", 34},
        {"block align", WavBuilder().header().fmt(1, 2, 8000, 16, 2).bytes, "block align 2", 32},
        {"data first", WavBuilder().header().data({0, 0}).fmt(1, 1, 8000, 16).bytes, "before the fmt", 12},
        {"no data", WavBuilder().header().fmt(1, 1, 8000, 16).bytes, "no data chunk", 36},
        {"data past end", WavBuilder().header().fmt(1, 1, 8000, 16).data({0, 0}, 100).bytes,
         "declares 100 bytes but only 2 remain", 36},
        {"partial frame", WavBuilder().header().fmt(1, 2, 8000, 16).data({0, 0, 0, 0, 0, 0}).bytes,
         "not a whole number of 4-byte frames", 44},
        {"cut chunk header", WavBuilder().header().fmt(1, 1, 8000, 16).raw({'d', 'a'}).bytes, "truncated chunk header",
         36},
        {"junk past end", WavBuilder().header().tag("LIST").u32(1000).bytes, "declares 1000 bytes", 12},
    };
    for (const BrokenWav& c : cases) {
        std::string error;
        EXPECT_FALSE(parseWav(c.bytes, "sounds/broken.wav", &error)) << c.label;
        // Matching the trailing colon and space keeps offset 1 from passing for offset 12.
        EXPECT_NE(error.find("sounds/broken.wav: offset " + std::to_string(c.offset) + ": "), std::string::npos)
            << c.label << ": " << error;
        EXPECT_NE(error.find(c.problem), std::string::npos) << c.label << ": " << error;
    }
}

TEST(ParseWav, DecodesPcmFormatsAndSkipsUnknownChunks) {
    // 8-bit stereo after an odd-sized (padded) unknown chunk.
    auto eight = WavBuilder()
                     .header()
                     .fmt(1, 2, 11025, 8)
                     .tag("LIST")
                     .u32(3)
                     .raw({1, 2, 3, 0})
                     .data({128, 255, 0, 192})
                     .bytes;
    // The chunk of 3 bytes is followed by a pad byte that its size does not count. A parser that
    // skipped only 3 would look for the next header one byte too early.
    std::string error;
    auto clip = parseWav(eight, "dir/step.wav", &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->name, "step");
    EXPECT_EQ(clip->channels, 2);
    EXPECT_EQ(clip->sampleRate, 11025);
    ASSERT_EQ(clip->frameCount(), 2u);
    // 8-bit samples are unsigned around 128 and scale as (v - 128) / 128, so 255 gives 127 / 128,
    // 0 gives -1 and 192 gives 0.5.
    EXPECT_FLOAT_EQ(clip->samples[0], 0.0f);
    EXPECT_FLOAT_EQ(clip->samples[1], 127.0f / 128.0f);
    EXPECT_FLOAT_EQ(clip->samples[2], -1.0f);
    EXPECT_FLOAT_EQ(clip->samples[3], 0.5f);

    auto sixteen = WavBuilder().header().fmt(1, 1, 44100, 16).data({0x00, 0x80, 0x00, 0x40, 0xff, 0x7f}).bytes;
    clip = parseWav(sixteen, "a.wav", &error);
    ASSERT_TRUE(clip) << error;
    ASSERT_EQ(clip->samples.size(), 3u);
    // 16-bit samples are signed and little-endian: 00 80 is -32768, or -1 after dividing by 32768,
    // and 00 40 is 16384, or 0.5.
    EXPECT_FLOAT_EQ(clip->samples[0], -1.0f);
    EXPECT_FLOAT_EQ(clip->samples[1], 0.5f);
    EXPECT_NEAR(clip->length(), 3.0 / 44100, 1e-12);
}

TEST(LoadWavFolder, LoadsEveryClipInNameOrderOrNoneAtAll) {
    std::string error;
    auto clips = loadWavFolder(std::string(FENNICK_SOURCE_DIR) + "/assets/sounds", &error);
    ASSERT_TRUE(clips) << error;
    ASSERT_EQ(clips->size(), 4u);
    EXPECT_EQ((*clips)[0].name, "click");
    EXPECT_EQ((*clips)[3].name, "shot");

    const auto dir = std::filesystem::temp_directory_path() / "fennick_wav_folder";
    // This call and the overwrite option below accept a folder left behind by an interrupted run.
    std::filesystem::create_directories(dir);
    std::filesystem::copy_file(std::string(FENNICK_SOURCE_DIR) + "/assets/sounds/click.wav", dir / "a.wav",
                               std::filesystem::copy_options::overwrite_existing);
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // folder is read. It is long enough to fail on the RIFF tag and not as too short.
    std::ofstream(dir / "b.wav") << "not a wave file";
    EXPECT_FALSE(loadWavFolder(dir.string(), &error));
    EXPECT_NE(error.find("b.wav: offset 0: not a RIFF file"), std::string::npos) << error;
    std::filesystem::remove_all(dir);
    // A missing folder is an error, not an empty list of clips.
    EXPECT_FALSE(loadWavFolder("/nonexistent/folder", &error));
    EXPECT_NE(error.find("/nonexistent/folder"), std::string::npos);
}

TEST(LoadWav, ReadsTheProjectClipsAndReportsMissingFiles) {
    for (const char* name : {"footstep", "shot", "explosion", "click"}) {
        std::string error;
        auto clip = loadWav(std::string(FENNICK_SOURCE_DIR) + "/assets/sounds/" + name + ".wav", &error);
        ASSERT_TRUE(clip) << error;
        EXPECT_EQ(clip->name, name);
        EXPECT_GT(clip->length(), 0.02);
        // The peak shows that real sound was decoded, since a clip of pure silence would pass the
        // other checks.
        float peak = 0;
        for (float s : clip->samples) peak = std::max(peak, std::abs(s));
        EXPECT_GT(peak, 0.1f) << name;
    }
    std::string error;
    EXPECT_FALSE(loadWav("/nonexistent/x.wav", &error));
    EXPECT_NE(error.find("/nonexistent/x.wav"), std::string::npos);
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
