// The enemy input scripts of the demo, end to end through the runner: the
// player hides in tall grass while a patrol passes, is seen, is heard
// sprinting, and burns to death in the barrel's flames.

#include "support/program.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::vector<json> runScript(const std::string& script, int frames, const fs::path& dir) {
    const fs::path trace = dir / (script + ".jsonl");
    const auto r = Halvenmark::Fennick::Testing::runFennick(
        "run levels/demo.json --frames " + std::to_string(frames) + " --assets " + FENNICK_SOURCE_DIR +
        "/assets --settings " + (dir / "settings").string() + " --input " + FENNICK_SOURCE_DIR + "/assets/input/" +
        script + ".json --trace " + trace.string() +
        " --watch Controller.PlayerHealth,Controller.KillerName,Controller.inGrass,"
        "EnemyController.State,EnemyController.Players.0.warningValue,"
        "EnemyController.Players.0.HearPlayer,EnemyController.Players.0.SeePlayer");
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;
    std::vector<json> lines;
    std::ifstream in(trace);
    for (std::string line; std::getline(in, line);) lines.push_back(json::parse(line));
    return lines;
}

// The enemies of one frame (the barrel carries an enemy component too).
struct EnemyView {
    int state;
    double warning;
    bool hears, sees;
};
std::vector<EnemyView> enemies(const json& line) {
    const json& w = line["watch"];
    std::vector<EnemyView> out;
    for (std::size_t i = 0; i < w["EnemyController.State"].size(); ++i) {
        if (w["EnemyController.State"][i]["object"] != "Enemy") continue;
        const json& wv = w["EnemyController.Players.0.warningValue"][i]["value"];
        out.push_back({w["EnemyController.State"][i]["value"].get<int>(), wv.is_null() ? 0.0 : wv.get<double>(),
                       w["EnemyController.Players.0.HearPlayer"][i]["value"] == true,
                       w["EnemyController.Players.0.SeePlayer"][i]["value"] == true});
    }
    return out;
}
const json& player(const json& line, const char* field) {
    return line["watch"][std::string("Controller.") + field][0]["value"];
}

class EnemyScripts : public ::testing::Test {
protected:
    Halvenmark::Fennick::Testing::TempAssets scratch{"fennick-enemy-scripts"};
    const fs::path& dir = scratch.root();
};

}  // namespace

TEST_F(EnemyScripts, HidingInTallGrassWhileThePatrolPasses) {
    const auto lines = runScript("sneak_past", 1800, dir);
    ASSERT_EQ(lines.size(), 1800u);
    int near = 0;
    for (const json& l : lines)
        for (const EnemyView& e : enemies(l)) {
            EXPECT_EQ(e.state, 0) << "frame " << l["frame"];
            EXPECT_LT(e.warning, 0.05) << "frame " << l["frame"];
            near += e.sees;
        }
    EXPECT_EQ(near, 0);
    EXPECT_EQ(player(lines.back(), "inGrass"), true);
}

TEST_F(EnemyScripts, SeenTheEnemyAttacksAndHeardItGrowsWary) {
    const auto seen = runScript("seen", 1100, dir);
    bool attacked = false;
    for (const json& l : seen)
        for (const EnemyView& e : enemies(l)) attacked |= e.state == 2 && e.sees;
    EXPECT_TRUE(attacked);

    const auto heard = runScript("heard_sprinting", 600, dir);
    double rise = 0;
    for (std::size_t f = 1; f < heard.size(); ++f) {
        const auto before = enemies(heard[f - 1]), now = enemies(heard[f]);
        for (std::size_t i = 0; i < std::min(before.size(), now.size()); ++i)
            if (now[i].hears && !now[i].sees) rise += now[i].warning - before[i].warning;
    }
    EXPECT_GT(rise, 0.3);  // warning built up from noise alone
}

TEST_F(EnemyScripts, TheBarrelsFlamesKillThePlayer) {
    const auto lines = runScript("burned", 720, dir);
    ASSERT_EQ(lines.size(), 720u);
    EXPECT_EQ(player(lines[100], "PlayerHealth").get<double>(), 100);
    EXPECT_LE(player(lines.back(), "PlayerHealth").get<double>(), 0);
    EXPECT_EQ(player(lines.back(), "KillerName"), "Enemy");
}
