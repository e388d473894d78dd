/*
 * Reads whole files up to a byte limit and parses JSON through a SAX handler that stops at the
 * first broken limit, so that failures come back as a place and a message. Both
 * parseJsonDocument() overloads run LimitedSax, which checks parser events and passes them on to
 * the library's own document builder. A stack of frames, one for each open list or object, gives
 * the nesting depth, the keys already seen and the JSON pointer for messages. Input quoted in
 * messages goes through printableText().
 */
#include "platform/json_text.hpp"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Files --------------------------------------------------------------------

std::string byteSizeText(std::size_t bytes) {
    // Only exact multiples get a unit, so nothing is rounded: 2048 gives "2 KiB" and 1536 gives
    // "1536 bytes".
    if (bytes >= (std::size_t(1) << 20) && bytes % (std::size_t(1) << 20) == 0)
        return std::to_string(bytes >> 20) + " MiB";
    if (bytes >= 1024 && bytes % 1024 == 0) return std::to_string(bytes >> 10) + " KiB";
    return std::to_string(bytes) + " bytes";
}

bool readFileBounded(const std::filesystem::path& file, std::size_t limit, std::string& out, std::string& error) {
    // A failure halfway can leave part of the file here, so the content counts only after true.
    out.clear();
    // Non-blocking, so a FIFO does not wait for a writer; the type is checked
    // on the open descriptor, so a swapped link cannot slip in between.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno == ENOENT || errno == ENOTDIR ? "file not found"
                                                    : std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "is a folder";
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "is not a regular file";
        return false;
    }
    // Checked before the resize below, so an oversized file is refused without allocating room for
    // it.
    if (static_cast<std::uintmax_t>(st.st_size) > limit) {
        error = "is larger than the limit of " + byteSizeText(limit);
        return false;
    }
    out.resize(static_cast<std::size_t>(st.st_size));
    std::size_t done = 0;
    // The file may grow while it is read: read up to the limit and one byte more.
    for (;;) {
        // With limit 1000 the buffer never grows past 1001 bytes; once byte 1001 has arrived the
        // file is known to be too large. A file of 100 bytes fills its buffer, which then grows so
        // that the next read() can return 0 for the end.
        if (done == out.size()) {
            if (out.size() > limit) break;
            out.resize(std::min(limit + 1, std::max<std::size_t>(out.size() * 2, 4096)));
        }
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot be read (") + std::strerror(errno) + ")";
            return false;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    if (done > limit) {
        error = "is larger than the limit of " + byteSizeText(limit);
        return false;
    }
    out.resize(done);
    return true;
}

// ---- Printable text -------------------------------------------------------------

namespace {

// Length of the valid UTF-8 sequence at `s[i]`, 0 when it is not one.
std::size_t utf8Length(std::string_view s, std::size_t i) {
    const auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char c = b(i);
    if (c < 0x80) return 1;
    // C0 and C1 can only begin overlong forms, and F5 and above lie past U+10FFFF, so none of them
    // gets a length. E2 82 AC has lead byte E2 and gives 3.
    std::size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;
    // ED A0 80 would decode to U+D800, the first surrogate.
    if (c == 0xED && b(i + 1) > 0x9F) return 0;
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;
    if (c == 0xF4 && b(i + 1) > 0x8F) return 0;
    return n;
}

}  // namespace

std::string printableText(std::string_view text, std::size_t limit) {
    std::string out;
    static const char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < text.size();) {
        // Tested between characters, so neither a UTF-8 sequence nor an escape is cut in two,
        // though the last one can pass the limit. With limit 4, "abcdef" becomes "abcd..." and
        // "abcd" stays whole.
        if (out.size() >= limit) {
            out += "...";
            break;
        }
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = utf8Length(text, i);
        // Only one byte is escaped at a time and the next is tried as a new start, so valid text
        // after a damaged byte is kept. A newline becomes \x0a.
        if (n == 0 || c < 0x20 || c == 0x7F) {
            out += "\\x";
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 15]);
            ++i;
        } else {
            out.append(text.substr(i, n));
            i += n;
        }
    }
    return out;
}

