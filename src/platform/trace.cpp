#include "platform/trace.hpp"

#include "platform/field_io.hpp"

#include "platform/component_type.hpp"

#include <sstream>

namespace Halvenmark::Fennick::Platform {
namespace {
std::vector<std::pair<std::string, Trace::Section>>& sections() {
    static std::vector<std::pair<std::string, Trace::Section>> list;
    return list;
}
}  // namespace

void Trace::addSection(std::string name, Section section) { sections().emplace_back(std::move(name), section); }

std::optional<std::vector<Trace::Watch>> Trace::parseWatches(const std::string& list, std::string& error) {
    std::vector<Watch> out;
    std::stringstream in(list);
    std::string item;
    while (std::getline(in, item, ',')) {
        if (item.empty()) continue;
        std::size_t dot = item.find('.');
        if (dot == std::string::npos || dot == 0 || dot + 1 == item.size()) {
            error = "--watch: \"" + item + "\" is not Type.field";
            return std::nullopt;
        }
        Watch w{item, ComponentRegistry::instance().find(item.substr(0, dot)), item.substr(dot + 1)};
        if (!w.type) {
            error = "--watch: unknown component type \"" + item.substr(0, dot) + "\"";
            return std::nullopt;
        }
        if (w.path != "@position") {
            std::vector<std::string> names;
            w.type->listFields(names);
            std::string first = w.path.substr(0, w.path.find('.'));
            if (std::find(names.begin(), names.end(), first) == names.end()) {
                error = "--watch: " + w.type->name + " has no field \"" + first + "\"";
                return std::nullopt;
            }
        }
        out.push_back(std::move(w));
    }
    return out;
}

Json Trace::frame(Runtime& runtime, const std::vector<LogEntry>& messages) const {
    Json line = Json::object();
    line["frame"] = runtime.time().frameCount;
    line["time"] = runtime.time().time;
    Json log = Json::array();
    for (const LogEntry& e : messages) {
        Json m = {{"level", logLevelName(e.level)}, {"message", e.message}};
        if (!e.context.empty()) m["context"] = e.context;
        log.push_back(std::move(m));
    }
    line["log"] = std::move(log);
    for (const auto& [name, section] : sections()) line[name] = section(runtime);
    if (watches_.empty()) return line;
    Json watch = Json::object();
    Scene* scene = runtime.scene();
    for (const Watch& w : watches_) {
        Json values = Json::array();
        if (scene)
            for (Component* c : scene->components()) {
                if (!w.type->isInstance(*c)) continue;
                Json v;
                if (w.path == "@position") {
                    Vec3 p = c->transform().position();
                    v = Json::array({p.x, p.y, p.z});
                } else if (!c->type().readField(*c, w.path, v)) {
                    v = nullptr;  // an index beyond the list, for instance
                }
                values.push_back({{"object", c->object().name()}, {"value", std::move(v)}});
            }
        watch[w.label] = std::move(values);
    }
    line["watch"] = std::move(watch);
    return line;
}

}  // namespace Halvenmark::Fennick::Platform
