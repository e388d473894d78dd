/*
 * Maps a component's type and an operation name to a callable in one process-wide table; dispatch
 * finds the entry and calls it with the component and the event.
 */
#include "platform/animation_scene/animation_events.hpp"

namespace Halvenmark::Fennick::Platform {

AnimationEventHandlers& AnimationEventHandlers::instance() {
    static AnimationEventHandlers handlers;
    return handlers;
}

void AnimationEventHandlers::add(std::type_index type, std::string_view function, Handler handler) {
    handlers_[type][std::string(function)] = std::move(handler);
}

const AnimationEventHandlers::Handler* AnimationEventHandlers::find(const Component& component,
                                                                    std::string_view function) const {
    // typeid gives the object's dynamic type, so an operation registered for a base class is not
    // found on a derived one.
    auto t = handlers_.find(std::type_index(typeid(component)));
    if (t == handlers_.end()) return nullptr;
    auto h = t->second.find(function);
    return h == t->second.end() ? nullptr : &h->second;
}

bool AnimationEventHandlers::dispatch(Component& component, const AnimationEvent& event) const {
    const Handler* h = find(component, event.function);
    if (!h) return false;
    (*h)(component, event);
    return true;
}

}  // namespace Halvenmark::Fennick::Platform
