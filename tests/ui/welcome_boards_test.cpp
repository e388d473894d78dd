// Welcome boards: shown, paused, on the first launch only; the resume button
// turns to the second board and start closes them and plays.

#include "match/lobby.hpp"
#include "session/game_manager.hpp"
#include "ui/demo_control.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Scripts;
namespace P = Halvenmark::Fennick::Platform;

namespace {

// Opens the welcome boards in a level or a lobby, presses their buttons through onClick and checks
// what is shown, paused and stored. Each call to open() builds a new scene, wires the boards and
// runs one frame, while the runtime and its settings last for the whole test. A second call to
// open() therefore acts as a later launch that remembers the first. Frames advance by this fixed
// step, so 60 of them make a second for the timed checks.
constexpr float kDt = 1.0f / 60;

class WelcomeBoards : public ::testing::Test {
protected:
    // A level (or a lobby) with the two boards; no playable character.
    void open(bool lobbyScene = false) {
        P::Scene& scene = runtime.newEmptyScene("level");
        // A lobby gets no game manager and gm is not assigned, so read gm only after opening a
        // level.
        if (lobbyScene) scene.createObject("Lobby")->addComponent<Lobby>();
        else gm = scene.createObject("Game Manager")->addComponent<GameManager>();
        P::SceneObject* canvas = P::createInterfaceObject(scene, "Boards");
        canvas->addComponent<P::Canvas>();
        first = P::createInterfaceObject(scene, "First", &canvas->transform());
        second = P::createInterfaceObject(scene, "Second", &canvas->transform());
        resume = P::createInterfaceObject(scene, "Resume", &first->transform())->addComponent<P::Button>();
        start = P::createInterfaceObject(scene, "Start", &second->transform())->addComponent<P::Button>();
        boards = scene.createObject("Demo Control")->addComponent<DemoControl>();
        boards->mainCanvas = canvas;
        boards->firstBoard = first;
        boards->secondBoard = second;
        boards->resume = resume;
        boards->start = start;
        // Runs once the boards and buttons are all assigned; the tests rely on the opening state
        // being settled after this single frame.
        runtime.frame(kDt);
    }

    P::Runtime runtime{P::RuntimeOptions{}};
    GameManager* gm = nullptr;
    DemoControl* boards = nullptr;
    P::SceneObject *first = nullptr, *second = nullptr;
    P::Button *resume = nullptr, *start = nullptr;
};

}  // namespace

TEST_F(WelcomeBoards, TheFirstLaunchPausesOnTheFirstBoardUntilStart) {
    open();
    EXPECT_TRUE(boards->mainCanvas->activeSelf());
    EXPECT_TRUE(first->activeSelf());
    EXPECT_FALSE(second->activeSelf());
    EXPECT_TRUE(gm->isPause);
    EXPECT_FALSE(gm->gameStarted);
    resume->onClick.invoke();
    EXPECT_FALSE(first->activeSelf());
    EXPECT_TRUE(second->activeSelf());
    start->onClick.invoke();
    EXPECT_FALSE(boards->mainCanvas->activeSelf());
    EXPECT_FALSE(gm->isPause);
    EXPECT_TRUE(gm->gameStarted);
    EXPECT_EQ(runtime.settings().getInt("ShowMenu"), 1);
}

TEST_F(WelcomeBoards, InALevelTheSecondBoardStaysUntilStart) {
    open();
    resume->onClick.invoke();
    start->onClick.invoke();
    // Start has closed the boards, so the canvas is switched on by hand to reach the second board
    // again during play.
    boards->mainCanvas->setActive(true);
    resume->onClick.invoke();
    // 21 s is 1260 frames, one second more than a lobby takes to close its boards, so a timer
    // running in a level would show up here.
    for (int i = 0; i < 21 * 60; ++i) runtime.frame(kDt);
    EXPECT_TRUE(boards->mainCanvas->activeSelf());
}

TEST_F(WelcomeBoards, LaterLaunchesStartAtOnce) {
    open();
    // The first call has already stored that the boards were shown, although start was not
    // pressed.
    open();
    EXPECT_FALSE(boards->mainCanvas->activeSelf());
    EXPECT_FALSE(gm->isPause);
    EXPECT_TRUE(gm->gameStarted);
}

TEST_F(WelcomeBoards, AStoredZeroCountsAsNotShown) {
    // The key exists but holds 0, which separates a check of the value from a check that the key
    // is present.
    runtime.settings().setInt("ShowMenu", 0);
    open();
    EXPECT_TRUE(boards->mainCanvas->activeSelf());
    EXPECT_EQ(runtime.settings().getInt("ShowMenu"), 1);
}

TEST_F(WelcomeBoards, ALevelLeavesTheLobbysFirstTimeAlone) {
    open();
    start->onClick.invoke();  // resumes: the time scale outlives the level
    EXPECT_FALSE(runtime.settings().hasKey("ShowMultiplayerMenu"));
    // ShowMenu is already 1 here, yet the boards appear, because the lobby goes by its own key.
    open(true);
    EXPECT_TRUE(boards->mainCanvas->activeSelf());
    EXPECT_TRUE(runtime.settings().hasKey("ShowMultiplayerMenu"));
    EXPECT_FALSE(runtime.settings().getInt("ShowMenu") == 0);
    // A lobby's second board closes the boards 20 s later.
    resume->onClick.invoke();
    // 1200 frames make the 20 s; the 5 extra absorb rounding in the summed frame times.
    for (int i = 0; i < 20 * 60 + 5; ++i) runtime.frame(kDt);
    EXPECT_FALSE(boards->mainCanvas->activeSelf());
}
