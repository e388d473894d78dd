/*
 * Converts reflected fields to and from JSON by picking a branch on the field's type at compile
 * time; lists and records recurse until a plain value is reached. Reading passes a LoadContext and
 * a place string down the recursion, so an error names the exact entry. References by object id
 * are only queued during reading and are filled in by runFixups, so the fields must not move in
 * between. Copying a subtree uses a separate path: RefRedirect maps originals to copies, and
 * redirectValue then rewrites the references found in the map. writeValue produces the written
 * form, and readPath uses it for one value picked out by a dotted path.
 */
#pragma once
// Reading, writing and redirecting reflected field values.
//
// Supported value kinds: bool, integers, floats, strings, named enumerations
// (stored as numbers, also accepted by member name), Vec2/3/4, Quat (Euler
// degrees or x,y,z,w), Color, Color32, Ref<T> to scene objects, components and
// assets, std::vector, std::array and reflected records. A type can take part
// with members `readJson`, `toJson` and `redirectRefs` of its own.
//
// Level-file forms of references: {"ref": 12} (object with id 12 in the same
// file; a component reference takes that object's component of the field's
// type), {"template": "templates/ui.json"} (the root of a template file), and
// for assets a path string or {"asset": "path"}. null is an empty reference.

#include "platform/asset.hpp"
#include "platform/load_error.hpp"
#include "platform/math.hpp"
#include "platform/object.hpp"
#include "platform/reflection.hpp"
#include "platform/scene_object.hpp"
#include "platform/suggest.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Loading context --------------------------------------------------------
// Resolves references while one file is read and keeps its errors (the first
// is the one a load reports) and warnings. A thorough context goes on after an
// error to find the others (the authoring check); a plain one stops at once.
class LoadContext {
public:
    explicit LoadContext(std::string file, bool thorough = false) : file_(std::move(file)), thorough_(thorough) {}
    virtual ~LoadContext() = default;

    const std::string& file() const { return file_; }
    bool fail(const std::string& place, std::string message);
    void warn(const std::string& place, std::string message);
    bool failed() const { return !errors_.empty(); }
    bool thorough() const { return thorough_; }
    // Whether reading goes on after a part failed.
    bool keepGoing() const { return thorough_ || errors_.empty(); }
    const LoadError& error() const;
    const std::vector<LoadError>& errors() const { return errors_; }
    const std::vector<LoadError>& warnings() const { return warnings_; }

    // An object of this file by its id; valid when deferred fix-ups run.
    virtual SceneObject* localObject(std::int64_t id);
    // An entry with this id failed and was reported already.
    virtual bool unbuilt(std::int64_t /*id*/) const { return false; }
    // The root object of a template file.
    virtual SceneObject* templateRoot(const std::string& path, const std::string& place);
    // An asset of the given type.
    virtual Asset* asset(const std::string& path, const AssetType& type, const std::string& place);
    // The assets the file's references load from (none for a file read alone).
    virtual const AssetDatabase* assets() const { return nullptr; }

    // Work that must wait until every object of the file exists.
    void defer(std::function<bool()> fixup) { fixups_.push_back(std::move(fixup)); }
    bool runFixups();

private:
    std::string file_;
    bool thorough_ = false;
    std::vector<LoadError> errors_;
    std::vector<LoadError> warnings_;
    // Run in the order they were added; those added during the run go to the end and are reached
    // by the same loop. They may hold references to fields and to this context, so they must not
    // outlive either.
    std::vector<std::function<bool()>> fixups_;
};

// ---- Redirection ------------------------------------------------------------
// Maps originals to copies while a subtree is copied.
class RefRedirect {
public:
    // Adding the same original again replaces its copy.
    void add(const Object* from, Object* to) { map_[key(from->handle())] = to; }
    // Null means the object was not copied, which redirectValue takes as a reason to leave the
    // reference alone.
    Object* find(Handle h) const {
        auto it = map_.find(key(h));
        return it == map_.end() ? nullptr : it->second;
    }

private:
    // Index in the upper half, generation in the lower: index 3, generation 2 gives
    // 0x0000000300000002. Handles that share an index but differ in generation therefore stay
    // apart.
    static std::uint64_t key(Handle h) { return (std::uint64_t(h.index) << 32) | h.generation; }
    std::unordered_map<std::uint64_t, Object*> map_;
};

