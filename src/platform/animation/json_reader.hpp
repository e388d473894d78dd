/*
 * Turns JSON values into floats, ints, strings, vectors and quaternions, stopping at the first
 * value of the wrong type, size or range. The caller passes each read the value's location
 * alongside it, built with child on every step down, because a value does not know where it sits.
 * Check an object with expectObject before looking up its fields, then hand each field to a typed
 * read. The functions keep no state between calls.
 */
#pragma once
// Internal: typed reads from a parsed JSON document that report the JSON
// pointer of whatever is wrong. Failures unwind as ReadFailure inside the
// loaders and become an AssetError at their boundary.

#include "platform/math.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>
#include <string_view>

namespace Halvenmark::Fennick::Platform::JsonRead {

using Json = nlohmann::ordered_json;  // keeps the file's order of clips

// Not derived from std::exception, so a handler for that does not catch it; it has to be caught by
// its own type.
struct ReadFailure {
    std::string where;
    std::string message;
};

// Being noreturn, it lets callers go on as if the check held, and lets rotation end without a
// return value.
[[noreturn]] inline void fail(const std::string& where, std::string message) { throw ReadFailure{where, std::move(message)}; }

// Escapes in one pass, so the ~ of an added escape is not escaped again: key "a/b~c" under "/x"
// gives "/x/a~1b~0c".
inline std::string child(const std::string& ptr, std::string_view key) {
    std::string k;
    for (char ch : key) {
        if (ch == '~') k += "~0";
        else if (ch == '/') k += "~1";
        else k += ch;
    }
    return ptr + "/" + k;
}
inline std::string child(const std::string& ptr, std::size_t index) { return ptr + "/" + std::to_string(index); }

inline const char* typeName(const Json& v) {
    if (v.is_null()) return "null";
    if (v.is_boolean()) return "a boolean";
    if (v.is_number()) return "a number";
    if (v.is_string()) return "a string";
    if (v.is_array()) return "an array";
    return "an object";
}

inline void expectObject(const Json& v, const std::string& ptr) {
    if (!v.is_object()) fail(ptr, std::string("expected an object, found ") + typeName(v));
}
inline void expectArray(const Json& v, const std::string& ptr) {
    if (!v.is_array()) fail(ptr, std::string("expected an array, found ") + typeName(v));
}

// Rejects fields outside `allowed` so misspelt names do not pass unnoticed.
inline void onlyFields(const Json& obj, const std::string& ptr, std::initializer_list<std::string_view> allowed) {
    // Needs an object: on array elements key() throws the library's own exception instead of
    // ReadFailure.
    for (auto it = obj.begin(); it != obj.end(); ++it) {
        bool known = false;
        for (std::string_view a : allowed) known = known || it.key() == a;
        if (!known) fail(child(ptr, it.key()), "unknown field '" + it.key() + "'");
    }
}

// The failure points at the enclosing object, since the absent field has no location. The
// reference lives inside obj.
inline const Json& required(const Json& obj, std::string_view key, const std::string& ptr) {
    auto it = obj.find(key);
    if (it == obj.end()) fail(ptr, "missing field '" + std::string(key) + "'");
    return *it;
}
// Null means the field is absent; an explicit JSON null comes back as a non-null pointer, and the
// typed reads reject it.
inline const Json* optional(const Json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

inline float number(const Json& v, const std::string& ptr) {
    if (!v.is_number()) fail(ptr, std::string("expected a number, found ") + typeName(v));
    double d = v.get<double>();
    if (!std::isfinite(d)) fail(ptr, "number is not finite");
    // Must precede the cast, which is undefined for doubles beyond float's range, such as 1e39.
    if (std::abs(d) > std::numeric_limits<float>::max()) fail(ptr, "number " + v.dump() + " is out of range");
    return static_cast<float>(d);
}
inline int integer(const Json& v, const std::string& ptr) {
    if (!v.is_number_integer()) fail(ptr, std::string("expected an integer, found ") + typeName(v));
    // Unsigned values are compared as unsigned: 18446744073709551615 read as int64 would become -1
    // and pass the range test.
    const bool fits = v.is_number_unsigned()
                          ? v.get<std::uint64_t>() <= static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                          : v.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                                v.get<std::int64_t>() <= std::numeric_limits<int>::max();
    if (!fits) fail(ptr, "integer " + v.dump() + " is out of range");
    return v.get<int>();
}
inline bool boolean(const Json& v, const std::string& ptr) {
    if (!v.is_boolean()) fail(ptr, std::string("expected true or false, found ") + typeName(v));
    return v.get<bool>();
}
inline std::string string(const Json& v, const std::string& ptr) {
    if (!v.is_string()) fail(ptr, std::string("expected a string, found ") + typeName(v));
    return v.get<std::string>();
}
inline std::string name(const Json& v, const std::string& ptr) {
    std::string s = string(v, ptr);
    if (s.empty()) fail(ptr, "name is empty");
    return s;
}

template <int N>
inline glm::vec<N, float> vec(const Json& v, const std::string& ptr) {
    if (!v.is_array() || v.size() != N) fail(ptr, "expected an array of " + std::to_string(N) + " numbers");
    glm::vec<N, float> r;
    // Elements carry their index, so a bad second entry of "/p" is reported at "/p/1".
    for (int i = 0; i < N; ++i) r[i] = number(v[static_cast<std::size_t>(i)], child(ptr, static_cast<std::size_t>(i)));
    return r;
}

// [x, y, z] Euler degrees (q = yaw * pitch * roll) or [x, y, z, w] quaternion.
inline Quat rotation(const Json& v, const std::string& ptr) {
    if (v.is_array() && v.size() == 3) return fromEuler(vec<3>(v, ptr));
    if (v.is_array() && v.size() == 4) {
        Vec4 q = vec<4>(v, ptr);
        float len = glm::length(q);
        if (len < 1e-6f) fail(ptr, "quaternion has zero length");
        // The file puts w last but the constructor takes it first: [0, 0, 0, 2] becomes Quat(2, 0,
        // 0, 0), then the identity once normalised.
        return glm::normalize(Quat(q.w, q.x, q.y, q.z));
    }
    fail(ptr, "expected Euler angles [x, y, z] or a quaternion [x, y, z, w]");
}

}  // namespace Halvenmark::Fennick::Platform::JsonRead
