#pragma once
// Scene objects: a name, tag, layer, active flag and an ordered list of
// components, the first of which is always the transform.

#include "platform/component.hpp"
#include "platform/transform.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Halvenmark::Fennick::Platform {

struct ComponentType;
template <class T>
const ComponentType& componentType();

namespace detail {
// Whether a component is a T. Every instance of a registered type has that
// type's dynamic type, so the answer is found by a cast once per type and then
// remembered (a failing cast across shared libraries compares type names).
template <class T>
T* componentAs(Component* c) {
    if constexpr (std::is_base_of_v<Component, T>) {
        struct Slot {
            const void* type = nullptr;
            bool yes = false;
        };
        static std::array<Slot, 64> slots;
        const void* type = &c->type();
        Slot& slot = slots[(reinterpret_cast<std::uintptr_t>(type) >> 4) & 63];
        if (slot.type != type) slot = {type, dynamic_cast<T*>(c) != nullptr};
        return slot.yes ? static_cast<T*>(c) : nullptr;
    } else {
        return dynamic_cast<T*>(c);
    }
}
}  // namespace detail

class SceneObject : public Object {
public:
    ~SceneObject() override;

    // ---- Identity -----------------------------------------------------------
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }
    const std::string& tag() const { return tag_; }
    // Systems that decide by tags hear of the change.
    void setTag(std::string tag);
    bool compareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    // Systems that mirror the object hear of the change.
    void setLayer(int layer);
    // Hidden from the hierarchy listing (authoring and debug views only).
    bool hideInHierarchy() const { return hideInHierarchy_; }
    void setHideInHierarchy(bool hide) { hideInHierarchy_ = hide; }

    Transform& transform() const { return *transform_; }
    Scene* scene() const { return scene_; }

    // ---- Activation ---------------------------------------------------------
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool active);
    // Destruction has been requested (it takes effect at the end of the frame).
    bool isDestroyPending() const { return destroyPending_; }

    // ---- Components ---------------------------------------------------------
    template <class T>
    T* addComponent() {
        return static_cast<T*>(addComponent(componentType<T>()));
    }
    Component* addComponent(const ComponentType& type);

    template <class T>
    T* getComponent() const {
        for (const auto& c : components_)
            if (auto* t = detail::componentAs<T>(c.get()); t && !c->destroyed_) return t;
        return nullptr;
    }
    template <class T>
    void getComponents(std::vector<T*>& out) const {
        for (const auto& c : components_)
            if (auto* t = detail::componentAs<T>(c.get()); t && !c->destroyed_) out.push_back(t);
    }
    template <class T>
    std::vector<T*> getComponents() const {
        std::vector<T*> out;
        getComponents(out);
        return out;
    }
    // This object first, then its ancestors.
    template <class T>
    T* getComponentInParent(bool includeInactive = false) const;
    // This object first, then its descendants depth-first.
    template <class T>
    T* getComponentInChildren(bool includeInactive = false) const;
    template <class T>
    void getComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const;

    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    int componentIndex(const Component* c) const;

private:
    friend class Scene;
    friend class Component;
    SceneObject() = default;

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool hideInHierarchy_ = false;
    bool destroyPending_ = false;
    Transform* transform_ = nullptr;
    Scene* scene_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// ---- Template definitions ---------------------------------------------------
template <class T>
T* SceneObject::getComponentInParent(bool includeInactive) const {
    for (const Transform* t = transform_; t; t = t->parent()) {
        const SceneObject& o = t->object();
        if (!includeInactive && !o.activeInHierarchy()) continue;
        if (T* c = o.getComponent<T>()) return c;
    }
    return nullptr;
}

template <class T>
T* SceneObject::getComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* c = getComponent<T>()) return c;
    for (Transform* child : transform_->children())
        if (T* c = child->object().getComponentInChildren<T>(includeInactive)) return c;
    return nullptr;
}

template <class T>
void SceneObject::getComponentsInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    getComponents(out);
    for (Transform* child : transform_->children()) child->object().getComponentsInChildren(out, includeInactive);
}

template <class T>
T* Component::getComponent() const {
    return object_->getComponent<T>();
}
template <class T>
T* Component::getComponentInParent(bool includeInactive) const {
    return object_->getComponentInParent<T>(includeInactive);
}
template <class T>
T* Component::getComponentInChildren(bool includeInactive) const {
    return object_->getComponentInChildren<T>(includeInactive);
}
template <class T>
std::vector<T*> Component::getComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    object_->getComponentsInChildren(out, includeInactive);
    return out;
}

}  // namespace Halvenmark::Fennick::Platform
