/*
 * Turns JSON input scripts into per-frame events, feeds those events into an input state, and
 * records an input state back into the same JSON form. Loading goes from file text to Json to
 * parse(), which checks the events through the helpers and stops at the first error, so a script
 * is returned whole or not at all. Events are stored by frame number, so their order in the file
 * matters only within one frame. apply() and record() both carry state from one call to the next,
 * so they should be called in ascending frame order.
 */
#include "platform/input_script.hpp"

#include "platform/field_io.hpp"
#include "platform/json_text.hpp"
#include "platform/suggest.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace Halvenmark::Fennick::Platform {

namespace {

const std::vector<std::string_view> kEventKeys = {"frame", "down", "up", "axes", "mouse", "touches",
                                                  "scroll", "dt", "screen", "touchSupported"};
// In the order of TouchPhase, because phaseFromName casts the index found here straight to the
// enum.
const std::vector<std::string_view> kPhases = {"Began", "Moved", "Stationary", "Ended", "Canceled"};

// Appends to out as it goes, so a failure at the third name leaves the first two in place; parse()
// then drops the whole script.
bool keys(const Json& j, std::vector<KeyCode>& out, LoadContext& ctx, const std::string& place) {
    if (!j.is_array()) return ctx.fail(place, "expected a list of key names");
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string p = appendPlace(place, i);
        if (!j[i].is_string()) return ctx.fail(p, "expected a key name");
        const std::string name = j[i].get<std::string>();
        auto code = keyCodeFromName(name);
        if (!code) return ctx.fail(p, "unknown key \"" + name + "\"" + didYouMean(name, keyCodeNames()));
        out.push_back(*code);
    }
    return true;
}

// A missing optional key succeeds and leaves out as the caller set it, which is how dx and dy fall
// back to 0.
bool number(const Json& o, const char* key, float& out, LoadContext& ctx, const std::string& place, bool required) {
    auto it = o.find(key);
    if (it == o.end()) return !required || ctx.fail(place, std::string("missing \"") + key + "\"");
    return readValue(*it, out, ctx, appendPlace(place, key));
}

// {"x": .., "y": ..}
bool point(const Json& j, Vec2& out, LoadContext& ctx, const std::string& place) {
    if (!j.is_object()) return ctx.fail(place, "expected {\"x\": .., \"y\": ..}");
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "x" && it.key() != "y")
            return ctx.fail(appendPlace(place, it.key()), unknownKeyMessage(it.key(), "", {"x", "y"}));
    return number(j, "x", out.x, ctx, place, true) && number(j, "y", out.y, ctx, place, true);
}

std::optional<TouchPhase> phaseFromName(const std::string& s) {
    if (s == "Cancelled") return TouchPhase::Canceled;
    for (std::size_t i = 0; i < kPhases.size(); ++i)
        if (kPhases[i] == s) return static_cast<TouchPhase>(i);
    return std::nullopt;
}

bool touch(const Json& tj, Touch& touch, LoadContext& ctx, const std::string& tp) {
    // The order of these tests matters: the value must be an object, and operator[] on a const
    // Json must not be asked for a missing key.
    if (!tj.is_object() || !tj.contains("id") || !tj["id"].is_number_integer())
        return ctx.fail(tp, "a touch needs an integer \"id\"");
    for (auto it = tj.begin(); it != tj.end(); ++it)
        if (it.key() != "id" && it.key() != "phase" && it.key() != "x" && it.key() != "y" && it.key() != "dx" &&
            it.key() != "dy")
            return ctx.fail(appendPlace(tp, it.key()),
                            unknownKeyMessage(it.key(), "a touch", {"id", "phase", "x", "y", "dx", "dy"}));
    std::int64_t id = 0;
    if (!detail::integerIn(tj["id"], 0, 1000, id)) return ctx.fail(appendPlace(tp, "id"), "expected a finger id 0..1000");
    touch.fingerId = static_cast<int>(id);
    auto ph = tj.find("phase");
    if (ph == tj.end() || !ph->is_string() || !phaseFromName(ph->get<std::string>())) {
        std::string hint = ph != tj.end() && ph->is_string() ? didYouMean(ph->get<std::string>(), kPhases) : "";
        return ctx.fail(appendPlace(tp, "phase"),
                        "expected \"Began\", \"Moved\", \"Stationary\", \"Ended\" or \"Canceled\"" + hint);
    }
    touch.phase = *phaseFromName(ph->get<std::string>());
    if (!number(tj, "x", touch.position.x, ctx, tp, true) || !number(tj, "y", touch.position.y, ctx, tp, true))
        return false;
    // NaN marks a movement the script did not give; apply() tests x for it and works the movement
    // out from the finger's last position.
    touch.deltaPosition = Vec2(std::nanf(""));
    float dx = 0, dy = 0;
    const bool hasDelta = tj.contains("dx") || tj.contains("dy");
    if (!number(tj, "dx", dx, ctx, tp, false) || !number(tj, "dy", dy, ctx, tp, false)) return false;
    // One of the two is enough: dx 5 without dy gives (5, 0), not a computed movement.
    if (hasDelta) touch.deltaPosition = Vec2(dx, dy);
    return true;
}

