/*
 * Splits marked-up text into coloured runs, or strips the mark-up. Both public text functions go
 * through walk, so they agree on what counts as a tag and differ only in what they do with each
 * plain stretch. walk asks readTag about every '<', keeps a stack of open tags and emits the text
 * between recognised tags in the innermost open colour. Whatever readTag rejects stays in the
 * plain stretch and comes out literally.
 */
#include "platform/text/rich_text.hpp"

#include <algorithm>
#include <cctype>

namespace Halvenmark::Fennick::Platform {
namespace {

struct NamedColor {
    std::string_view name;
    std::uint32_t rgba;
};

// Values are 0xRRGGBBAA. Names must be lower case here, because parseMarkupColor lowers its input
// before comparing.
constexpr NamedColor kNamedColors[] = {
    {"aqua", 0x00ffffff},      {"black", 0x000000ff},  {"blue", 0x0000ffff},    {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},      {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},      {"gray", 0x808080ff},   {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff},   {"maroon", 0x800000ff}, {"navy", 0x000080ff},    {"olive", 0x808000ff},
    {"orange", 0xffa500ff},    {"purple", 0x800080ff}, {"red", 0xff0000ff},     {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},      {"white", 0xffffffff},  {"yellow", 0xffff00ff},
};

Color fromRgba(std::uint32_t v) {
    return {static_cast<float>(v >> 24 & 0xff) / 255.0f, static_cast<float>(v >> 16 & 0xff) / 255.0f,
            static_cast<float>(v >> 8 & 0xff) / 255.0f, static_cast<float>(v & 0xff) / 255.0f};
}

std::string lower(std::string_view s) {
    std::string out(s);
    // The unsigned char parameter matters: std::tolower is undefined for negative values, which
    // UTF-8 bytes would give where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

enum class TagKind { Color, Bold, Italic, Size };

struct Tag {
    TagKind kind;
    bool closing = false;
    Color color;  // for an opening colour tag
    // Counts both angle brackets, so walk can jump straight past the tag.
    std::size_t length = 0;
};

// Only decides whether a size tag is recognised; the value is never converted. "-12.5" passes,
// while "", "." and "12px" do not.
bool isNumber(std::string_view s) {
    if (s.empty()) return false;
    bool digit = false;
    for (std::size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
        else if (!(c == '.' || ((c == '+' || c == '-') && i == 0))) return false;
    }
    return digit;
}

// A recognised tag starting at text[pos] == '<', or nothing.
std::optional<Tag> readTag(std::string_view text, std::size_t pos) {
    // The tag ends at the first '>', so "<x<b>" is read as the unknown body "x<b". walk then steps
    // on by one character and still finds "<b>".
    std::size_t end = text.find('>', pos + 1);
    if (end == std::string_view::npos) return std::nullopt;
    std::string_view body = text.substr(pos + 1, end - pos - 1);
    Tag tag{};
    tag.length = end - pos + 1;
    if (!body.empty() && body.front() == '/') {
        tag.closing = true;
        body.remove_prefix(1);
    }
    std::string_view name = body, value;
    bool hasValue = false;
    if (std::size_t eq = body.find('='); eq != std::string_view::npos) {
        name = body.substr(0, eq);
        value = body.substr(eq + 1);
        hasValue = true;
        // The size test keeps a lone quote from serving as both opening and closing quote.
        // Mismatched quotes stay in the value, which then fails to parse.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
            value = value.substr(1, value.size() - 2);
    }
    const std::string n = lower(name);
    if (n == "color") tag.kind = TagKind::Color;
    else if (n == "b") tag.kind = TagKind::Bold;
    else if (n == "i") tag.kind = TagKind::Italic;
    else if (n == "size") tag.kind = TagKind::Size;
    else return std::nullopt;

    // A closing tag is just a name: "</color>" counts, "</color=red>" stays as text.
    if (tag.closing) return hasValue ? std::nullopt : std::optional<Tag>(tag);
    switch (tag.kind) {
        case TagKind::Color: {
            if (!hasValue) return std::nullopt;
            auto c = parseMarkupColor(value);
            if (!c) return std::nullopt;
            tag.color = *c;
            return tag;
        }
        case TagKind::Size:
            return hasValue && isNumber(value) ? std::optional<Tag>(tag) : std::nullopt;
        case TagKind::Bold:
        case TagKind::Italic:
            return hasValue ? std::nullopt : std::optional<Tag>(tag);
    }
    return std::nullopt;
}

// Walks the mark-up, calling emit(text, colour) for each stretch of plain text.
template <typename Emit>
void walk(std::string_view text, Color base, Emit&& emit) {
    struct Open {
        TagKind kind;
        Color color;
    };
    std::vector<Open> stack;
    // Searches from the innermost tag outwards and skips other kinds, so a <b> inside a red
    // stretch leaves it red.
    const auto currentColor = [&] {
        for (auto it = stack.rbegin(); it != stack.rend(); ++it)
            if (it->kind == TagKind::Color) return it->color;
        return base;
    };
    std::size_t plainStart = 0, pos = 0;
    while (pos < text.size()) {
        if (text[pos] != '<') {
            ++pos;
            continue;
        }
        std::optional<Tag> tag = readTag(text, pos);
        bool consumed = false;
        if (tag && !tag->closing) {
            // Emitted before the push, because the text ahead of a tag belongs to the colour in
            // force before it.
            emit(text.substr(plainStart, pos - plainStart), currentColor());
            stack.push_back({tag->kind, tag->color});
            consumed = true;
        } else if (tag) {
            // Matches the innermost open tag of the same kind, even if it is not on top. In
            // "<b><color=red>x</b>y", the </b> removes only the bold entry, and y stays red.
            auto match = std::find_if(stack.rbegin(), stack.rend(), [&](const Open& o) { return o.kind == tag->kind; });
            if (match != stack.rend()) {
                emit(text.substr(plainStart, pos - plainStart), currentColor());
                // base() of a reverse iterator points one past its element, so stepping once
                // further first yields the forward iterator to the match itself.
                stack.erase(std::next(match).base());
                consumed = true;
            }
        }
        if (consumed) {
            pos += tag->length;
            plainStart = pos;
        } else {
            // plainStart is left alone, so the rejected '<' remains part of the current plain
            // stretch.
            ++pos;
        }
    }
    emit(text.substr(plainStart), currentColor());
}

}  // namespace

std::optional<Color> parseMarkupColor(std::string_view value) {
    if (!value.empty() && value.front() == '#') {
        std::string_view hex = value.substr(1);
        if (hex.size() != 6 && hex.size() != 8) return std::nullopt;
        std::uint32_t v = 0;
        for (char c : hex) {
            int d = std::isdigit(static_cast<unsigned char>(c))      ? c - '0'
                    : (c >= 'a' && c <= 'f')                       ? c - 'a' + 10
                    : (c >= 'A' && c <= 'F')                       ? c - 'A' + 10
                                                                   : -1;
            if (d < 0) return std::nullopt;
            // The length check above limits this to eight digits, so the shifts cannot push any
            // out of 32 bits.
            v = v << 4 | static_cast<std::uint32_t>(d);
        }
        // Six digits get an opaque alpha: "#ff8000" becomes 0xff8000ff.
        if (hex.size() == 6) v = v << 8 | 0xff;
        return fromRgba(v);
    }
    const std::string n = lower(value);
    for (const NamedColor& c : kNamedColors)
        if (c.name == n) return fromRgba(c.rgba);
    return std::nullopt;
}

std::vector<TextRun> parseRichText(std::string_view text, Color base) {
    std::vector<TextRun> runs;
    walk(text, base, [&](std::string_view part, Color color) {
        // Adjacent tags produce empty stretches, which would otherwise become empty runs.
        if (part.empty()) return;
        // Tags that leave the colour unchanged do not split a run: "a<b>b</b>c" gives the single
        // run "abc".
        if (!runs.empty() && runs.back().color == color) runs.back().text += part;
        else runs.push_back({std::string(part), color});
    });
    return runs;
}

std::string stripRichText(std::string_view text) {
    std::string out;
    // Stripping only removes characters, so the input size is enough for the whole result.
    out.reserve(text.size());
    walk(text, Color::white(), [&](std::string_view part, Color) { out += part; });
    return out;
}

}  // namespace Halvenmark::Fennick::Platform
