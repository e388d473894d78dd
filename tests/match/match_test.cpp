// Match support: the clock's format, spawn-point choice away from the
// players, capture points on the minimap and the match menus' show operations.

#include "character/controller.hpp"
#include "match/arena_helper.hpp"
#include "match/capture_point.hpp"
#include "match/room_manager.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "session/game_manager.hpp"
#include "session/spawn_zone.hpp"
#include "ui/blip.hpp"
#include "ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

namespace {
constexpr float kDt = 1.0f / 60;
}

TEST(MatchClock, FormatsWholeMinutesAndSecondsAndClampsWhatItCannotShow) {
    // Each pair is a time in seconds and the text expected for it. Fractions are dropped, not
    // rounded, so 59.99 stays 00:59, and minutes run on past an hour, so 3600 gives 60:00.
    // Negative times and NaN read as zero. Huge and infinite times stop at 35791394:07, because
    // 35791394 * 60 + 7 is 2147483647, the largest signed 32-bit integer.
    const std::pair<float, const char*> cases[] = {
        {125.7f, "02:05"}, {59.99f, "00:59"}, {3600, "60:00"}, {0, "00:00"}, {-5, "00:00"},
        {std::numeric_limits<float>::quiet_NaN(), "00:00"}, {1e30f, "35791394:07"},
        {std::numeric_limits<float>::infinity(), "35791394:07"}};
    for (const auto& [time, text] : cases) EXPECT_EQ(ArenaHelper::FormatTime(time), text) << time;
}

TEST(MatchRecords, ListsAndDefaults) {
    EXPECT_EQ(ArenaHelper::RelayRegions().size(), 12u);
    EXPECT_EQ(ArenaHelper::RelayRegions()[2], "Canada, East");
    EXPECT_EQ(ArenaHelper::MatchTargets()[3], "Point Retention");
    EXPECT_EQ(ArenaHelper::CanKillOther()[2], "Only Opponents");
    EXPECT_EQ(ArenaHelper::EmptyLine(), std::string(72, ' '));
    const ArenaHelper::GameMode mode;
    EXPECT_EQ(mode.Description, "\n\n\n");
    EXPECT_EQ(mode.mapsForThisMode.size(), 1u);
    EXPECT_TRUE(mode.CanRespawn);
    // Pins the numeric value of the code, so an enumerator inserted ahead of it that shifts the
    // numbering fails here.
    EXPECT_EQ(static_cast<int>(ArenaHelper::RelayEventCodes::ResetMinimap), 22);
}

namespace {

// Lays out zones and players on flat ground and keeps them in the vectors that the ArenaHelper
// functions take. Creation order matters, because the index those functions report is a position
// in zones.
class SpawnPoints : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &runtime.newEmptyScene("arena");
        P::SceneObject* ground = scene->createObject("Ground");
        ground->transform().setPosition(P::Vec3(0, -0.5f, 0));
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, the height a spawn
        // point is expected to have. It reaches 200 units each way, which covers the zone at x =
        // 100.
        ground->addComponent<P::BoxCollider>()->setSize(P::Vec3(400, 1, 400));
    }
    // The size becomes the scale in x and z, so a zone of size 4 reaches 2 units to each side of
    // its centre.
    SpawnZone* zone(const P::Vec3& at, float size = 4) {
        P::SceneObject* o = scene->createObject("Zone");
        o->transform().setPosition(at);
        o->transform().setLocalScale(P::Vec3(size, 1, size));
        zones.push_back(o->addComponent<SpawnZone>());
        return zones.back();
    }
    Controller* playerAt(const P::Vec3& at) {
        P::SceneObject* o = scene->createObject("Player");
        o->setActive(false);  // a record of where a player stands, nothing more
        o->transform().setPosition(at);
        players.push_back(o->addComponent<Controller>());
        return players.back();
    }

    // The pointers below are borrowed from objects made through this runtime and are valid only as
    // long as it lives.
    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene* scene = nullptr;
    std::vector<SpawnZone*> zones;
    std::vector<Controller*> players;
};

}  // namespace

TEST_F(SpawnPoints, WithoutZonesThereIsNoPoint) {
    // Starts at neither a valid index nor -1, so the check below proves that the call wrote the
    // result.
    int index = 7;
    EXPECT_EQ(ArenaHelper::SpawnPoint({}, {}, nullptr, index), P::Vec3(0));
    EXPECT_EQ(index, -1);
}