// Adds one event's fields to frame, which may already hold fields from an earlier event with the
// same number. The caller must have checked that e is an object with a valid frame number.
bool event(const Json& e, InputScript::Frame& frame, LoadContext& ctx, const std::string& place) {
    for (auto it = e.begin(); it != e.end(); ++it) {
        const std::string& key = it.key();
        const std::string p = appendPlace(place, key);
        if (key == "frame") continue;
        if (key == "down") {
            if (!keys(*it, frame.down, ctx, p)) return false;
        } else if (key == "up") {
            if (!keys(*it, frame.up, ctx, p)) return false;
        } else if (key == "axes") {
            if (!it->is_object()) return ctx.fail(p, "expected {\"axis name\": value}");
            for (auto a = it->begin(); a != it->end(); ++a) {
                const std::string ap = appendPlace(p, a.key());
                if (!isAxisName(a.key()))
                    return ctx.fail(ap, "unknown axis \"" + a.key() + "\"" + didYouMean(a.key(), axisNames()));
                float value = 0;
                if (!readValue(*a, value, ctx, ap)) return false;
                frame.axes.push_back({a.key(), value});
            }
        } else if (key == "mouse") {
            Vec2 m;
            if (!point(*it, m, ctx, p)) return false;
            frame.mouse = m;
        } else if (key == "scroll") {
            Vec2 s;
            if (!point(*it, s, ctx, p)) return false;
            frame.scroll = s;
        } else if (key == "touches") {
            if (!it->is_array()) return ctx.fail(p, "expected a list of touches");
            for (std::size_t t = 0; t < it->size(); ++t) {
                Touch tt;
                if (!touch((*it)[t], tt, ctx, appendPlace(p, t))) return false;
                frame.touches.push_back(tt);
            }
        } else if (key == "dt") {
            // 0 is allowed: a recording keeps whatever time the window measured.
            if (!it->is_number() || !(it->get<double>() >= 0) || it->get<double>() > 1)
                return ctx.fail(p, "expected a frame time in seconds (0 <= dt <= 1)");
            // The test above is written as !(x >= 0) so that a NaN is refused as well; 0 and 1
            // both pass.
            frame.dt = it->get<float>();
        } else if (key == "screen") {
            const Json& s = *it;
            std::int64_t width = 0, height = 0;
            // With exactly two members and both names present, there is no room for an unknown
            // key, so no separate check is needed.
            if (!s.is_object() || s.size() != 2 || !s.contains("width") || !s.contains("height") ||
                !detail::integerIn(s["width"], 1, 16384, width) || !detail::integerIn(s["height"], 1, 16384, height))
                return ctx.fail(p, "expected {\"width\": pixels, \"height\": pixels} (1 to 16384 each)");
            frame.screen = std::pair{static_cast<int>(width), static_cast<int>(height)};
        } else if (key == "touchSupported") {
            if (!it->is_boolean()) return ctx.fail(p, "expected true or false");
            frame.touchSupported = it->get<bool>();
        } else {
            return ctx.fail(p, unknownKeyMessage(key, "an event", kEventKeys));
        }
    }
    return true;
}

}  // namespace

