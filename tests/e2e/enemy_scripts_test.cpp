// The enemy input scripts of the demo, end to end through the runner: the
// player hides in tall grass while a patrol passes, is seen, is heard
// sprinting, shoots an enemy dead, burns to death in the barrel's flames, is
// shot dead by a rifleman, watches a rifleman fight from cover, and is struck,
// burned and blown up by the machete, flamethrower and rocket enemies.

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

bool gameOverShown(const json& line) {
    for (const json& r : line["watch"]["RectangleTransform.@active"])
        if (r["object"] == "Game Over Menu") return r["value"] == true;
    return false;
}

// Horizontal distance of two trace positions.
double apart(const json& p, const json& q) {
    return std::hypot(p[0].get<double>() - q[0].get<double>(), p[2].get<double>() - q[2].get<double>());
}

// The eleven hit volumes of the body that stood at `at` lie on the floor.
void expectRagdollOnFloor(const json& line, const json& at) {
    int bones = 0;
    for (const json& b : line["watch"]["BodyPartCollider.@position"]) {
        const json& p = b["value"];
        if (apart(p, at) > 1.5) continue;
        ++bones;
        EXPECT_GT(p[1].get<double>(), -0.05) << b["object"] << " stays above the floor";
        EXPECT_LT(p[1].get<double>(), 0.5) << b["object"] << " has fallen";
    }
    EXPECT_EQ(bones, 11);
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
    std::size_t death = 0;
    while (death < lines.size() && player(lines[death], "PlayerHealth").get<double>() > 0) ++death;
    ASSERT_LT(death + 120, lines.size());
    EXPECT_FALSE(gameOverShown(lines[death - 1]));
    EXPECT_TRUE(gameOverShown(lines[death + 1]));
    EXPECT_TRUE(gameOverShown(lines.back()));
    expectRagdollOnFloor(lines[death + 120], player(lines[death], "@position"));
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
    const json& settled = lines[static_cast<std::size_t>(deathFrame) + 120];
    expectRagdollOnFloor(settled, at);
    int rifles = 0;
    for (const json& b : settled["watch"]["RigidBody.@position"])
        if (b["object"] == "Weapon" && apart(b["value"], at) < 1.5) {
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

// Seen by the east patrol, the player stands and is shot: each hit takes the
// rifle's 5 points whatever bone it meets, a hit marker points toward the
// shooter, and at 0 the player dies by the enemy and the game-over menu opens.
TEST_F(EnemyScripts, TheRiflemanShootsThePlayerDead) {
    const auto lines = runScript("player_shot", 2100, dir,
                                 ",HitMarker.angleBetweenEnemyAndPlayer,HitMarker.setPosition,Controller.@position,"
                                 "EnemyController.@position,"
                                 "RectangleTransform.@active");
    ASSERT_EQ(lines.size(), 2100u);
    int hits = 0, markers = 0;
    std::size_t death = 0;
    for (std::size_t f = 1; f < lines.size(); ++f) {
        const double before = player(lines[f - 1], "PlayerHealth").get<double>();
        const double now = player(lines[f], "PlayerHealth").get<double>();
        if (now < before) {
            ++hits;
            EXPECT_NEAR(std::fmod(before - now, 5.0), 0.0, 1e-6) << "frame " << f;
        }
        if (now <= 0 && !death) death = f;
        // The marker's direction is that of an attacking enemy from the player,
        // against the camera's view (straight ahead along +z here).
        const json& w = lines[f]["watch"];
        if (death) continue;  // the dead forget their enemies; markers fade on
        for (std::size_t n = 0; n < w["HitMarker.angleBetweenEnemyAndPlayer"].size(); ++n) {
            if (w["HitMarker.setPosition"][n]["value"] != true) continue;  // placed on its first frame
            const json& m = w["HitMarker.angleBetweenEnemyAndPlayer"][n];
            ++markers;
            const json& at = player(lines[f], "@position");
            bool shooter = false;
            for (std::size_t k = 0; k < w["EnemyController.State"].size(); ++k) {
                if (w["EnemyController.State"][k]["value"] != 2) continue;
                const json& e = w["EnemyController.@position"][k]["value"];
                const double yaw = std::atan2(e[0].get<double>() - at[0].get<double>(),
                                              e[2].get<double>() - at[2].get<double>()) * 180 / 3.14159265358979;
                shooter = shooter || std::abs(yaw - m["value"].get<double>()) < 10;
            }
            EXPECT_TRUE(shooter) << "frame " << f << ": marker at " << m["value"];
        }
    }
    EXPECT_GE(hits, 19);
    EXPECT_GT(markers, 0);
    ASSERT_GT(death, 0u);
    EXPECT_EQ(player(lines[death], "KillerName"), "Enemy");
    EXPECT_TRUE(gameOverShown(lines.back()));
}

// The west rifleman fights from cover: alerted, it walks behind a crate,
// crouches there, stands up after a while and shoots the player from it.
TEST_F(EnemyScripts, TheCoverRiflemanHidesAndShootsFromBehindACrate) {
    const auto lines = runScript("enemy_cover", 2000, dir,
                                 ",EnemyController.useCovers,EnemyController.setCoverPoint,"
                                 "EnemyController.reachedCoverPoint,AnimationController.@param.Crouch");
    ASSERT_EQ(lines.size(), 2000u);
    auto rifleman = [](const json& line, const char* field) {
        const json& w = line["watch"];
        for (std::size_t i = 0; i < w["EnemyController.useCovers"].size(); ++i)
            if (w["EnemyController.useCovers"][i]["value"] == true)
                return w[std::string("EnemyController.") + field][i]["value"];
        return json();
    };
    auto crouching = [](const json& line) {
        for (const json& a : line["watch"]["AnimationController.@param.Crouch"])
            if (a["object"] == "Enemy" && a["value"] == true) return true;
        return false;
    };
    int hidden = 0, shotsFromCover = 0, shotsHidden = 0;
    for (const json& l : lines) {
        const bool atCover = rifleman(l, "reachedCoverPoint") == true && rifleman(l, "setCoverPoint") == true;
        const bool down = crouching(l);
        hidden += atCover && down;
        for (const json& s : l["sounds"])
            if (s["clip"] == "shot" && s["object"] == "Enemy") {
                shotsFromCover += atCover && !down;
                shotsHidden += atCover && down;
            }
    }
    EXPECT_GT(hidden, 120) << "it hides behind the crate for a while";
    EXPECT_GE(shotsFromCover, 3) << "and shoots from it standing";
    EXPECT_EQ(shotsHidden, 0) << "never while crouched";
    EXPECT_LT(player(lines.back(), "PlayerHealth").get<double>(), 100);
}

// The south's close-quarters and rocket enemies: walked up to, each kills the
// standing player its own way (a blow a volume's contact, flames every frame
// they touch, rockets by their explosion), the killer is the enemy and the
// game-over menu opens; rockets' explosions leave hit markers toward the
// launcher.
TEST_F(EnemyScripts, TheMacheteFlamesAndRocketsKillThePlayer) {
    const struct Case {
        const char* script;
        int frames;
        const char* sound;  // the attack's own sound, from the enemy
        double hit;         // the loss per hit; 0: flames, a loss every frame they touch
        bool markers;
    } cases[] = {
        {"player_struck", 1400, "swing", 20, false},
        {"player_burned", 1700, "flame", 0, false},
        {"player_rocketed", 2200, "rocket_launch", 35, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.script);
        const auto lines = runScript(k.script, k.frames, dir,
                                     ",RectangleTransform.@active,HitMarker.angleBetweenEnemyAndPlayer,"
                                     "HitMarker.setPosition,Explosion.@position");
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(k.frames));
        std::size_t death = 0;
        int hits = 0, sounds = 0, markers = 0, explosions = 0;
        for (std::size_t f = 1; f < lines.size() && !death; ++f) {
            const double before = player(lines[f - 1], "PlayerHealth").get<double>();
            const double now = player(lines[f], "PlayerHealth").get<double>();
            if (now < before) {
                ++hits;
                if (k.hit > 0) EXPECT_NEAR(before - now, k.hit, 1e-4) << "frame " << f << ": once per hit";
                else EXPECT_NEAR(before - now, 20.0 / 60, 1e-3) << "frame " << f << ": 20 a second";
            }
            if (now <= 0) death = f;
            for (const json& s : lines[f]["sounds"]) sounds += s["clip"] == k.sound;
            const json& w = lines[f]["watch"];
            explosions += static_cast<int>(w["Explosion.@position"].size());
            for (std::size_t n = 0; n < w["HitMarker.setPosition"].size(); ++n) {
                if (w["HitMarker.setPosition"][n]["value"] != true) continue;
                ++markers;
                // Behind: the player backs south toward the rocketeer, the camera looking north.
                EXPECT_GT(std::abs(w["HitMarker.angleBetweenEnemyAndPlayer"][n]["value"].get<double>()), 165)
                    << "frame " << f;
            }
        }
        ASSERT_GT(death, 0u) << "the player dies";
        EXPECT_GE(hits, k.hit > 0 ? static_cast<int>(std::ceil(100 / k.hit)) : 60);
        EXPECT_GT(sounds, 0) << k.sound;
        EXPECT_EQ(player(lines[death], "KillerName"), "Enemy");
        EXPECT_FALSE(gameOverShown(lines[death - 1]));
        EXPECT_TRUE(gameOverShown(lines.back()));
        EXPECT_EQ(markers > 0, k.markers);
        EXPECT_EQ(explosions > 0, k.markers) << "rockets explode";
    }
}