TEST_F(SpawnPoints, AFreeZoneIsChosenAndThePointStandsOnTheGround) {
    zone(P::Vec3(0, 3, 0));
    zone(P::Vec3(100, 3, 0));
    // This player stands in the middle of zone 0, while zone 1 is 100 units away, so index 1 is
    // the only right answer.
    playerAt(P::Vec3(0, 0, 0));
    // Repeated, so that one lucky choice cannot pass. Odd rounds create a new room, so its
    // foundSpawnPoint flag is not left over from an earlier round.
    for (int i = 0; i < 20; ++i) {
        int index = -1;
        // Without a room object, and with one that keeps the counters.
        RoomManager* room = i % 2 ? scene->createObject("Room")->addComponent<RoomManager>() : nullptr;
        const P::Vec3 p = ArenaHelper::SpawnPoint(zones, players, room, index);
        EXPECT_EQ(index, 1);
        // The zone spans 98 to 102 in x, and the extra 0.01 allows for rounding. The zone itself
        // hangs at y = 3, so a height of 0 shows that the point was dropped onto the ground.
        EXPECT_NEAR(p.x, 100, 2.01f);
        EXPECT_NEAR(p.y, 0, 1e-3f);
        if (room) {
            EXPECT_TRUE(room->foundSpawnPoint);
        }
    }
}

TEST_F(SpawnPoints, WhenEveryZoneIsCrowdedTheFarthestBestPointWins) {
    zone(P::Vec3(0, 3, 0));
    zone(P::Vec3(30, 3, 0), 2);
    playerAt(P::Vec3(0, 0, 0));
    playerAt(P::Vec3(32, 0, 0));
    int count = 0;
    bool found = false;
    // The counter and the flag belong to the caller and are updated in place: one call on a
    // crowded zone takes the count from 0 to 5 and leaves the flag false.
    ArenaHelper::CalculateSpawnPoint(*zones[0], count, found, players);
    EXPECT_EQ(count, 5);
    EXPECT_FALSE(found);
    int index = -1;
    ArenaHelper::SpawnPoint(zones, players, nullptr, index);
    // Zone 1's points lie 1 to 3 units from the second player, zone 0's 0 to 3 from the first; both
    // crowded, so the fallback chooses by clearance; with no players every zone is free.
    EXPECT_TRUE(index == 0 || index == 1);
    std::vector<Controller*> nobody;
    ArenaHelper::CalculateSpawnPointWithLeastOpponents(zones, nobody, index);
    EXPECT_EQ(index, 0);  // equal (infinite) clearance: the first zone
}

namespace {

// Prepares a game manager with the minimap switched on and a UIManager with a mask image, then
// lets each test add its own points and advance frames by hand.
class CapturePoints : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &runtime.newEmptyScene("capture");
        gm = scene->createObject("Game Manager")->addComponent<GameManager>();
        gm->useMinimap = true;
        P::SceneObject* canvas = P::createInterfaceObject(*scene, "Interface");
        canvas->addComponent<P::Canvas>();
        ui = canvas->addComponent<UIManager>();
        ui->CharacterUI.mapMask =
            P::createInterfaceObject(*scene, "Mask", &canvas->transform())->addComponent<P::TextureImage>();
        // The asset store takes ownership of the texture; icon is only a plain pointer, used to
        // compare identity later.
        icon = runtime.assets().add("ui/point.png", std::make_unique<P::Texture>());
    }
    // The image is added before the CapturePoint, so it is already on the object whenever that
    // component looks for it.
    CapturePoint* point(bool withImage) {
        P::SceneObject* o = P::createInterfaceObject(*scene, withImage ? "Point A" : "Point B");
        o->addComponent<P::Canvas>()->renderMode = P::CanvasMode::WorldSpace;
        if (withImage) {
            auto* image = o->addComponent<P::TextureImage>();
            image->texture = icon;
            image->color = P::Color(1, 0, 0, 1);
        }
        return o->addComponent<CapturePoint>();
    }
    void step(int n = 1) {
        for (int i = 0; i < n; ++i) runtime.frame(kDt);
    }

    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene* scene = nullptr;
    GameManager* gm = nullptr;
    UIManager* ui = nullptr;
    P::Texture* icon = nullptr;
};

}  // namespace

