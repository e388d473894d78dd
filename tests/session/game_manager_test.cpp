// The game manager: switching with flights, pause and menus, the enemy spawner,
// death, stored quality.

#include "ai/enemy_controller.hpp"
#include "camera/camera_controller.hpp"
#include "character/controller.hpp"
#include "inventory/inventory_manager.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "session/game_manager.hpp"
#include "session/spawn_zone.hpp"
#include "ui/ui_manager.hpp"
#include "support/temp_assets.hpp"

#include <gtest/gtest.h>

#include <filesystem>

using namespace Halvenmark::Fennick;
using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;
using P::KeyCode;

namespace {

// Builds small levels in code and runs a GameManager in them frame by frame. Templates for
// characters, enemies and the interface go into the runtime's template store; level wires them
// into a detached manager and attaches it, and the first frame spawns the characters. Tests then
// act through keys, button clicks or direct changes to fields, advance time in steps of kDt, and
// read the manager's public state or the log. The last test instead loads a level from files and
// expects it to be refused.
constexpr float kDt = 1.0f / 60.0f;

// Owns one runtime per test, plus the project settings that templates and managers share. A change
// to settings_ has to come before level when the manager should start with it.
class GameManagerTest : public ::testing::Test {
protected:
    void SetUp() override { runtime = makeRuntime(); }

    // Also points settings_ at the new runtime's settings, so templates built afterwards use the
    // right ones. Given a directory, settings are kept there, and a second runtime on the same
    // directory stands for a later run of the game.
    std::unique_ptr<P::Runtime> makeRuntime(const std::filesystem::path& settings = {}) {
        P::RuntimeOptions o;
        if (!settings.empty()) {
            o.persistentSettings = true;
            o.settingsDirectory = settings;
        }
        auto r = std::make_unique<P::Runtime>(o);
        auto ps = std::make_unique<ProjectSettings>();
        // Slot 18 switches characters and slot 10 pauses; the tests press T and Escape on the
        // strength of these two lines.
        ps->KeyBoardCodes[18] = Helper::KeyBoardCodes::T;
        ps->KeyBoardCodes[10] = Helper::KeyBoardCodes::Escape;
        // Gamepad slot 16 (switch) bound to an axis: fires on the axis as a button.
        ps->GamepadCodes[16] = Helper::GamepadCodes::_7thAxis;
        settings_ = r->assets().add("settings/project.json", std::move(ps));
        return r;
    }

    // A character template: controller and inventory disabled, a camera rig child.
    P::SceneObject* characterTemplate(const std::string& name) {
        // Templates live in the store and not in the level's scene, so what a test finds in the
        // level is the manager's copy.
        P::Scene& store = runtime->assets().templateStore();
        P::SceneObject* root = store.newDetachedObject(name);
        auto* c = root->addComponent<Controller>();
        c->projectSettings = settings_;
        c->setEnabled(false);
        root->addComponent<InventoryManager>()->setEnabled(false);
        root->addComponent<P::AnimationController>();
        P::SceneObject* cam = store.newDetachedObject(name + " Camera");
        // False keeps the local values instead of the world position, and the offset is then set
        // relative to the character: 1.7 up and 3 behind.
        cam->transform().setParent(&root->transform(), false);
        cam->transform().setLocalPosition({0, 1.7f, -3});
        cam->addComponent<P::Camera>();
        cam->addComponent<P::AudioListener>();
        cam->addComponent<CameraController>();
        store.attach({root});
        return root;
    }

    P::SceneObject* enemyTemplate() {
        P::Scene& store = runtime->assets().templateStore();
        P::SceneObject* root = store.newDetachedObject("Enemy");
        root->addComponent<EnemyController>();
        store.attach({root});
        return root;
    }

    // The zone's size is carried by the x and z scale of its object. The default extent of zero
    // shrinks it to a point, which lets tests expect an exact spawn position.
    SpawnZone* zone(P::Scene& scene, P::Vec3 at, float direction = 0, P::Vec2 extent = {0, 0}) {
        P::SceneObject* o = scene.createObject("Zone");
        o->transform().setPosition(at);
        o->transform().setLocalScale({extent.x, 1, extent.y});
        auto* z = o->addComponent<SpawnZone>();
        z->spawnDirection = direction;
        return z;
    }

