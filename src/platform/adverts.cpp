/*
 * Answers the game's advert calls from two readiness flags and a stored game identifier, and logs
 * them in a bounded queue that the trace empties.
 */
#include "platform/adverts.hpp"

#include <utility>

namespace Halvenmark::Fennick::Platform {

void HeadlessAdvertising::record(Request r) {
    // The oldest entry makes room first, so the queue holds at most 256.
    if (requests_.size() >= kKeptRequests) requests_.pop_front();
    requests_.push_back(std::move(r));
}

void HeadlessAdvertising::initialize(const std::string& gameId) {
    gameId_ = gameId;
    record({"initialize", gameId, false});
}

bool HeadlessAdvertising::isReady(const std::string& placement) {
    const bool answer = ready() && !gameId_.empty();
    record({"isReady", placement, answer});
    return answer;
}

void HeadlessAdvertising::show(const std::string& placement) {
    // Showing what is not ready does nothing, as with a real service.
    if (!ready() || gameId_.empty()) return;
    ++shown_;
    record({"show", placement, true});
}

std::deque<HeadlessAdvertising::Request> HeadlessAdvertising::takeRequests() {
    std::deque<Request> out;
    // Swapping leaves the member empty, so a request is handed out once.
    out.swap(requests_);
    return out;
}

}  // namespace Halvenmark::Fennick::Platform
