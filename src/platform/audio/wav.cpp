/*
 * Turns RIFF/WAVE bytes into float clips, from memory, from one file or from a folder. parseWav
 * does the decoding: it walks the chunks up to the sample data, checks the format on the way and
 * only then builds the clip. loadWav reads a whole file and hands it over, and loadWavFolder does
 * that for each file in sorted order. A failure travels up as an empty optional, with the message
 * written where the problem was found.
 */
#include "platform/audio/wav.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace Halvenmark::Fennick::Platform {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

// Little-endian reads over bytes it does not own. Only has() checks bounds; the other readers rely
// on the caller having asked it first.
class Reader {
public:
    Reader(std::span<const std::uint8_t> b) : bytes_(b) {}
    std::size_t size() const { return bytes_.size(); }
    // Compares with what remains instead of adding at + n, which could wrap around. In 44 bytes,
    // has(40, 8) is false because 4 remain.
    bool has(std::size_t at, std::size_t n) const { return at <= bytes_.size() && n <= bytes_.size() - at; }
    std::uint16_t u16(std::size_t at) const { return static_cast<std::uint16_t>(bytes_[at] | bytes_[at + 1] << 8); }
    // Each byte is widened before shifting, as a high byte of 0x80 or more would not fit a signed
    // int when shifted by 24.
    std::uint32_t u32(std::size_t at) const {
        return static_cast<std::uint32_t>(bytes_[at]) | static_cast<std::uint32_t>(bytes_[at + 1]) << 8 |
               static_cast<std::uint32_t>(bytes_[at + 2]) << 16 | static_cast<std::uint32_t>(bytes_[at + 3]) << 24;
    }
    bool tag(std::size_t at, const char* t) const { return std::memcmp(bytes_.data() + at, t, 4) == 0; }
    const std::uint8_t* at(std::size_t offset) const { return bytes_.data() + offset; }

private:
    std::span<const std::uint8_t> bytes_;
};

struct Format {
    std::uint16_t tag = 0;
    int channels = 0;
    int rate = 0;
    int bits = 0;
};

}  // namespace

