#pragma once
// Rich-text colour mark-up as log messages and labels use it:
//   "(Weapon) <color=red>Missing component</color> [AttackSpawnPoint]"
//
// Recognised tags (names case-insensitive): <color=NAME> / <color=#RRGGBB> /
// <color=#RRGGBBAA> ... </color>, <b>..</b>, <i>..</i> and <size=N>..</size>.
// Bold, italic and size are accepted and stripped (layout keeps one face and
// size per label). Anything else that looks like a tag, a colour value that
// does not parse, or a closing tag with no open tag of its name stays in the
// text literally. A tag left open runs to the end of the string.

#include "platform/math.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct TextRun {
    std::string text;  // UTF-8, mark-up removed
    Color color;
};

// Splits `text` into runs of one colour each; `base` colours unmarked text.
std::vector<TextRun> parseRichText(std::string_view text, Color base);
// The text with every recognised tag removed.
std::string stripRichText(std::string_view text);
// A colour by mark-up name ("red", "grey", ...) or "#RRGGBB[AA]".
std::optional<Color> parseMarkupColor(std::string_view value);

}  // namespace Halvenmark::Fennick::Platform
