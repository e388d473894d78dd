/*
 * Turns what the compiler knows about a component class T into plain function pointers, so that
 * callers holding only a Component& can create, copy, load, save and redirect one. Each lambda
 * that touches fields casts back to T and hands them to the reflection and record functions. A
 * class without reflected fields gets versions that do nothing, return an empty result or report
 * an error. The finished description goes to the ComponentRegistry by address.
 */
#pragma once
// Definitions behind componentType<T>(); included by component_type.hpp.

#include <nlohmann/json.hpp>

namespace Halvenmark::Fennick::Platform {

template <class T>
const ComponentType& makeComponentType(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "component types derive from Component");
    // Static because the registry stores only its address. Another call for the same T would
    // overwrite this one object, name included.
    static ComponentType type;
    type.name = std::string(name);
    type.typeId = typeid(T);
    type.hooks = detail::hooksOf<T>();
    type.isTransform = std::is_base_of_v<Transform, T>;
    type.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    type.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    if constexpr (Reflected<T>) {
        // The casts are unchecked: both components must really be of class T or derived from it.
        type.copyFields = [](Component& dst, const Component& src) {
            T::reflectFieldPairs(static_cast<T&>(dst), static_cast<const T&>(src),
                                 [](const char*, auto& d, const auto& s) { d = s; });
        };
        type.loadFields = [](Component& c, const nlohmann::json& j, LoadContext& ctx, const std::string& place) {
            return readRecord(j, static_cast<T&>(c), ctx, place);
        };
        type.saveFields = [](const Component& c) { return writeRecord(static_cast<const T&>(c)); };
        type.redirect = [](Component& c, const RefRedirect& r) {
            T::reflectFields(static_cast<T&>(c), [&](const char*, auto& field) { redirectValue(field, r); });
        };
        type.readField = [](const Component& c, std::string_view path, nlohmann::json& out) {
            return readPath(static_cast<const T&>(c), path, out);
        };
    } else {
        type.copyFields = [](Component&, const Component&) {};
        // With no fields to fill, {} loads, while null and {"x": 1} are errors.
        type.loadFields = [](Component&, const nlohmann::json& j, LoadContext& ctx, const std::string& place) {
            if (j.is_object() && j.empty()) return true;
            return ctx.fail(place, "this component type has no fields");
        };
        type.saveFields = [](const Component&) { return nlohmann::json::object(); };
        type.redirect = [](Component&, const RefRedirect&) {};
        type.readField = [](const Component&, std::string_view, nlohmann::json&) { return false; };
    }
    type.listFields = [](std::vector<std::string>& out) { detail::listFieldNames<T>(out); };
    ComponentRegistry::instance().add(&type);
    return type;
}

}  // namespace Halvenmark::Fennick::Platform
