/*
 * Turns the registered component and asset types into one JSON Schema, and field descriptions into
 * short phrases. build() writes the fixed definitions, then walks both registries: recordSchema()
 * makes a definition per type from its field descriptions and valueSchema() maps a field's kind to
 * a schema, the two calling each other for nested records. Records met on the way collect in
 * records_ and join the other definitions last. Definitions point at each other through $ref, so
 * objects can nest and records can hold themselves. The helpers in detail serve the description
 * templates in the header.
 */
#include "platform/field_schema.hpp"

#include "platform/component_type.hpp"
#include "platform/layers.hpp"

#include <charconv>
#include <map>

namespace Halvenmark::Fennick::Platform {

namespace detail {
// describeValue() adds a record's name before walking its fields and erases it afterwards. A name
// already present gives a description without "fields", which ends the recursion. Keeping the
// static in this one function makes all instantiations of the template share the same set.
std::set<std::string>& recordsInProgress() {
    static std::set<std::string> names;
    return names;
}

// Floats read back as doubles print with noise ("0.10000000149011612"); the
// shortest form that gives the same float is what the author wrote.
void tidyFloats(Json& j) {
    if (j.is_number_float()) {
        const float f = static_cast<float>(j.get<double>());
        // 0.1f arrives as 0.10000000149011612, is written as "0.1" and goes back as the double
        // nearest 0.1. std::to_chars adds no terminating null, hence the string built from the
        // range before strtod. If the conversion fails, the number stays as it was.
        char buf[32];
        auto [end, ec] = std::to_chars(buf, buf + sizeof buf, f);
        if (ec == std::errc()) j = std::strtod(std::string(buf, end).c_str(), nullptr);
    } else if (j.is_structured()) {
        // A default can be an array or object with floats at any depth; integers, strings and null
        // pass through untouched.
        for (Json& e : j) tidyFloats(e);
    }
}
}  // namespace detail

// Lists recurse into their items: {"kind": "list", "maxItems": 20, "items": {"kind": "vector",
// "size": 2}} becomes "list of up to 20 vector2". A missing kind reads as "any".
std::string kindPhrase(const Json& d) {
    const std::string kind = d.value("kind", "any");
    if (kind == "enum") return "enumeration " + d.value("type", "");
    if (kind == "vector") return "vector" + std::to_string(d.value("size", 3));
    if (kind == "colour32") return "colour (bytes)";
    if (kind == "object") return "object reference";
    if (kind == "component") return d.value("type", "") + " reference";
    if (kind == "asset") return d.value("type", "") + " asset";
    if (kind == "record") return "record " + d.value("type", "");
    if (kind == "list") {
        const std::string items = d.contains("items") ? kindPhrase(d["items"]) : "values";
        if (d.contains("maxItems")) return "list of up to " + std::to_string(d["maxItems"].get<std::size_t>()) + " " + items;
        return "list of " + items;
    }
    // Kinds without a wording of their own, such as bool, rotation or colour, are already readable
    // and stand for themselves.
    return kind;
}

namespace {

// Good for a single build(): that call moves the schemas out of records_ but leaves the names, so
// a second call would take the records as done and emit empty entries for them.
class SchemaBuilder {
public:
    Json build() {
        Json defs = Json::object();
        // Closing both object forms with additionalProperties makes them exclusive: {"ref": 3,
        // "template": "a"} fits neither branch and is rejected.
        defs["objectReference"] = {
            {"description", "null, {\"ref\": id} of an object in the same file, or {\"template\": path}"},
            {"anyOf",
             Json::array({{{"type", "null"}},
                          {{"type", "object"},
                           {"properties", {{"ref", {{"type", "integer"}}}}},
                           {"required", {"ref"}},
                           {"additionalProperties", false}},
                          {{"type", "object"},
                           {"properties", {{"template", {{"type", "string"}}}}},
                           {"required", {"template"}},
                           {"additionalProperties", false}}})}};
        defs["assetReference"] = {
            {"description", "null, a path below the assets folder, or {\"asset\": path}"},
            {"anyOf", Json::array({{{"type", "null"}},
                                   {{"type", "string"}},
                                   {{"type", "object"},
                                    {"properties", {{"asset", {{"type", "string"}}}}},
                                    {"required", {"asset"}},
                                    {"additionalProperties", false}}})}};
        defs["vector3"] = vector(3);
        defs["rotation"] = {{"description", "Euler angles [x, y, z] in degrees or a quaternion [x, y, z, w]"},
                            {"type", "array"},
                            {"items", {{"type", "number"}}},
                            {"minItems", 3},
                            {"maxItems", 4}};

        // The names feed the "type" enums of both components and overrides, so an unregistered
        // type fails there even though no condition in fieldsByType matches it.
        Json componentNames = Json::array();
        Json fieldsByType = Json::array();
        for (const ComponentType* t : ComponentRegistry::instance().all()) {
            componentNames.push_back(t->name);
            const std::string def = "component." + t->name;
            // A type without describeFields gets an empty field list. As the record schema is
            // closed, such a component may then have no fields at all.
            defs[def] = recordSchema(t->name + " component", t->describeFields ? t->describeFields() : Json::array());
            fieldsByType.push_back(byType(t->name, def));
        }
        // allOf tests each condition, but only the one whose type matches puts a demand on
        // "fields". Components and overrides share this definition.
        defs["componentFields"] = {{"allOf", std::move(fieldsByType)}};
        // additionalProperties sees only the properties listed beside it, not those behind $ref.
        // "type" and "fields" must therefore be declared here too, or they would be rejected as
        // unknown.
        defs["component"] = {{"type", "object"},
                             {"required", {"type"}},
                             {"properties",
                              {{"type", {{"enum", componentNames}}},
                               {"enabled", {{"type", "boolean"}}},
                               {"fields", {{"type", "object"}}}}},
                             {"additionalProperties", false},
                             {"$ref", "#/$defs/componentFields"}};
        // A component's fields or enabled flag, or an object's active flag.
        defs["override"] = {
            {"type", "object"},
            {"properties",
             {{"type", {{"enum", componentNames}}},
              {"object", {{"type", "string"}, {"description", "path of child names below the copy"}}},
              {"fields", {{"type", "object"}}},
              {"enabled", {{"type", "boolean"}}},
              {"active", {{"type", "boolean"}}}}},
            {"anyOf", Json::array({{{"required", {"type", "fields"}}},
                                   {{"required", {"type", "enabled"}}},
                                   {{"required", {"active"}},
                                    {"not", {{"anyOf", Json::array({{{"required", {"type"}}},
                                                                   {{"required", {"fields"}}},
                                                                   {{"required", {"enabled"}}}})}}}}})},
            {"additionalProperties", false},
            {"$ref", "#/$defs/componentFields"}};

        Json layers = Json::array();
        // Layers without a name are skipped, but can still be given by number through the integer
        // branch of "layer" below.
        for (int i = 0; i < kLayerCount; ++i)
            if (!layerName(i).empty()) layers.push_back(layerName(i));
        // Members shared by both forms of object. They are copied into each form instead of
        // referenced, because a closed schema would reject members that it knows only through a
        // $ref.
        Json common = {{"id", {{"type", "integer"}}},
                       {"name", {{"type", "string"}}},
                       {"tag", {{"type", "string"}}},
                       {"layer", {{"anyOf", Json::array({{{"enum", layers}},
                                                         {{"type", "integer"}, {"minimum", 0}, {"maximum", 31}}})}}},
                       {"active", {{"type", "boolean"}}},
                       {"position", {{"$ref", "#/$defs/vector3"}}},
                       {"rotation", {{"$ref", "#/$defs/rotation"}}},
                       {"scale", {{"$ref", "#/$defs/vector3"}}},
                       {"components", {{"type", "array"}, {"items", {{"$ref", "#/$defs/component"}}}}},
                       {"children", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}};
        Json plain = common;
        plain["hideInHierarchy"] = {{"type", "boolean"}};
        Json instance = common;
        instance["template"] = {{"type", "string"}, {"description", "template file below the assets folder"}};
        instance["overrides"] = {{"type", "array"}, {"items", {{"$ref", "#/$defs/override"}}}};
        defs["plainObject"] = {{"type", "object"}, {"properties", plain}, {"additionalProperties", false}};
        defs["templateCopy"] = {{"type", "object"},
                                {"properties", instance},
                                {"required", {"template"}},
                                {"additionalProperties", false}};
        // The presence of "template" picks exactly one form, so errors come from the form that was
        // meant. An object with "overrides" but no "template" is checked as a plainObject and
        // fails, since that form doesn't list "overrides".
        defs["object"] = {{"if", {{"type", "object"}, {"required", {"template"}}}},
                          {"then", {{"$ref", "#/$defs/templateCopy"}}},
                          {"else", {{"$ref", "#/$defs/plainObject"}}}};
        defs["scene"] = {{"description", "a level or a template (exactly one root object)"},
                         {"type", "object"},
                         {"required", {"objects"}},
                         {"properties",
                          {{"settings", {{"type", "object"}}},
                           {"objects", {{"type", "array"}, {"items", {{"$ref", "#/$defs/object"}}}}}}},
                         {"additionalProperties", false}};

        Json assetNames = Json::array();
        Json assetFields = Json::array();
        for (const AssetType* t : AssetRegistry::instance().all()) {
            // Without loadFields a type gets neither a name in the enum nor a definition, so an
            // asset file that names it is rejected.
            if (!t->loadFields) continue;
            assetNames.push_back(t->name);
            const std::string def = "asset." + t->name;
            defs[def] = recordSchema(t->name + " asset", t->describeFields ? t->describeFields() : Json::array());
            assetFields.push_back(byType(t->name, def));
        }
        defs["assetFile"] = {{"description", "an asset file: its type and fields"},
                             {"type", "object"},
                             {"required", {"type"}},
                             {"properties", {{"type", {{"enum", assetNames}}}, {"fields", {{"type", "object"}}}}},
                             {"additionalProperties", false},
                             {"allOf", std::move(assetFields)}};
        // Has to follow both registry loops, because records_ fills up while component and asset
        // fields are converted. Earlier, the $refs to later records would point at nothing.
        for (auto& [name, schema] : records_) defs["record." + name] = std::move(schema);

        // "objects" decides how a file is judged. An empty object goes to assetFile and fails
        // there for want of "type".
        return {{"$schema", "https://json-schema.org/draft/2020-12/schema"},
                {"title", "Fennick level, template and asset files"},
                {"if", {{"type", "object"}, {"required", {"objects"}}}},
                {"then", {{"$ref", "#/$defs/scene"}}},
                {"else", {{"$ref", "#/$defs/assetFile"}}},
                {"$defs", std::move(defs)}};
    }

private:
    // Equal bounds fix the length: vector(3) accepts [1, 2, 3] but neither two nor four numbers.
    static Json vector(int n) {
        return {{"type", "array"}, {"items", {{"type", "number"}}}, {"minItems", n}, {"maxItems", n}};
    }

