// Delayed routines: start runs at once, waits, stop by name and handle, order.

#include "platform/engine.hpp"
#include "platform/registration.hpp"

#include <gtest/gtest.h>

using namespace Halvenmark::Fennick::Platform;

namespace {

class Waiter : public Component {
public:
    std::vector<std::string> events;

    // The tag is taken by value because a coroutine copies its parameters into its own frame; a
    // reference to the caller's temporary string would dangle after the first wait.
    Routine waitSeconds(std::string tag, float s) {
        events.push_back(tag + ":begin");
        co_await WaitSeconds{s};
        events.push_back(tag + ":end@" + std::to_string(time().frameCount));
    }
    Routine everyFrame(std::string tag, int n) {
        // The entry is written before the wait, so n entries take n - 1 resumes and one more
        // resume ends the routine. Started before frame 1 with n = 2, it logs frames 0 and 1.
        for (int i = 0; i < n; ++i) {
            events.push_back(tag + ":" + std::to_string(time().frameCount));
            co_await NextFrame{};
        }
    }
    Routine until(bool* flag) {
        // The lambda captures the pointer, not the value, so a later write by the test is seen;
        // the bool must outlive the wait.
        co_await WaitUntil{[flag] { return *flag; }};
        events.push_back("until:done@" + std::to_string(time().frameCount));
    }
    Routine stopsItself() {
        events.push_back("self:before");
        // The stop does not unwind the running body: control returns here and goes on to the
        // co_await, where the routine is dropped.
        stopRoutine("self");
        co_await NextFrame{};
        events.push_back("self:after");  // never reached
    }
};

}  // namespace


class RoutineTest : public ::testing::Test {
protected:
    void SetUp() override {
        Scene& s = runtime.newEmptyScene();
        waiter = s.createObject("w")->addComponent<Waiter>();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) runtime.frame(1.0f / 60.0f);
    }
    Runtime runtime{RuntimeOptions{}};
    Waiter* waiter = nullptr;
};

TEST_F(RoutineTest, StartRunsToFirstWaitAndScaledWaitEndsOnTime) {
    frames(1);  // frame 1
    waiter->startRoutine("w", waiter->waitSeconds("a", 0.1f));
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"a:begin"}));
    // These five frames add up to 5/60 s, about 0.083 s, which is still short of the 0.1 s wait.
    frames(5);
    EXPECT_EQ(waiter->events.size(), 1u);
    frames(1);  // frame 7: 0.1 s after frame 1
    EXPECT_EQ(waiter->events.back(), "a:end@7");
}

TEST_F(RoutineTest, ScaledWaitsStandStillAtTimeScaleZeroButFramesGoOn) {
    waiter->startRoutine("w", waiter->waitSeconds("a", 0.05f));
    waiter->startRoutine("f", waiter->everyFrame("f", 3));
    runtime.time().timeScale = 0;
    frames(60);
    EXPECT_EQ(std::count_if(waiter->events.begin(), waiter->events.end(),
                            [](const std::string& e) { return e.rfind("a:end", 0) == 0; }),
              0);
    // The three entries are f:0 from the start itself, then f:1 and f:2, although scaled time
    // never moved.
    EXPECT_EQ(std::count_if(waiter->events.begin(), waiter->events.end(),
                            [](const std::string& e) { return e.rfind("f:", 0) == 0; }),
              3);
    runtime.time().timeScale = 1;
    // Three frames of 1/60 s make up the 0.05 s wait, none of which passed while the scale was
    // zero.
    frames(3);
    EXPECT_EQ(waiter->events.back().rfind("a:end", 0), 0u);
}

TEST_F(RoutineTest, DueRoutinesResumeInStartOrder) {
    waiter->startRoutine("x", waiter->everyFrame("x", 2));
    waiter->startRoutine("y", waiter->everyFrame("y", 2));
    // Starting already logged x:0 and y:0, so they are dropped to leave just the resumed entries.
    waiter->events.clear();
    frames(1);
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"x:1", "y:1"}));
}

TEST_F(RoutineTest, StopByNameStopsEveryRoutineOfThatName) {
    waiter->startRoutine("tick", waiter->everyFrame("a", 10));
    waiter->startRoutine("tick", waiter->everyFrame("b", 10));
    RoutineHandle keep = waiter->startRoutine("other", waiter->everyFrame("c", 10));
    frames(1);
    waiter->stopRoutine("tick");
    waiter->events.clear();
    frames(2);
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"c:2", "c:3"}));
    waiter->stopRoutine(keep);
    EXPECT_FALSE(waiter->isRoutineRunning(keep));
    waiter->events.clear();
    frames(1);
    EXPECT_TRUE(waiter->events.empty());
}

TEST_F(RoutineTest, WaitUntilChecksOncePerFrame) {
    bool flag = false;
    waiter->startRoutine("u", waiter->until(&flag));
    frames(3);
    EXPECT_TRUE(waiter->events.empty());
    flag = true;
    frames(1);
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"until:done@4"}));
}

TEST_F(RoutineTest, RoutineStoppingItselfEndsAtItsNextWait) {
    waiter->startRoutine("self", waiter->stopsItself());
    frames(3);
    EXPECT_EQ(waiter->events, (std::vector<std::string>{"self:before"}));
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingDoesNot) {
    waiter->startRoutine("a", waiter->everyFrame("a", 100));
    // Disabling comes first and must leave the routine running, so the a:1 entry proves that it is
    // the later deactivation that stops it.
    waiter->setEnabled(false);
    frames(1);
    EXPECT_EQ(waiter->events.back(), "a:1");
    waiter->object().setActive(false);
    waiter->events.clear();
    frames(2);
    EXPECT_TRUE(waiter->events.empty());
    // An inactive object cannot start routines.
    EXPECT_FALSE(waiter->startRoutine("b", waiter->everyFrame("b", 1)));
}

TEST_F(RoutineTest, DestroyingTheComponentStopsItsRoutines) {
    waiter->startRoutine("a", waiter->everyFrame("a", 100));
    // The scene pointer is fetched before the destruction because waiter dangles once the object
    // is freed; afterwards only the scene is asked.
    Scene* s = runtime.scene();
    s->destroy(&waiter->object());
    frames(3);
    EXPECT_EQ(s->routines().size(), 0u);
}

FENNICK_COMPONENT(Waiter)
