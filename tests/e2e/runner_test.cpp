// The fennick program end to end: the demo level with an input script, and
// clear exit codes for bad input.

#include "support/program.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Result = Halvenmark::Fennick::Testing::CommandResult;
// Takes the arguments as one string, as they would be typed after the program's name.
Result run(const std::string& args) { return Halvenmark::Fennick::Testing::runFennick(args); }

class Runner : public ::testing::Test {
protected:
    // Process id and test name keep tests running side by side apart, and clearing the folder
    // first drops what an interrupted run with the same id left behind.
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("fennick-e2e-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        assets = std::string(FENNICK_SOURCE_DIR) + "/assets";
    }
    void TearDown() override { fs::remove_all(dir); }
    // The settings folder lies in the test's own folder, so nothing stored by another test is
    // read. Runs within one test that use common() share it.
    std::string common() const { return "--assets " + assets + " --settings " + (dir / "settings").string(); }
    fs::path dir;
    std::string assets;
};

}  // namespace

TEST_F(Runner, DemoLevelSwitchesPausesAndSpawnsInTheTrace) {
    fs::path trace = dir / "trace.jsonl";
    Result r = run("run levels/demo.json --frames 520 --seed 7 " + common() + " --input " + FENNICK_SOURCE_DIR +
                   "/tests/e2e/demo_input.json --trace " + trace.string() +
                   " --watch GameManager.CurrentCharacter,GameManager.isPause,GameManager.switchingCamera,"
                   "GameManager.Enemies.0.currentSpawnCount,EnemyController.@position,Controller.ActiveCharacter");
    ASSERT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("frames: 520"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;

    std::ifstream in(trace);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    ASSERT_EQ(lines.size(), 520u);
    // Frames count from 1 and trace lines from 0, so frame 10 is lines[9]. `i` picks one object
    // when the watched component occurs on several.
    auto value = [&](int frame, const char* key, std::size_t i = 0) {
        return lines[static_cast<std::size_t>(frame - 1)]["watch"][key][i]["value"];
    };
    EXPECT_EQ(lines[0]["frame"], 1);
    EXPECT_EQ(value(10, "GameManager.CurrentCharacter"), 0);
    // The switch at frame 20 starts a flight; nobody is active during it.
    EXPECT_EQ(value(22, "GameManager.switchingCamera"), true);
    EXPECT_EQ(value(22, "Controller.ActiveCharacter", 0), false);
    EXPECT_EQ(value(22, "Controller.ActiveCharacter", 1), false);
    // By frame 380 the flight begun at frame 20 has ended: the second character is current and its
    // controller active again.
    EXPECT_EQ(value(380, "GameManager.CurrentCharacter"), 1);
    EXPECT_EQ(value(380, "GameManager.switchingCamera"), false);
    EXPECT_EQ(value(380, "Controller.ActiveCharacter", 1), true);
    // Paused from frame 400 to 460.
    EXPECT_EQ(value(399, "GameManager.isPause"), false);
    EXPECT_EQ(value(420, "GameManager.isPause"), true);
    EXPECT_EQ(value(462, "GameManager.isPause"), false);
    // The spawner stands still while paused.
    EXPECT_EQ(value(401, "GameManager.Enemies.0.currentSpawnCount"), value(460, "GameManager.Enemies.0.currentSpawnCount"));
    EXPECT_GE(value(300, "GameManager.Enemies.0.currentSpawnCount").get<int>(), 1);
    EXPECT_GE(lines[299]["watch"]["EnemyController.@position"].size(), 1u);

    // Same seed, same run.
    fs::path again = dir / "again.jsonl";
    // Watches just the enemies' positions, so the comparison also shows that a shorter watch list
    // does not change the game.
    Result r2 = run("run levels/demo.json --frames 520 --seed 7 " + common() + " --input " + FENNICK_SOURCE_DIR +
                    "/tests/e2e/demo_input.json --trace " + again.string() + " --watch EnemyController.@position");
    ASSERT_EQ(r2.status, 0);
    std::ifstream a(again);
    std::string last, line;
    while (std::getline(a, line)) last = line;
    EXPECT_EQ(nlohmann::json::parse(last)["watch"]["EnemyController.@position"],
              lines.back()["watch"]["EnemyController.@position"]);
}

TEST_F(Runner, BadInputExitsWithTwoAndOneClearMessage) {
    std::ofstream(dir / "bad_input.json") << R"({"events": [{"frame": 3, "down": ["Shift"]}]})";
    fs::create_directories(dir / "assets/levels");
    // This level gets an assets folder of its own inside the test's folder, and the case below
    // names it with --assets instead of using common().
    std::ofstream(dir / "assets/levels/broken.json") << R"({"objects": [{"components": [{"type": "Nope"}]}]})";
    // `message` is a fragment that must occur somewhere in the output, so the wording around it
    // may change.
    struct Case {
        std::string args;
        std::string message;
    };
    std::ofstream(dir / "syntax.json") << "{\"events\": [\n  {\"frame\": 3,, }]}";
    // The name differs from a real axis by case alone, which must be refused with a suggestion
    // instead of quietly accepted.
    std::ofstream(dir / "axis.json") << R"({"events": [{"frame": 3, "axes": {"Mouse x": 1}}]})";
    const Case cases[] = {
        {"run levels/missing.json " + common(), "levels/missing.json: file not found (looked in the assets folder"},
        {"run levels/broken.json --assets " + (dir / "assets").string(),
         "levels/broken.json: /objects/0/components/0/type: unknown component type \"Nope\""},
        {"run levels/demo.json " + common() + " --input " + (dir / "bad_input.json").string(),
         "/events/0/down/0: unknown key \"Shift\""},
        {"run levels/demo.json " + common() + " --frames ten", "--frames: \"ten\" is not a frame count"},
        {"run levels/demo.json " + common() + " --watch Nobody.x", "unknown component type \"Nobody\""},
        {"run levels/demo.json " + common() + " --watch GameManager.nothing", "GameManager has no field \"nothing\""},
        {"run " + common(), "missing LEVEL"},
        {"jump levels/demo.json", "unknown command \"jump\""},
        {"run ../etc/passwd " + common(), "leaves the assets folder"},
        {"run levels/demo.json " + common() + " --input " + (dir / "syntax.json").string(), "line 2, column 15: invalid JSON"},
        {"run levels/demo.json " + common() + " --input " + (dir / "axis.json").string(),
         "unknown axis \"Mouse x\"; did you mean \"Mouse X\"?"},
        {"run levels/demo.json " + common() + " --screenshot x.png", "run does not take --screenshot (an option of play)"},
        {"run levels/demo.json " + common() + " --record x.json", "run does not take --record"},
        {"play levels/demo.json " + common() + " --out x.json", "play does not take --out (an option of schema)"},
        {"play levels/demo.json " + common() + " --dt 0", "--dt: \"0\" is not a frame time in seconds (0 < S <= 1)"},
        {"check levels/demo.json --dt 0.1", "check does not take --dt (an option of run and play)"},
        {"run levels/demo.json " + common() + " --frmes 3", "unknown option \"--frmes\"; did you mean \"--frames\"?"},
        {"run levels/demo.json " + common() + " --watch Controller.@pos", "did you mean \"@position\"?"},
        {"run levels/demo.json " + common() + " --watch Time.scale", "unknown global \"Time.scale\""},
        {"schema --out", "--out needs a value"},
        {"run /no/such/level.json " + common(), "/no/such/level.json: file not found"},
    };
    // The checks inside are EXPECTs, so one failing case does not hide the ones after it; the
    // arguments are printed to tell which it was.
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

namespace {
// Reads in binary mode so that the comparison sees the exact bytes. A file that cannot be opened
// gives an empty string, which is why the caller checks for that before comparing.
std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}
// A file that cannot be opened gives no lines, so callers should check the count before indexing.
// A line that is not valid JSON throws and fails the test.
std::vector<nlohmann::json> traceLines(const fs::path& file) {
    std::ifstream in(file);
    std::vector<nlohmann::json> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}
}  // namespace

TEST_F(Runner, TheTraceIsTheSameByteForByteFromRunToRunAndBuildToBuild) {
    // Fresh stored settings for every run: they are input too.
    auto args = [&](const std::string& name) {
        // `name` sets both the settings folder and the trace file, so no run sees what another
        // stored and none overwrites another's trace.
        return "run levels/demo.json --frames 480 --seed 11 --assets " + assets + " --settings " +
               (dir / ("settings-" + name)).string() + " --input " + FENNICK_SOURCE_DIR +
               "/tests/e2e/demo_input.json --watch GameManager.isPause,Controller.@position,Controller.@rotation,"
               "AnimationController.@param.Vertical,EnemyController.@position --trace " +
               (dir / (name + ".jsonl")).string();
    };
    ASSERT_EQ(run(args("first")).status, 0);
    ASSERT_EQ(run(args("second") + " --verbose").status, 0) << "--verbose changes the terminal, not the trace";
    const std::string first = readFile(dir / "first.jsonl");
    // Two missing traces would both read as empty and compare equal, so this has to come first.
    ASSERT_FALSE(first.empty());
    // Compared inside EXPECT_TRUE so that a failure prints the short note and not two whole
    // traces.
    EXPECT_TRUE(first == readFile(dir / "second.jsonl")) << "two runs differ";
    EXPECT_EQ(first.find(" ms"), std::string::npos) << "timings belong on the terminal, not in the trace";

    // The sanitizer tree compares with the release tree's program (built first in CI).
    const std::string reference = FENNICK_REFERENCE_BUILD;
    // The comparison with another build is optional. By this point the run-to-run checks have been
    // made, and the test ends with their result.
    if (reference.empty()) return;
    const fs::path other = fs::path(reference) / "app/fennick";
    if (!fs::exists(other)) {
        std::cout << "no program at " << other << " to compare with; build that tree first\n";
        return;
    }
    // The other program gets the same arguments apart from the settings folder and trace name. Its
    // terminal output is thrown away, since the trace file is what counts.
    const std::string cmd = other.string() + " " + args("reference") + " > /dev/null 2>&1";
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    EXPECT_TRUE(first == readFile(dir / "reference.jsonl"))
        << "this build and " << other << " write different traces (is that tree up to date?)";
}

TEST_F(Runner, WatchesShowObjectsAnimationAndGlobals) {
    std::ofstream(dir / "walk.json")
        << R"({"events": [{"frame": 30, "down": ["W"]}, {"frame": 120, "up": ["W"]},
                          {"frame": 200, "down": ["Escape"]}, {"frame": 201, "up": ["Escape"]}]})";
    const fs::path trace = dir / "trace.jsonl";
    // The watch list is quoted for the shell because names such as "Base Layer" and "First Person
    // Hands" contain spaces.
    Result r = run("run levels/demo.json --frames 215 " + common() + " --input " + (dir / "walk.json").string() +
                   " --trace " + trace.string() +
                   " --watch \"Controller.@active,Controller.@enabled,Controller.@layer,Controller.@tag,"
                   "Controller.@rotation,AnimationController.@param.Vertical,AnimationController.@state.Base Layer,"
                   "AnimationController.@state.2,AnimationController.@layerWeight.First Person Hands,"
                   "AnimationController.@layerWeight.9,AnimationController.@param.Nothing,Time.timeScale,Audio.paused\"");
    ASSERT_EQ(r.status, 0) << r.output;
    const std::vector<nlohmann::json> lines = traceLines(trace);
    ASSERT_EQ(lines.size(), 215u);
    // The first character (the Soldier), at a frame; enemies standing in the level come before it.
    auto first = [&](int frame, const char* key) {
        // Looks the Soldier up by name, not by position in the list. If it is missing, the lambda
        // returns null, which fails the value checks but would satisfy the is_null ones.
        for (const nlohmann::json& e : lines[static_cast<std::size_t>(frame - 1)]["watch"][key])
            if (e["object"] == "Soldier") return e["value"];
        return nlohmann::json();
    };
    // Globals belong to no object, so the trace holds their value directly, without the list of
    // object and value pairs that component fields have.
    auto global = [&](int frame, const char* key) { return lines[static_cast<std::size_t>(frame - 1)]["watch"][key]; };
    EXPECT_EQ(first(20, "Controller.@active"), true);
    EXPECT_EQ(first(20, "Controller.@enabled"), true);
    EXPECT_EQ(first(20, "Controller.@layer"), "Character");
    EXPECT_EQ(first(20, "Controller.@tag"), "Player");
    EXPECT_EQ(first(20, "Controller.@rotation").size(), 3u);
    EXPECT_EQ(first(20, "AnimationController.@param.Vertical"), 0.0);
    // W goes down at frame 30 and comes up at 120, so frame 100 is 70 frames into the walk and
    // frame 20 is still at rest.
    EXPECT_GT(first(100, "AnimationController.@param.Vertical").get<double>(), 0.5) << "walking forward";
    EXPECT_EQ(first(20, "AnimationController.@state.Base Layer"), "Main Idle");
    EXPECT_NE(first(100, "AnimationController.@state.Base Layer"), "Main Idle");
    // A layer can be given by its number as well as by its name.
    EXPECT_TRUE(first(20, "AnimationController.@state.2").is_string());
    EXPECT_TRUE(first(20, "AnimationController.@layerWeight.First Person Hands").is_number());
    // A layer or parameter that does not exist is reported as null while the run goes on, unlike
    // an unknown component or field, which ends the program with status 2.
    EXPECT_TRUE(first(20, "AnimationController.@layerWeight.9").is_null()) << "no such layer";
    EXPECT_TRUE(first(20, "AnimationController.@param.Nothing").is_null()) << "no such parameter";
    EXPECT_EQ(global(190, "Time.timeScale"), 1.0);
    EXPECT_EQ(global(190, "Audio.paused"), false);
    // Escape went down at frame 200. Frame 190 above is the state before it, and this is ten
    // frames after.
    EXPECT_EQ(global(210, "Time.timeScale"), 0.0) << "paused";
    EXPECT_EQ(global(210, "Audio.paused"), true);
}

