#pragma once
// A scene owns its objects and runs their components through the frame:
//
//   1. physics steps (physics-step calls, world advance, contact calls)
//   2. per-frame calls
//   3. animation (systems)
//   4. after-all-per-frame calls
//   5. delayed routines
//   then deferred destructions take effect.
//
// A scene that is not live (the template store) holds objects that never
// receive calls; they exist only to be copied.

#include "platform/component.hpp"
#include "platform/math.hpp"
#include "platform/random.hpp"
#include "platform/routine.hpp"
#include "platform/scene_object.hpp"

#include <algorithm>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <string>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Runtime;
class Scene;
class RefRedirect;

// Engine subsystems attached to a scene (physics, navigation, animation, audio).
class SceneSystem {
public:
    virtual ~SceneSystem() = default;
    // Inside each physics step, after the components' physics-step calls.
    virtual void physicsStep(float /*fixedDeltaTime*/) {}
    // Phase 3.
    virtual void animate(float /*deltaTime*/) {}
    // After deferred destructions.
    virtual void endOfFrame() {}
    // A component joined an object of the running scene (systems that care
    // about what a type overrides look at its hooks).
    virtual void componentAdded(Component& /*component*/) {}
    // An object of the running scene took another tag, or layer.
    virtual void objectRetagged(SceneObject& /*object*/) {}
    virtual void objectRelayered(SceneObject& /*object*/) {}
};

class Scene {
public:
    Scene(Runtime* runtime, bool live, std::string name = {}, std::string path = {});
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    // Unloading: disabled and destroy calls for everything, then the systems go.
    ~Scene();

    // ---- Identity -----------------------------------------------------------
    const std::string& name() const { return name_; }
    const std::string& path() const { return path_; }
    int buildIndex() const { return buildIndex_; }
    void setBuildIndex(int index) { buildIndex_ = index; }
    bool live() const { return live_; }
    // The scene is being unloaded: systems can skip undoing what goes with them.
    bool tearingDown() const { return tearingDown_; }
    // The level file's "settings" object (engine systems read their sections).
    const nlohmann::json& settings() const { return *settings_; }
    void setSettings(const nlohmann::json& settings);
    Runtime* runtime() const { return runtime_; }
    Random& random() { return random_; }
    RoutineScheduler& routines() { return routines_; }

    // ---- Objects ------------------------------------------------------------
    // A new active object with only a transform; creation calls run at once.
    SceneObject* createObject(std::string name, Transform* parent = nullptr);
    // Copies a subtree (from this or any other scene, templates included);
    // references into the copied subtree are redirected to the copies.
    SceneObject* instantiate(const SceneObject& source, Transform* parent = nullptr);
    SceneObject* instantiate(const SceneObject& source, const Vec3& position, const Quat& rotation,
                             Transform* parent = nullptr);
    // The copy's counterpart of `component`.
    template <class T>
    T* instantiate(const T& component, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
        return static_cast<T*>(instantiateComponent(component, &position, &rotation, parent));
    }
    template <class T>
    T* instantiate(const T& component, Transform* parent = nullptr) {
        return static_cast<T*>(instantiateComponent(component, nullptr, nullptr, parent));
    }
    // Takes effect at the end of the frame, or after `delay` scaled seconds.
    void destroy(Object* target, float delay = 0);
    // Destroys at once without calls (loader clean-up, template store).
    void destroyImmediate(SceneObject* object);
    // Many at once, freed in one pass (a failed load takes back all it built).
    void destroyImmediate(const std::vector<SceneObject*>& objects);

    const std::vector<std::unique_ptr<SceneObject>>& objects() const { return objects_; }
    std::vector<SceneObject*> roots() const;
    // Live components in creation order.
    const std::vector<Component*>& components() const { return components_; }
    // Changes whenever that list does, and differs between scenes: lets a
    // system keep a filtered copy of it.
    std::uint64_t componentsRevision() const { return componentsRevision_; }

