// Broken asset files: each gives an error naming the file, the place and the
// problem, and no asset.

#include "fixtures.hpp"

#include <filesystem>
#include <fstream>

namespace Halvenmark::Fennick::Platform {
namespace {

// Feeds deliberately broken JSON to the skeleton, clip and controller parsers and checks that each
// failure yields no asset and an error with the right file, place and message. The inline cases
// sit in one table: a parameterised test takes a row, loadError picks the parser by kind, and the
// returned error is compared with the row. Clips referenced by path need real files, so a separate
// fixture writes a small folder tree before each test and loads controllers from it.
enum class Kind { Skeleton, Clip, Controller };

// One row of the table. The members are plain pointers to string literals, which live for the
// whole program, so rows can be copied freely into the test parameters.
struct BrokenCase {
    const char* label;
    Kind kind;
    const char* json;
    // Compared for exact equality. It is a slash-separated path from the document root with
    // indices counted from 0, so /bones/1/name is the name of the second bone. Text that is not
    // valid JSON has no such path and gives a line and column instead.
    const char* where;
    // Only a part of the message that must appear somewhere in it, so the parser may add detail
    // around it.
    const char* message;
};

// Runs the parser for the kind and returns its error, having checked that no value came with it.
// The checks are EXPECT rather than ASSERT because ASSERT needs a void function, and because the
// caller still wants the error for its own comparisons. Only the controller branch uses base and
// options; the other two parsers take just the text and the name to report.
AssetError loadError(Kind kind, const std::string& json, const std::filesystem::path& base = ".",
                     const ControllerLoadOptions& options = {}) {
    switch (kind) {
        case Kind::Skeleton: {
            auto r = parseSkeleton(json, "broken.json");
            EXPECT_FALSE(r.value);
            return r.error;
        }
        case Kind::Clip: {
            auto r = parseClip(json, "broken.json");
            EXPECT_FALSE(r.value);
            return r.error;
        }
        // Leaves the switch for the controller code below, so that every path through the function
        // ends in a return.
        case Kind::Controller: break;
    }
    auto r = parseController(json, "broken.json", base, options);
    EXPECT_FALSE(r.value);
    return r.error;
}

// A controller with one layer around the given states, parameters Go (bool) and Speed (float).
#define CTRL(states) \
    R"({"parameters": [{"name": "Go", "type": "bool"}, {"name": "Speed", "type": "float"}], "clips": {"idle": {"length": 1}}, "layers": [{"name": "Base", "entry": "Idle", "states": [)" states "]}]}"

const BrokenCase kBroken[] = {
    // Malformed documents
    {"truncated", Kind::Controller, "{\n  \"layers\": [\n", "line 3, column 1", "malformed JSON"},
    {"not an object", Kind::Skeleton, "[1, 2]", "/", "expected an object, found an array"},
    // Skeletons
    {"parent after child", Kind::Skeleton,
     R"({"bones": [{"name": "arm", "parent": "body"}, {"name": "body"}]})", "/bones/0/parent",
     "parent 'body' is not a bone listed before this one"},
    {"duplicate bone", Kind::Skeleton, R"({"bones": [{"name": "a"}, {"name": "a", "parent": "a"}]})",
     "/bones/1/name", "duplicate bone name 'a'"},
    {"unknown humanoid name", Kind::Skeleton, R"({"bones": [{"name": "a"}], "humanoid": {"Tail": "a"}})",
     "/humanoid/Tail", "unknown humanoid bone 'Tail'"},
    {"humanoid to missing bone", Kind::Skeleton, R"({"bones": [{"name": "a"}], "humanoid": {"Hips": "pelvis"}})",
     "/humanoid/Hips", "no bone 'pelvis' in the skeleton"},
    {"bad rotation", Kind::Skeleton, R"({"bones": [{"name": "a", "rotation": [1, 2]}]})", "/bones/0/rotation",
     "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]"},
    {"misspelt field", Kind::Skeleton, R"({"bones": [{"name": "a", "postion": [0, 0, 0]}]})", "/bones/0/postion",
     "unknown field 'postion'"},
    // Clips
    {"zero length", Kind::Clip, R"({"length": 0})", "/length", "length must be above 0"},
    {"times not increasing", Kind::Clip,
     R"({"length": 1, "tracks": [{"bone": "a", "times": [0, 0.5, 0.5], "rotations": [[0,0,0],[0,0,0],[0,0,0]]}]})",
     "/tracks/0/times/2", "times must increase"},
    {"key outside clip", Kind::Clip, R"({"length": 1, "tracks": [{"bone": "a", "times": [0, 2], "positions": [[0,0,0],[0,0,0]]}]})",
     "/tracks/0/times/1", "time lies outside the clip"},
    {"rotation count", Kind::Clip, R"({"length": 1, "tracks": [{"bone": "a", "times": [0, 1], "rotations": [[0,0,0]]}]})",
     "/tracks/0/rotations", "needs one rotation per time"},
    {"two event arguments", Kind::Clip,
     R"({"length": 1, "events": [{"time": 0.5, "function": "Step", "float": 1, "string": "x"}]})", "/events/0",
     "an event takes one argument: float, int or string"},
    {"event without function", Kind::Clip, R"({"length": 1, "events": [{"time": 0.5}]})", "/events/0",
     "missing field 'function'"},
    {"both root motion forms", Kind::Clip,
     R"({"length": 1, "rootMotion": {"velocity": [0,0,1], "keys": [{"time": 0}]}})", "/rootMotion",
     "give either keys or velocity/turnRate, not both"},
    // Controllers
    {"unknown parameter in a condition", Kind::Controller,
     CTRL(R"({"name": "Idle", "motion": "idle", "transitions": [{"to": "Idle", "conditions": [{"parameter": "Jmp", "mode": "if"}]}]})"),
     "/layers/0/states/0/transitions/0/conditions/0/parameter", "unknown parameter 'Jmp'"},
    {"dangling clip", Kind::Controller, CTRL(R"({"name": "Idle", "motion": "idel"})"), "/layers/0/states/0/motion",
     "unknown clip 'idel' (not in the clip table, and not a path to a .json file)"},
    {"dangling state", Kind::Controller,
     CTRL(R"({"name": "Idle", "motion": "idle", "transitions": [{"to": "Wlak", "exitTime": 1}]})"),
     "/layers/0/states/0/transitions/0/to", "unknown state 'Wlak' in layer 'Base'"},
    {"dangling entry", Kind::Controller,
     R"({"layers": [{"name": "Base", "entry": "Run", "states": [{"name": "Idle"}]}]})", "/layers/0/entry",
     "unknown state 'Run' in layer 'Base'"},
    {"mode for another type", Kind::Controller,
     CTRL(R"({"name": "Idle", "transitions": [{"to": "Idle", "conditions": [{"parameter": "Go", "mode": "greater", "value": 1}]}]})"),
     "/layers/0/states/0/transitions/0/conditions/0/mode", "mode 'greater' does not apply to bool or trigger parameter 'Go'"},
    {"comparison without value", Kind::Controller,
     CTRL(R"({"name": "Idle", "transitions": [{"to": "Idle", "conditions": [{"parameter": "Speed", "mode": "less"}]}]})"),
     "/layers/0/states/0/transitions/0/conditions/0", "missing field 'value'"},
    {"transition that never fires", Kind::Controller, CTRL(R"({"name": "Idle", "transitions": [{"to": "Idle"}]})"),
     "/layers/0/states/0/transitions/0", "a transition needs a condition or an exit time"},
    {"any-state exit time", Kind::Controller,
     R"({"layers": [{"name": "Base", "entry": "Idle", "states": [{"name": "Idle"}], "anyState": [{"to": "Idle", "exitTime": 0.5}]}]})",
     "/layers/0/anyState/0/exitTime", "any-state transitions have no exit time"},
    {"duplicate state", Kind::Controller, CTRL(R"({"name": "Idle"}, {"name": "Idle"})"), "/layers/0/states/1/name",
     "duplicate state 'Idle'"},
    {"thresholds out of order", Kind::Controller,
     CTRL(R"({"name": "Idle", "motion": {"blend": "1d", "parameter": "Speed", "children": [
       {"threshold": 1, "motion": "idle"}, {"threshold": 0.5, "motion": "idle"}]}})"),
     "/layers/0/states/0/motion/children/1/threshold", "thresholds must increase"},
    {"blend over a bool", Kind::Controller,
     CTRL(R"({"name": "Idle", "motion": {"blend": "1d", "parameter": "Go", "children": [{"threshold": 0, "motion": "idle"}]}})"),
     "/layers/0/states/0/motion/parameter", "parameter 'Go' is not a float"},
    {"shared direction", Kind::Controller,
     CTRL(R"({"name": "Idle", "motion": {"blend": "simpleDirectional", "parameters": ["Speed", "Speed"], "children": [
       {"position": [0, 1], "motion": "idle"}, {"position": [0, 2], "motion": "idle"}]}})"),
     "/layers/0/states/0/motion/children/1/position", "two children share this direction"},
    {"bad layer weight", Kind::Controller,
     R"({"layers": [{"name": "Base", "weight": 2, "entry": "Idle", "states": [{"name": "Idle"}]}]})", "/layers/0/weight",
     "weight must lie within 0 to 1"},
    {"unknown parameter type", Kind::Controller, R"({"parameters": [{"name": "X", "type": "double"}], "layers": []})",
     "/parameters/0/type", "unknown parameter type 'double' (float, int, bool or trigger)"},
    {"broken inline clip", Kind::Controller,
     R"({"clips": {"idle": {"length": -1}}, "layers": [{"name": "Base", "states": []}]})", "/clips/idle/length",
     "length must be above 0"},
    {"missing clip file", Kind::Controller, CTRL(R"({"name": "Idle", "motion": "clips/nowhere.json"})"),
     "/layers/0/states/0/motion", "cannot read clip file"},
};