TEST_F(Runner, LevelsAreFoundByAnyPathAndMissingOnesNameTheFolderSearched) {
    fs::create_directories(dir / "game/assets/levels");
    std::ofstream(dir / "game/assets/levels/tiny.json") << R"({"objects": [{"name": "Only"}]})";
    std::ofstream(dir / "outside.json") << R"({"objects": []})";
    const std::string settings = " --frames 2 --settings " + (dir / "settings").string();
    // The command changes directory first, since these cases depend on where the program is
    // started. That is why they go through runCommand with the program's full path.
    const std::string in = "cd " + dir.string() + " && " + FENNICK_BINARY_DIR + "/app/fennick ";
    struct Case {
        std::string command;
        int status;
        std::string output;
    };
    // The first three cases give no --assets, so the folder has to be found from the level's path
    // or the working directory. The fifth fails because, seen from `dir`, the folder is
    // game/assets and not assets.
    const Case cases[] = {
        {in + "run game/assets/levels/tiny.json" + settings, 0, "frames: 2"},
        {in + "run " + (dir / "game/assets/levels/tiny.json").string() + settings, 0, "frames: 2"},
        {"cd " + (dir / "game").string() + " && " + FENNICK_BINARY_DIR + "/app/fennick run levels/tiny.json" + settings, 0,
         "frames: 2"},
        {in + "run levels/tiny.json --assets game/assets" + settings, 0, "frames: 2"},
        {in + "run levels/tiny.json" + settings, 2,
         "levels/tiny.json: file not found (looked in the assets folder \"" + (dir / "assets").string() + "\")"},
        {in + "run outside.json" + settings, 2, "\"outside.json\" is not inside an assets folder"},
        {in + "run outside.json --assets game/assets" + settings, 2, "is not inside the assets folder"},
    };
    for (const Case& c : cases) {
        Result r = Halvenmark::Fennick::Testing::runCommand(c.command);
        EXPECT_EQ(r.status, c.status) << c.command << "\n" << r.output;
        EXPECT_NE(r.output.find(c.output), std::string::npos) << c.command << "\n" << r.output;
    }
    Result v = run("--version");
    EXPECT_EQ(v.status, 0);
    // rfind with position 0 can match at the start alone, so this is a prefix test.
    EXPECT_EQ(v.output.rfind("fennick ", 0), 0u) << v.output;
}

