#pragma once
// Decoded sound data: float samples in -1..1, interleaved when stereo, at the
// file's own rate (the mixer resamples to its output rate while it plays).
// (Scenes refer to clips through the SoundClip asset, which holds one of these.)

#include <cstddef>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct ClipData {
    std::string name;  // asset name used in the play trace (file stem for loaded clips)
    int sampleRate = 0;
    int channels = 0;  // 1 or 2
    std::vector<float> samples;

    std::size_t frameCount() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double length() const { return sampleRate > 0 ? static_cast<double>(frameCount()) / sampleRate : 0.0; }
};

}  // namespace Halvenmark::Fennick::Platform
