// The menu flow: which menu is open, its selection and what the gamepad's
// right stick and face buttons do with it, the selection frame's glide, and
// the lobby's scroll lists.

#include "match/lobby.hpp"
#include "session/game_manager.hpp"
#include "ui/ui_manager.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;
using P::KeyCode;

namespace {

// Drives the menus the way a player would: opens one, moves the stick or presses a face button for
// a frame, and reads back the UI manager's selection and the clicks counted per button. The UI
// manager notices an opened or closed menu while a frame runs, so each helper that changes
// something also steps. The second fixture adds a lobby and scroll lists whose entries become the
// navigable buttons. Positions matter throughout, because the stick picks a button by direction
// and distance.
constexpr float kDt = 1.0f / 60;

class MenuNavigation : public ::testing::Test {
protected:
    void SetUp() override {
        scene = &runtime.newEmptyScene("menus");
        // Navigation needs a game manager, lobby or room in the scene, as a later test shows by
        // leaving all three out.
        scene->createObject("Game Manager")->addComponent<GameManager>();
        canvas = P::createInterfaceObject(*scene, "Interface");
        canvas->addComponent<P::Canvas>();
        ui = canvas->addComponent<UIManager>();
        auto& pause = ui->SinglePlayerGame.SinglePlayerGamePause;
        pause.MainObject = panel("Pause");
        // The buttons form one column with falling y, so a downward push goes from Resume to
        // Options to Exit.
        pause.Resume = button("Resume", {0, 60}, pause.MainObject.get());
        pause.Options = button("Options", {0, -12}, pause.MainObject.get());
        pause.Exit = button("Exit", {0, -84}, pause.MainObject.get());
        auto& settings = ui->SinglePlayerGame.SinglePlayerGameSettings;
        settings.MainObject = panel("Options");
        settings.Back = button("Back", {0, -200}, settings.MainObject.get());
        auto& over = ui->SinglePlayerGame.SinglePlayerGameGameOver;
        over.MainObject = panel("Game Over");
        over.Restart = button("Restart", {0, 30}, over.MainObject.get());
        over.Exit = button("Exit", {0, -40}, over.MainObject.get());
        P::SceneObject* cursor = P::createInterfaceObject(*scene, "Cursor", &canvas->transform());
        cursor->setActive(false);
        ui->gamepadCursor = cursor->addComponent<P::TextureImage>();
        // The first frame runs when all menus, buttons and the selection frame are wired up, not
        // before.
        step();
    }

    P::SceneObject* panel(const std::string& name) {
        P::SceneObject* o = P::createInterfaceObject(*scene, name, &canvas->transform());
        // Menus start closed; a test opens the one it needs.
        o->setActive(false);
        return o;
    }
    P::Button* button(const std::string& name, P::Vec2 at, P::SceneObject* parent) {
        P::SceneObject* o = P::createInterfaceObject(*scene, name, &parent->transform());
        static_cast<P::RectangleTransform&>(o->transform()).anchoredPosition = at;
        auto* b = o->addComponent<P::Button>();
        // Counts clicks per button in the fixture's map, whether they come from a face button or
        // from a menu that opens. Looking up a button without clicks adds it with 0, so tests can
        // read any button.
        b->onClick.addListener([this, b] { ++clicks[b]; });
        return b;
    }
    // Options entries at positions around the first, which starts selected.
    void graphicsButtons(const std::vector<P::Vec2>& at) {
        auto& settings = ui->SinglePlayerGame.SinglePlayerGameSettings;
        // Each entry carries its own index. The list order is also what decides between two
        // equally near buttons.
        for (std::size_t i = 0; i < at.size(); ++i)
            settings.graphicsButtons.push_back({button("Quality " + std::to_string(i), at[i], settings.MainObject.get()),
                                                static_cast<int>(i), P::Color::white(), {}});
    }