std::optional<InputScript> InputScript::load(const std::string& path, LoadError& error) {
    error = {path, "", ""};
    std::error_code ec;
    // Checked first to give a clear message. With the error_code overload a missing path does not
    // throw but counts as not a folder, leaving the report to the read below.
    if (std::filesystem::is_directory(path, ec)) {
        error.message = "is a folder, not an input script";
        return std::nullopt;
    }
    std::string text;
    if (!readFileBounded(path, kMaxAssetFileBytes, text, error.message)) return std::nullopt;
    Json j;
    if (!parseJsonText(text, j, error)) return std::nullopt;
    return parse(j, path, error);
}

std::optional<InputScript> InputScript::parse(const Json& j, const std::string& file, LoadError& error) {
    LoadContext ctx(file);
    InputScript script;
    auto done = [&]() -> std::optional<InputScript> {
        error = ctx.error();
        return std::nullopt;
    };
    if (!j.is_object() || !j.contains("events") || !j["events"].is_array()) {
        ctx.fail("/events", "expected {\"events\": [...]}");
        return done();
    }
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "events") {
            ctx.fail(appendPlace("", it.key()), unknownKeyMessage(it.key(), "an input script", {"events"}));
            return done();
        }
    const Json& events = j["events"];
    for (std::size_t i = 0; i < events.size(); ++i) {
        const Json& e = events[i];
        std::string place = appendPlace("/events", i);
        if (!e.is_object()) {
            ctx.fail(place, "expected an event object");
            return done();
        }
        auto f = e.find("frame");
        std::int64_t frame = 0;
        if (f == e.end() || !detail::integerIn(*f, 1, std::numeric_limits<std::int64_t>::max(), frame)) {
            ctx.fail(appendPlace(place, "frame"), "expected a frame number of 1 or more");
            return done();
        }
        // operator[] creates the frame on first use and finds it again afterwards, so two events
        // for frame 30 build up one Frame: key lists, axes and touches are appended, while single
        // values such as mouse or dt take the later one.
        if (!event(e, script.frames_[frame], ctx, place)) return done();
    }
    return script;
}

std::optional<float> InputScript::frameTime(std::int64_t frame) const {
    auto it = frames_.find(frame);
    return it == frames_.end() ? std::nullopt : it->second.dt;
}

// Works relative to the keys input holds on entry, so input must carry them over from the frame
// before. Not const, because it also updates lastTouch_.
void InputScript::apply(std::int64_t frameNumber, InputState& input) {
    auto it = frames_.find(frameNumber);
    if (it == frames_.end()) return;
    const Frame& f = it->second;
    if (f.screen) input.setScreenSize(f.screen->first, f.screen->second);
    if (f.touchSupported) input.touchSupported = *f.touchSupported;
    // A key in both lists is a tap when it was up, a release and a new press when it was held.
    auto inBoth = [&](KeyCode k, const std::vector<KeyCode>& other) {
        return std::find(other.begin(), other.end(), k) != other.end();
    };
    // Keys in both lists that were up on entry. With W held, the first loop releases it, the down
    // loop presses it and the last loop skips it, so W ends held; with W up, it lands here, is
    // pressed and then released.
    std::vector<KeyCode> taps;
    for (KeyCode k : f.up) {
        if (!inBoth(k, f.down)) continue;
        if (input.getKey(k)) input.setKey(k, false);
        else taps.push_back(k);
    }
    for (KeyCode k : f.down) input.setKey(k, true);
    for (KeyCode k : f.up)
        if (!inBoth(k, f.down) || inBoth(k, taps)) input.setKey(k, false);
    for (const auto& [name, value] : f.axes) input.setAxis(name, value);
    if (f.mouse) input.setMousePosition(*f.mouse);
    if (f.scroll) input.setScrollDelta(*f.scroll);
    for (Touch t : f.touches) {
        // Movement since the last frame, unless the script gave it.
        if (std::isnan(t.deltaPosition.x)) {
            auto last = lastTouch_.find(t.fingerId);
            // From (120, 80) to (126, 78) gives (6, -2). A new finger, or one with no known
            // position, has nothing to measure from and gets 0.
            t.deltaPosition = t.phase == TouchPhase::Began || last == lastTouch_.end() ? Vec2(0)
                                                                                         : t.position - last->second;
        }
        // A lifted finger is forgotten, so a later touch with the same id does not measure its
        // movement from the old spot.
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) lastTouch_.erase(t.fingerId);
        else lastTouch_[t.fingerId] = t.position;
        input.addTouch(t);
    }
}

