#pragma once
// Components: one class per behaviour, attached to a scene object.
//
// A component overrides the lifecycle calls it needs; the scene only calls the
// per-frame, physics-step and after-all-per-frame hooks a type overrides
// (detected when the type is registered), in creation order.

#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/routine.hpp"

#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class SceneObject;
class Transform;
class Scene;
class Runtime;
class Collider;
struct Collision;
struct ComponentType;
struct Time;
class InputState;
class Log;
class Random;

class Component : public Object {
public:
    Component() = default;
    ~Component() override = default;

    // ---- Lifecycle: override what the behaviour needs -----------------------
    virtual void onCreate() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onStart() {}
    virtual void onFrame() {}
    virtual void onPhysicsStep() {}
    virtual void onLateFrame() {}
    virtual void onTriggerEnter(Collider& /*other*/) {}
    virtual void onTriggerStay(Collider& /*other*/) {}
    virtual void onTriggerExit(Collider& /*other*/) {}
    // Whether trigger calls about `other` touching `own` (a collider of this
    // object, or of a body on it) can matter to this component. A pair that
    // matters to no one never forms, so a crowd's volumes that ignore each
    // other cost nothing. Answer from what stays put: tags, layers, names and
    // components of the objects involved.
    virtual bool hearsTrigger(const Collider& /*own*/, const Collider& /*other*/) const { return true; }
    // The tags of the colliders whose trigger contacts can matter to it at
    // all (or any tag). A first sieve the broadphase applies at no cost;
    // hearsTrigger decides about what passes it.
    struct TriggerTags {
        bool any = true;
        std::vector<std::string_view> tags;
    };
    virtual TriggerTags triggerTags() const { return {}; }
    virtual void onCollisionEnter(const Collision& /*collision*/) {}
    virtual void onCollisionStay(const Collision& /*collision*/) {}
    virtual void onCollisionExit(const Collision& /*collision*/) {}
    virtual void onRootMotion() {}
    virtual void onInverseKinematics(int /*layer*/) {}
    virtual void onDestroy() {}
    // Added by code to an object that is already built (not loaded or copied),
    // before its creation call: the place to fit defaults to what the object holds.
    virtual void onAddedAtRunTime() {}

    // ---- Shape ---------------------------------------------------------------
    // Components with a shape in their object's space (renderers) give its bounds there.
    virtual bool localBounds(Bounds& /*out*/) const { return false; }

    // ---- Identity -----------------------------------------------------------
    SceneObject& object() const { return *object_; }
    Transform& transform() const { return *transform_; }
    const std::string& name() const;
    const ComponentType& type() const { return *type_; }
    // Null while the object lives outside a scene (a template).
    Scene* scene() const;
    std::uint64_t creationIndex() const { return creationIndex_; }

    // ---- Enabled state ------------------------------------------------------
    bool enabled() const { return enabled_; }
    void setEnabled(bool enabled);
    bool isActiveAndEnabled() const { return activeAndEnabled_; }
    bool created() const { return created_; }

    // ---- Finding components -------------------------------------------------
    template <class T>
    T* getComponent() const;
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const;
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    std::vector<T*> getComponentsInChildren(bool includeInactive = false) const;

    // ---- Delayed routines ---------------------------------------------------
    RoutineHandle startRoutine(std::string name, Routine routine);
    RoutineHandle startRoutine(Routine routine) { return startRoutine({}, std::move(routine)); }
    void stopRoutine(std::string_view name);
    void stopRoutine(RoutineHandle handle);
    void stopAllRoutines();
    bool isRoutineRunning(RoutineHandle handle) const;

    // ---- Engine services (valid while in a live scene) ----------------------
    Runtime& runtime() const;
    const Time& time() const;
    InputState& input() const;
    Log& log() const;
    Random& random() const;

    // Destroys an object or component at the end of the frame (or after `delay` scaled seconds).
    void destroy(Object* target, float delay = 0) const;

private:
    friend class SceneObject;
    friend class Scene;
    friend struct ComponentType;

    SceneObject* object_ = nullptr;
    // The object's transform, kept here: hot paths reach it without a visit to the object.
    Transform* transform_ = nullptr;
    const ComponentType* type_ = nullptr;
    std::uint64_t creationIndex_ = 0;
    bool enabled_ = true;
    bool activeAndEnabled_ = false;
    bool created_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyed_ = false;  // destruction took effect; no further calls
    // activeAndEnabled_ && started_ && !destroyed_: what the per-frame dispatch tests.
    bool dispatchable_ = false;
    void refreshDispatchable() { dispatchable_ = activeAndEnabled_ && started_ && !destroyed_; }
};

}  // namespace Halvenmark::Fennick::Platform
