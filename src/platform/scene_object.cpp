/*
 * Carries out the changes to a scene object that its scene has to hear of. A new layer or tag is
 * stored first and then announced, while a change of activation is handed to the scene whole. The
 * scene pointer may be null, and then the object changes only itself.
 */
#include "platform/scene_object.hpp"

#include "platform/component_type.hpp"
#include "platform/log.hpp"
#include "platform/runtime.hpp"
#include "platform/scene.hpp"

namespace Halvenmark::Fennick::Platform {

SceneObject::~SceneObject() {
    // Components go before the object so their handles die first; the transform last.
    while (components_.size() > 1) components_.pop_back();
    components_.clear();
}

void SceneObject::setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    if (scene_) scene_->objectRelayered(*this);
}

void SceneObject::setTag(std::string tag) {
    if (tag == tag_) return;
    tag_ = std::move(tag);
    if (scene_) scene_->objectRetagged(*this);
}

void SceneObject::setActive(bool active) {
    // Without a scene only the object's own flag changes; activeInHierarchy_ keeps its value.
    if (scene_) scene_->setObjectActive(*this, active);
    else activeSelf_ = active;
}

Component* SceneObject::addComponent(const ComponentType& type) {
    if (type.isTransform) {
        if (scene_ && scene_->runtime())
            scene_->runtime()->log().error("An object has exactly one transform; " + type.name + " was not added.", this);
        return nullptr;
    }
    std::unique_ptr<Component> c = type.create();
    // These links are set before onComponentAdded, so the scene receives a component that already
    // knows its object, transform and type.
    c->object_ = this;
    c->transform_ = transform_;
    c->type_ = &type;
    Component* raw = c.get();
    components_.push_back(std::move(c));
    if (scene_) scene_->onComponentAdded(*raw);
    return raw;
}

int SceneObject::componentIndex(const Component* c) const {
    for (std::size_t i = 0; i < components_.size(); ++i)
        if (components_[i].get() == c) return static_cast<int>(i);
    return -1;
}

}  // namespace Halvenmark::Fennick::Platform
