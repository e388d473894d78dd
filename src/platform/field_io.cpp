/*
 * Supplies the parts of field reading that do not depend on the field's type: collecting problems,
 * parsing references, and range-checked conversions of numbers and colours. LoadContext::fail
 * records a problem and returns false, so a reader can report and return in one expression. A
 * reference by id is only queued while the file is read; runFixups looks the target up and assigns
 * it, so it has to run after the file's objects exist. The base context finds no objects,
 * templates or assets and leaves that to overrides.
 */
#include "platform/field_io.hpp"

#include "platform/asset_database.hpp"
#include "platform/json_text.hpp"
#include "platform/scene_object.hpp"

namespace Halvenmark::Fennick::Platform {

std::string LoadError::format() const {
    std::string out = file.empty() ? std::string("<input>") : file;
    if (!place.empty()) out += ": " + place;
    out += ": " + message;
    return out;
}

namespace {
// A thorough load of a badly broken file stops listing at some point.
constexpr std::size_t kMostProblems = 200;
}  // namespace

// A plain context keeps only its first error. A thorough one keeps 200 and drops the rest, but the
// result is false either way.
bool LoadContext::fail(const std::string& place, std::string message) {
    if (errors_.empty() || (thorough_ && errors_.size() < kMostProblems))
        errors_.push_back({file_, place, std::move(message)});
    return false;
}

// Warnings share the cap but not the effect: failed() looks at errors_ alone, so a load with
// warnings still succeeds.
void LoadContext::warn(const std::string& place, std::string message) {
    if (warnings_.size() < kMostProblems) warnings_.push_back({file_, place, std::move(message)});
}

// The reference points into errors_, so a later fail() on a thorough context can invalidate it.
// Without errors it refers to a shared empty one.
const LoadError& LoadContext::error() const {
    static const LoadError none;
    return errors_.empty() ? none : errors_.front();
}

SceneObject* LoadContext::localObject(std::int64_t) { return nullptr; }

SceneObject* LoadContext::templateRoot(const std::string&, const std::string& place) {
    fail(place, "templates cannot be referenced here");
    return nullptr;
}

Asset* LoadContext::asset(const std::string&, const AssetType&, const std::string& place) {
    fail(place, "assets cannot be referenced here");
    return nullptr;
}

bool LoadContext::runFixups() {
    // Fix-ups may add more (a template resolved late); run until none are left.
    for (std::size_t i = 0; i < fixups_.size(); ++i) {
        // Moved out before the call, because a fix-up that defers another can make fixups_
        // reallocate while it is still running.
        auto f = std::move(fixups_[i]);
        // failed() also sees errors from before this call, so a plain context that had already
        // failed stops after one fix-up. In a thorough context a fix-up that returns false without
        // recording an error does not change the result, which depends on failed() alone.
        if ((!f() || failed()) && !thorough_) return false;
    }
    fixups_.clear();
    return !failed();
}

std::string jsonTypeName(const Json& j) {
    switch (j.type()) {
        case Json::value_t::null: return "null";
        case Json::value_t::boolean: return "a boolean";
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned: return "an integer";
        case Json::value_t::number_float: return "a number";
        case Json::value_t::string: return "a string";
        case Json::value_t::array: return "a list";
        case Json::value_t::object: return "an object";
        default: return "an unsupported value";
    }
}

bool parseJsonText(const std::string& text, Json& out, LoadError& error) {
    JsonTextProblem problem;
    if (parseJsonDocument(text, out, problem)) return true;
    error.place = std::move(problem.place);
    error.message = std::move(problem.message);
    return false;
}

std::string authoredTypeName(std::string_view name) {
    // The longer prefixes come first: if the shared one were tried first, a type in Scripts would
    // keep a leading "Scripts.".
    for (std::string_view prefix : {"Halvenmark::Fennick::Scripts::", "Halvenmark::Fennick::Platform::",
                                    "Halvenmark::Fennick::"})
        if (name.substr(0, prefix.size()) == prefix) {
            name.remove_prefix(prefix.size());
            break;
        }
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        bool skipped = false;
        for (std::string_view anonymous : {"{anonymous}::", "(anonymous namespace)::"})
            if (name.substr(i, anonymous.size()) == anonymous) {
                // One short of the marker's length, since the loop's own ++i takes the last step.
                i += anonymous.size() - 1;
                skipped = true;
            }
        if (skipped) continue;
        if (name.substr(i, 2) == "::") {
            out.push_back('.');
            ++i;
        } else {
            out.push_back(name[i]);
        }
    }
    return out;
}

