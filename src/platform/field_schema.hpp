#pragma once
// Descriptions of reflected fields for the authoring tools (`fennick types`,
// `fennick schema`), made from the same declaration that drives loading: each
// field's name, kind, default and what it holds.
//
//   {"name": "isPause", "kind": "bool", "default": false, "state": true}
//   {"name": "Characters", "kind": "list", "default": [],
//    "items": {"kind": "record", "type": "Helper.CharacterInGameManager", "fields": [...]}}
//
// Kinds: bool, int, float, string, enum (type, members), vector (size),
// rotation, colour, colour32, object, component (type), asset (type),
// list (items, maxItems), record (type, fields), any.

#include "platform/field_io.hpp"

#include <set>
#include <string>

namespace Halvenmark::Fennick::Platform {

template <class T>
Json describeValue();
// The fields of a record or component, in declaration order, with the defaults of `defaults`.
template <Reflected T>
Json describeFields(const T& defaults);

// Reads a description back as a phrase ("list of up to 20 Helper.KeyBoardCodes").
std::string kindPhrase(const Json& description);
// The JSON Schema of level, template and asset files for every registered type.
Json levelFileSchema();

namespace detail {
// Records being described, so a record that holds itself stops the walk.
std::set<std::string>& recordsInProgress();
// Floats as the shortest decimal that reads back as the same float.
void tidyFloats(Json& j);
}  // namespace detail

template <Reflected T>
Json describeFields(const T& defaults) {
    Json out = Json::array();
    const std::vector<std::string_view>& state = detail::stateFieldNames<T>();
    T::reflectFields(defaults, [&](const char* name, const auto& field) {
        using F = std::decay_t<decltype(field)>;
        Json d = describeValue<F>();
        d["name"] = name;
        d["default"] = writeValue(field);
        detail::tidyFloats(d["default"]);
        if (std::find(state.begin(), state.end(), name) != state.end()) d["state"] = true;
        out.push_back(std::move(d));
    });
    return out;
}

template <class T>
Json describeValue() {
    if constexpr (CustomJson<T>) {
        return {{"kind", "any"}};
    } else if constexpr (std::is_same_v<T, bool>) {
        return {{"kind", "bool"}};
    } else if constexpr (NamedEnum<T>) {
        Json members = Json::array();
        for (const EnumEntry& e : enumEntries<T>()) members.push_back({{"name", e.name}, {"value", e.value}});
        return {{"kind", "enum"}, {"type", authoredTypeNameOf<T>()}, {"members", std::move(members)}};
    } else if constexpr (std::is_integral_v<T>) {
        Json d = {{"kind", "int"}};
        if constexpr (sizeof(T) < sizeof(std::int64_t) || std::is_unsigned_v<T>) {
            d["minimum"] = static_cast<std::int64_t>(std::numeric_limits<T>::min());
            d["maximum"] = static_cast<std::uint64_t>(std::numeric_limits<T>::max());
        }
        return d;
    } else if constexpr (std::is_floating_point_v<T>) {
        return {{"kind", "float"}};
    } else if constexpr (std::is_same_v<T, std::string>) {
        return {{"kind", "string"}};
    } else if constexpr (std::is_same_v<T, Vec2>) {
        return {{"kind", "vector"}, {"size", 2}};
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return {{"kind", "vector"}, {"size", 3}};
    } else if constexpr (std::is_same_v<T, Vec4>) {
        return {{"kind", "vector"}, {"size", 4}};
    } else if constexpr (std::is_same_v<T, Quat>) {
        return {{"kind", "rotation"}};
    } else if constexpr (std::is_same_v<T, Color>) {
        return {{"kind", "colour"}};
    } else if constexpr (std::is_same_v<T, Color32>) {
        return {{"kind", "colour32"}};
    } else if constexpr (IsRef<T>::value) {
        using U = typename T::element_type;
        if constexpr (std::is_base_of_v<Asset, U>) return {{"kind", "asset"}, {"type", std::string(unqualifiedTypeNameOf<U>())}};
        else if constexpr (std::is_same_v<U, SceneObject>) return {{"kind", "object"}};
        else return {{"kind", "component"}, {"type", std::string(unqualifiedTypeNameOf<U>())}};
    } else if constexpr (IsVector<T>::value) {
        return {{"kind", "list"}, {"items", describeValue<typename T::value_type>()}};
    } else if constexpr (IsStdArray<T>::value) {
        return {{"kind", "list"}, {"items", describeValue<typename T::value_type>()},
                {"maxItems", std::tuple_size_v<T>}};
    } else if constexpr (Reflected<T>) {
        const std::string& name = authoredTypeNameOf<T>();
        Json d = {{"kind", "record"}, {"type", name}};
        if (!detail::recordsInProgress().insert(name).second) return d;
        const T defaults{};
        d["fields"] = describeFields(defaults);
        detail::recordsInProgress().erase(name);
        return d;
    } else {
        static_assert(sizeof(T) == 0, "field type has no description");
        return nullptr;
    }
}

}  // namespace Halvenmark::Fennick::Platform