    void step(int n = 1) {
        for (int i = 0; i < n; ++i) {
            runtime.frame(kDt);
            // Input moves on after the frame, so whatever a test sets between two steps is first
            // seen by the next frame.
            runtime.input().beginFrame();
        }
    }
    // Sets both axes and runs one frame, so each call is one reading of the stick. Negative y is
    // down.
    void stick(float x, float y) {
        runtime.input().setAxis("Gamepad 3rd axis", x);
        runtime.input().setAxis("Gamepad 4th axis", y);
        step();
    }
    // One push and back to rest.
    void push(float x, float y) {
        stick(x, y);
        // Without the return to rest a following push would count as the same one held on, and the
        // selection would not move.
        stick(0, 0);
    }
    void face(KeyCode k) {
        runtime.input().setKey(k, true);
        step();
        // The key is released for a frame of its own, so the next press is a new one.
        runtime.input().setKey(k, false);
        step();
    }
    void open(const P::Ref<P::SceneObject>& menu) {
        // Closes whatever is open first, so one menu at most is showing when the frame looks for
        // it.
        ui->HideAllSinglePlayerMenus();
        UIHelper::show(menu);
        step();
    }
    // Names are not unique: the pause and game-over menus both have an "Exit", so compare buttons
    // where that matters.
    std::string selected() const { return ui->currentButton ? ui->currentButton->object().name() : "none"; }