    // An interface with pause, options (three quality buttons), optionally
    // game-over menus, and the fifteen touch buttons.
    P::SceneObject* interfaceTemplate(bool withGameOver) {
        P::Scene& store = runtime->assets().templateStore();
        P::SceneObject* root = store.newDetachedObject("Interface");
        auto* ui = root->addComponent<UIManager>();
        // Objects are parented while still detached; the finished tree is attached once, through
        // its root.
        auto child = [&](const std::string& name, P::SceneObject* parent) {
            P::SceneObject* o = store.newDetachedObject(name);
            o->transform().setParent(&parent->transform(), false);
            return o;
        };
        // Returns a reference to the button component, the form in which the menu fields and the
        // touch button list store it.
        auto buttonUnder = [&](const std::string& name, P::SceneObject* parent) {
            P::SceneObject* o = child(name, parent);
            o->addComponent<P::SpriteImage>();
            return P::Ref<P::Button>(o->addComponent<P::Button>());
        };
        auto& sp = ui->SinglePlayerGame;
        P::SceneObject* pause = child("Pause", root);
        sp.SinglePlayerGamePause.MainObject = pause;
        sp.SinglePlayerGamePause.Resume = buttonUnder("Resume", pause);
        sp.SinglePlayerGamePause.Options = buttonUnder("Options", pause);
        sp.SinglePlayerGamePause.Exit = buttonUnder("Exit", pause);
        P::SceneObject* options = child("Options", root);
        sp.SinglePlayerGameSettings.MainObject = options;
        sp.SinglePlayerGameSettings.Back = buttonUnder("Back", options);
        // Button i carries quality level i, so clicking the first one selects level 0.
        for (int i = 0; i < 3; ++i)
            sp.SinglePlayerGameSettings.graphicsButtons.push_back(
                {buttonUnder("Quality " + std::to_string(i), options), i, P::Color::white(), {}});
        // When left out, the game-over fields stay empty, and the manager reloads the level after
        // a death instead of showing a menu.
        if (withGameOver) {
            P::SceneObject* over = child("Game Over", root);
            sp.SinglePlayerGameGameOver.MainObject = over;
            sp.SinglePlayerGameGameOver.Restart = buttonUnder("Restart", over);
        }
        P::SceneObject* inventory = child("Inventory", root);
        ui->CharacterUI.Inventory.MainObject = inventory;
        P::SceneObject* touch = child("Touch Buttons", root);
        ui->UIButtonsMainObject = touch;
        // The position in this list decides what a button does: the tests use 6 for sprint and 12
        // for switching characters.
        for (std::size_t i = 0; i < ui->uiButtons.size(); ++i)
            ui->uiButtons[i] = buttonUnder("Touch " + std::to_string(i), touch);
        store.attach({root});
        return root;
    }

    struct Level {
        GameManager* gm = nullptr;
    };

    // Characters at the given zone positions (nullopt: an entry without template).
    GameManager* level(const std::vector<std::optional<P::Vec3>>& characters, bool gameOver = true,
                       std::function<void(P::Scene&, GameManager&)> more = {}) {
        // A new scene each time lets one test build several levels in turn. After another call,
        // use only the manager that call returned.
        P::Scene& scene = runtime->newEmptyScene("test");
        P::SceneObject* ground = scene.createObject("Ground");
        // The box is 1 high and centred at -0.5, so its top lies at y = 0, where characters are
        // expected to stand.
        ground->transform().setPosition({0, -0.5f, 0});
        ground->addComponent<P::BoxCollider>()->setSize({80, 1, 80});
        // Kept detached until all fields are filled, because attaching already runs the manager's
        // creation, which reads the stored quality.
        P::SceneObject* gmObject = scene.newDetachedObject("Game Manager");
        auto* gm = gmObject->addComponent<GameManager>();
        gm->projectSettings = settings_;
        gm->UIManager = interfaceTemplate(gameOver)->getComponent<UIManager>();
        int n = 0;
        for (const auto& at : characters) {
            // Without a position the entry is still added, with neither template nor zone, so
            // authored and spawned indices can differ.
            Helper::CharacterInGameManager entry;
            if (at) {
                entry.characterPrefab = characterTemplate("Character " + std::to_string(n));
                entry.spawnZone = zone(scene, *at);
            }
            gm->Characters.push_back(entry);
            ++n;
        }
        // Last chance to change the manager before it starts, used for enemies and their zones.
        if (more) more(scene, *gm);
        // Characters do not exist yet when this returns to the test; run a frame before reading
        // controllers.
        scene.attach({gmObject});
        return gm;
    }

