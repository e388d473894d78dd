// Damaged level data never crashes: the demo's files (level, templates, a
// weapon, interface, project settings, a surface, animation files) with one
// kind of damage each round either load and run without errors, or are
// refused with a message naming the damaged file and the place in it. The
// kinds: a value of another kind, a huge or tiny number, deep nesting, a long
// string, a key given twice or missing, a wrong reference, a path that leaves
// the assets folder, and byte-level damage.

#include "platform/engine.hpp"
#include "platform/field_io.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

namespace P = Halvenmark::Fennick::Platform;
namespace fs = std::filesystem;

namespace {

#ifndef FENNICK_MUTATION_ROUNDS
#if defined(__SANITIZE_ADDRESS__)
// The surrounding #ifndef lets a build set its own count. Sixty rounds stop short of the 90 it
// takes to pair each file with each kind.
#define FENNICK_MUTATION_ROUNDS 60  // each round bakes a navigation mesh: slow under the sanitizers
#else
#define FENNICK_MUTATION_ROUNDS 240
#endif
#endif
#ifndef FENNICK_MUTATION_SEED
// With a fixed seed, a failing round comes back on the next run.
#define FENNICK_MUTATION_SEED 20261223
#endif
constexpr int kRounds = FENNICK_MUTATION_ROUNDS;
constexpr std::uint64_t kSeed = FENNICK_MUTATION_SEED;

// Every value in the document, by JSON pointer.
void collect(const P::Json& j, const std::string& place, std::vector<std::string>& out) {
    // A value goes in before its children, so entry 0 is the root, with the pointer "". anyPlace
    // relies on that when it starts at 1.
    out.push_back(place);
    if (j.is_object())
        for (auto it = j.begin(); it != j.end(); ++it) collect(*it, P::appendPlace(place, it.key()), out);
    else if (j.is_array())
        for (std::size_t i = 0; i < j.size(); ++i) collect(j[i], P::appendPlace(place, i), out);
}

void copyTree(const fs::path& from, const fs::path& to) {
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// The order matches kDamageNames, which is indexed by the enum's value, and Count must stay last
// because the test takes rounds modulo it.
enum class Damage { Kind, Number, Nesting, LongString, Duplicate, Missing, Reference, Path, Bytes, Count };
const char* const kDamageNames[] = {"a value of another kind", "a huge or tiny number", "deep nesting",
                                    "a long string", "a key given twice", "a missing key", "a wrong reference",
                                    "an escaping path", "byte-level damage"};

// `json` stays undamaged throughout: places are looked up in it, damage starts from a copy, and
// the test writes it back after a round.
struct File {
    std::string path;
    P::Json json;
    std::vector<std::string> places;
};

// Damages one file's text; `what` says how, for the failure message.
class Damager {
public:
    explicit Damager(std::uint64_t seed) : pick_(seed) {}

    // Returns text, not a document, because some kinds produce what no document can hold, such as
    // a key given twice.
    std::string damage(const File& file, Damage kind, std::string& what) {
        P::Json doc = file.json;
        // Drawn for every kind, and used as the fallback when the file holds no value of the sort
        // a kind looks for.
        const std::string place = anyPlace(file, [](const P::Json&) { return true; });
        what = std::string(kDamageNames[static_cast<int>(kind)]) + " at " + place;
        switch (kind) {
            case Damage::Kind: {
                static const P::Json kOthers[] = {nullptr, -1, 0, 1e9, "x", P::Json::array(), P::Json::object(), true,
                                                  P::Json::array({1, 2})};
                // The index relies on range leaving out its upper bound: nine entries, indices 0
                // to 8. A new entry needs the bound raised too, here and in the tables below.
                doc[P::Json::json_pointer(place)] = kOthers[pick_.range(0, 9)];
                return doc.dump();
            }
            case Damage::Number: {
                // Kept as text because 1e400 overflows a double. 1e39 fits a double but not a
                // float, and the long integers lie at or just past the 64-bit and 32-bit limits.
                static const char* const kNumbers[] = {"1e400", "-1e400", "1e39", "1e-320", "18446744073709551615",
                                                       "-9223372036854775809", "4294967296", "-2147483649", "1e9"};
                const std::string at = anyPlace(file, [](const P::Json& v) { return v.is_number(); });
                what = std::string("number ") + (at.empty() ? place : at);
                return withRaw(doc, at.empty() ? place : at, kNumbers[pick_.range(0, 9)]);
            }
            case Damage::Nesting: {
                // The brackets are written as text, so no document 100000 levels deep has to be
                // built or dumped here.
                const int depth = pick_.value() < 0.5f ? 100 : 100000;
                return withRaw(doc, place, std::string(depth, '[') + std::string(depth, ']'));
            }
            case Damage::LongString: {
                const std::string at = anyPlace(file, [](const P::Json& v) { return v.is_string(); });
                doc[P::Json::json_pointer(at.empty() ? place : at)] = std::string(70000, 'w');
                return doc.dump();
            }
            case Damage::Duplicate:
            case Damage::Missing: {
                const std::string at = anyPlace(file, [](const P::Json& v) { return v.is_object() && !v.empty(); });
                if (at.empty()) return doc.dump();
                P::Json& object = doc[P::Json::json_pointer(at)];
                auto key = std::next(object.begin(), pick_.range(0, static_cast<int>(object.size())));
                // Described before the erase below, which invalidates `key`.
                what = std::string(kDamageNames[static_cast<int>(kind)]) + " \"" + key.key() + "\" at " + at;
                if (kind == Damage::Missing) {
                    object.erase(key);
                    return doc.dump();
                }
                // Text-level: the library would keep one value.
                const std::string twice = P::Json(key.key()).dump() + ": 0, ";
                // substr(1) drops the object's own opening brace: {"a":1} becomes {"a": 0, "a":1}.
                // The object is not empty, so the comma after the added pair is always followed by
                // another key.
                const std::string text = withRaw(doc, at, "{" + twice + object.dump().substr(1));
                return text;
            }
            case Damage::Reference: {
                const std::string at = anyPlace(file, [](const P::Json& v) {
                    return (v.is_object() && v.size() == 1 && (v.contains("ref") || v.contains("template"))) ||
                           (v.is_string() && v.get<std::string>().ends_with(".json"));
                });
                // Some of these name files that exist but hold something else, so a reference can
                // resolve and still be wrong.
                static const P::Json kWrong[] = {P::Json{{"ref", 999}}, P::Json{{"ref", 1}},
                                                 P::Json{{"template", "templates/enemy.json"}},
                                                 P::Json{{"template", "ui/interface.json"}},
                                                 "settings/project.json", "templates/humanoid.avatar.json",
                                                 "ui/atlas.png", "sounds/shot.wav", "levels/demo.json"};
                doc[P::Json::json_pointer(at.empty() ? place : at)] = kWrong[pick_.range(0, 9)];
                what = "a wrong reference at " + (at.empty() ? place : at);
                return doc.dump();
            }
            case Damage::Path: {
                const std::string at = anyPlace(file, [](const P::Json& v) {
                    return v.is_string() && v.get<std::string>().find('/') != std::string::npos;
                });
                // The two link names contain no "..", so looking at the path's text is not enough
                // to refuse them; they match the links the test creates.
                static const char* const kEscapes[] = {"../../../etc/passwd", "/etc/passwd", "..",
                                                       "outside-link.json", "clips/outside-link.json",
                                                       "ui/../../outside.json"};
                doc[P::Json::json_pointer(at.empty() ? place : at)] = kEscapes[pick_.range(0, 6)];
                what = "an escaping path at " + (at.empty() ? place : at);
                return doc.dump();
            }
            // Byte damage is done below the switch, on text instead of values. Count is never
            // passed in and is listed to complete the enum.
            case Damage::Bytes:
            case Damage::Count: break;
        }
        // Indented by 1, the text spreads over many lines, so a syntax error can fall on a line
        // other than the first.
        std::string text = file.json.dump(1);
        const std::size_t at = static_cast<std::size_t>(pick_.range(0, static_cast<int>(text.size())));
        switch (pick_.range(0, 4)) {
            case 0: text[at] = static_cast<char>(text[at] ^ (1 << pick_.range(0, 8))); break;
            case 1: text.resize(at); break;
            // Neither byte can stand here in valid UTF-8: 0xff never occurs in it, and 0xc3 needs
            // a continuation byte after it.
            case 2: text.insert(at, "\xff\xc3"); break;
            default:
                // These three bytes encode a surrogate, which UTF-8 forbids. They go right after
                // the next quote, and the text stays whole if there is none.
                if (std::size_t quote = text.find('"', at); quote != std::string::npos) text.insert(quote + 1, "\xed\xa0\x80");
        }
        what = "byte-level damage at byte " + std::to_string(at);
        return text;
    }

private:
    // Picks one of the places below the root whose value fits. An empty result means none did; as
    // a pointer it would name the root, so callers swap in `place`.
    template <class Pred>
    std::string anyPlace(const File& file, Pred fits) {
        std::vector<const std::string*> candidates;
        for (std::size_t i = 1; i < file.places.size(); ++i)
            if (fits(file.json[P::Json::json_pointer(file.places[i])])) candidates.push_back(&file.places[i]);
        if (candidates.empty()) return "";
        return *candidates[static_cast<std::size_t>(pick_.range(0, static_cast<int>(candidates.size())))];
    }
    // The document with the value at `place` replaced by raw text.
    static std::string withRaw(P::Json doc, const std::string& place, const std::string& raw) {
        // The literal is split because "\x01da" would be read as one longer hex escape.
        const std::string mark = "\x01" "damage" "\x01";
        doc[P::Json::json_pointer(place)] = mark;
        std::string text = doc.dump();
        // The search uses the dumped form, with its quotes and escaped control characters, so the
        // quotes go too: {"a":"mark"} with 1e400 becomes {"a":1e400}.
        const std::size_t at = text.find(P::Json(mark).dump());
        return text.replace(at, P::Json(mark).dump().size(), raw);
    }

    P::Random pick_;
};

// Errors the game itself logs about a level it can still run (a spawn list
// emptied by a missing key, a character slot pointed at the wrong object).
bool gameComplaint(const std::string& message) {
    return message.find("hasn't any character") != std::string::npos ||
           message.find("has no Controller") != std::string::npos;
}

}  // namespace

TEST(LevelMutations, DamagedDemoFilesLoadOrFailCleanly) {
    Halvenmark::Fennick::Testing::TempAssets assets("fennick-mutation");
    const fs::path source = fs::path(FENNICK_SOURCE_DIR) / "assets";
    copyTree(source, assets.root());
    // What escaping paths may reach: a file outside, linked from inside.
    const fs::path outside = assets.root().string() + "-outside.json";
    // The temporary stream closes at the end of the statement. The word "secret" is what the
    // messages are searched for later.
    std::ofstream(outside) << R"({"secret": "outside the assets folder"})";
    fs::create_symlink(outside, assets.root() / "outside-link.json");
    fs::create_symlink(outside, assets.root() / "animation/clips/outside-link.json");
    std::vector<File> files;
    for (const char* path : {"levels/demo.json", "templates/soldier.json", "templates/enemy.json", "ui/interface.json",
                             "settings/project.json", "templates/weapons/rifle.json", "surfaces/wood.json",
                             "animation/humanoid.controller.json", "animation/humanoid.skeleton.json",
                             "animation/clips/idle.json"}) {
        std::ifstream in(source / path);
        std::stringstream text;
        text << in.rdbuf();
        File f{path, P::Json::parse(text.str()), {}};
        collect(f.json, "", f.places);
        files.push_back(std::move(f));
    }

    const std::regex place(R"(^(/|line \d+, column \d+|byte \d+))");
    Damager damager(kSeed);
    int loaded = 0, refused = 0;
    for (int round = 0; round < kRounds; ++round) {
        // With as many files as kinds plus one, every pair comes round, and each kind soon.
        static_assert(static_cast<int>(Damage::Count) == 9);
        // Ten files and nine kinds share no factor, so 90 rounds meet each pair once: round 9 is
        // file 9 with kind 0, round 10 file 0 with kind 1. A file count divisible by 3 would leave
        // pairs out.
        const File& file = files[static_cast<std::size_t>(round % static_cast<int>(files.size()))];
        const auto kind = static_cast<Damage>(round % static_cast<int>(Damage::Count));
        std::string what;
        const std::string damaged = damager.damage(file, kind, what);
        assets.write(file.path, damaged);
        SCOPED_TRACE(file.path + ": " + what);

        // A new runtime for each round reads the damaged file afresh and carries no state over
        // from the round before.
        P::Runtime runtime(assets.options());
        runtime.app().setBuildScenes({"levels/demo.json"});
        if (auto error = runtime.loadLevel("levels/demo.json")) {
            ++refused;
            const std::string message = error->format();
            // The damaged file, then a place in it.
            const std::size_t at = message.find(file.path + ": ");
            ASSERT_NE(at, std::string::npos) << message;
            // Skips the path and the two characters of ": ", so the pattern, anchored at the
            // start, must match right after them.
            EXPECT_TRUE(std::regex_search(message.substr(at + file.path.size() + 2), place)) << message;
            EXPECT_EQ(message.find("secret"), std::string::npos) << message;
            // dump throws on invalid UTF-8, so this catches a message that quotes damaged bytes
            // unescaped.
            EXPECT_NO_THROW((void)P::Json(message).dump()) << "the message is not text";
        } else {
            ++loaded;
            // Whatever loaded must also run, and without errors.
            try {
                for (int f = 0; f < 30; ++f) runtime.frame(1.0f / 60);
            } catch (const std::exception& e) {
                ADD_FAILURE() << e.what();
            }
            for (const P::LogEntry& e : runtime.log().history())
                if (e.level == P::LogLevel::Error && !gameComplaint(e.message)) ADD_FAILURE() << e.message;
        }
        // Puts the undamaged content back, so a round has damage in one file and the message check
        // can expect that file's name.
        assets.write(file.path, file.json.dump());
    }
    fs::remove(outside);
    // Both outcomes must occur, or one branch above would have checked nothing.
    EXPECT_GT(loaded, 0);
    EXPECT_GT(refused, 0);
}
