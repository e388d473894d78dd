#pragma once
// Reading files that may be damaged: whole regular files of bounded size, and
// JSON text with bounded nesting and string lengths, numbers a double holds,
// valid UTF-8 and no key twice in one object. Every refusal names its place,
// so no loader has to catch the JSON library's exceptions.

#include <nlohmann/json.hpp>

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>

namespace Halvenmark::Fennick::Platform {

// ---- Limits -------------------------------------------------------------------
// Lists and objects nested deeper than this are refused: readers, copies and
// writers of documents recurse, and a level needs far fewer.
inline constexpr int kMaxJsonDepth = 64;
// One string or key; longer ones are damage, not names or text.
inline constexpr std::size_t kMaxJsonStringBytes = 64 * 1024;
// One asset, level or input-script file.
inline constexpr std::size_t kMaxAssetFileBytes = std::size_t(64) << 20;

// ---- Files --------------------------------------------------------------------
// Reads all of a regular file of at most `limit` bytes. A folder, FIFO or
// device is refused without waiting on it; `error` is "file not found", "is a
// folder", "is not a regular file", "is larger than ..." or "cannot be read".
bool readFileBounded(const std::filesystem::path& file, std::size_t limit, std::string& out, std::string& error);
// "64 MiB", "1 MiB", "512 bytes".
std::string byteSizeText(std::size_t bytes);

// ---- JSON ---------------------------------------------------------------------
// A refusal: `place` is "line 3, column 14" for a syntax error, "byte 812 (line
// 3, column 14)" for invalid UTF-8, and the JSON pointer of the value for a key
// given twice, nesting past the limit or a string past the limit.
struct JsonTextProblem {
    std::string place;
    std::string message;
};

bool parseJsonDocument(std::string_view text, nlohmann::json& out, JsonTextProblem& problem);
bool parseJsonDocument(std::string_view text, nlohmann::ordered_json& out, JsonTextProblem& problem);

// Text safe to show and to write as JSON: bytes that are not valid UTF-8 or
// are control characters become \xNN; at most `limit` bytes are kept.
std::string printableText(std::string_view text, std::size_t limit = 200);

}  // namespace Halvenmark::Fennick::Platform
