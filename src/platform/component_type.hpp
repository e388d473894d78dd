#pragma once
// Component types by name. Registering a type records its factory, which
// lifecycle hooks it overrides, and type-erased access to its reflected fields
// (loading, copying, reference redirection, reading for the trace).
//
// The type's .cpp file registers it once, at global scope, with the full name:
//
//     #include "platform/registration.hpp"
//     FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::GameManager)
//
// Other code only needs this header: the field machinery is instantiated in
// that one file.

#include "platform/component.hpp"
#include "platform/reflection.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class LoadContext;
class RefRedirect;

enum ComponentHook : std::uint32_t {
    HookFrame = 1u << 0,
    HookLateFrame = 1u << 1,
    HookPhysicsStep = 1u << 2,
    HookRootMotion = 1u << 3,
    HookInverseKinematics = 1u << 4,
    HookTrigger = 1u << 5,    // any of the trigger contact calls
    HookCollision = 1u << 6,  // any of the collision contact calls
};

struct ComponentType {
    std::string name;
    std::type_index typeId = typeid(void);
    std::uint32_t hooks = 0;
    bool isTransform = false;

    std::unique_ptr<Component> (*create)() = nullptr;
    bool (*isInstance)(const Component&) = nullptr;
    void (*copyFields)(Component& dst, const Component& src) = nullptr;
    bool (*loadFields)(Component&, const nlohmann::json&, LoadContext&, const std::string& place) = nullptr;
    nlohmann::json (*saveFields)(const Component&) = nullptr;
    void (*redirect)(Component&, const RefRedirect&) = nullptr;
    bool (*readField)(const Component&, std::string_view path, nlohmann::json& out) = nullptr;
    void (*listFields)(std::vector<std::string>& out) = nullptr;
    // The fields with kinds and defaults, for the authoring tools (see field_schema.hpp).
    nlohmann::json (*describeFields)() = nullptr;
};

class ComponentRegistry {
public:
    static ComponentRegistry& instance();
    void add(const ComponentType* type);
    const ComponentType* find(std::string_view name) const;
    const ComponentType* find(std::type_index id) const;
    std::vector<const ComponentType*> all() const;

private:
    std::map<std::string, const ComponentType*, std::less<>> byName_;
    std::map<std::type_index, const ComponentType*> byId_;
};

// ---- Hook detection ---------------------------------------------------------
// A type overrides a hook when the member it names is declared below Component.
namespace detail {
template <class M>
struct MemberClass;
template <class C, class R, class... A>
struct MemberClass<R (C::*)(A...)> {
    using type = C;
};
template <class M>
constexpr bool overridden() {
    return !std::is_same_v<typename MemberClass<M>::type, Component>;
}
template <class M, class... More>
constexpr bool anyOverridden() {
    return (overridden<M>() || ... || overridden<More>());
}

template <class T>
constexpr std::uint32_t hooksOf() {
    std::uint32_t h = 0;
    if (overridden<decltype(&T::onFrame)>()) h |= HookFrame;
    if (overridden<decltype(&T::onLateFrame)>()) h |= HookLateFrame;
    if (overridden<decltype(&T::onPhysicsStep)>()) h |= HookPhysicsStep;
    if (overridden<decltype(&T::onRootMotion)>()) h |= HookRootMotion;
    if (overridden<decltype(&T::onInverseKinematics)>()) h |= HookInverseKinematics;
    if (anyOverridden<decltype(&T::onTriggerEnter), decltype(&T::onTriggerStay), decltype(&T::onTriggerExit)>())
        h |= HookTrigger;
    if (anyOverridden<decltype(&T::onCollisionEnter), decltype(&T::onCollisionStay),
                      decltype(&T::onCollisionExit)>())
        h |= HookCollision;
    return h;
}

template <class T>
void listFieldNames(std::vector<std::string>& out) {
    if constexpr (Reflected<T>) T::reflectFieldNames(out);
}
}  // namespace detail

// Defined in registration.hpp and instantiated by FENNICK_COMPONENT.
template <class T>
const ComponentType& makeComponentType(std::string_view name);

// The registered description of T (registered on first use).
template <class T>
const ComponentType& componentType() {
    static const ComponentType& type = makeComponentType<T>(unqualifiedTypeNameOf<T>());
    return type;
}

}  // namespace Halvenmark::Fennick::Platform
