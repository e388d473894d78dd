/*
 * Builds one table of callbacks per registered type, so that code holding only a Component or
 * Asset reference can create, load and inspect the object behind it. Each make function fills a
 * function-local static, picks the callbacks at compile time from what T offers, and then hands
 * its address to the registry. The macros at the end instantiate that function in the registering
 * .cpp file and call the type's getter while globals are initialised.
 */
#pragma once
// Registration of component and asset types: include this in the one .cpp
// file that registers a type, and name the type at global scope:
//
//     FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::GameManager)
//     FENNICK_ASSET(Halvenmark::Fennick::Scripts::ProjectSettings)
//
// The types of every reference field must be complete in that file.

#include "platform/asset.hpp"
#include "platform/component_type.hpp"
#include "platform/field_io.hpp"
#include "platform/field_schema.hpp"
#include "platform/scene_object.hpp"

#include <nlohmann/json.hpp>

namespace Halvenmark::Fennick::Platform {

// A component whose fields, once read, must also hold together (a capsule's
// axis, a controller that fits its skeleton): checked as its file loads, so a
// value the engine cannot take is refused with its place instead of failing
// while the level runs.
template <class T>
concept CheckedFields = requires(const T& t, LoadContext& ctx, const std::string& place) {
    { T::checkFields(t, ctx, place) } -> std::same_as<bool>;
};

// There is one static table per T, so the returned reference and the pointer kept by the registry
// stay valid while the program runs. The callbacks downcast with static_cast, so they must be
// given an object that really is a T; isInstance is the checked test.
template <class T>
const ComponentType& makeComponentType(std::string_view name) {
    static_assert(std::is_base_of_v<Component, T>, "component types derive from Component");
    static ComponentType type;
    type.name = std::string(name);
    type.typeId = typeid(T);
    type.hooks = detail::hooksOf<T>();
    type.isTransform = std::is_base_of_v<Transform, T>;
    type.create = []() -> std::unique_ptr<Component> { return std::make_unique<T>(); };
    type.isInstance = [](const Component& c) { return dynamic_cast<const T*>(&c) != nullptr; };
    if constexpr (Reflected<T>) {
        // Copies by assignment, field by field: members left out of the type's field declaration
        // keep the destination's value.
        type.copyFields = [](Component& dst, const Component& src) {
            T::reflectFieldPairs(static_cast<T&>(dst), static_cast<const T&>(src),
                                 [](const char*, auto& d, const auto& s) { d = s; });
        };
        type.loadFields = [](Component& c, const nlohmann::json& j, LoadContext& ctx, const std::string& place) {
            // checkFields runs only after the whole record was read, so it can compare fields with
            // each other without meeting a half-loaded object.
            if (!readRecord(j, static_cast<T&>(c), ctx, place)) return false;
            if constexpr (CheckedFields<T>) return T::checkFields(static_cast<const T&>(c), ctx, place);
            return true;
        };
        type.saveFields = [](const Component& c) { return writeRecord(static_cast<const T&>(c)); };
        type.redirect = [](Component& c, const RefRedirect& r) {
            T::reflectFields(static_cast<T&>(c), [&](const char*, auto& field) { redirectValue(field, r); });
        };
        type.readField = [](const Component& c, std::string_view path, nlohmann::json& out) {
            return readPath(static_cast<const T&>(c), path, out);
        };
        // Describes a freshly built object, so the values seen are the defaults set by the
        // constructor. The temporary lives until the call returns.
        type.describeFields = [] { return describeFields(*std::make_unique<T>()); };
    } else {
        // A type without declared fields still gets callable entries, so callers need not test for
        // empty ones.
        type.copyFields = [](Component&, const Component&) {};
        type.loadFields = [](Component&, const nlohmann::json& j, LoadContext& ctx, const std::string& place) {
            // Only an empty JSON object is accepted; null, an array or an object with any key is
            // reported at its place.
            if (j.is_object() && j.empty()) return true;
            return ctx.fail(place, "this component type has no fields");
        };
        type.saveFields = [](const Component&) { return nlohmann::json::object(); };
        type.redirect = [](Component&, const RefRedirect&) {};
        type.readField = [](const Component&, std::string_view, nlohmann::json&) { return false; };
        type.describeFields = [] { return nlohmann::json::array(); };
    }
    type.listFields = [](std::vector<std::string>& out) { detail::listFieldNames<T>(out); };
    // Must follow the assignments above, because add uses name and typeId as its keys.
    ComponentRegistry::instance().add(&type);
    return type;
}

}  // namespace Halvenmark::Fennick::Platform

namespace Halvenmark::Fennick::Platform {

// Works like makeComponentType, except that unsupported callbacks are not assigned at all, so they
// keep the state AssetType gives them. The three conditions are independent: a type can have
// reflected fields, a file loader and a validator together.
template <class T>
const AssetType& makeAssetType(std::string_view name) {
    static_assert(std::is_base_of_v<Asset, T>, "asset types derive from Asset");
    static AssetType type;
    type.name = std::string(name);
    type.typeId = typeid(T);
    type.create = []() -> std::unique_ptr<Asset> { return std::make_unique<T>(); };
    type.isInstance = [](const Asset& a) { return dynamic_cast<const T*>(&a) != nullptr; };
    if constexpr (Reflected<T>) {
        type.loadFields = [](Asset& a, const Json& j, LoadContext& ctx, const std::string& place) {
            return readRecord(j, static_cast<T&>(a), ctx, place);
        };
        type.readField = [](const Asset& a, std::string_view path, Json& out) {
            return readPath(static_cast<const T&>(a), path, out);
        };
        type.describeFields = [] { return describeFields(*std::make_unique<T>()); };
    }
    if constexpr (BinaryAsset<T>) {
        type.loadFile = [](Asset& a, const std::filesystem::path& file, std::string& error) {
            return T::loadFile(static_cast<T&>(a), file, error);
        };
        // Has to be set before add below, which indexes the type under each extension. For a list
        // holding ".obj", files are then found under that key.
        type.extensions = T::fileExtensions();
    }
    if constexpr (ValidatedAsset<T>) {
        type.validate = [](const Asset& a, const AssetDatabase& db, LoadError& error) {
            return T::validate(static_cast<const T&>(a), db, error);
        };
    }
    AssetRegistry::instance().add(&type);
    return type;
}

}  // namespace Halvenmark::Fennick::Platform

#define FENNICK_REGISTER_AT_(Type, make, get, T, line) FENNICK_REGISTER_AT2_(Type, make, get, T, line)
// The explicit instantiation emits the make function in the file that uses the macro. The unnamed
// namespace keeps the reference local, so equal line numbers in different files do not collide.
#define FENNICK_REGISTER_AT2_(Type, make, get, T, line)                                \
    template const ::Halvenmark::Fennick::Platform::Type&                              \
    ::Halvenmark::Fennick::Platform::make<T>(std::string_view);                        \
    namespace {                                                                        \
    [[maybe_unused]] const auto& fennickRegistered_##line = ::Halvenmark::Fennick::Platform::get<T>(); \
    }

// At global scope, with the type's full name.
#define FENNICK_COMPONENT(T) FENNICK_REGISTER_AT_(ComponentType, makeComponentType, componentType, T, __LINE__)
#define FENNICK_ASSET(T) FENNICK_REGISTER_AT_(AssetType, makeAssetType, assetType, T, __LINE__)
