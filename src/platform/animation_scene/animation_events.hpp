#pragma once
// Animation events: a clip event names an operation, and the animation
// system calls the operation of that name on the components of the animated
// object. A component type lists the operations it offers, once, at global
// scope in its .cpp file:
//
//     FENNICK_ANIMATION_EVENT(Halvenmark::Fennick::Scripts::InventoryManager, LaunchGrenade)
//
// The operation takes nothing, the event's argument (float, int or string),
// or the whole AnimationEvent. A float operation receives an int argument as a
// float and the other way round (truncated); a string operation receives the
// string argument or an empty string.

#include "platform/animation/clip.hpp"
#include "platform/component.hpp"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct AnimationEvent {
    std::string_view function;
    EventArgument argument = EventArgument::None;
    float floatParameter = 0;
    int intParameter = 0;
    std::string_view stringParameter;
    std::string_view clip;  // the clip that fired it
    int layer = -1;
    float weight = 0;  // layer x state x clip weight of the clip when it fired
};

class AnimationEventHandlers {
public:
    using Handler = std::function<void(Component&, const AnimationEvent&)>;

    static AnimationEventHandlers& instance();

    // Registers `member` as the operation `function` of component type T.
    template <class T, class M>
    bool add(std::string_view function, M T::*member) {
        static_assert(std::is_base_of_v<Component, T>, "animation events call components");
        add(typeid(T), function, adapt<T>(member));
        return true;
    }
    void add(std::type_index type, std::string_view function, Handler handler);

    // The handler `component`'s type registered under `function`, or null.
    const Handler* find(const Component& component, std::string_view function) const;
    // Calls it; false when the type has no such operation.
    bool dispatch(Component& component, const AnimationEvent& event) const;

private:
    static float asFloat(const AnimationEvent& e) {
        return e.argument == EventArgument::Int ? static_cast<float>(e.intParameter) : e.floatParameter;
    }
    static int asInt(const AnimationEvent& e) {
        return e.argument == EventArgument::Float ? static_cast<int>(e.floatParameter) : e.intParameter;
    }
    template <class T>
    static Handler adapt(void (T::*m)()) {
        return [m](Component& c, const AnimationEvent&) { (static_cast<T&>(c).*m)(); };
    }
    template <class T>
    static Handler adapt(void (T::*m)(float)) {
        return [m](Component& c, const AnimationEvent& e) { (static_cast<T&>(c).*m)(asFloat(e)); };
    }
    template <class T>
    static Handler adapt(void (T::*m)(int)) {
        return [m](Component& c, const AnimationEvent& e) { (static_cast<T&>(c).*m)(asInt(e)); };
    }
    template <class T>
    static Handler adapt(void (T::*m)(const std::string&)) {
        return [m](Component& c, const AnimationEvent& e) {
            (static_cast<T&>(c).*m)(std::string(e.stringParameter));
        };
    }
    template <class T>
    static Handler adapt(void (T::*m)(std::string_view)) {
        return [m](Component& c, const AnimationEvent& e) { (static_cast<T&>(c).*m)(e.stringParameter); };
    }
    template <class T>
    static Handler adapt(void (T::*m)(const AnimationEvent&)) {
        return [m](Component& c, const AnimationEvent& e) { (static_cast<T&>(c).*m)(e); };
    }

    std::map<std::type_index, std::map<std::string, Handler, std::less<>>> handlers_;
};

}  // namespace Halvenmark::Fennick::Platform

#define FENNICK_ANIMATION_EVENT_AT_(T, Function, line) FENNICK_ANIMATION_EVENT_AT2_(T, Function, line)
#define FENNICK_ANIMATION_EVENT_AT2_(T, Function, line)                                                  \
    namespace {                                                                                        \
    [[maybe_unused]] const bool fennickAnimationEvent_##line =                                         \
        ::Halvenmark::Fennick::Platform::AnimationEventHandlers::instance().add(#Function, &T::Function); \
    }

// At global scope, with the component type's full name and the operation's name.
#define FENNICK_ANIMATION_EVENT(T, Function) FENNICK_ANIMATION_EVENT_AT_(T, Function, __LINE__)