std::optional<ClipData> parseWav(std::span<const std::uint8_t> bytes, const std::string& name, std::string* error) {
    // SoundClip::loadFile strips the leading name and colon, so keep that shape in step with it.
    const auto fail = [&](std::size_t offset, const std::string& problem) -> std::optional<ClipData> {
        if (error) *error = name + ": offset " + std::to_string(offset) + ": " + problem;
        return std::nullopt;
    };
    Reader r(bytes);
    if (!r.has(0, 12)) return fail(0, "file too short for a RIFF header");
    if (!r.tag(0, "RIFF")) return fail(0, "not a RIFF file");
    if (!r.tag(8, "WAVE")) return fail(8, "RIFF file is not WAVE");

    std::optional<Format> format;
    std::size_t dataOffset = 0, dataSize = 0;
    bool haveData = false;
    std::size_t pos = 12;
    // Each pass moves on by at least the 8-byte chunk header, so even zero-sized chunks cannot
    // stall the walk.
    while (pos < r.size()) {
        if (!r.has(pos, 8)) return fail(pos, "truncated chunk header");
        const std::size_t size = r.u32(pos + 4);
        const std::size_t body = pos + 8;
        const bool isData = r.tag(pos, "data");
        // Must come before any read of the body and before pos moves on, since the size is taken
        // from the file.
        if (!r.has(body, size)) {
            if (!isData)
                return fail(pos, "chunk declares " + std::to_string(size) + " bytes but only " +
                                     std::to_string(r.size() - body) + " remain");
            return fail(pos, "data chunk declares " + std::to_string(size) + " bytes but only " +
                                 std::to_string(r.size() - body) + " remain");
        }
        if (r.tag(pos, "fmt ")) {
            // The plain fields read below end at byte 16 of the body.
            if (size < 16) return fail(pos, "fmt chunk too short (" + std::to_string(size) + " bytes)");
            Format f;
            f.tag = r.u16(body);
            f.channels = r.u16(body + 2);
            // A rate too large for int turns negative here and is caught by the range check below.
            f.rate = static_cast<int>(r.u32(body + 4));
            const int blockAlign = r.u16(body + 12);
            f.bits = r.u16(body + 14);
            if (f.tag == kFormatExtensible) {
                if (size < 40) return fail(pos, "extensible fmt chunk too short");
                f.tag = r.u16(body + 24);  // sub-format GUID starts with the format code
            }
            if (f.tag != kFormatPcm && f.tag != kFormatFloat)
                return fail(body, "unsupported sample format " + std::to_string(f.tag) + " (PCM or float only)");
            if (f.channels != 1 && f.channels != 2)
                return fail(body + 2, "unsupported channel count " + std::to_string(f.channels) + " (1 or 2)");
            if (f.rate < 1 || f.rate > 384000)
                return fail(body + 4, "sample rate " + std::to_string(f.rate) + " outside 1..384000");
            const bool bitsOk = f.tag == kFormatPcm ? (f.bits == 8 || f.bits == 16) : f.bits == 32;
            if (!bitsOk)
                return fail(body + 14, "unsupported " + std::to_string(f.bits) + "-bit samples (8/16-bit PCM or 32-bit float)");
            // 16-bit stereo needs 2 * 16 / 8 = 4 bytes per frame.
            if (blockAlign != f.channels * f.bits / 8)
                return fail(body + 12, "block align " + std::to_string(blockAlign) + " does not match " +
                                           std::to_string(f.channels) + " x " + std::to_string(f.bits) + "-bit");
            // Stored only after every check has passed, so a set format is one the conversion
            // below can handle.
            format = f;
        } else if (isData) {
            if (!format) return fail(pos, "data chunk before the fmt chunk");
            dataOffset = body;
            dataSize = size;
            haveData = true;
            // The first data chunk ends the walk; chunks after it are not looked at.
            break;
        }
        // A 5-byte chunk at 12 has its body at 20, and the next header is at 26. If the file ends
        // without the pad byte, pos lands past the end and the loop stops.
        pos = body + size + (size & 1);  // chunks are padded to even sizes
    }
    if (!format) return fail(pos, "no fmt chunk");
    if (!haveData) return fail(pos, "no data chunk");

    const std::size_t bytesPerSample = static_cast<std::size_t>(format->bits / 8);
    const std::size_t frameBytes = bytesPerSample * static_cast<std::size_t>(format->channels);
    // Keeps a stereo clip from ending on a left sample without its right one.
    if (dataSize % frameBytes != 0)
        return fail(dataOffset, "data size " + std::to_string(dataSize) + " is not a whole number of " +
                                    std::to_string(frameBytes) + "-byte frames");

    ClipData clip;
    // "sounds/step.wav" becomes "step".
    clip.name = std::filesystem::path(name).stem().string();
    clip.sampleRate = format->rate;
    clip.channels = format->channels;
    // Counts samples across both channels, not frames.
    const std::size_t count = dataSize / bytesPerSample;
    clip.samples.resize(count);
    const std::uint8_t* p = r.at(dataOffset);
    for (std::size_t i = 0; i < count; ++i) {
        if (format->bits == 8) {
            // 8-bit samples are unsigned with silence at 128: 0 gives -1, 128 gives 0 and 255
            // gives about 0.992.
            clip.samples[i] = (static_cast<float>(p[i]) - 128.0f) / 128.0f;
        } else if (format->bits == 16) {
            // The cast brings the sign back: bytes 00 80 form 0x8000, which is -32768 and scales
            // to -1.
            auto v = static_cast<std::int16_t>(p[2 * i] | p[2 * i + 1] << 8);
            clip.samples[i] = static_cast<float>(v) / 32768.0f;
        } else {
            float v;
            // Copied rather than read through a float pointer, because the data need not be
            // aligned.
            std::memcpy(&v, p + 4 * i, 4);
            clip.samples[i] = std::isfinite(v) ? v : 0.0f;
        }
    }
    return clip;
}

std::optional<ClipData> loadWav(const std::string& path, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        if (error) *error = path + ": cannot open sound file";
        return std::nullopt;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parseWav(bytes, path, error);
}

std::optional<std::vector<ClipData>> loadWavFolder(const std::string& folder, std::string* error) {
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    // With ec, a folder that cannot be opened gives an empty loop instead of an exception, and the
    // check below reports it. The extension match is case-sensitive.
    for (const auto& entry : std::filesystem::directory_iterator(folder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".wav") files.push_back(entry.path());
    if (ec) {
        if (error) *error = folder + ": cannot list the folder (" + ec.message() + ")";
        return std::nullopt;
    }
    // Directory order is unspecified; sorting makes the clip order, and which bad file is reported
    // first, repeatable.
    std::sort(files.begin(), files.end());
    std::vector<ClipData> clips;
    for (const auto& f : files) {
        auto clip = loadWav(f.string(), error);
        // loadWav has already filled in the error; clips loaded so far are discarded.
        if (!clip) return std::nullopt;
        clips.push_back(std::move(*clip));
    }
    return clips;
}

}  // namespace Halvenmark::Fennick::Platform