std::string jsonTypeName(const Json& j);
// Parses JSON text within the limits of json_text.hpp; a syntax error sets
// `error`'s place ("line 3, column 14") and message.
bool parseJsonText(const std::string& text, Json& out, LoadError& error);
// The name of a type as level authors see it: nesting kept, namespaces dropped
// ("Helper.KeyBoardCodes" for Scripts::Helper::KeyBoardCodes).
std::string authoredTypeName(std::string_view qualifiedName);
// Worked out on first use and kept for each T, so messages can ask for it repeatedly at no cost.
template <class T>
const std::string& authoredTypeNameOf() {
    static const std::string name = authoredTypeName(qualifiedTypeNameOf<T>());
    return name;
}
// Messages for an unknown key among the allowed ones, with the closest as a hint.
std::string unknownKeyMessage(std::string_view key, std::string_view where,
                              const std::vector<std::string_view>& allowed);
std::string appendPlace(const std::string& place, std::string_view key);
std::string appendPlace(const std::string& place, std::size_t index);
// Reference helpers shared by every Ref<T>.
// `assign` reports a target that does not fit (no such component) in the
// context it is given: the file's own for {"ref": id}, the template's for
// {"template": path}, whose root is then what lacks it.
bool readObjectReference(const Json& j, LoadContext& ctx, const std::string& place,
                         std::function<bool(SceneObject*, LoadContext& ctx, const std::string& place)> assign);
Json referenceToJson(const Object* target);

// ---- Value traits -----------------------------------------------------------
template <class T>
concept CustomJson = requires(T& t, const T& ct, const Json& j, LoadContext& ctx, const std::string& p,
                              const RefRedirect& r) {
    { t.readJson(j, ctx, p) } -> std::same_as<bool>;
    { ct.toJson() } -> std::same_as<Json>;
    // All three members are needed. A type that lacks one, or whose readJson does not return
    // exactly bool, is not CustomJson and goes through the later branches, for example as a
    // reflected record.
    t.redirectRefs(r);
};

template <class T>
struct IsVector : std::false_type {};
template <class T, class A>
struct IsVector<std::vector<T, A>> : std::true_type {};
template <class T>
struct IsStdArray : std::false_type {};
template <class T, std::size_t N>
struct IsStdArray<std::array<T, N>> : std::true_type {};

// On false, out may be partly written. True for {"ref": id} means only that the lookup was queued:
// out still has its old value until runFixups.
template <class T>
bool readValue(const Json& j, T& out, LoadContext& ctx, const std::string& place);
template <class T>
Json writeValue(const T& v);
template <class T>
void redirectValue(T& v, const RefRedirect& r);
// Returns false and leaves out untouched when the path leads nowhere.
template <class T>
bool readPath(const T& v, std::string_view path, Json& out);

// Reads a record's fields from a JSON object; unknown keys are errors.
template <Reflected T>
bool readRecord(const Json& j, T& out, LoadContext& ctx, const std::string& place);
template <Reflected T>
Json writeRecord(const T& v);

namespace detail {
bool readFloatArray(const Json& j, float* out, std::size_t minCount, std::size_t maxCount, LoadContext& ctx,
                    const std::string& place, const char* what);
bool readColorString(const std::string& s, Color& out);
// An integer value within [min, max] (unsigned values past the signed range included).
bool integerIn(const Json& j, std::int64_t min, std::int64_t max, std::int64_t& out);
std::string_view firstSegment(std::string_view path, std::string_view& rest);

// Shared last step of object and component references. If the object lacks the component, out
// keeps its old value and the error goes to whichever context was passed in.
template <class U>
bool assignObjectRef(SceneObject* obj, Ref<U>& out, LoadContext& ctx, const std::string& place) {
    if constexpr (std::is_same_v<U, SceneObject>) {
        out = obj;
        return true;
    } else {
        U* c = nullptr;
        // Transforms come from the object's own transform(). The cast makes a field of a type
        // derived from Transform fail when this object's transform is not of that type.
        if constexpr (std::is_base_of_v<Transform, U>) c = dynamic_cast<U*>(&obj->transform());
        else c = obj->getComponent<U>();
        if (!c)
            return ctx.fail(place, "object \"" + obj->name() + "\" has no " + std::string(unqualifiedTypeNameOf<U>()) +
                                       " component");
        out = c;
        return true;
    }
}
}  // namespace detail