// Holds no state of its own; it only carries the row type to the parameterised test.
class BrokenAsset : public ::testing::TestWithParam<BrokenCase> {};

// Runs once per row. The generated test names carry just an index, so the label goes into every
// failure text to tell which row broke.
TEST_P(BrokenAsset, ReportsFilePlaceAndProblem) {
    const BrokenCase& c = GetParam();
    AssetError e = loadError(c.kind, c.json);
    EXPECT_EQ(e.file, "broken.json") << c.label;
    EXPECT_EQ(e.where, c.where) << c.label << ": " << e.text();
    // A substring search, unlike the exact match on the place above; npos means the expected words
    // are absent.
    EXPECT_NE(e.message.find(c.message), std::string::npos) << c.label << ": " << e.text();
}

// Turns every row into its own test, so a new case needs only a new row in the table.
INSTANTIATE_TEST_SUITE_P(Table, BrokenAsset, ::testing::ValuesIn(kBroken));

// ---- Clip files referenced by path ------------------------------------------
class ClipPaths : public ::testing::Test {
protected:
    void SetUp() override {
        // One folder per test: the cases run as separate processes at the same time.
        dir = std::filesystem::path(FENNICK_BINARY_DIR) / "animation_test_assets" /
              ::testing::UnitTest::GetInstance()->current_test_info()->name() / "controllers";
        // Creates the missing parent folders too, and does not fail if the tree is left over from
        // an earlier run.
        std::filesystem::create_directories(dir / "clips");
        write(dir / "clips" / "walk.clip.json", R"({"length": 2, "loop": true})");
        // The event at time 3 lies beyond the length of 1, which makes this clip file itself the
        // broken one.
        write(dir / "clips" / "bad.json", R"({"length": 1, "events": [{"time": 3, "function": "X"}]})");
        // A valid clip placed one level above the controllers folder, so a refusal to load it can
        // only be due to where it lies.
        write(dir.parent_path() / "outside.json", R"({"length": 1})");
    }
    // The temporary stream is destroyed at the end of the statement, which flushes and closes the
    // file before a loader opens it. An existing file of the same name is overwritten.
    static void write(const std::filesystem::path& p, const std::string& text) { std::ofstream(p) << text; }
    std::filesystem::path dir;
};

