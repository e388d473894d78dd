// WAV sound clips.

#include "fuzz_target.hpp"

#include "platform/audio/wav.hpp"

#include <cmath>
#include <exception>

namespace F = Halvenmark::Fennick::Fuzz;
namespace P = Halvenmark::Fennick::Platform;

// Decodes the bytes as a WAV clip. A refusal must contain ": offset " to show where the data went
// wrong, and an accepted clip may hold only finite samples, neither NaN nor infinity.
FENNICK_FUZZ_TARGET(sound) {
    try {
        std::string error;
        auto clip = P::parseWav(std::span<const std::uint8_t>(data, size), "fuzz.wav", &error);
        if (!clip && error.find(": offset ") == std::string::npos) F::finding("refused without the offset: " + error);
        if (clip)
            for (float s : clip->samples)
                if (!std::isfinite(s)) F::finding("a sample that is not finite");
    } catch (const std::exception& e) {
        F::finding(std::string("exception: ") + e.what());
    }
    return 0;
}