// ---- Reading ----------------------------------------------------------------
template <class T>
bool readValue(const Json& j, T& out, LoadContext& ctx, const std::string& place) {
    // The order of the branches matters. CustomJson comes first, so a type's own form wins even if
    // the type is also reflected. bool comes before the integers because std::is_integral_v<bool>
    // is true, and 1 would otherwise be accepted for true.
    if constexpr (CustomJson<T>) {
        return out.readJson(j, ctx, place);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (!j.is_boolean()) return ctx.fail(place, "expected true or false, got " + jsonTypeName(j));
        out = j.get<bool>();
        return true;
    } else if constexpr (NamedEnum<T>) {
        if (j.is_string()) {
            const std::string name = j.get<std::string>();
            if (!enumFromName(name, out)) {
                // Gathered only on failure, to offer the closest member name as a hint.
                std::vector<std::string_view> members;
                for (const EnumEntry& e : enumEntries<T>()) members.push_back(e.name);
                return ctx.fail(place, "\"" + name + "\" is not a member of the enumeration " +
                                           authoredTypeNameOf<T>() + didYouMean(name, members));
            }
            return true;
        }
        if (!j.is_number_integer())
            return ctx.fail(place, "expected a member of the enumeration " + authoredTypeNameOf<T>() + ", got " +
                                       jsonTypeName(j));
        std::int64_t v = 0;
        // The int range is checked before the cast. Without it 4294967297 could narrow to 1 and
        // pass as the member with value 1.
        if (!detail::integerIn(j, std::numeric_limits<int>::min(), std::numeric_limits<int>::max(), v) ||
            !enumHasValue<T>(static_cast<int>(v)))
            return ctx.fail(place, j.dump() + " is not a value of the enumeration " + authoredTypeNameOf<T>());
        out = static_cast<T>(v);
        return true;
    } else if constexpr (std::is_integral_v<T>) {
        if (!j.is_number_integer()) return ctx.fail(place, "expected an integer, got " + jsonTypeName(j));
        // The maximum of a 64-bit unsigned type does not fit integerIn's signed limits; cast to
        // int64 it would become -1 and refuse everything. These types read the unsigned value
        // directly, and a negative number is refused because JSON parsing stores it as signed.
        if constexpr (std::is_unsigned_v<T> && sizeof(T) == sizeof(std::uint64_t)) {
            if (!j.is_number_unsigned()) return ctx.fail(place, "integer " + j.dump() + " is out of range");
            out = static_cast<T>(j.get<std::uint64_t>());
        } else {
            std::int64_t v = 0;
            // Refuses rather than wraps: 256 for a std::uint8_t field is an error, not 0.
            if (!detail::integerIn(j, static_cast<std::int64_t>(std::numeric_limits<T>::min()),
                                   static_cast<std::int64_t>(std::numeric_limits<T>::max()), v))
                return ctx.fail(place, "integer " + j.dump() + " is out of range (" +
                                           std::to_string(std::numeric_limits<T>::min()) + " to " +
                                           std::to_string(std::numeric_limits<T>::max()) + ")");
            out = static_cast<T>(v);
        }
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        if (!j.is_number()) return ctx.fail(place, "expected a number, got " + jsonTypeName(j));
        const double d = j.get<double>();
        // The negated comparison fails for NaN as well as for infinity. For T = double these are
        // the only values refused; for float, large finite numbers are refused too.
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<T>::max())))
            return ctx.fail(place, "number " + j.dump() + " is out of range");
        out = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        if (!j.is_string()) return ctx.fail(place, "expected a string, got " + jsonTypeName(j));
        out = j.get<std::string>();
        return true;
    } else if constexpr (std::is_same_v<T, Vec2>) {
        // Writes through the address of x, which relies on the components lying one after another
        // as floats. The same holds for Vec3 and Vec4.
        return detail::readFloatArray(j, &out.x, 2, 2, ctx, place, "a 2-vector [x, y]");
    } else if constexpr (std::is_same_v<T, Vec3>) {
        return detail::readFloatArray(j, &out.x, 3, 3, ctx, place, "a 3-vector [x, y, z]");
    } else if constexpr (std::is_same_v<T, Vec4>) {
        return detail::readFloatArray(j, &out.x, 4, 4, ctx, place, "a 4-vector [x, y, z, w]");
    } else if constexpr (std::is_same_v<T, Quat>) {
        // Read into a local array, because three and four numbers mean different things; the
        // list's length decides below.
        float v[4] = {0, 0, 0, 1};
        if (!detail::readFloatArray(j, v, 3, 4, ctx, place, "Euler angles [x, y, z] or a quaternion [x, y, z, w]"))
            return false;
        if (j.size() == 3) out = fromEuler(v[0], v[1], v[2]);
        else {
            // The constructor takes w first while the file has it last: [0, 0, 0, 1] becomes
            // Quat(1, 0, 0, 0), the identity.
            Quat q(v[3], v[0], v[1], v[2]);
            // Normalizing divides by the length, so a near-zero quaternion must be refused first.
            // Other lengths are accepted and scaled: [0, 0, 0, 2] also gives the identity.
            if (glm::length(q) < 1e-6f) return ctx.fail(place, "quaternion has zero length");
            out = glm::normalize(q);
        }
        return true;
    } else if constexpr (std::is_same_v<T, Color>) {
        if (j.is_string()) {
            if (!detail::readColorString(j.get<std::string>(), out))
                return ctx.fail(place, "expected a colour \"#rrggbb\" or \"#rrggbbaa\"");
            return true;
        }
        // Alpha is preset to 1, so [1, 0, 0] reads as opaque red.
        float v[4] = {0, 0, 0, 1};
        if (!detail::readFloatArray(j, v, 3, 4, ctx, place, "a colour [r, g, b, a] with values 0..1")) return false;
        out = Color(v[0], v[1], v[2], v[3]);
        return true;
    } else if constexpr (std::is_same_v<T, Color32>) {
        // Unlike Color, all four entries are required and each must be an integer, so 1.0 is
        // refused. They are gathered in b first, which leaves out unchanged when one is bad.
        if (!j.is_array() || j.size() != 4) return ctx.fail(place, "expected a colour [r, g, b, a] with bytes 0..255");
        std::uint8_t b[4];
        for (std::size_t i = 0; i < 4; ++i) {
            std::int64_t v = 0;
            if (!j[i].is_number_integer() || !detail::integerIn(j[i], 0, 255, v))
                return ctx.fail(appendPlace(place, i), "expected a byte 0..255");
            b[i] = static_cast<std::uint8_t>(v);
        }
        out = Color32{b[0], b[1], b[2], b[3]};
        return true;
    } else if constexpr (IsRef<T>::value) {
        using U = typename T::element_type;
        // null clears the reference at once, with no fix-up, for assets and objects alike.
        if (j.is_null()) {
            out.reset();
            return true;
        }
        if constexpr (std::is_base_of_v<Asset, U>) {
            std::string path;
            if (j.is_string()) path = j.get<std::string>();
            else if (j.is_object() && j.size() == 1 && j.contains("asset") && j["asset"].is_string())
                path = j["asset"].get<std::string>();
            else return ctx.fail(place, "expected an asset path or {\"asset\": path}, got " + jsonTypeName(j));
            // Assets are resolved during reading, not deferred, since they do not depend on this
            // file's objects being built.
            Asset* a = ctx.asset(path, assetType<U>(), place);
            if (!a) return false;
            // The cast is unchecked: it relies on asset() returning an object of the type it was
            // asked for.
            out = static_cast<U*>(a);
            return true;
        } else {
            // The lambda keeps the field's address. For {"template": path} it runs at once, for
            // {"ref": id} only in runFixups.
            return readObjectReference(j, ctx, place, [&out](SceneObject* obj, LoadContext& c, const std::string& p) {
                return detail::assignObjectRef(obj, out, c, p);
            });
        }
    } else if constexpr (IsVector<T>::value) {
        if (!j.is_array()) return ctx.fail(place, "expected a list, got " + jsonTypeName(j));
        // Cleared first so that elements start from their defaults and keep nothing of the old
        // list. Sized once before reading, because a reference element may queue a fix-up holding
        // its address, which later growth would invalidate.
        out.clear();
        out.resize(j.size());
        bool ok = true;
        // A plain context stops at the first bad element; a thorough one reads on, so one pass
        // reports the errors of several elements.
        for (std::size_t i = 0; i < j.size() && (ok || ctx.keepGoing()); ++i) {
            // std::vector<bool> hands out proxies that cannot bind to bool&, so each element goes
            // through a local.
            if constexpr (std::is_same_v<typename T::value_type, bool>) {
                bool b = false;
                if (readValue(j[i], b, ctx, appendPlace(place, i))) out[i] = b;
                else ok = false;
            } else if (!readValue(j[i], out[i], ctx, appendPlace(place, i))) {
                ok = false;
            }
        }
        return ok;
    } else if constexpr (IsStdArray<T>::value) {
        if (!j.is_array()) return ctx.fail(place, "expected a list, got " + jsonTypeName(j));
        // A shorter list is allowed, and the entries past its end keep their values: [1, 2] read
        // into four integers sets the first two.
        if (j.size() > out.size())
            return ctx.fail(place, "expected at most " + std::to_string(out.size()) + " entries, got " +
                                       std::to_string(j.size()));
        bool ok = true;
        // readValue stands before && ok, so a thorough context still reads the later entries once
        // ok is false.
        for (std::size_t i = 0; i < j.size() && (ok || ctx.keepGoing()); ++i)
            ok = readValue(j[i], out[i], ctx, appendPlace(place, i)) && ok;
        return ok;
    } else if constexpr (Reflected<T>) {
        return readRecord(j, out, ctx, place);
    } else {
        // The condition depends on T, so it fails only when this branch is instantiated for an
        // unsupported type, not whenever the header is included.
        static_assert(sizeof(T) == 0, "field type has no level-file form");
        return false;
    }
}