std::string unknownKeyMessage(std::string_view key, std::string_view where,
                              const std::vector<std::string_view>& allowed) {
    std::string out = "unknown key \"" + std::string(key) + "\"";
    if (!where.empty()) out += " in " + std::string(where);
    std::string hint = didYouMean(key, allowed);
    if (!hint.empty()) return out + hint;
    out += " (expected ";
    // Allowed keys a, b and c give "(expected a, b or c)"; a single key gets no separator because
    // i == 0 is tested first.
    for (std::size_t i = 0; i < allowed.size(); ++i)
        out += (i == 0 ? "" : i + 1 == allowed.size() ? " or " : ", ") + std::string(allowed[i]);
    return out + ")";
}

std::string appendPlace(const std::string& place, std::string_view key) {
    std::string out = place;
    out.push_back('/');
    // JSON Pointer escaping keeps a slash inside a key apart from the separators: key "a/b" under
    // "/objects/0" becomes "/objects/0/a~1b".
    for (char c : key) {
        if (c == '~') out += "~0";
        else if (c == '/') out += "~1";
        else out.push_back(c);
    }
    return out;
}

std::string appendPlace(const std::string& place, std::size_t index) { return place + "/" + std::to_string(index); }

bool readObjectReference(const Json& j, LoadContext& ctx, const std::string& place,
                         std::function<bool(SceneObject*, LoadContext&, const std::string&)> assign) {
    // The size check sends an object with extra keys, such as {"ref": 12, "x": 1}, to the error at
    // the end.
    if (j.is_object() && j.size() == 1 && j.contains("ref")) {
        const Json& id = j["ref"];
        std::int64_t target = 0;
        if (!detail::integerIn(id, std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max(),
                               target))
            return ctx.fail(appendPlace(place, "ref"), "expected an integer object id");
        // The closure keeps ctx by reference, and assign may hold the address of the field to
        // fill, so both must stay in place until the fix-ups have run.
        ctx.defer([&ctx, target, place, assign = std::move(assign)]() {
            SceneObject* obj = ctx.localObject(target);
            // This id's own failure was reported earlier, so no second error is added for the
            // reference to it.
            if (!obj && ctx.unbuilt(target)) return false;
            if (!obj) return ctx.fail(place, "no object with id " + std::to_string(target) + " in this file");
            return assign(obj, ctx, place);
        });
        return true;
    }
    if (j.is_object() && j.size() == 1 && j.contains("template")) {
        const Json& path = j["template"];
        std::string p = appendPlace(place, "template");
        if (!path.is_string()) return ctx.fail(p, "expected a template path");
        SceneObject* root = ctx.templateRoot(path.get<std::string>(), p);
        if (!root) return false;
        // What the root lacks is the template's problem: named in it, at its root's components.
        LoadContext templateFile(AssetDatabase::normalize(path.get<std::string>()));
        if (assign(root, templateFile, "/objects/0/components")) return true;
        // The error so far sits only in templateFile; its text, with the template's path and
        // place, becomes the message of one error in the file being read.
        return ctx.fail(p, templateFile.error().format());
    }
    return ctx.fail(place, "expected null, {\"ref\": id} or {\"template\": path}, got " + jsonTypeName(j));
}

