#include "platform/input_script.hpp"

#include "platform/field_io.hpp"

#include <fstream>
#include <sstream>

namespace Halvenmark::Fennick::Platform {

namespace {
bool keys(const Json& j, std::vector<KeyCode>& out, LoadContext& ctx, const std::string& place) {
    if (!j.is_array()) return ctx.fail(place, "expected a list of key names");
    for (std::size_t i = 0; i < j.size(); ++i) {
        std::string p = appendPlace(place, i);
        if (!j[i].is_string()) return ctx.fail(p, "expected a key name");
        auto code = keyCodeFromName(j[i].get<std::string>());
        if (!code) return ctx.fail(p, "unknown key \"" + j[i].get<std::string>() + "\"");
        out.push_back(*code);
    }
    return true;
}

bool number(const Json& o, const char* key, float& out, LoadContext& ctx, const std::string& place, bool required) {
    auto it = o.find(key);
    if (it == o.end()) return !required || ctx.fail(place, std::string("missing \"") + key + "\"");
    if (!it->is_number()) return ctx.fail(appendPlace(place, key), "expected a number");
    out = it->get<float>();
    return true;
}

std::optional<TouchPhase> phaseFromName(const std::string& s) {
    if (s == "Began") return TouchPhase::Began;
    if (s == "Moved") return TouchPhase::Moved;
    if (s == "Stationary") return TouchPhase::Stationary;
    if (s == "Ended") return TouchPhase::Ended;
    if (s == "Canceled" || s == "Cancelled") return TouchPhase::Canceled;
    return std::nullopt;
}
}  // namespace

std::optional<InputScript> InputScript::load(const std::string& path, LoadError& error) {
    error = {path, "", ""};
    std::ifstream in(path);
    if (!in) {
        error.message = "file not found";
        return std::nullopt;
    }
    std::stringstream text;
    text << in.rdbuf();
    Json j = Json::parse(text.str(), nullptr, false);
    if (j.is_discarded()) {
        error.message = "invalid JSON";
        return std::nullopt;
    }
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
            ctx.fail("/" + it.key(), "unknown key \"" + it.key() + "\"");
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
        if (f == e.end() || !f->is_number_integer() || f->get<std::int64_t>() < 1) {
            ctx.fail(appendPlace(place, "frame"), "expected a frame number of 1 or more");
            return done();
        }
        Frame& frame = script.frames_[f->get<std::int64_t>()];
        for (auto it = e.begin(); it != e.end(); ++it) {
            const std::string& key = it.key();
            std::string p = appendPlace(place, key);
            if (key == "frame") continue;
            if (key == "down") {
                if (!keys(*it, frame.down, ctx, p)) return done();
            } else if (key == "up") {
                if (!keys(*it, frame.up, ctx, p)) return done();
            } else if (key == "axes") {
                if (!it->is_object()) {
                    ctx.fail(p, "expected {\"axis name\": value}");
                    return done();
                }
                for (auto a = it->begin(); a != it->end(); ++a) {
                    if (!a->is_number()) {
                        ctx.fail(appendPlace(p, a.key()), "expected a number");
                        return done();
                    }
                    frame.axes.push_back({a.key(), a->get<float>()});
                }
            } else if (key == "mouse") {
                Vec2 m;
                if (!it->is_object() || !number(*it, "x", m.x, ctx, p, true) || !number(*it, "y", m.y, ctx, p, true)) {
                    if (!ctx.failed()) ctx.fail(p, "expected {\"x\": .., \"y\": ..}");
                    return done();
                }
                frame.mouse = m;
            } else if (key == "touches") {
                if (!it->is_array()) {
                    ctx.fail(p, "expected a list of touches");
                    return done();
                }
                for (std::size_t t = 0; t < it->size(); ++t) {
                    const Json& tj = (*it)[t];
                    std::string tp = appendPlace(p, t);
                    Touch touch;
                    if (!tj.is_object() || !tj.contains("id") || !tj["id"].is_number_integer()) {
                        ctx.fail(tp, "a touch needs an integer \"id\"");
                        return done();
                    }
                    touch.fingerId = tj["id"].get<int>();
                    auto ph = tj.find("phase");
                    if (ph == tj.end() || !ph->is_string() || !phaseFromName(ph->get<std::string>())) {
                        ctx.fail(appendPlace(tp, "phase"),
                                 "expected \"Began\", \"Moved\", \"Stationary\", \"Ended\" or \"Canceled\"");
                        return done();
                    }
                    touch.phase = *phaseFromName(ph->get<std::string>());
                    if (!number(tj, "x", touch.position.x, ctx, tp, true) ||
                        !number(tj, "y", touch.position.y, ctx, tp, true))
                        return done();
                    touch.deltaPosition = Vec2(std::nanf(""));
                    float dx = 0, dy = 0;
                    bool hasDelta = tj.contains("dx") || tj.contains("dy");
                    if (!number(tj, "dx", dx, ctx, tp, false) || !number(tj, "dy", dy, ctx, tp, false)) return done();
                    if (hasDelta) touch.deltaPosition = Vec2(dx, dy);
                    frame.touches.push_back(touch);
                }
            } else {
                ctx.fail(p, "unknown key \"" + key + "\" (expected frame, down, up, axes, mouse or touches)");
                return done();
            }
        }
    }
    return script;
}

void InputScript::apply(std::int64_t frameNumber, InputState& input) {
    auto it = frames_.find(frameNumber);
    if (it == frames_.end()) return;
    const Frame& f = it->second;
    for (KeyCode k : f.down) input.setKey(k, true);
    for (KeyCode k : f.up) input.setKey(k, false);
    for (const auto& [name, value] : f.axes) input.setAxis(name, value);
    if (f.mouse) input.setMousePosition(*f.mouse);
    for (Touch t : f.touches) {
        // Movement since the last frame, unless the script gave it.
        if (std::isnan(t.deltaPosition.x)) {
            auto last = lastTouch_.find(t.fingerId);
            t.deltaPosition = t.phase == TouchPhase::Began || last == lastTouch_.end() ? Vec2(0)
                                                                                         : t.position - last->second;
        }
        if (t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled) lastTouch_.erase(t.fingerId);
        else lastTouch_[t.fingerId] = t.position;
        input.addTouch(t);
    }
}

}  // namespace Halvenmark::Fennick::Platform