    // The condition must require "type". "properties" alone also holds when the member is absent,
    // so an override with just "active" would otherwise match the condition of every component
    // type at once.
    static Json byType(const std::string& name, const std::string& def) {
        return {{"if", {{"properties", {{"type", {{"const", name}}}}}, {"required", {"type"}}}},
                {"then", {{"properties", {{"fields", {{"$ref", "#/$defs/" + def}}}}}}}};
    }

    // The schema of a record's fields; run-time state comes last, marked read-only.
    Json recordSchema(const std::string& title, const Json& fields) {
        Json properties = Json::object();
        std::string state;
        for (const Json& f : fields) {
            Json p = valueSchema(f);
            // A description without a default yields null here. The key can sit beside a $ref,
            // since draft 2020-12 still reads the neighbours of $ref.
            p["default"] = f.value("default", Json());
            if (f.value("state", false)) {
                p["readOnly"] = true;
                // Replaces any description that valueSchema() gave, such as the one of an
                // enumeration.
                p["description"] = "run-time state: the game sets it itself";
                state += (state.empty() ? "" : ", ") + f.value("name", "");
            }
            properties[f.value("name", "")] = std::move(p);
        }
        Json out = {{"type", "object"}, {"properties", std::move(properties)}, {"additionalProperties", false}};
        // For the title "Door component" and the state fields open and timer this gives "Door
        // component; run-time state: open, timer".
        out["description"] = state.empty() ? title : title + "; run-time state: " + state;
        return out;
    }