    // ---- Finding ------------------------------------------------------------
    // The first in creation order: usually found early, so a plain walk.
    template <class T>
    T* findObjectOfType(bool includeInactive = false) const {
        for (Component* c : components_)
            if (auto* t = dynamic_cast<T*>(c); t && usable(*c, includeInactive)) return t;
        return nullptr;
    }
    // Walks only the components of the types that are a T (one cast per type
    // present, not one per component): game logic lists types every frame.
    template <class T>
    std::vector<T*> findObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        int lists = 0;
        for (const TypeList& l : byType_) {
            if (l.items.empty() || !dynamic_cast<T*>(l.items.front())) continue;
            const std::size_t before = out.size();
            const bool exact = l.type == typeid(T);
            for (Component* c : l.items) {
                if (!usable(*c, includeInactive)) continue;
                if constexpr (std::is_base_of_v<Component, T>) out.push_back(exact ? static_cast<T*>(c) : dynamic_cast<T*>(c));
                else out.push_back(dynamic_cast<T*>(c));
            }
            if (out.size() > before) ++lists;
        }
        // In creation order across types.
        if (lists > 1)
            std::sort(out.begin(), out.end(), [](const T* a, const T* b) {
                return dynamic_cast<const Component*>(a)->creationIndex() < dynamic_cast<const Component*>(b)->creationIndex();
            });
        return out;
    }
    // Active objects only, in creation order.
    SceneObject* findWithTag(std::string_view tag) const;
    std::vector<SceneObject*> findAllWithTag(std::string_view tag) const;
    SceneObject* find(std::string_view name) const;

    // ---- Systems ------------------------------------------------------------
    template <class S>
    S& system() {
        if (S* s = findSystem<S>()) return *s;
        auto owned = std::make_unique<S>(*this);
        S& ref = *owned;
        systems_.push_back({typeid(S), std::move(owned)});
        return ref;
    }
    template <class S>
    S* findSystem() const {
        for (const auto& [id, s] : systems_)
            if (id == typeid(S)) return static_cast<S*>(s.get());
        return nullptr;
    }

    // ---- Frame --------------------------------------------------------------
    // Runs one frame with the runtime's current time values.
    void runFrame();
    // The phases, for callers that interleave their own work.
    void physicsPhase();
    void framePhase();
    void animationPhase();
    void latePhase();
    void routinePhase();
    void endOfFrame();

    // Components whose hooks the phases call (engine systems read these).
    const std::vector<Component*>& rootMotionComponents() const { return rootMotion_; }
    const std::vector<Component*>& inverseKinematicsComponents() const { return ik_; }

    // ---- Building (level loader) --------------------------------------------
    // An object that belongs to this scene but takes part in nothing until attached.
    SceneObject* newDetachedObject(std::string name, const ComponentType* transformType = nullptr);
    // A detached copy of a subtree (references redirected), for the loader to attach.
    SceneObject* copyDetached(const SceneObject& source);
    // Registers detached subtrees and runs creation calls (live scenes).
    void attach(const std::vector<SceneObject*>& roots);

    // ---- Engine internals ---------------------------------------------------
    void onComponentAdded(Component& c);
    void objectRetagged(SceneObject& object);
    void objectRelayered(SceneObject& object);
    void setObjectActive(SceneObject& object, bool active);
    // Recomputes active-in-hierarchy below `object` (after a parent change) and runs the calls.
    void refreshActivation(SceneObject& object);
    void setComponentEnabled(Component& c, bool enabled);

private:
    struct PendingDestroy {
        Handle target;
        double dueTime;
    };

    static bool usable(const Component& c, bool includeInactive) {
        return !c.destroyed_ && (includeInactive || c.object().activeInHierarchy());
    }
    Component* instantiateComponent(const Component& c, const Vec3* pos, const Quat* rot, Transform* parent);
    SceneObject* copyTree(const SceneObject& src, Transform* parent, RefRedirect& map,
                          std::vector<std::pair<Component*, const Component*>>& pairs);
    void registerTree(SceneObject& root);
    void registerComponent(Component& c);
    void runActivation(SceneObject& root);
    void runDeactivation(SceneObject& root);
    void enableComponent(Component& c);
    void disableComponent(Component& c);
    void runPendingStarts();
    void dispatch(std::vector<Component*>& list, void (Component::*hook)());
    void collectSubtree(SceneObject& root, std::vector<SceneObject*>& out);
    void destroyNow(Object* target);
    void releaseDestroyed();
    void teardown(SceneObject& object);
    // Holds back the freeing of destroyed objects while a pass walks its pointer lists.
    struct PassGuard {
        explicit PassGuard(Scene& s) : scene(s) { ++scene.passDepth_; }
        ~PassGuard() {
            if (--scene.passDepth_ == 0) scene.releaseDestroyed();
        }
        PassGuard(const PassGuard&) = delete;
        PassGuard& operator=(const PassGuard&) = delete;
        Scene& scene;
    };

    Runtime* runtime_;
    bool live_;
    std::string name_;
    std::string path_;
    int buildIndex_ = -1;
    Random random_;
    RoutineScheduler routines_;

    std::unique_ptr<nlohmann::json> settings_;  // never null
    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<Component*> components_;
    // The live components by their exact type, each in creation order.
    struct TypeList {
        std::type_index type;
        std::vector<Component*> items;
    };
    std::vector<TypeList> byType_;
    std::unordered_map<std::type_index, std::size_t> typeSlots_;
    std::vector<Component*> frame_, late_, physics_, rootMotion_, ik_;
    std::vector<Component*> pendingStart_;
    std::vector<PendingDestroy> pendingDestroy_;
    int passDepth_ = 0;  // start and dispatch passes under way
    std::vector<std::pair<std::type_index, std::unique_ptr<SceneSystem>>> systems_;
    std::uint64_t nextCreationIndex_ = 1;
    std::uint64_t componentsRevision_ = 0;
    void bumpRevision();
    double physicsAccumulator_ = 0;
    bool anyReleased_ = false;
    bool tearingDown_ = false;
};

}  // namespace Halvenmark::Fennick::Platform
