#pragma once
// Delayed routines: C++20 coroutines owned by a component and stepped by the
// scene once per frame, after all per-frame work.
//
//     Routine GameManager::FlyCamera() {
//         while (!arrived()) co_await NextFrame{};
//     }
//     startRoutine("FlyCamera", FlyCamera());
//
// Waits: `WaitSeconds{s}` (scaled time; stands still at time scale 0),
// `NextFrame{}`, `WaitUntil{condition}` (checked once per frame).

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Component;
class RoutineScheduler;

enum class WaitKind { None, Seconds, Frame, Until };

class Routine {
public:
    struct promise_type {
        RoutineScheduler* scheduler = nullptr;
        WaitKind wait = WaitKind::None;
        double resumeAt = 0;           // scaled time, for Seconds
        std::int64_t waitFrame = 0;    // frame in which the wait began
        std::function<bool()> until;   // for Until
        std::exception_ptr failure;

        Routine get_return_object() { return Routine(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { failure = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = o.handle_;
            o.handle_ = {};
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (handle_) handle_.destroy();
    }

    // Hands the coroutine over to the scheduler.
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

private:
    Handle handle_;
};

// ---- Waits ------------------------------------------------------------------
struct WaitSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const;
    void await_resume() const noexcept {}
};

// Identifies one started routine; empty when default-constructed.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    friend constexpr bool operator==(const RoutineHandle&, const RoutineHandle&) = default;
};

// ---- Scheduler (one per scene) ----------------------------------------------
class RoutineScheduler {
public:
    RoutineScheduler() = default;
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;
    ~RoutineScheduler();

    // Time source: scaled time and the frame counter of the owning scene.
    void setClock(const double* scaledTime, const std::int64_t* frame) {
        time_ = scaledTime;
        frame_ = frame;
    }
    double now() const { return time_ ? *time_ : 0.0; }
    std::int64_t frame() const { return frame_ ? *frame_ : 0; }

    // Runs the routine at once up to its first wait.
    RoutineHandle start(Component* owner, std::string name, Routine routine);
    void stop(RoutineHandle handle);
    void stop(const Component* owner, std::string_view name);
    void stopAll(const Component* owner);
    bool isRunning(RoutineHandle handle) const;
    std::size_t runningCount(const Component* owner) const;
    std::size_t size() const { return entries_.size(); }

    // Resumes every routine whose wait is over, in start order.
    void resumeDue();

    // Called when a routine body throws; the routine ends.
    std::function<void(const Component*, const std::string&, const std::string&)> onFailure;

private:
    struct Entry {
        Routine::Handle handle;
        Component* owner;
        std::string name;
        std::uint64_t id;
        bool stopped = false;
        bool running = false;
    };
    bool isDue(const Routine::promise_type& p) const;
    void step(std::size_t index);
    void sweep();

    std::vector<Entry> entries_;
    std::uint64_t nextId_ = 1;
    const double* time_ = nullptr;
    const std::int64_t* frame_ = nullptr;
    int depth_ = 0;
    bool needsSweep_ = false;
};

}  // namespace Halvenmark::Fennick::Platform