// ---- Recording --------------------------------------------------------------------------

void InputRecorder::record(std::int64_t frame, float dt, const InputState& input) {
    // The frame number and dt are written even when nothing else changed, so that a replay gets
    // the measured time of each recorded frame.
    Json e = {{"frame", frame}, {"dt", dt}};
    const std::pair<int, int> screen{input.screenWidth(), input.screenHeight()};
    if (screen != screen_) e["screen"] = {{"width", screen.first}, {"height", screen.second}};
    screen_ = screen;
    if (first_ || input.touchSupported != touchSupported_) e["touchSupported"] = input.touchSupported;
    touchSupported_ = input.touchSupported;

    // Keys: edges as the game saw them (a tap within the frame lists the key twice).
    Json down = Json::array(), up = Json::array();
    for (int i = 1; i < kKeyCodeCount; ++i) {
        const auto code = static_cast<KeyCode>(i);
        // The old state comes from the last record() call, not from the input's edges, so the
        // lists bring a replay from one recorded state to the next.
        const bool was = held_[static_cast<std::size_t>(i)], is = input.getKey(code);
        const bool pressed = input.getKeyDown(code), released = input.getKeyUp(code);
        const std::string name(keyCodeName(code));
        // A net change needs one list. Without one, a press and release in the same frame goes in
        // both, which apply() replays as a tap if the key was up, or as a release and new press if
        // it was held.
        if (is != was) (is ? down : up).push_back(name);
        else if (pressed && released) {
            down.push_back(name);
            up.push_back(name);
        }
        held_[static_cast<std::size_t>(i)] = is;
    }
    if (!down.empty()) e["down"] = std::move(down);
    if (!up.empty()) e["up"] = std::move(up);

    Json axes = Json::object();
    for (const auto& [name, value] : input.rawAxes()) {
        auto it = axes_.find(name);
        if (it != axes_.end() && it->second == value) continue;
        // An axis first seen at 0 has no deflection to replay yet. The values 0, 0.5, 0.5, 0 over
        // four frames write 0.5 in the second and 0 in the fourth.
        if (it == axes_.end() && value == 0) continue;
        axes[name] = value;
        axes_[name] = value;
    }
    if (!axes.empty()) e["axes"] = std::move(axes);
    if (first_ || input.mousePosition() != mouse_) e["mouse"] = {{"x", input.mousePosition().x}, {"y", input.mousePosition().y}};
    mouse_ = input.mousePosition();
    // Scrolling lasts for its frame, so it is written when non-zero and not compared with the
    // previous frame.
    if (input.scrollDelta() != Vec2(0)) e["scroll"] = {{"x", input.scrollDelta().x}, {"y", input.scrollDelta().y}};
    static constexpr const char* kPhaseNames[] = {"Began", "Moved", "Stationary", "Ended", "Canceled"};
    Json touches = Json::array();
    // Both dx and dy are written, so a replay uses the recorded movement and does not work it out
    // again.
    for (const Touch& t : input.touches())
        touches.push_back({{"id", t.fingerId},
                           {"phase", kPhaseNames[std::clamp(static_cast<int>(t.phase), 0, 4)]},
                           {"x", t.position.x},
                           {"y", t.position.y},
                           {"dx", t.deltaPosition.x},
                           {"dy", t.deltaPosition.y}});
    if (!touches.empty()) e["touches"] = std::move(touches);
    first_ = false;
    events_.push_back(std::move(e));
}

Json InputRecorder::script() const {
    Json events = Json::array();
    for (const Json& e : events_) events.push_back(e);
    return {{"events", std::move(events)}};
}

bool InputRecorder::save(const std::string& path, std::string& error) const {
    // One event per line: readable, and diffs of two recordings stay small.
    std::ofstream out(path, std::ios::trunc);
    if (!out) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    out << "{\"events\": [\n";
    // JSON allows no comma after the last element. With no events the loop writes nothing and the
    // result is still a valid, empty list.
    for (std::size_t i = 0; i < events_.size(); ++i) out << "  " << events_[i].dump() << (i + 1 < events_.size() ? ",\n" : "\n");
    out << "]}\n";
    if (!out) {
        error = "cannot write \"" + path + "\"";
        return false;
    }
    return true;
}

}  // namespace Halvenmark::Fennick::Platform
