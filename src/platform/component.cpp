/*
 * Forwards a component's calls to the scene and runtime its object belongs to. The scene is looked
 * up through the object on each call, so the same component works in a template, where most calls
 * do nothing, and in a live scene. `object_` must be set before any of these calls, so they cannot
 * be used in a constructor.
 */
#include "platform/component.hpp"

#include "platform/component_type.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"
#include "platform/scene_object.hpp"

namespace Halvenmark::Fennick::Platform {

const std::string& Component::name() const { return object_->name(); }
Scene* Component::scene() const { return object_->scene(); }

// Outside a scene only the flag changes; isActiveAndEnabled keeps its value.
void Component::setEnabled(bool enabled) {
    if (Scene* s = object_->scene()) s->setComponentEnabled(*this, enabled);
    else enabled_ = enabled;
}

// On refusal the routine is dropped and an empty handle returned; the warning needs a runtime to
// log to.
RoutineHandle Component::startRoutine(std::string name, Routine routine) {
    Scene* s = scene();
    // Like an inactive object, a component outside a live scene cannot run routines.
    if (!s || !s->live() || !object_->activeInHierarchy() || destroyed_) {
        if (s && s->runtime())
            s->runtime()->log().warning("Routine " + name + " could not be started because the object is inactive.",
                                        this);
        return {};
    }
    return s->routines().start(this, std::move(name), std::move(routine));
}

void Component::stopRoutine(std::string_view name) {
    if (Scene* s = scene()) s->routines().stop(this, name);
}
void Component::stopRoutine(RoutineHandle handle) {
    if (Scene* s = scene()) s->routines().stop(handle);
}
void Component::stopAllRoutines() {
    if (Scene* s = scene()) s->routines().stopAll(this);
}
bool Component::isRoutineRunning(RoutineHandle handle) const {
    Scene* s = scene();
    return s && s->routines().isRunning(handle);
}

// These accessors dereference without a check, so a component in a template must not call them.
Runtime& Component::runtime() const { return *scene()->runtime(); }
const Time& Component::time() const { return runtime().time(); }
InputState& Component::input() const { return runtime().input(); }
Log& Component::log() const { return runtime().log(); }
Random& Component::random() const { return scene()->random(); }

// Without a scene this does nothing and the target stays alive.
void Component::destroy(Object* target, float delay) const {
    if (Scene* s = scene()) s->destroy(target, delay);
}

}  // namespace Halvenmark::Fennick::Platform
