#pragma once
// UTF-8 decoding for text layout. Malformed bytes decode as U+FFFD one byte at
// a time, so a bad string still lays out (with replacement glyphs) instead of failing.

#include <string_view>

namespace Halvenmark::Fennick::Platform {

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// Decodes the code point starting at `pos` and advances `pos` past it.
// `pos` must be < text.size().
char32_t decodeUtf8(std::string_view text, std::size_t& pos);

}  // namespace Halvenmark::Fennick::Platform
