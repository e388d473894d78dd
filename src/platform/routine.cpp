/*
 * Steps coroutines through their waits. Awaiting one of the wait types records in the promise what
 * the routine waits for and in which frame that began; start() runs a body up to its first wait,
 * and resumeDue() later resumes those whose wait is over. Stopping only marks an entry, and
 * sweep() destroys marked coroutines once no body is on the call stack, which depth_ tracks. The
 * clock must be set for waits to end: without it the frame counter reads 0 and isDue() stays
 * false.
 */
#include "platform/routine.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Platform {

namespace {
// Guards against double rounding: a wait of 0.1 s at 60 frames per second ends on the sixth frame.
constexpr double kTimeEpsilon = 1e-6;
}

void WaitSeconds::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Seconds;
    p.resumeAt = (p.scheduler ? p.scheduler->now() : 0.0) + seconds;
    p.waitFrame = p.scheduler ? p.scheduler->frame() : 0;
}

void NextFrame::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Frame;
    p.waitFrame = p.scheduler ? p.scheduler->frame() : 0;
}

void WaitUntil::await_suspend(Routine::Handle h) const {
    auto& p = h.promise();
    p.wait = WaitKind::Until;
    // Copied into the promise so that isDue() can call it later. It is not tested here, so even a
    // condition that already holds costs one frame.
    p.until = condition;
    p.waitFrame = p.scheduler ? p.scheduler->frame() : 0;
}

RoutineScheduler::~RoutineScheduler() {
    for (Entry& e : entries_)
        if (e.handle) e.handle.destroy();
}

RoutineHandle RoutineScheduler::start(Component* owner, std::string name, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return {};
    h.promise().scheduler = this;
    // Kept in a local because step() may finish the routine and erase its entry before the return.
    // Ids start at 1, leaving 0 for the empty handle.
    std::uint64_t id = nextId_++;
    entries_.push_back({h, owner, std::move(name), id});
    step(entries_.size() - 1);
    return {id};
}

void RoutineScheduler::step(std::size_t index) {
    // Entries are only appended while a body runs (removal waits for the
    // outermost step), so the index stays valid across the resume.
    Routine::Handle h = entries_[index].handle;
    entries_[index].running = true;
    h.promise().wait = WaitKind::None;
    ++depth_;
    h.resume();
    --depth_;
    // Looked up again after the resume: the body may have started other routines, and the append
    // can move the vector's storage.
    Entry& e = entries_[index];
    e.running = false;
    if (h.promise().failure) {
        std::string what = "unknown error";
        try {
            std::rethrow_exception(h.promise().failure);
        } catch (const std::exception& ex) {
            what = ex.what();
        } catch (...) {
        }
        h.promise().failure = nullptr;
        if (onFailure) onFailure(e.owner, e.name, what);
        entries_[index].stopped = true;
    }
    // The final suspend keeps a finished coroutine's frame alive, so done() can be asked here and
    // sweep() remains the one to destroy it.
    if (h.done()) entries_[index].stopped = true;
    if (entries_[index].stopped) needsSweep_ = true;
    if (depth_ == 0) sweep();
}

bool RoutineScheduler::isDue(const Routine::promise_type& p) const {
    // A wait begun in frame 10 can end in frame 11 at the earliest, so WaitSeconds{0} also lasts
    // until the next frame.
    if (frame() <= p.waitFrame) return false;
    switch (p.wait) {
        case WaitKind::Seconds: return now() + kTimeEpsilon >= p.resumeAt;
        case WaitKind::Frame: return true;
        case WaitKind::Until: return !p.until || p.until();
        case WaitKind::None: return true;
    }
    return true;
}

void RoutineScheduler::resumeDue() {
    // The count is taken up front so routines started during this pass are not visited in it.
    // Raising depth_ holds back sweep(), which would otherwise shift entries under the index.
    std::size_t count = entries_.size();
    ++depth_;
    for (std::size_t i = 0; i < count && i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.stopped || e.running || !e.handle || e.handle.done()) continue;
        if (!isDue(e.handle.promise())) continue;
        step(i);
    }
    --depth_;
    sweep();
}

void RoutineScheduler::stop(RoutineHandle handle) {
    for (Entry& e : entries_)
        if (e.id == handle.id) e.stopped = true;
    needsSweep_ = true;
    sweep();
}

void RoutineScheduler::stop(const Component* owner, std::string_view name) {
    for (Entry& e : entries_)
        if (e.owner == owner && e.name == name) e.stopped = true;
    needsSweep_ = true;
    sweep();
}

void RoutineScheduler::stopAll(const Component* owner) {
    for (Entry& e : entries_)
        if (e.owner == owner) e.stopped = true;
    needsSweep_ = true;
    sweep();
}

bool RoutineScheduler::isRunning(RoutineHandle handle) const {
    // A stopped routine counts as not running even while its entry still waits to be swept.
    for (const Entry& e : entries_)
        if (e.id == handle.id) return !e.stopped;
    return false;
}

std::size_t RoutineScheduler::runningCount(const Component* owner) const {
    return static_cast<std::size_t>(std::count_if(entries_.begin(), entries_.end(), [owner](const Entry& e) {
        return e.owner == owner && !e.stopped;
    }));
}

void RoutineScheduler::sweep() {
    // A routine that stops itself keeps its frame until its body has suspended.
    if (depth_ > 0 || !needsSweep_) return;
    // Cleared before anything is destroyed, so a destructor below that stops another routine can
    // set it again and sweep in turn.
    needsSweep_ = false;
    std::vector<Routine::Handle> dead;
    // remove_if keeps the survivors in their order, which resumeDue() relies on to resume in start
    // order. Erasing an entry does not free its coroutine, since the handle does not own it; hence
    // the list of dead handles.
    auto keep = std::remove_if(entries_.begin(), entries_.end(), [&](Entry& e) {
        if (!e.stopped || e.running) return false;
        dead.push_back(e.handle);
        return true;
    });
    entries_.erase(keep, entries_.end());
    // Destroying a frame runs destructors of its locals, which must not see a half-swept list.
    for (Routine::Handle h : dead)
        if (h) h.destroy();
}

}  // namespace Halvenmark::Fennick::Platform
