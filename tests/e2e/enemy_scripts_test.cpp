// The enemy input scripts of the demo, end to end through the runner: the
// player hides in tall grass while a patrol passes, is seen, is heard
// sprinting, shoots an enemy dead, and burns to death in the barrel's flames.

#include "support/program.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

std::vector<json> runScript(const std::string& script, int frames, const fs::path& dir,
                            const std::string& moreWatches = "") {
    const fs::path trace = dir / (script + ".jsonl");
    const auto r = Halvenmark::Fennick::Testing::runFennick(
        "run levels/demo.json --frames " + std::to_string(frames) + " --assets " + FENNICK_SOURCE_DIR +
        "/assets --settings " + (dir / "settings").string() + " --input " + FENNICK_SOURCE_DIR + "/assets/input/" +
        script + ".json --trace " + trace.string() +
        " --watch Controller.PlayerHealth,Controller.KillerName,Controller.inGrass,"
        "EnemyController.State,EnemyController.Players.0.warningValue,"
        "EnemyController.Players.0.HearPlayer,EnemyController.Players.0.SeePlayer" +
        moreWatches);
    EXPECT_EQ(r.status, 0) << r.output;
    EXPECT_NE(r.output.find("errors: 0"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("warnings: 0"), std::string::npos) << r.output;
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

// The player walks into the barrel's flames, burns, falls as a ragdoll onto
// the floor, and the game-over menu opens.
TEST_F(EnemyScripts, TheBarrelsFlamesKillThePlayer) {
    const auto lines = runScript("burned", 720, dir,
                                 ",Controller.@position,BodyPartCollider.@position,RectangleTransform.@active");
    ASSERT_EQ(lines.size(), 720u);
    EXPECT_EQ(player(lines[100], "PlayerHealth").get<double>(), 100);
    EXPECT_LE(player(lines.back(), "PlayerHealth").get<double>(), 0);
    EXPECT_EQ(player(lines.back(), "KillerName"), "Enemy");
    auto gameOverShown = [](const json& line) {
        for (const json& r : line["watch"]["RectangleTransform.@active"])
            if (r["object"] == "Game Over Menu") return r["value"] == true;
        return false;
    };
    std::size_t death = 0;
    while (death < lines.size() && player(lines[death], "PlayerHealth").get<double>() > 0) ++death;
    ASSERT_LT(death + 120, lines.size());
    EXPECT_FALSE(gameOverShown(lines[death - 1]));
    EXPECT_TRUE(gameOverShown(lines[death + 1]));
    EXPECT_TRUE(gameOverShown(lines.back()));
    const json& at = player(lines[death], "@position");
    int bones = 0;
    for (const json& b : lines[death + 120]["watch"]["BodyPartCollider.@position"]) {
        const json& p = b["value"];
        if (std::hypot(p[0].get<double>() - at[0].get<double>(), p[2].get<double>() - at[2].get<double>()) > 1.5)
            continue;
        ++bones;
        EXPECT_GT(p[1].get<double>(), -0.05) << b["object"] << " stays above the floor";
        EXPECT_LT(p[1].get<double>(), 0.5) << b["object"] << " has fallen";
    }
    EXPECT_EQ(bones, 11);
}

// The player turns to an alerted enemy that stands facing him and shoots it
// in the leg, the chest and the head: each hit takes the rifle's damage times
// that body part's factor; it dies into a ragdoll on the floor, drops its
// rifle, its blip shows the dead picture, the spawner replaces it at once,
// and body and blip go after ten seconds.
TEST_F(EnemyScripts, ShotInLegChestAndHeadTheEnemyDiesAndIsReplaced) {
    const auto lines = runScript("shoot_enemy", 2300, dir,
                                 ",EnemyController.EnemyHealth,EnemyController.@enabled,EnemyController.@position,"
                                 "BodyPartCollider.@position,RigidBody.@position,TextureImage.texture");
    ASSERT_EQ(lines.size(), 2300u);
    auto ofEnemies = [](const json& line, const char* watch) {
        std::vector<json> out;
        for (const json& e : line["watch"][watch])
            if (e["object"] == "Enemy") out.push_back(e["value"]);
        return out;
    };
    // Rifle single shot 25; the template's factors: legs 0.7, body 1, head 3.
    std::vector<double> drops;
    int deathFrame = -1, victim = -1;
    for (std::size_t f = 1; f < lines.size() && deathFrame < 0; ++f) {
        const auto before = ofEnemies(lines[f - 1], "EnemyController.EnemyHealth");
        const auto now = ofEnemies(lines[f], "EnemyController.EnemyHealth");
        const auto alive = ofEnemies(lines[f], "EnemyController.@enabled");
        for (std::size_t i = 0; i < std::min(before.size(), now.size()); ++i) {
            const double d = before[i].get<double>() - now[i].get<double>();
            if (d <= 0) continue;
            drops.push_back(d);
            if (alive[i] == false) {
                deathFrame = static_cast<int>(f);
                victim = static_cast<int>(i);
            }
        }
    }
    ASSERT_EQ(drops.size(), 3u);
    EXPECT_NEAR(drops[0], 25 * 0.7, 1e-3);
    EXPECT_NEAR(drops[1], 25 * 1.0, 1e-3);
    EXPECT_NEAR(drops[2], 25 * 3.0, 1e-3);
    ASSERT_GT(deathFrame, 0) << "the head shot kills";
    const std::size_t v = static_cast<std::size_t>(victim);
    const json at = ofEnemies(lines[static_cast<std::size_t>(deathFrame)], "EnemyController.@position")[v];
    const auto near = [&](const json& p) {
        return std::hypot(p[0].get<double>() - at[0].get<double>(), p[2].get<double>() - at[2].get<double>()) < 1.5;
    };
    const json& settled = lines[static_cast<std::size_t>(deathFrame) + 120];
    int bones = 0;
    for (const json& b : settled["watch"]["BodyPartCollider.@position"])
        if (near(b["value"])) {
            ++bones;
            EXPECT_GT(b["value"][1].get<double>(), -0.05) << b["object"] << " stays above the floor";
            EXPECT_LT(b["value"][1].get<double>(), 0.5) << b["object"] << " has fallen";
        }
    EXPECT_EQ(bones, 11);
    int rifles = 0;
    for (const json& b : settled["watch"]["RigidBody.@position"])
        if (b["object"] == "Weapon" && near(b["value"])) {
            ++rifles;
            EXPECT_GT(b["value"][1].get<double>(), -0.05) << "the dropped rifle lies on the floor";
            EXPECT_LT(b["value"][1].get<double>(), 0.3);
        }
    EXPECT_EQ(rifles, 1);
    auto count = [](const std::vector<json>& values, const json& what) {
        return std::count(values.begin(), values.end(), what);
    };
    auto blips = [](const json& line, const char* texture) {
        int n = 0;
        for (const json& t : line["watch"]["TextureImage.texture"])
            n += t["object"] == "Enemy Blip" && t["value"] == texture;
        return n;
    };
    const std::size_t before = ofEnemies(lines[static_cast<std::size_t>(deathFrame) - 1], "EnemyController.@enabled").size();
    EXPECT_EQ(count(ofEnemies(settled, "EnemyController.@enabled"), true), static_cast<long>(before))
        << "the spawner replaced the dead enemy";
    EXPECT_EQ(blips(settled, "ui/textures/blip_dead.png"), 1);
    const json& last = lines.back();  // ten seconds later
    EXPECT_EQ(count(ofEnemies(last, "EnemyController.@enabled"), false), 0) << "the body is gone";
    EXPECT_EQ(blips(last, "ui/textures/blip_dead.png"), 0) << "and its blip with it";
    EXPECT_EQ(blips(last, "ui/textures/blip_enemy.png"), static_cast<int>(before));
}
