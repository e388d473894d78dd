#pragma once
// WAV files: RIFF/WAVE with 8-bit unsigned or 16-bit signed PCM (also
// 32-bit float), mono or stereo, at any rate 1 Hz .. 384 kHz. Unknown chunks
// are skipped. Errors name the file, the byte offset and the problem; a file
// that fails gives no clip at all.

#include "platform/audio/clip_data.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

std::optional<ClipData> loadWav(const std::string& path, std::string* error);
// Every .wav file directly in `folder`, sorted by file name (a resource
// folder of clips). All or nothing: the first file that fails is named in
// `error` and no clips are returned.
std::optional<std::vector<ClipData>> loadWavFolder(const std::string& folder, std::string* error);
// `name` is used for the clip name and in error messages.
std::optional<ClipData> parseWav(std::span<const std::uint8_t> bytes, const std::string& name, std::string* error);

}  // namespace Halvenmark::Fennick::Platform