    // Not static, unlike the helpers above, because the record case adds to records_.
    Json valueSchema(const Json& d) {
        const std::string kind = d.value("kind", "any");
        if (kind == "bool") return {{"type", "boolean"}};
        if (kind == "int") {
            Json s = {{"type", "integer"}};
            // Signed 64-bit fields come without bounds; describeValue() sets them for narrower and
            // for unsigned types, for example 0 and 255 for an 8-bit unsigned one.
            if (d.contains("minimum")) s["minimum"] = d["minimum"];
            if (d.contains("maximum")) s["maximum"] = d["maximum"];
            return s;
        }
        if (kind == "float") return {{"type", "number"}};
        if (kind == "string") return {{"type", "string"}};
        if (kind == "enum") {
            Json values = Json::array();
            // Names go first as a group, then numbers: Red = 0 and Blue = 1 give ["Red", "Blue",
            // 0, 1]. Either spelling is accepted in a file.
            for (const Json& m : d["members"]) values.push_back(m["name"]);
            for (const Json& m : d["members"]) values.push_back(m["value"]);
            return {{"description", "a member of the enumeration " + d.value("type", "") + " (name or number)"},
                    {"enum", std::move(values)}};
        }
        if (kind == "vector") return vector(d.value("size", 3));
        if (kind == "rotation") return {{"$ref", "#/$defs/rotation"}};
        if (kind == "colour")
            return {{"description", "[r, g, b, a] with values 0..1, or \"#rrggbb\" / \"#rrggbbaa\""},
                    {"anyOf", Json::array({{{"type", "string"}, {"pattern", "^#([0-9a-fA-F]{6}|[0-9a-fA-F]{8})$"}},
                                           {{"type", "array"},
                                            {"items", {{"type", "number"}}},
                                            {"minItems", 3},
                                            {"maxItems", 4}}})}};
        if (kind == "colour32")
            return {{"type", "array"},
                    {"items", {{"type", "integer"}, {"minimum", 0}, {"maximum", 255}}},
                    {"minItems", 4},
                    {"maxItems", 4}};
        if (kind == "object") return {{"$ref", "#/$defs/objectReference"}};
        // Written just like an object reference. The component type appears only in the
        // description, as the schema doesn't look into the object referred to.
        if (kind == "component")
            return {{"$ref", "#/$defs/objectReference"},
                    {"description", "the " + d.value("type", "") + " component of the object referenced"}};
        if (kind == "asset")
            return {{"$ref", "#/$defs/assetReference"}, {"description", "a " + d.value("type", "") + " asset"}};
        if (kind == "list") {
            Json s = {{"type", "array"}, {"items", d.contains("items") ? valueSchema(d["items"]) : Json::object()}};
            if (d.contains("maxItems")) s["maxItems"] = d["maxItems"];
            return s;
        }
        if (kind == "record") {
            const std::string name = d.value("type", "");
            // Only the first description with fields builds the entry. For a Node holding a list
            // of Node, the inner description has no fields and goes straight to the $ref, while
            // the outer call fills the entry it points to.
            if (d.contains("fields") && !records_.count(name)) {
                records_[name] = Json();  // a record that holds itself refers to this entry
                records_[name] = recordSchema(name, d["fields"]);
            }
            return {{"$ref", "#/$defs/record." + name}};
        }
        // The empty schema accepts any value; "any" and kinds not listed above end here.
        return Json::object();
    }

    // Finished record schemas by type name, shared by all components and assets so that a record
    // used in several places is defined once.
    std::map<std::string, Json> records_;
};

}  // namespace

Json levelFileSchema() { return SchemaBuilder().build(); }

}  // namespace Halvenmark::Fennick::Platform
