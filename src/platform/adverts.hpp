#pragma once
// The advertising service for interstitial adverts: initialise with a game
// identifier, ask whether a placement is ready, show a placement. The engine
// ships one client, the headless one: it opens no connection and shows
// nothing; it records what the game asked (for the runner's trace) and
// reports a placement ready only when the level ("settings": {"adverts":
// {"ready": true}}) or the command line (--adverts-ready) says so.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace Halvenmark::Fennick::Platform {

class AdvertisingClient {
public:
    virtual ~AdvertisingClient() = default;
    virtual void initialize(const std::string& gameId) = 0;
    virtual bool isReady(const std::string& placement) = 0;
    virtual void show(const std::string& placement) = 0;
};

class HeadlessAdvertising final : public AdvertisingClient {
public:
    // One thing the game asked, in order.
    struct Request {
        std::string kind;  // "initialize", "isReady" or "show"
        std::string value;  // the game identifier or the placement
        bool ready = false;  // the answer to "isReady"
    };

    void initialize(const std::string& gameId) override;
    bool isReady(const std::string& placement) override;
    void show(const std::string& placement) override;

    // The command line's switch holds for the whole run; the level's for its scene.
    void setAlwaysReady(bool ready) { alwaysReady_ = ready; }
    void setReadyInScene(bool ready) { readyInScene_ = ready; }
    bool ready() const { return alwaysReady_ || readyInScene_; }

    // What was asked since the last call (the trace takes it once per frame).
    std::deque<Request> takeRequests();
    int shown() const { return shown_; }
    const std::string& gameId() const { return gameId_; }

private:
    void record(Request r);

    // Kept for the trace; without one they would pile up, so old ones go.
    static constexpr std::size_t kKeptRequests = 256;
    bool alwaysReady_ = false;
    bool readyInScene_ = false;
    std::string gameId_;
    int shown_ = 0;
    std::deque<Request> requests_;
};

}  // namespace Halvenmark::Fennick::Platform