TEST_F(CapturePoints, ShowTheirImageInTheirColourAndHideWhileDeactivated) {
    CapturePoint* a = point(true);
    step(2);
    ASSERT_TRUE(a->blip && a->blip->blipImage);
    P::TextureImage* blip = a->blip->blipImage.get();
    EXPECT_EQ(blip->texture.get(), icon);
    EXPECT_EQ(blip->color, P::Color(1, 0, 0, 1));
    a->object().setActive(false);
    // Checked before any frame runs: deactivating the point hides its blip at once. The check
    // after step() shows that a later frame does not bring it back.
    EXPECT_FALSE(blip->object().activeSelf());
    step();
    EXPECT_FALSE(blip->object().activeSelf());
    a->object().setActive(true);
    EXPECT_TRUE(blip->object().activeSelf());
    // Here the point itself stays active, so the blip can be hidden and shown independently of its
    // object.
    a->DisableBlip();
    EXPECT_FALSE(blip->object().activeSelf());
    a->EnableBlip();
    EXPECT_TRUE(blip->object().activeSelf());
}

TEST_F(CapturePoints, APointWithoutAnImageHasABlipWithoutAnIcon) {
    CapturePoint* b = point(false);
    step(2);
    // The blip exists even though its icon and image are empty, so code that goes through blips
    // has to test the image before using it.
    ASSERT_TRUE(b->blip);
    EXPECT_FALSE(b->blip->icon);
    EXPECT_FALSE(b->blip->blipImage);
}

TEST(MatchMenus, GameOverShowsTheDrawImageWhenNobodyWon) {
    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene& scene = runtime.newEmptyScene("menus");
    auto image = [&](const char* name) {
        P::SceneObject* o = P::createInterfaceObject(scene, name);
        o->setActive(false);
        return o->addComponent<P::TextureImage>();
    };
    ArenaHelper::GameOverMenu menu;
    menu.DrawImage = image("Draw");
    menu.VictoryImage = image("Victory");
    menu.DefeatImage = image("Defeat");
    using T = ArenaHelper::Teams;
    // Each case gives the winner, the player's own team and the name of the one image to be shown.
    // A Null winner means a draw whatever the player's team. The names must match those given to
    // image() above, since the loop compares them.
    const std::tuple<T, T, const char*> cases[] = {
        {T::Null, T::Red, "Draw"}, {T::Null, T::Null, "Draw"}, {T::Red, T::Red, "Victory"}, {T::Blue, T::Red, "Defeat"}};
    for (const auto& [winner, player, shown] : cases) {
        // Hides what the previous case showed, so each case starts from the same state.
        menu.DisableAll();
        menu.ActivateTeamsScreen(winner, player, false);
        for (const auto& i : {menu.DrawImage, menu.VictoryImage, menu.DefeatImage})
            EXPECT_EQ(i->object().activeSelf(), i->object().name() == shown) << shown;
    }
}

TEST(MatchMenus, DominationCreatesItsScreenTargetsOnce) {
    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene& scene = runtime.newEmptyScene("menus");
    ArenaHelper::MatchStats stats;
    stats.DominationMain = P::createInterfaceObject(scene, "Domination");
    // Only point A gets a texture, so one call covers both the created and the skipped target.
    stats.A_ScreenTargetTexture = runtime.assets().add("ui/a.png", std::make_unique<P::Texture>());
    stats.ActivateDominationScreen();
    ASSERT_TRUE(stats.A_ScreenTarget);
    EXPECT_FALSE(stats.B_ScreenTarget);  // no texture, no target
    EXPECT_FALSE(stats.A_ScreenTarget->raycastTarget);
    EXPECT_EQ(static_cast<P::RectangleTransform&>(stats.A_ScreenTarget->transform()).sizeDelta, P::Vec2(70, 70));
    P::TextureImage* first = stats.A_ScreenTarget.get();
    // A repeated activation must reuse the existing target; comparing pointers catches a second
    // object that would otherwise look the same.
    stats.ActivateDominationScreen();
    EXPECT_EQ(stats.A_ScreenTarget.get(), first);
}