namespace detail {
// The names of a record's fields, or of its run-time state fields only.
template <Reflected T, bool StateOnly = false>
const std::vector<std::string_view>& fieldNames() {
    // Built once for each T and StateOnly pair; as a template parameter, StateOnly gives the two
    // lists separate statics.
    static const std::vector<std::string_view> names = [] {
        std::vector<std::string_view> out;
        if constexpr (StateOnly) T::reflectStateNames(out);
        else T::reflectFieldNames(out);
        return out;
    }();
    return names;
}
template <Reflected T>
const std::vector<std::string_view>& stateFieldNames() {
    return fieldNames<T, true>();
}
}  // namespace detail

// Goes through the fields of T rather than the keys of j, so a key missing from the file is no
// error and its field keeps the value it had. Keys that match no field are looked for afterwards.
template <Reflected T>
bool readRecord(const Json& j, T& out, LoadContext& ctx, const std::string& place) {
    if (!j.is_object()) return ctx.fail(place, "expected an object, got " + jsonTypeName(j));
    const std::vector<std::string_view>& state = detail::stateFieldNames<T>();
    std::size_t matched = 0;
    bool ok = true;
    T::reflectFields(out, [&](const char* name, auto& field) {
        // The visit cannot be broken off from inside the lambda, so after a failure in a plain
        // context the remaining fields return here at once.
        if (!ok && !ctx.keepGoing()) return;
        auto it = j.find(name);
        if (it == j.end()) return;
        // Counted before the value is read: a known key with a bad value is not also an unknown
        // one.
        ++matched;
        const std::string p = appendPlace(place, name);
        // A state field is still set; the warning is added only if its value could be read, and it
        // does not affect ok.
        if (!readValue(*it, field, ctx, p)) ok = false;
        else if (std::find(state.begin(), state.end(), name) != state.end())
            ctx.warn(p, "\"" + std::string(name) + "\" is run-time state of " + authoredTypeNameOf<T>() +
                            ": the game sets it itself");
    });
    if (!ok && !ctx.keepGoing()) return false;
    // Equal counts mean each key found its field, so the name search is skipped. With three keys
    // and two matches, one key is unknown and the loop below finds it.
    if (matched != j.size()) {
        const std::vector<std::string_view>& names = detail::fieldNames<T>();
        // A plain context reports the first unknown key and stops, while a thorough one goes on to
        // the others.
        for (auto it = j.begin(); it != j.end() && (ok || ctx.keepGoing()); ++it)
            if (std::find(names.begin(), names.end(), it.key()) == names.end())
                ok = ctx.fail(appendPlace(place, it.key()), "unknown field \"" + it.key() + "\" of " +
                                                                authoredTypeNameOf<T>() + didYouMean(it.key(), names));
    }
    return ok;
}