    P::Runtime runtime{P::RuntimeOptions{}};
    P::Scene* scene = nullptr;
    P::SceneObject* canvas = nullptr;
    UIManager* ui = nullptr;
    std::map<const P::Button*, int> clicks;
};

// Runs the same story twice: open, move down to Options, close, reopen. With a selection frame the
// menu comes back on Options, without one on Resume.
TEST_F(MenuNavigation, ThePauseMenuRemembersWhatTheGamepadChoseOnlyWithASelectionFrame) {
    for (bool frame : {true, false}) {
        SCOPED_TRACE(frame ? "with a selection frame" : "without one");
        if (!frame) {
            scene->destroy(&ui->gamepadCursor->object());
            // The first round left Options remembered. Forgetting it lets the second round start
            // at Resume, as its first check expects.
            ui->SinglePlayerGame.SinglePlayerGamePause.currentSelectedButton.reset();
            step();
        }
        auto& pause = ui->SinglePlayerGame.SinglePlayerGamePause;
        open(pause.MainObject);
        EXPECT_EQ(ui->currentMenuType, "singlePlayerPause");
        EXPECT_EQ(selected(), "Resume");
        push(0, -1);  // down
        EXPECT_EQ(selected(), "Options");
        if (frame) {
            EXPECT_TRUE(ui->gamepadCursor->object().activeSelf()) << "a gamepad in use and a selection";
            EXPECT_EQ(ui->targetPosition, pause.Options->transform().position());
        }
        ui->HideAllSinglePlayerMenus();
        step();
        // With no menu open the type is the word "null", not a missing value.
        EXPECT_EQ(ui->currentMenuType, "null");
        if (frame) { EXPECT_FALSE(ui->gamepadCursor->object().activeSelf()) << "no menu, no frame"; }
        open(pause.MainObject);
        EXPECT_EQ(selected(), frame ? "Options" : "Resume");
        ui->HideAllSinglePlayerMenus();
        step();
    }
}

// The move happens when the stick leaves the dead zone and is not repeated while it stays out.
// Readings of -0.8, -0.9 and -1 make one move; -0.2 counts as back at rest, so the next -1 makes
// the second.
TEST_F(MenuNavigation, OnePushMovesOnceAndUpOnTheStickIsUpOnTheScreen) {
    open(ui->SinglePlayerGame.SinglePlayerGamePause.MainObject);
    stick(0, -0.8f);
    EXPECT_EQ(selected(), "Options");
    stick(0, -0.9f);
    stick(0, -1);
    EXPECT_EQ(selected(), "Options") << "held past the dead zone: one move";
    stick(0.1f, -0.2f);
    stick(0, -1);
    EXPECT_EQ(selected(), "Exit") << "back inside the dead zone, then pushed again";
    stick(0, 0);
    push(0, 1);
    EXPECT_EQ(selected(), "Options") << "pushing up chooses the button above";
    push(0, 1);
    push(0, 1);
    EXPECT_EQ(selected(), "Resume") << "nothing above the top button";
}

// Buttons are laid out by angle and distance from the selected one and the stick is pushed right
// once. The edge of the cone lies between 17 and 20 degrees. Inside it distance decides, not
// angle: a button 10 degrees off at 150 beats one straight ahead at 300.
TEST_F(MenuNavigation, TheStickChoosesTheNearestButtonInItsConeAndTheEarlierOnATie) {
    const P::Vec2 origin(0, 0);
    // Turns an angle, counted from the right toward the top, and a distance into a button
    // position.
    auto around = [](float degrees, float distance) {
        const float r = degrees * P::kDeg2Rad;
        return P::Vec2(std::cos(r) * distance, std::sin(r) * distance);
    };
    const struct {
        const char* what;
        std::vector<P::Vec2> buttons;  // the first starts selected
        const char* expected;          // after one push to the right
    } cases[] = {
        {"20 degrees off is outside the cone", {origin, around(20, 100)}, "Quality 0"},
        {"17 degrees off is inside it", {origin, around(17, 100)}, "Quality 1"},
        {"the nearer of two", {origin, around(0, 300), around(10, 150)}, "Quality 2"},
        {"a tie goes to the earlier", {origin, around(-10, 200), around(10, 200)}, "Quality 1"},
        {"nothing the other way", {origin, around(180, 100)}, "Quality 0"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        // The fixture is shared by all cases, so the old entries, the remembered choice and the
        // old button objects all have to go. The children are copied before the loop because
        // destroying them may change the list, and Back is kept since the menu still refers to it.
        ui->SinglePlayerGame.SinglePlayerGameSettings.graphicsButtons.clear();
        ui->SinglePlayerGame.SinglePlayerGameSettings.currentSelectedGraphicButton.reset();
        for (P::Transform* t : std::vector<P::Transform*>(
                 ui->SinglePlayerGame.SinglePlayerGameSettings.MainObject->transform().children()))
            if (t->object().name() != "Back") scene->destroy(&t->object());
        step();
        graphicsButtons(k.buttons);
        open(ui->SinglePlayerGame.SinglePlayerGameSettings.MainObject);
        // Each case relies on the first button being selected, so a wrong start ends the test here
        // and is not mistaken for a wrong move.
        ASSERT_EQ(selected(), "Quality 0");
        push(1, 0);
        EXPECT_EQ(selected(), k.expected);
        ui->HideAllSinglePlayerMenus();
        step();
    }
}

// Back alone does not make the menu navigable: neither a push nor button 1 reaches it. Button 2
// acts without a selection and still presses it.
TEST_F(MenuNavigation, AMenuWithoutButtonsHasNoSelectionAndTheStickFindsNothing) {
    auto& settings = ui->SinglePlayerGame.SinglePlayerGameSettings;
    ASSERT_TRUE(settings.graphicsButtons.empty());
    open(settings.MainObject);
    EXPECT_EQ(ui->currentMenuType, "singlePlayerSettings");
    EXPECT_EQ(selected(), "none");
    push(0, -1);
    face(KeyCode::JoystickButton1);
    EXPECT_EQ(selected(), "none");
    EXPECT_FALSE(ui->gamepadCursor->object().activeSelf()) << "no selection, no frame";
    EXPECT_EQ(clicks[settings.Back.get()], 0) << "Back is not navigable";
    face(KeyCode::JoystickButton2);
    EXPECT_EQ(clicks[settings.Back.get()], 1) << "but button 2 goes back";
}

// Button 1 presses the selected button and button 2 the menu's way out. In the pause menu both are
// Resume; the game-over menu has no way out, so button 2 does nothing there.
TEST_F(MenuNavigation, FaceButtonsPressTheSelectionOrTheMenusWayOut) {
    auto& menus = ui->SinglePlayerGame;
    const struct {
        P::Ref<P::SceneObject> menu;
        KeyCode key;
        P::Button* pressed;  // none: nothing is pressed
    } cases[] = {
        {menus.SinglePlayerGamePause.MainObject, KeyCode::JoystickButton1, menus.SinglePlayerGamePause.Resume.get()},
        {menus.SinglePlayerGamePause.MainObject, KeyCode::JoystickButton2, menus.SinglePlayerGamePause.Resume.get()},
        {menus.SinglePlayerGamePause.MainObject, KeyCode::JoystickButton0, nullptr},
        {menus.SinglePlayerGameGameOver.MainObject, KeyCode::JoystickButton1, menus.SinglePlayerGameGameOver.Restart.get()},
        {menus.SinglePlayerGameGameOver.MainObject, KeyCode::JoystickButton2, nullptr},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.menu->name() + " button " + std::to_string(static_cast<int>(k.key)));
        // Counts start again for each case, since the menus and their buttons are reused.
        clicks.clear();
        open(k.menu);
        face(k.key);
        int total = 0;
        // Adding up all buttons catches a press that went to a wrong one as well as a double
        // press.
        for (const auto& [b, n] : clicks) total += n;
        EXPECT_EQ(total, k.pressed ? 1 : 0);
        if (k.pressed) { EXPECT_EQ(clicks[k.pressed], 1); }
    }
}

// With the time scale at 0 the frame must still move by 10 * kDt, a sixth of the remaining way, in
// one step. After 60 more steps (5/6)^60 of that is left, about 0.00002, well below the tolerance.
TEST_F(MenuNavigation, TheFrameGlidesOnUnscaledTimeWhileTheGameIsPaused) {
    auto& pause = ui->SinglePlayerGame.SinglePlayerGamePause;
    open(pause.MainObject);
    push(0, -1);
    runtime.time().timeScale = 0;
    P::Transform& frame = ui->gamepadCursor->transform();
    const P::Vec3 before = frame.position();
    const P::Vec3 target = pause.Options->transform().position();
    // If the frame were already on its target, the checks below would pass without any movement.
    ASSERT_GT(glm::distance(before, target), 1);
    step();
    EXPECT_LT(glm::distance(frame.position(), P::lerp(before, target, 10 * kDt)), 1e-3f);
    step(60);
    EXPECT_LT(glm::distance(frame.position(), target), 0.01f);
}

TEST_F(MenuNavigation, WithoutAGamepadTheFrameHidesButFaceButtonsStillWork) {
    auto& pause = ui->SinglePlayerGame.SinglePlayerGamePause;
    open(pause.MainObject);
    push(0, -1);
    ASSERT_TRUE(ui->gamepadCursor->object().activeSelf());
    // Moving the mouse switches the display away from the gamepad. The axis goes back to 0 right
    // after the frame, so the button press that follows comes without mouse movement.
    runtime.input().setAxis("Mouse X", 3);
    step();
    runtime.input().setAxis("Mouse X", 0);
    EXPECT_FALSE(ui->useGamepad);
    EXPECT_FALSE(ui->gamepadCursor->object().activeSelf());
    // Options was chosen by the earlier push and is still the selection, although its frame is
    // hidden.
    face(KeyCode::JoystickButton1);
    EXPECT_EQ(clicks[pause.Options.get()], 1);
}

TEST_F(MenuNavigation, ASceneWithoutAGameManagerLobbyOrRoomNeverSetsUpNavigation) {
    // The new scene below gets no manager either. Its Pause menu is left active and has a Resume
    // button, so the missing manager is what keeps it from being picked up.
    scene->destroy(&scene->findObjectOfType<GameManager>()->object());
    step();
    P::Scene& bare = runtime.newEmptyScene("bare");
    P::SceneObject* root = P::createInterfaceObject(bare, "Interface");
    root->addComponent<P::Canvas>();
    auto* lonely = root->addComponent<UIManager>();
    P::SceneObject* menu = P::createInterfaceObject(bare, "Pause", &root->transform());
    lonely->SinglePlayerGame.SinglePlayerGamePause.MainObject = menu;
    lonely->SinglePlayerGame.SinglePlayerGamePause.Resume =
        P::createInterfaceObject(bare, "Resume", &menu->transform())->addComponent<P::Button>();
    step(3);
    EXPECT_EQ(lonely->currentMenuType, "");
    EXPECT_EQ(lonely->lastMenuType, "");
    EXPECT_FALSE(lonely->currentButton);
}

// ---- Lobby lists -------------------------------------------------------------------------------------

class LobbyLists : public MenuNavigation {
protected:
    void SetUp() override {
        // The base fixture has already run a frame without a lobby, which is why onStart() is
        // called again by hand after the lobby is added.
        MenuNavigation::SetUp();
        lobby = scene->createObject("Lobby")->addComponent<Lobby>();
        ui->onStart();  // finds the lobby
    }
    // A scroll list of `n` entries with buttons.
    P::ScrollView* list(const std::string& name, int n, std::vector<P::Ref<UIPlaceholder>>* entries = nullptr) {
        P::SceneObject* view = panel(name);
        // panel() closes what it makes, but the list itself has to be visible. It hangs under the
        // canvas, so opening or closing its menu does not affect it.
        view->setActive(true);
        auto* scroll = view->addComponent<P::ScrollView>();
        P::SceneObject* content = P::createInterfaceObject(*scene, name + " Content", &view->transform());
        scroll->content = static_cast<P::RectangleTransform*>(&content->transform());
        for (int i = 0; i < n; ++i) {
            P::Button* b = button(name + " " + std::to_string(i), {0, -40.0f * static_cast<float>(i)}, content);
            auto* entry = b->object().addComponent<UIPlaceholder>();
            entry->Button = b;
            // The loadout test passes the lobby's own list here. The room test passes none, and
            // its selection follows the children of the scroll content.
            if (entries) entries->push_back(entry);
        }
        return scroll;
    }
    Lobby* lobby = nullptr;
};

// The lobby's index picks the entry, and the scroll position is 1 - (index + 1) / count, so index
// 1 of four gives 0.5. With no entries that division has no meaning, and the position must stay as
// it was.
TEST_F(LobbyLists, AListOpensScrolledToTheLobbysChoiceAndAnEmptyOneStaysWhereItIs) {
    auto& loadout = ui->MultiplayerGameLobby.LoadoutMenu;
    loadout.MainObject = panel("Loadout");
    loadout.scrollRect = list("Weapons", 4, &lobby->AllWeaponsPlaceholders);
    lobby->WeaponIndex = 1;
    UIHelper::show(loadout.MainObject);
    step();
    EXPECT_EQ(ui->currentMenuType, "loadout");
    EXPECT_EQ(selected(), "Weapons 1");
    EXPECT_EQ(clicks[ui->currentButton.get()], 1) << "opening picks the entry so its details show";
    EXPECT_FLOAT_EQ(loadout.scrollRect->verticalNormalizedPosition, 0.5f) << "1 - (1 + 1) / 4";
    EXPECT_TRUE(loadout.firstTimeMenuOpened);

    auto& avatars = ui->MultiplayerGameLobby.AvatarsMenu;
    avatars.MainObject = panel("Avatars");
    avatars.scrollRect = list("Avatars List", 0);
    // A value the code would hardly set by itself, so it shows whether the position was touched.
    avatars.scrollRect->verticalNormalizedPosition = 0.3f;
    lobby->AvatarIndex = 5;  // outside the list: not used
    // Closes the first menu directly, so the avatars menu is the one found open in the next frame.
    loadout.MainObject->setActive(false);
    UIHelper::show(avatars.MainObject);
    step();
    EXPECT_EQ(ui->currentMenuType, "avatars");
    EXPECT_EQ(selected(), "none");
    EXPECT_FLOAT_EQ(avatars.scrollRect->verticalNormalizedPosition, 0.3f) << "nothing to scroll to";
}

// Starts at index 3 of five entries and then removes the last two. Index 3 is now past the end of
// three entries, so the selection and the index both fall back to 2.
TEST_F(LobbyLists, TheRoomListFollowsItsEntriesAndFallsBackToItsLastOne) {
    auto& rooms = ui->MultiplayerGameLobby.AllRoomsMenu;
    rooms.MainObject = panel("Rooms");
    rooms.scrollRect = list("Room", 5);
    ui->roomIndex = 3;
    UIHelper::show(rooms.MainObject);
    step();
    EXPECT_EQ(ui->currentMenuType, "allRooms");
    EXPECT_EQ(selected(), "Room 3");
    // Two entries go and nothing was remembered: the last one is chosen.
    ui->currentRoom.reset();
    // A copy of the children, so entries 4 and 3 still mean the same rooms while they are being
    // destroyed.
    std::vector<P::Transform*> entries(rooms.scrollRect->content->children());
    scene->destroy(&entries[4]->object());
    scene->destroy(&entries[3]->object());
    step(2);
    EXPECT_EQ(ui->roomsCount, 3);
    EXPECT_EQ(selected(), "Room 2");
    EXPECT_EQ(ui->roomIndex, 2);
    // All gone: no selection.
    for (P::Transform* t : std::vector<P::Transform*>(rooms.scrollRect->content->children())) scene->destroy(&t->object());
    step(2);
    EXPECT_EQ(selected(), "none");
}

}  // namespace