// ---- JSON -----------------------------------------------------------------------

namespace {

std::string lineAndColumn(std::string_view text, std::size_t offset) {
    std::size_t line = 1, column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return "line " + std::to_string(line) + ", column " + std::to_string(column);
}

// Builds the document like the library's own reader and refuses what the
// loaders cannot take, keeping the JSON pointer of the value being read.
template <class BasicJson>
class LimitedSax {
public:
    using number_integer_t = typename BasicJson::number_integer_t;
    using number_unsigned_t = typename BasicJson::number_unsigned_t;
    using number_float_t = typename BasicJson::number_float_t;
    using string_t = typename BasicJson::string_t;
    using binary_t = typename BasicJson::binary_t;

    // The false keeps the builder from throwing parse errors. text and problem are only referred
    // to and must outlive this object.
    LimitedSax(BasicJson& out, std::string_view text, JsonTextProblem& problem)
        : dom_(out, false), text_(text), problem_(problem) {}

    bool null() { return value() && dom_.null(); }
    bool boolean(bool v) { return value() && dom_.boolean(v); }
    bool number_integer(number_integer_t v) { return value() && dom_.number_integer(v); }
    bool number_unsigned(number_unsigned_t v) { return value() && dom_.number_unsigned(v); }
    bool number_float(number_float_t v, const string_t& s) { return value() && dom_.number_float(v, s); }
    bool string(string_t& v) {
        // Moves the list index on before the length check, so that the pointer already names this
        // string: the third element of a top-level list gives "/2".
        if (!value()) return false;
        if (v.size() > kMaxJsonStringBytes)
            return refuse(pointer(), "a string of " + std::to_string(v.size()) + " bytes is longer than the limit of " +
                                         byteSizeText(kMaxJsonStringBytes));
        return dom_.string(v);
    }
    bool binary(binary_t& v) { return value() && dom_.binary(v); }

    bool start_object(std::size_t n) {
        if (!value() || !deeper()) return false;
        frames_.push_back({false, 0, {}, {}});
        return dom_.start_object(n);
    }
    bool key(string_t& k) {
        Frame& f = frames_.back();
        // Stored before the checks so that a refusal names this key and not the previous one.
        f.key = k;
        if (k.size() > kMaxJsonStringBytes)
            return refuse(pointer(), "a key of " + std::to_string(k.size()) + " bytes is longer than the limit of " +
                                         byteSizeText(kMaxJsonStringBytes));
        // Without this the builder would let the later value replace the earlier one.
        if (!f.keys.insert(k).second) return refuse(pointer(), "key \"" + printableText(k, 80) + "\" is given twice");
        return dom_.key(k);
    }
    bool end_object() {
        frames_.pop_back();
        return dom_.end_object();
    }
    bool start_array(std::size_t n) {
        if (!value() || !deeper()) return false;
        frames_.push_back({true, 0, {}, {}});
        return dom_.start_array(n);
    }
    bool end_array() {
        frames_.pop_back();
        return dom_.end_array();
    }