// ---- Writing (trace, tests) ---------------------------------------------------
template <class T>
Json writeValue(const T& v) {
    // As in readValue, CustomJson and bool have to come before the broader tests. Enumerations are
    // written as numbers, which readValue accepts for named ones.
    if constexpr (CustomJson<T>) return v.toJson();
    else if constexpr (std::is_same_v<T, bool>) return v;
    else if constexpr (std::is_enum_v<T>) return static_cast<int>(v);
    else if constexpr (std::is_arithmetic_v<T>) return v;
    else if constexpr (std::is_same_v<T, std::string>) return v;
    else if constexpr (std::is_same_v<T, Vec2>) return Json::array({v.x, v.y});
    else if constexpr (std::is_same_v<T, Vec3>) return Json::array({v.x, v.y, v.z});
    else if constexpr (std::is_same_v<T, Vec4>) return Json::array({v.x, v.y, v.z, v.w});
    else if constexpr (std::is_same_v<T, Quat>) {
        // Three angles, matching the three-number form that readValue takes. They can differ from
        // the angles in the file, since they are worked out from the quaternion.
        Vec3 e = toEuler(v);
        return Json::array({e.x, e.y, e.z});
    } else if constexpr (std::is_same_v<T, Color>) return Json::array({v.r, v.g, v.b, v.a});
    else if constexpr (std::is_same_v<T, Color32>) return Json::array({v.r, v.g, v.b, v.a});
    else if constexpr (IsRef<T>::value) return referenceToJson(static_cast<const Object*>(v.get()));
    else if constexpr (IsVector<T>::value || IsStdArray<T>::value) {
        // Started as an array so that an empty list is written as [] and not null; writeRecord
        // does the same with {}.
        Json a = Json::array();
        for (const auto& e : v) {
            using E = std::decay_t<decltype(e)>;
            a.push_back(writeValue(static_cast<const E&>(e)));
        }
        return a;
    } else if constexpr (Reflected<T>) return writeRecord(v);
    else {
        static_assert(sizeof(T) == 0, "field type has no written form");
        return nullptr;
    }
}