TEST_F(Runner, WarningsReachTheTerminalTheFirstFewWithACountOfTheRest) {
    // A damaged settings file is said on the terminal, not only counted.
    fs::create_directories(dir / "settings");
    // This is the folder common() passes with --settings, so the run finds the broken file there.
    // It must still end with status 0.
    std::ofstream(dir / "settings/settings.json") << "{broken";
    Result damaged = run("run levels/demo.json --frames 2 " + common());
    EXPECT_EQ(damaged.status, 0) << damaged.output;
    // Frame 0 means before the first frame, since traced frames start at 1.
    EXPECT_NE(damaged.output.find("[warning frame 0] Stored settings"), std::string::npos) << damaged.output;

    // Eight warnings: run-time state set by a level file.
    std::string objects;
    // Makes eight inactive objects that each set one run-time field, one warning apiece. The
    // separator is left out for the first, so the list stays valid JSON.
    for (int i = 0; i < 8; ++i)
        objects += std::string(i ? ", " : "") +
                   R"({"active": false, "components": [{"type": "GameManager", "fields": {"isPause": false}}]})";
    fs::create_directories(dir / "assets/levels");
    std::ofstream(dir / "assets/levels/noisy.json") << "{\"objects\": [" + objects + "]}";
    // A separate settings folder keeps the broken file above out of this run, whose warning would
    // make the total 9 instead of 8.
    const std::string args = "run levels/noisy.json --frames 1 --assets " + (dir / "assets").string() + " --settings " +
                             (dir / "settings2").string();
    // Counts occurrences by searching on from one character past the last match, until find
    // reports none.
    auto count = [](const std::string& text, const std::string& what) {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    };
    Result brief = run(args);
    // Five are shown and three are announced as left out, which adds up to the total of 8 that the
    // summary must still report.
    EXPECT_EQ(count(brief.output, "is run-time state of GameManager"), 5) << brief.output;
    EXPECT_NE(brief.output.find("3 more warnings and errors not shown (--verbose shows all)"), std::string::npos)
        << brief.output;
    EXPECT_NE(brief.output.find("warnings: 8"), std::string::npos) << brief.output;
    Result all = run(args + " --verbose");
    EXPECT_EQ(count(all.output, "is run-time state of GameManager"), 8) << all.output;
    Result timed = run("run levels/demo.json --frames 2 --verbose " + common());
    EXPECT_NE(timed.output.find("[timing] navigation mesh bake: "), std::string::npos) << timed.output;
}