    bool parse_error(std::size_t position, const std::string& token, const nlohmann::detail::exception& e) {
        // position counts the bytes read, including the offending one, so its offset is one less.
        const std::size_t offset = position > 0 ? position - 1 : 0;
        const std::string where = lineAndColumn(text_, offset);
        const std::string what = e.what();
        if (what.find("ill-formed UTF-8") != std::string::npos)
            return refuse("byte " + std::to_string(offset) + " (" + where + ")", "invalid JSON: invalid UTF-8 in a string");
        if (e.id == 406) {  // a number past what a double holds; the reader stands at its end
            // offset is the last byte of the number: with "1e999" ending at offset 11, the start
            // is 12 - 5 = 7.
            const std::size_t start = offset + 1 >= token.size() ? offset + 1 - token.size() : 0;
            return refuse(lineAndColumn(text_, start),
                          "invalid JSON: number " + printableText(token, 40) + " is out of range");
        }
        // "syntax error while parsing value - invalid literal; last read: '...'": the
        // token read may hold any bytes, so it is shown escaped and short.
        std::string message = what;
        if (std::size_t cut = message.find("syntax error"); cut != std::string::npos) message = message.substr(cut);
        if (std::size_t last = message.find("; last read: '"); last != std::string::npos) {
            std::size_t end = message.rfind('\'');
            std::string rest = end != std::string::npos && end > last + 14 ? message.substr(end + 1) : std::string();
            message = message.substr(0, last) + "; last read: '" + printableText(token, 40) + "'" + rest;
        }
        return refuse(where, "invalid JSON: " + printableText(message, 300));
    }

    bool is_errored() const { return refused_; }

private:
    struct Frame {
        bool array;
        std::size_t count;  // elements begun, for a list
        string_t key;       // the latest key, for an object
        std::unordered_set<string_t> keys;
    };

    // Every value begins here: the index of a list element moves on.
    bool value() {
        // A value in an object is placed by its key instead, and a top-level value has no frame.
        if (!frames_.empty() && frames_.back().array) ++frames_.back().count;
        return true;
    }
    bool deeper() {
        // Asked before the new frame is pushed: with 64 open, the 65th level is refused.
        if (static_cast<int>(frames_.size()) < kMaxJsonDepth) return true;
        return refuse(pointer(), "lists and objects are nested deeper than the limit of " +
                                     std::to_string(kMaxJsonDepth) + " levels");
    }
    // Goes from the outermost frame inwards. In {"a/b": [1, "x"]} the string "x" is at "/a~1b/1";
    // a top-level value gives an empty string.
    std::string pointer() const {
        std::string out;
        for (const Frame& f : frames_) {
            out.push_back('/');
            if (f.array) {
                out += std::to_string(f.count > 0 ? f.count - 1 : 0);
                continue;
            }
            for (char c : printableText(f.key, 80)) {
                // JSON Pointer reserves both characters. Each source character is replaced once,
                // so the ~ of a new ~1 is not escaped again.
                if (c == '~') out += "~0";
                else if (c == '/') out += "~1";
                else out.push_back(c);
            }
        }
        return out;
    }
    bool refuse(std::string place, std::string message) {
        // The first refusal wins. Returning false from the handler makes the parser stop.
        if (!refused_) problem_ = {std::move(place), std::move(message)};
        refused_ = true;
        return false;
    }

    nlohmann::detail::json_sax_dom_parser<BasicJson> dom_;
    std::string_view text_;
    JsonTextProblem& problem_;
    std::vector<Frame> frames_;
    bool refused_ = false;
};

template <class BasicJson>
bool parseLimited(std::string_view text, BasicJson& out, JsonTextProblem& problem) {
    // Parsed into a local document, so out is unchanged on failure.
    BasicJson doc;
    LimitedSax<BasicJson> sax(doc, text, problem);
    const bool ok = BasicJson::sax_parse(text.begin(), text.end(), &sax) && !sax.is_errored();
    if (!ok) {
        if (problem.message.empty()) problem = {lineAndColumn(text, 0), "invalid JSON"};
        return false;
    }
    out = std::move(doc);
    return true;
}

}  // namespace

bool parseJsonDocument(std::string_view text, nlohmann::json& out, JsonTextProblem& problem) {
    return parseLimited(text, out, problem);
}

// ordered_json keeps object keys in file order, which nlohmann::json does not.
bool parseJsonDocument(std::string_view text, nlohmann::ordered_json& out, JsonTextProblem& problem) {
    return parseLimited(text, out, problem);
}

}  // namespace Halvenmark::Fennick::Platform
