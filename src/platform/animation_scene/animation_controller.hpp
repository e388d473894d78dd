#pragma once
// The animation controller component: named parameters that the animation
// state machine reads. (Playback is driven by the animation system.)

#include "platform/component.hpp"
#include "platform/reflection.hpp"

#include <map>
#include <string>

namespace Halvenmark::Fennick::Platform {

class AnimationController : public Component {
public:
    void setFloat(const std::string& name, float value) { floats_[name] = value; }
    float getFloat(const std::string& name) const { return find(floats_, name, 0.0f); }
    void setInt(const std::string& name, int value) { ints_[name] = value; }
    int getInt(const std::string& name) const { return find(ints_, name, 0); }
    void setBool(const std::string& name, bool value) { bools_[name] = value; }
    bool getBool(const std::string& name) const { return find(bools_, name, false); }
    void setTrigger(const std::string& name) { bools_[name] = true; }
    void resetTrigger(const std::string& name) { bools_[name] = false; }

private:
    template <class V>
    static V find(const std::map<std::string, V, std::less<>>& m, const std::string& k, V fallback) {
        auto it = m.find(k);
        return it == m.end() ? fallback : it->second;
    }
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, int, std::less<>> ints_;
    std::map<std::string, bool, std::less<>> bools_;
};

}  // namespace Halvenmark::Fennick::Platform