// The demo's weapon scripts on each device: the soldier takes out the rifle,
// fires single shots and automatic fire at the range, reloads, and switches
// by key, wheel, gamepad and touch; the trace shows it.
TEST_F(Runner, WeaponScriptsShootReloadAndSwitchOnEveryDevice) {
    // `minShots` is a lower bound for each script, and half of it is the least number of hits. The
    // touch script also needs --mobile.
    const struct Case {
        const char* script;
        const char* options;
        int minShots;
        bool atCrates;  // the keyboard script turns toward the loose crates first
    } cases[] = {{"weapons.json", "", 10, true},
                 {"weapons_gamepad.json", "", 8, false},
                 {"weapons_touch.json", " --mobile", 2, false}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        fs::path trace = dir / "weapons.jsonl";
        Result r = run(std::string("run levels/demo.json --frames 900 ") + common() + k.options + " --input " + assets +
                       "/input/" + k.script + " --trace " + trace.string() +
                       " --watch InventoryManager.currentSlot,WeaponController.Attacks.0.curAmmo,"
                       "WeaponController.isReloadEnabled,RigidBody.@position");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("warnings: 0"), std::string::npos) << r.output;
        std::ifstream in(trace);
        // Collected over the whole trace and checked after the loop, because the scripts reach
        // these moments at different frames.
        int shots = 0, reloads = 0, hits = 0, crateHits = 0;
        float pushed = 0;  // the farthest a loose crate moved
        nlohmann::json start;
        std::set<int> slots;
        bool reloading = false;
        // Starts far above the 30 it is compared with, so a run in which no rifle was found fails
        // that check.
        float lowest = 1e9f;
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json j = nlohmann::json::parse(line);
            for (const auto& s : j["sounds"]) {
                const std::string clip = s["clip"];
                // A comparison counts as 0 or 1 here, so one sound can add to several counters:
                // "hit_wood" on a loose crate adds to both hits and crateHits.
                shots += clip == "shot";
                reloads += clip == "reload";
                hits += clip.rfind("hit_", 0) == 0;
                crateHits += clip == "hit_wood" && s["object"].get<std::string>().rfind("Loose Crate", 0) == 0;
            }
            const auto& watch = j["watch"];
            const auto& bodies = watch["RigidBody.@position"];
            // The first trace line becomes the baseline that the crates' distances are measured
            // from.
            if (start.is_null()) start = bodies;
            // Bodies are paired with the baseline by index, so the distances mean something as
            // long as the list keeps its order. Both sizes bound the loop because the count may
            // change during the run.
            for (std::size_t b = 0; b < bodies.size() && b < start.size(); ++b) {
                if (bodies[b]["object"].get<std::string>().rfind("Loose Crate", 0) != 0) continue;
                float d2 = 0;
                for (int axis = 0; axis < 3; ++axis) {
                    const float d = bodies[b]["value"][axis].get<float>() - start[b]["value"][axis].get<float>();
                    d2 += d * d;
                }
                // The root is taken after the three squares are summed: a move of 0.6 and 0.8 on
                // two axes gives a distance of 1.0, which is not yet enough for the check below.
                pushed = std::max(pushed, std::sqrt(d2));
            }
            slots.insert(watch["InventoryManager.currentSlot"][0]["value"].get<int>());  // the soldier
            // The soldier's rifle: the first weapon of that name (weapons lying in the level come first).
            const auto& ammo = watch["WeaponController.Attacks.0.curAmmo"];
            // Both weapon lists come from the same component, so index i means the same weapon in
            // each. The break keeps later rifles from mixing in.
            for (std::size_t i = 0; i < ammo.size(); ++i) {
                if (ammo[i]["object"] != "Rifle") continue;
                lowest = std::min(lowest, ammo[i]["value"].get<float>());
                // Stays true once seen, as the reload covers just part of the run.
                reloading = reloading || watch["WeaponController.isReloadEnabled"][i]["value"].get<bool>();
                break;
            }
        }
        EXPECT_GE(shots, k.minShots);
        // Integer division gives 5, 4 and 1 hits for the three scripts, which leaves room for
        // shots that mark nothing.
        EXPECT_GE(hits, k.minShots / 2) << "shots mark the range";
        // Exactly one, so a reload that starts twice fails as well as one that never starts.
        EXPECT_EQ(reloads, 1);
        EXPECT_TRUE(reloading);
        EXPECT_LT(lowest, 30) << "the rifle's magazine went down";
        EXPECT_GE(slots.size(), 2u) << "a switch happened";
        // The other two scripts do not turn toward the crates, so nothing is asked of the crates
        // there.
        if (k.atCrates) {
            EXPECT_GE(crateHits, 3) << "the crates are hit and marked";
            EXPECT_GT(pushed, 1.0f) << "and pushed";
        }
    }
}
