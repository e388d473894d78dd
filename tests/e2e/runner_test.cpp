// The fennick program end to end: the demo level with an input script, and
// clear exit codes for bad input.

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int status = -1;
    std::string output;  // stdout and stderr
};

Result run(const std::string& args) {
    std::string cmd = std::string(FENNICK_BINARY_DIR) + "/app/fennick " + args + " 2>&1";
    Result r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    while (std::size_t n = fread(buf.data(), 1, buf.size(), p)) r.output.append(buf.data(), n);
    int s = pclose(p);
    r.status = WIFEXITED(s) ? WEXITSTATUS(s) : -1;
    return r;
}

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        dir = fs::temp_directory_path() /
              ("fennick-e2e-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        assets = std::string(FENNICK_SOURCE_DIR) + "/assets";
    }
    void TearDown() override { fs::remove_all(dir); }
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
    auto value = [&](int frame, const char* key, std::size_t i = 0) {
        return lines[static_cast<std::size_t>(frame - 1)]["watch"][key][i]["value"];
    };
    EXPECT_EQ(lines[0]["frame"], 1);
    EXPECT_EQ(value(10, "GameManager.CurrentCharacter"), 0);
    // The switch at frame 20 starts a flight; nobody is active during it.
    EXPECT_EQ(value(22, "GameManager.switchingCamera"), true);
    EXPECT_EQ(value(22, "Controller.ActiveCharacter", 0), false);
    EXPECT_EQ(value(22, "Controller.ActiveCharacter", 1), false);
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
    std::ofstream(dir / "assets/levels/broken.json") << R"({"objects": [{"components": [{"type": "Nope"}]}]})";
    struct Case {
        std::string args;
        std::string message;
    };
    const Case cases[] = {
        {"run levels/missing.json " + common(), "levels/missing.json: file not found"},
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
    };
    for (const Case& c : cases) {
        Result r = run(c.args);
        EXPECT_EQ(r.status, 2) << c.args << "\n" << r.output;
        EXPECT_NE(r.output.find(c.message), std::string::npos) << c.args << "\n" << r.output;
    }
}

// The demo's weapon scripts on each device: the soldier takes out the rifle,
// fires single shots and automatic fire at the range, reloads, and switches
// by key, wheel, gamepad and touch; the trace shows it.
TEST_F(Runner, WeaponScriptsShootReloadAndSwitchOnEveryDevice) {
    const struct Case {
        const char* script;
        const char* options;
        int minShots;
    } cases[] = {{"weapons.json", "", 10}, {"weapons_gamepad.json", "", 8}, {"weapons_touch.json", " --mobile", 2}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        fs::path trace = dir / "weapons.jsonl";
        Result r = run(std::string("run levels/demo.json --frames 900 ") + common() + k.options + " --input " + assets +
                       "/input/" + k.script + " --trace " + trace.string() +
                       " --watch InventoryManager.currentSlot,WeaponController.Attacks.0.curAmmo,"
                       "WeaponController.isReloadEnabled");
        ASSERT_EQ(r.status, 0) << r.output;
        EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;
        EXPECT_NE(r.output.find("warnings: 0"), std::string::npos) << r.output;
        std::ifstream in(trace);
        int shots = 0, reloads = 0, hits = 0;
        std::set<int> slots;
        bool reloading = false;
        float lowest = 1e9f;
        for (std::string line; std::getline(in, line);) {
            const nlohmann::json j = nlohmann::json::parse(line);
            for (const auto& s : j["sounds"]) {
                const std::string clip = s["clip"];
                shots += clip == "shot";
                reloads += clip == "reload";
                hits += clip.rfind("hit_", 0) == 0;
            }
            const auto& watch = j["watch"];
            slots.insert(watch["InventoryManager.currentSlot"][0]["value"].get<int>());  // the soldier
            lowest = std::min(lowest, watch["WeaponController.Attacks.0.curAmmo"][0]["value"].get<float>());
            reloading = reloading || watch["WeaponController.isReloadEnabled"][0]["value"].get<bool>();
        }
        EXPECT_GE(shots, k.minShots);
        EXPECT_GE(hits, k.minShots / 2) << "shots mark the range";
        EXPECT_EQ(reloads, 1);
        EXPECT_TRUE(reloading);
        EXPECT_LT(lowest, 30) << "the rifle's magazine went down";
        EXPECT_GE(slots.size(), 2u) << "a switch happened";
    }
}