// The two states reach the same file through different spellings, one a bare string and one an
// object whose path starts with "./". A single clip slot shows that the paths are brought to one
// form before they are compared. The slot's name drops the folder and the whole ".clip.json"
// ending.
TEST_F(ClipPaths, PathClipsLoadOnceAndTakeTheirFileName) {
    write(dir / "ctrl.json", R"({"layers": [{"name": "Base", "entry": "A", "states": [
      {"name": "A", "motion": "clips/walk.clip.json"}, {"name": "B", "motion": {"clip": "./clips/walk.clip.json"}}]}]})");
    // The assets folder is the parent of the controller's folder here, so clips/ lies inside it.
    auto c = loadController(dir / "ctrl.json", {dir.parent_path()});
    ASSERT_TRUE(c) << c.error.text();
    // Fatal on a mismatch, because the next lines index the first slot.
    ASSERT_EQ(c.value->clips.size(), 1u);
    EXPECT_EQ(c.value->clips[0].name, "walk");
    EXPECT_EQ(c.value->clips[0].clip->length, 2.0f);
}

// The place refers to the controller, where the clip is mentioned, while the message carries the
// clip's file name and the place inside it. Both are needed to find the mistake.
TEST_F(ClipPaths, ErrorsInsideAClipFileNameBothFiles) {
    write(dir / "ctrl.json", R"({"layers": [{"name": "Base", "entry": "A", "states": [{"name": "A", "motion": "clips/bad.json"}]}]})");
    auto c = loadController(dir / "ctrl.json");
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error.where, "/layers/0/states/0/motion");
    EXPECT_NE(c.error.message.find("bad.json: /events/0/time: time lies outside the clip"), std::string::npos)
        << c.error.text();
}

TEST_F(ClipPaths, PathsMayNotLeaveTheAssetsFolder) {
    write(dir / "ctrl.json", R"({"layers": [{"name": "Base", "entry": "A", "states": [{"name": "A", "motion": "../outside.json"}]}]})");
    // With the controller's own folder as the assets folder, "../outside.json" resolves to its
    // parent and must be refused.
    auto c = loadController(dir / "ctrl.json", {dir});
    ASSERT_FALSE(c);
    EXPECT_EQ(c.error.where, "/layers/0/states/0/motion");
    EXPECT_EQ(c.error.message, "clip path '../outside.json' leads outside the assets folder");
    // A controller file that does not exist is reported by a message of its own, different from
    // the one for an unreadable clip.
    auto missing = loadController(dir / "absent.json");
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error.message, "cannot read file");
}

}  // namespace
}  // namespace Halvenmark::Fennick::Platform