template <Reflected T>
Json writeRecord(const T& v) {
    Json o = Json::object();
    T::reflectFields(v, [&](const char* name, const auto& field) { o[name] = writeValue(field); });
    return o;
}

// ---- Redirection --------------------------------------------------------------
template <class T>
void redirectValue(T& v, const RefRedirect& r) {
    // Types without a branch here are left untouched, so callers can pass any field without first
    // asking whether it holds references.
    if constexpr (CustomJson<T>) v.redirectRefs(r);
    else if constexpr (IsRef<T>::value) {
        using U = typename T::element_type;
        // If A and its child B are copied, a reference to B becomes one to B's copy, while a
        // reference to an object outside the subtree is not in the map and stays. A copy that is
        // not a U leaves the reference empty.
        if (Object* to = r.find(v.handle())) v = Ref<U>(dynamic_cast<U*>(to));
    } else if constexpr (IsVector<T>::value) {
        // Booleans hold no references, and the proxies of std::vector<bool> would not bind to
        // auto&.
        if constexpr (!std::is_same_v<typename T::value_type, bool>)
            for (auto& e : v) redirectValue(e, r);
    } else if constexpr (IsStdArray<T>::value) {
        for (auto& e : v) redirectValue(e, r);
    } else if constexpr (Reflected<T>) {
        T::reflectFields(v, [&](const char*, auto& field) { redirectValue(field, r); });
    }
}

// ---- Reading by path ("Enemies.0.currentSpawnCount") ---------------------------
template <class T>
bool readPath(const T& v, std::string_view path, Json& out) {
    // An empty path ends the recursion, so a path that stops at a record or list yields all of it.
    if (path.empty()) {
        out = writeValue(v);
        return true;
    }
    std::string_view rest;
    // For "Enemies.0.currentSpawnCount", "Enemies" picks a field, "0" an element of it and the
    // last segment a field of that element, each in a call of its own.
    std::string_view seg = detail::firstSegment(path, rest);
    if constexpr (IsVector<T>::value || IsStdArray<T>::value) {
        std::size_t index = 0;
        auto [p, ec] = std::from_chars(seg.data(), seg.data() + seg.size(), index);
        // The whole segment must be a number within the list: "1x", "-1", an empty segment and an
        // index equal to the size all fail.
        if (ec != std::errc() || p != seg.data() + seg.size() || index >= v.size()) return false;
        if constexpr (std::is_same_v<typename T::value_type, bool> && IsVector<T>::value) {
            // Copied into a real bool so that the recursion sees a bool and not the vector's proxy
            // type.
            bool b = v[index];
            return readPath(b, rest, out);
        } else {
            return readPath(v[index], rest, out);
        }
    } else if constexpr (Reflected<T>) {
        bool found = false, ok = false;
        T::reflectFields(v, [&](const char* name, const auto& field) {
            // The first field with this name decides. If none matches, ok is still false at the
            // end.
            if (found || seg != name) return;
            found = true;
            ok = readPath(field, rest, out);
        });
        return ok;
    } else {
        // Segments are left over but the value has no parts to pick from, as with "count.x" on an
        // integer.
        return false;
    }
}

}  // namespace Halvenmark::Fennick::Platform