    void frame() {
        runtime->input().beginFrame();
        runtime->frame(kDt);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    // Holds the key for one frame and releases it in the next, so a press moves the game on by two
    // frames. The key is set after beginFrame so that it belongs to the frame about to run.
    void press(KeyCode k) {
        runtime->input().beginFrame();
        runtime->input().setKey(k, true);
        runtime->frame(kDt);
        runtime->input().beginFrame();
        runtime->input().setKey(k, false);
        runtime->frame(kDt);
    }
    // Runs until the camera flight ends and returns the frames it took, not counting those spent
    // inside press. It gives 0 when no flight is on and 2000 when one fails to end. The climbing
    // flag may be set for only part of the flight, so it is looked at after each frame and
    // remembered.
    int flightFrames(GameManager* gm, bool* sawClimb = nullptr) {
        int n = 0;
        while (gm->switchingCamera && n < 2000) {
            frame();
            if (sawClimb && gm->cameraFlyingStep1) *sawClimb = true;
            ++n;
        }
        return n;
    }
    // Returns -1 while nobody is active, as during a flight. Two active characters fail the test
    // here, so callers get that check along with the index.
    int activeIndex(GameManager* gm) {
        int active = -1;
        for (std::size_t i = 0; i < gm->controllers.size(); ++i)
            if (gm->controllers[i]->ActiveCharacter) {
                EXPECT_EQ(active, -1) << "two active characters";
                active = static_cast<int>(i);
            }
        return active;
    }

    std::unique_ptr<P::Runtime> runtime;
    // Declared after the runtime and therefore destroyed before it, while the assets it refers to
    // still exist.
    P::Ref<ProjectSettings> settings_;
};

TEST_F(GameManagerTest, StartSpawnsCharactersAtZonesWithOnlyTheFirstActive) {
    GameManager* gm = level({P::Vec3(0, 0, 0), P::Vec3(10, 0, 0)});
    frame();
    // Stops the test on a wrong count, since the checks below index the lists. Controllers,
    // inventories and cameras share the same index for a character.
    ASSERT_EQ(gm->controllers.size(), 2u);
    EXPECT_EQ(gm->controllers[0]->object().name(), "Character 0");
    EXPECT_TRUE(gm->controllers[0]->isActiveAndEnabled());
    EXPECT_TRUE(gm->inventoryManager[0]->isActiveAndEnabled());
    EXPECT_EQ(activeIndex(gm), 0);
    EXPECT_NEAR(gm->controllers[1]->transform().position().x, 10, 1e-4);
    // Grounded on the level's floor by the spawn ray.
    EXPECT_NEAR(gm->controllers[1]->transform().position().y, 0, 0.01);
    EXPECT_TRUE(gm->cameraController[0]);
    ASSERT_TRUE(gm->cameraForSwitching);
    EXPECT_EQ(gm->cameraForSwitching->object().name(), "Camera for switching");
    EXPECT_FALSE(gm->cameraForSwitching->object().activeSelf());
    // Only the first character's camera hears.
    EXPECT_TRUE(gm->controllers[0]->thisCamera->getComponent<P::AudioListener>()->enabled());
    EXPECT_FALSE(gm->controllers[1]->thisCamera->getComponent<P::AudioListener>()->enabled());
}

TEST_F(GameManagerTest, SwitchCyclesThroughSpawnedCharacters) {
    struct Case {
        int characters;
        std::vector<int> expected;  // active index after each switch
    };
    // A lone character stays at 0 after a switch, two alternate, and three wrap from 2 back to 0.
    for (const Case& c : {Case{1, {0, 0}}, Case{2, {1, 0, 1}}, Case{3, {1, 2, 0}}}) {
        std::vector<std::optional<P::Vec3>> at;
        // Neighbours are 5 apart, so all these flights stay under the distance that makes the
        // camera climb.
        for (int i = 0; i < c.characters; ++i) at.push_back(P::Vec3(float(i) * 5, 0, 0));
        GameManager* gm = level(at);
        frame();
        for (int expected : c.expected) {
            press(KeyCode::T);
            // The flight has to finish first, because a press during it is ignored and the next
            // expected index would be missed.
            flightFrames(gm);
            EXPECT_EQ(gm->CurrentCharacter, expected) << c.characters << " characters";
            EXPECT_EQ(activeIndex(gm), expected);
        }
    }
}

TEST_F(GameManagerTest, NextCharacterComesFromTheSpawnedList) {
    // The middle entry has no template: two spawned characters, three authored entries.
    GameManager* gm = level({P::Vec3(0, 0, 0), std::nullopt, P::Vec3(5, 0, 0)});
    frame();
    ASSERT_EQ(gm->controllers.size(), 2u);
    // Going by the three authored entries, the second switch would lead from 1 to 2, an index with
    // no controller. Going by the two spawned ones, it wraps to 0.
    for (int expected : {1, 0, 1}) {
        press(KeyCode::T);
        flightFrames(gm);
        EXPECT_EQ(gm->CurrentCharacter, expected);
        EXPECT_EQ(activeIndex(gm), expected);
    }
}

TEST_F(GameManagerTest, SwitchRequestDuringFlightIsIgnoredAndNoCharacterIsActive) {
    GameManager* gm = level({P::Vec3(0, 0, 0), P::Vec3(10, 0, 0), P::Vec3(0, 0, 10)});
    frame();
    press(KeyCode::T);
    ASSERT_TRUE(gm->switchingCamera);
    // The old character gives up control when the flight starts; the new one gets it only on
    // arrival.
    EXPECT_EQ(activeIndex(gm), -1);
    press(KeyCode::T);  // ignored
    flightFrames(gm);
    // Index 1 shows that the second press was dropped and not queued, which would have led on to
    // 2.
    EXPECT_EQ(gm->CurrentCharacter, 1);
    EXPECT_FALSE(gm->controllers[0]->thisCamera->getComponent<P::AudioListener>()->enabled());
    EXPECT_TRUE(gm->controllers[1]->thisCamera->getComponent<P::AudioListener>()->enabled());
    // The gamepad axis bound to the switch slot fires as a button.
    runtime->input().setAxis("Gamepad 7th axis", 1.0f);
    // The axis is held at full deflection and read by this frame, which must start the next
    // flight.
    frame();
    EXPECT_TRUE(gm->switchingCamera);
}

TEST_F(GameManagerTest, FlightClimbsOnlyWhenCharactersAreFarApart) {
    // One distance on each side of the limit of 25 units.
    for (float distance : {20.0f, 30.0f}) {
        GameManager* gm = level({P::Vec3(0, 0, 0), P::Vec3(distance, 0, 0)});
        frame();
        press(KeyCode::T);
        bool climbed = false;
        int n = flightFrames(gm, &climbed);
        EXPECT_LT(n, 2000) << "flight did not end";
        EXPECT_EQ(climbed, distance > 25) << distance;
        // Arrived at the new character's camera.
        P::Vec3 cam = gm->cameraForSwitching->transform().position();
        P::Vec3 target = gm->controllers[1]->thisCamera->transform().position();
        // The flight ends when the camera is close enough, not exactly in place, hence the
        // tolerance of 0.4.
        EXPECT_LT(glm::distance(cam, target), 0.4f) << distance;
    }
}

TEST_F(GameManagerTest, FlightTowardYawNearZeroEnds) {
    // The second character faces 359.95 degrees: raw Euler angles would differ by ~360.
    GameManager* gm = level({P::Vec3(0, 0, 0), P::Vec3(8, 0, 0)});
    frame();
    // The two yaws are 0.1 degree apart, but subtracting them plainly gives 359.9, which would
    // keep the flight from counting as aligned.
    gm->controllers[1]->transform().setRotation(P::fromEuler(0, 359.95f, 0));
    gm->cameraForSwitching->transform().setRotation(P::fromEuler(0, 0.05f, 0));
    press(KeyCode::T);
    EXPECT_LT(flightFrames(gm), 2000);
    EXPECT_FALSE(gm->switchingCamera);
}

// On a touch device the on-screen buttons drive the active character from the
// first frame on, and the switch button shows when there is someone to switch to.
TEST_F(GameManagerTest, TouchButtonsBelongToTheActiveCharacterFromTheStart) {
    // Set before the level is built, so the touch controls are there from its first frame.
    settings_->mobileDebug = true;
    GameManager* gm = level({P::Vec3(0, 0, 0), P::Vec3(5, 0, 0)});
    frame();
    ASSERT_EQ(gm->controllers.size(), 2u);
    // Taken from the level's own copy of the interface; clicking the template's buttons would not
    // reach these characters.
    const auto& buttons = gm->CurrentUIManager->uiButtons;
    EXPECT_TRUE(buttons[12]->object().activeInHierarchy()) << "switch character";
    buttons[6]->onClick.invoke();  // sprint (a click toggles it)
    EXPECT_TRUE(gm->controllers[0]->isSprint);
    EXPECT_FALSE(gm->controllers[1]->isSprint) << "the last-created character must not own the buttons";
    // After a switch the new character owns them.
    buttons[12]->onClick.invoke();
    flightFrames(gm);
    ASSERT_EQ(activeIndex(gm), 1);
    // If this click were still wired to the first character, it would toggle that one's sprint
    // off, and the last check would notice.
    buttons[6]->onClick.invoke();
    EXPECT_TRUE(gm->controllers[1]->isSprint);
    EXPECT_TRUE(gm->controllers[0]->isSprint) << "untouched by the new owner's button";
}

// A first-person eye point rides on the animated head: the rotation to match
// never holds still. The flight still ends and hands over the controls.
TEST_F(GameManagerTest, FlightToAnEyePointThatKeepsTurningEnds) {
    // Covers both kinds of flight: 8 units without a climb and 40 with one.
    for (float distance : {8.0f, 40.0f}) {
        GameManager* gm = level({P::Vec3(0, 0, 0), P::Vec3(distance, 0, 0)});
        frame();
        Controller* next = gm->controllers[1].get();
        next->TypeOfCamera = CharacterHelper::CameraType::FirstPerson;
        P::Transform& eye = next->thisCamera->transform();
        press(KeyCode::T);
        ASSERT_TRUE(gm->switchingCamera);
        int n = 0;
        for (float t = 0; gm->switchingCamera && n < 2000; ++n, t += kDt) {
            // Yaw keeps turning at 40 degrees per second while pitch swings by 4 and roll by 2, so
            // the target is different in each frame. It is set before the frame runs, so the
            // camera chases the current pose.
            eye.setRotation(P::fromEuler(4 * std::sin(t * 9), 30 + 40 * t, 2 * std::sin(t * 5)));
            frame();
        }
        // 840 frames are 14 s of game time, far below the loop's own limit of 2000.
        EXPECT_LT(n, 60 * 14) << distance << ": the flight never ended";
        EXPECT_TRUE(next->ActiveCharacter) << distance;
        EXPECT_LT(glm::distance(gm->cameraForSwitching->transform().position(), eye.position()), 0.4f) << distance;
        // The game answers again: the next switch starts a flight back.
        press(KeyCode::T);
        // Shows that control really came back; a manager stuck in its flight would ignore the key.
        EXPECT_TRUE(gm->switchingCamera) << distance;
        flightFrames(gm);
        EXPECT_EQ(activeIndex(gm), 0) << distance;
    }
}

TEST_F(GameManagerTest, PauseFreezesTimeAndInputComesBackAfterADelay) {
    GameManager* gm = level({P::Vec3(0, 0, 0)});
    frame();
    Controller* c = gm->controllers[0].get();
    press(KeyCode::Escape);
    EXPECT_TRUE(gm->isPause);
    EXPECT_EQ(runtime->time().timeScale, 0);
    EXPECT_TRUE(runtime->app().audioPaused);
    // The manager and the character each have a pause flag. They are set together, but on resuming
    // the character's is cleared later.
    EXPECT_TRUE(c->isPause);
    auto& menus = gm->CurrentUIManager->SinglePlayerGame;
    EXPECT_TRUE(menus.SinglePlayerGamePause.MainObject->activeInHierarchy());
    // Half a second of frames passes, yet with a time scale of 0 no scaled time does, so the
    // character's wait cannot run out.
    frames(30);
    EXPECT_TRUE(c->isPause) << "paused: scaled waits stand still";

    // Resume with the menu's button.
    menus.SinglePlayerGamePause.Resume->onClick.invoke();
    EXPECT_FALSE(gm->isPause);
    EXPECT_EQ(runtime->time().timeScale, 1);
    EXPECT_FALSE(runtime->app().audioPaused);
    EXPECT_FALSE(menus.SinglePlayerGamePause.MainObject->activeInHierarchy());
    int frames = 0;
    // Counts how long the character stays paused after the menu has closed; 0.1 s divided by 1/60
    // s gives 6 frames. The limit of 60 ends the loop if input does not return.
    while (c->isPause && frames < 60) {
        frame();
        ++frames;
    }
    EXPECT_EQ(frames, 6) << "0.1 s at 60 frames per second";
}

TEST_F(GameManagerTest, OptionsThenPauseResumesAndClearsOptions) {
    GameManager* gm = level({P::Vec3(0, 0, 0)});
    frame();
    press(KeyCode::Escape);
    auto& menus = gm->CurrentUIManager->SinglePlayerGame;
    menus.SinglePlayerGamePause.Options->onClick.invoke();
    EXPECT_TRUE(gm->isOptions);
    EXPECT_TRUE(menus.SinglePlayerGameSettings.MainObject->activeInHierarchy());
    EXPECT_FALSE(menus.SinglePlayerGamePause.MainObject->activeInHierarchy());
    // From the options, the pause key leaves the menus altogether instead of going back one page.
    press(KeyCode::Escape);
    EXPECT_FALSE(gm->isPause);
    EXPECT_FALSE(gm->isOptions);
    EXPECT_FALSE(menus.SinglePlayerGameSettings.MainObject->activeInHierarchy());
    EXPECT_EQ(runtime->time().timeScale, 1);
}

TEST_F(GameManagerTest, OpenInventoryPanelBlocksPause) {
    GameManager* gm = level({P::Vec3(0, 0, 0)});
    frame();
    // The character found the level's interface copy.
    Controller* c = gm->controllers[0].get();
    // The panel opened below must be the one the manager looks at, so both have to share one
    // interface.
    ASSERT_EQ(c->UIManager.get(), gm->CurrentUIManager.get());
    UIHelper::show(c->UIManager->CharacterUI.Inventory.MainObject);
    press(KeyCode::Escape);
    EXPECT_FALSE(gm->isPause);
    UIHelper::hide(c->UIManager->CharacterUI.Inventory.MainObject);
    press(KeyCode::Escape);
    EXPECT_TRUE(gm->isPause);
}

TEST_F(GameManagerTest, SpawnConstantlyKeepsCountAlivePlainEntryStops) {
    P::SceneObject* enemy = enemyTemplate();
    GameManager* gm = level({P::Vec3(0, 0, 0)}, true, [&](P::Scene& scene, GameManager& g) {
        g.EnemiesSpawnZones.push_back(zone(scene, {0, 0, 20}, 180, {4, 4}));
        // The order matters: entry 0 is the constant one and entry 1 the plain one, and enemies
        // carry that index in indexInGameManager.
        for (bool constant : {true, false}) {
            Helper::EnemyInGameManager e;
            e.enemyPrefab = enemy->getComponent<EnemyController>();
            e.count = 3;
            e.spawnTimeout = 0.5f;
            e.spawnConstantly = constant;
            g.Enemies.push_back(e);
        }
    });
    // Leaves out enemies already marked for destruction, since a search of the scene can still
    // return them.
    auto alive = [&](int entry) {
        int n = 0;
        for (EnemyController* e : runtime->scene()->findObjectsOfType<EnemyController>())
            if (e->indexInGameManager == entry && !e->object().isDestroyPending()) ++n;
        return n;
    };
    frames(150);  // 2.5 s: three spawns each
    EXPECT_EQ(alive(0), 3);
    EXPECT_EQ(alive(1), 3);
    // Kill one of each: the constant entry replaces its enemy, the plain one does not.
    for (int entry : {0, 1})
        for (EnemyController* e : runtime->scene()->findObjectsOfType<EnemyController>())
            if (e->indexInGameManager == entry) {
                // Both steps are needed: the call tells the manager that an enemy of this entry is
                // gone, and destroy removes the object itself.
                gm->RemoveEnemyFromScene(entry);
                runtime->scene()->destroy(&e->object());
                break;
            }
    // One second is two spawn timeouts, enough for a replacement to appear.
    frames(60);
    EXPECT_EQ(alive(0), 3);
    EXPECT_EQ(alive(1), 2);
    // The plain entry's spawn count stays at 3 after the loss, so its quota is used up and nothing
    // new comes.
    EXPECT_EQ(gm->Enemies[1].currentSpawnCount, 3);
    EXPECT_EQ(runtime->scene()->findObjectsOfType<EnemyController>()[0]->object().name(), "Enemy");
    gm->RemoveEnemyFromScene(99);  // out of range: nothing
}

TEST_F(GameManagerTest, NoSpawnZonesWarnsAndSpawnsNothing) {
    P::SceneObject* enemy = enemyTemplate();
    // Adds an enemy entry but no zone, leaving the manager with nowhere to put it.
    level({P::Vec3(0, 0, 0)}, true, [&](P::Scene&, GameManager& g) {
        Helper::EnemyInGameManager e;
        e.enemyPrefab = enemy->getComponent<EnemyController>();
        e.count = 2;
        g.Enemies.push_back(e);
    });
    frames(30);
    EXPECT_TRUE(runtime->log().contains("(Game Manager) There are not any spawn zone for enemies in the scene.",
                                        P::LogLevel::Warning));
    EXPECT_TRUE(runtime->scene()->findObjectsOfType<EnemyController>().empty());
}

TEST_F(GameManagerTest, DeathOpensGameOverOnceOrReloadsAfterASecond) {
    GameManager* gm = level({P::Vec3(0, 0, 0)}, true);
    frame();
    gm->controllers[0]->PlayerHealth = 0;
    frame();
    auto& over = gm->CurrentUIManager->SinglePlayerGame.SinglePlayerGameGameOver;
    EXPECT_TRUE(over.MainObject->activeInHierarchy());
    // Two seconds, longer than the reload delay: the menu must still be open, and the load count
    // of 1 shows that no reload took place.
    frames(120);
    EXPECT_TRUE(over.MainObject->activeInHierarchy());
    EXPECT_EQ(runtime->sceneLoads(), 1);

    // Without a game-over menu the level reloads after one second.
    runtime->log().clearHistory();
    gm = level({P::Vec3(0, 0, 0)}, false);
    frame();
    gm->controllers[0]->PlayerHealth = 0;
    // The reload needs a level file; a scene built in code reports the failed reload instead.
    frames(55);
    // 55 frames are about 0.92 s, just short of the delay; ten more make about 1.08 s, just past
    // it.
    EXPECT_FALSE(runtime->log().contains("Scene could not be loaded", P::LogLevel::Error));
    frames(10);
    EXPECT_TRUE(runtime->log().contains("Scene could not be loaded", P::LogLevel::Error));
}

TEST_F(GameManagerTest, QualityButtonStoresLevelAppliedAtNextLoad) {
    // The process id keeps test runs going on at the same time out of each other's directory, and
    // the removal below clears leftovers from an earlier run.
    std::filesystem::path dir = std::filesystem::temp_directory_path() / ("fennick-gm-quality-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    runtime = makeRuntime(dir);
    GameManager* gm = level({P::Vec3(0, 0, 0)});
    frame();
    EXPECT_EQ(gm->CurrentQuality, 2);
    gm->CurrentUIManager->SinglePlayerGame.SinglePlayerGameSettings.graphicsButtons[0].Button->onClick.invoke();
    EXPECT_EQ(gm->CurrentQuality, 0);
    // The fallback of -1 is no valid level, so a missing entry cannot pass for a stored 0.
    EXPECT_EQ(runtime->settings().getInt("GraphicIndex", -1), 0);

    // A new run reads the stored value at the game manager's creation.
    runtime = makeRuntime(dir);
    // The new runtime still has its default level here; the stored one takes effect when the level
    // creates its manager, before any frame has run.
    EXPECT_EQ(runtime->app().qualityLevel(), 2);
    gm = level({P::Vec3(0, 0, 0)});
    EXPECT_EQ(runtime->app().qualityLevel(), 0);
    EXPECT_EQ(gm->CurrentQuality, 0);
    EXPECT_EQ(runtime->app().quality().name, "Low") << "the project's levels are the presets in force";
    std::filesystem::remove_all(dir);
}

TEST_F(GameManagerTest, OutOfRangeQualitySettingsAreReportedWithTheirPlace) {
    // Changed before the level is built, because the manager checks the levels as it takes them
    // over. The value 9 is cut to the maximum of 2 and the load goes on.
    settings_->qualityLevels[1].renderScale = 9;
    level({P::Vec3(0, 0, 0)});
    EXPECT_TRUE(runtime->log().contains("settings/project.json: qualityLevels/1/renderScale: 9 is above 2; 2 is used",
                                        P::LogLevel::Warning));
    EXPECT_EQ(runtime->app().qualityLevels()[1].renderScale, 2);
}

TEST_F(GameManagerTest, MissingPiecesAreReported) {
    P::Scene& scene = runtime->newEmptyScene();
    P::SceneObject* o = scene.newDetachedObject("Game Manager");
    // Given no settings, interface or characters: the manager must log what is lacking and still
    // get through the frames.
    o->addComponent<GameManager>();
    scene.attach({o});
    frames(3);
    EXPECT_TRUE(runtime->log().contains("UI Manager was not be loaded.", P::LogLevel::Error));
    int n = 0;
    // Compares whole messages and adds 1 for each match, since contains could not tell one entry
    // from two.
    for (const auto& e : runtime->log().history()) n += e.message == "Game Manager hasn't any character.";
    EXPECT_EQ(n, 2) << "an empty list logs it twice";
}

}  // namespace

// A character template without a Controller stops the load where the level names it,
// instead of a level that runs without its player.
TEST(GameManagerData, ACharacterTemplateWithoutAControllerIsRefusedWithItsPlace) {
    Testing::TempAssets assets("fennick-game-manager-data");
    // A crate with only a collider is a valid template in itself; it becomes an error only where
    // the level uses it as a character.
    assets.write("templates/crate.json",
                 R"({"objects": [{"name": "Crate", "components": [{"type": "BoxCollider"}]}]})");
    assets.write("levels/a.json", R"({"objects": [{"name": "Game Manager", "components": [{"type": "GameManager",
        "fields": {"Characters": [{"characterPrefab": {"template": "templates/crate.json"}}]}}]}]})");
    P::Runtime runtime(assets.options());
    auto error = runtime.loadLevel("levels/a.json");
    // A returned error means the load failed; the test stops here without one, as the next check
    // reads it.
    ASSERT_TRUE(error);
    // The place is given as the level file followed by the path to the field inside it, down to
    // the entry's index in Characters.
    EXPECT_EQ(error->format(), "levels/a.json: /objects/0/components/0/fields/Characters/0/characterPrefab: "
                               "the character template \"Crate\" has no Controller");
    // No half-built level may be left behind after the refusal.
    EXPECT_EQ(runtime.scene(), nullptr);
}