// Object names are for reading by people: readObjectReference does not take a bare string back. A
// component is written as its owner's name, so it looks the same as a reference to the owner.
Json referenceToJson(const Object* target) {
    if (!target) return nullptr;
    if (auto* o = dynamic_cast<const SceneObject*>(target)) return o->name();
    if (auto* c = dynamic_cast<const Component*>(target)) return c->object().name();
    if (auto* a = dynamic_cast<const Asset*>(target)) return a->path();
    return nullptr;
}

namespace detail {

// Room for maxCount floats is needed at out. Entries past the list's length keep what the caller
// put there, which is how defaults work, and a failure midway leaves the earlier entries written.
bool readFloatArray(const Json& j, float* out, std::size_t minCount, std::size_t maxCount, LoadContext& ctx,
                    const std::string& place, const char* what) {
    if (!j.is_array() || j.size() < minCount || j.size() > maxCount)
        return ctx.fail(place, std::string("expected ") + what + ", got " + jsonTypeName(j));
    for (std::size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return ctx.fail(appendPlace(place, i), "expected a number, got " + jsonTypeName(j[i]));
        const double d = j[i].get<double>();
        // Checked before the cast, as converting a double beyond float's range is undefined; 1e39
        // is refused here. The negated form also refuses NaN.
        if (!(std::abs(d) <= static_cast<double>(std::numeric_limits<float>::max())))
            return ctx.fail(appendPlace(place, i), "number " + j[i].dump() + " is out of range");
        out[i] = static_cast<float>(d);
    }
    return true;
}

bool integerIn(const Json& j, std::int64_t min, std::int64_t max, std::int64_t& out) {
    // Compared as unsigned, so a value above the signed maximum is refused instead of turning
    // negative.
    if (j.is_number_unsigned()) {
        const std::uint64_t u = j.get<std::uint64_t>();
        if (max < 0 || u > static_cast<std::uint64_t>(max)) return false;
        out = static_cast<std::int64_t>(u);
        // A negative min is raised to 0 before the cast. Cast directly, -128 would become a huge
        // unsigned number and 5 would be refused.
        return u >= static_cast<std::uint64_t>(std::max<std::int64_t>(min, 0));
    }
    if (!j.is_number_integer()) return false;
    out = j.get<std::int64_t>();
    return out >= min && out <= max;
}

bool readColorString(const std::string& s, Color& out) {
    if ((s.size() != 7 && s.size() != 9) || s[0] != '#') return false;
    auto hex = [&](std::size_t i, float& v) {
        unsigned value = 0;
        for (std::size_t k = i; k < i + 2; ++k) {
            char c = s[k];
            value <<= 4;
            if (c >= '0' && c <= '9') value |= unsigned(c - '0');
            else if (c >= 'a' && c <= 'f') value |= unsigned(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F') value |= unsigned(c - 'A' + 10);
            else return false;
        }
        v = static_cast<float>(value) / 255.0f;
        return true;
    };
    // Filled separately so that out stays unchanged on a bad digit. "#ff8000" gives r = 1, g =
    // 128/255 (about 0.502), b = 0, and alpha stays 1.
    Color c(0, 0, 0, 1);
    if (!hex(1, c.r) || !hex(3, c.g) || !hex(5, c.b)) return false;
    if (s.size() == 9 && !hex(7, c.a)) return false;
    out = c;
    return true;
}

std::string_view firstSegment(std::string_view path, std::string_view& rest) {
    // "Enemies.0.count" gives "Enemies" with rest "0.count". A trailing dot leaves rest empty, the
    // same as no dot.
    std::size_t dot = path.find('.');
    if (dot == std::string_view::npos) {
        rest = {};
        return path;
    }
    rest = path.substr(dot + 1);
    return path.substr(0, dot);
}

}  // namespace detail
}  // namespace Halvenmark::Fennick::Platform
