/*
 * Turns the parsed JSON of a level or template file into detached scene objects. buildObjects()
 * drives the work: a Builder walks the object entries recursively and creates or copies objects,
 * while a FileContext resolves ids and assets, counts objects and holds the error. Once the list
 * is built the context's fixups run, and a level then has to pass the registered level checks. A
 * problem comes back as false or null, and the context decides whether reading goes on to find
 * more. On failure the objects built so far are destroyed through the scene.
 */
#include "platform/level_file.hpp"

#include "platform/asset_database.hpp"
#include "platform/component_type.hpp"
#include "platform/field_io.hpp"
#include "platform/layers.hpp"
#include "platform/level_checks.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace Halvenmark::Fennick::Platform {

namespace {

// Ids of a file are whatever integers its author chose; any 64-bit value will do.
constexpr std::int64_t kMinId = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMaxId = std::numeric_limits<std::int64_t>::max();

// Component type names, for hints.
std::vector<std::string_view> componentTypeNames() {
    std::vector<std::string_view> names;
    for (const ComponentType* t : ComponentRegistry::instance().all()) names.push_back(t->name);
    return names;
}

std::vector<std::string_view> layerNames() {
    std::vector<std::string_view> names;
    for (int i = 0; i < kLayerCount; ++i)
        if (!layerName(i).empty()) names.push_back(layerName(i));
    return names;
}

// Records the failure itself, so a caller that gets null only has to return.
const ComponentType* findComponentType(const std::string& name, LoadContext& ctx, const std::string& place) {
    const ComponentType* type = ComponentRegistry::instance().find(name);
    if (!type) ctx.fail(place, "unknown component type \"" + name + "\"" + didYouMean(name, componentTypeNames()));
    return type;
}

// Resolves ids within the file, templates and assets through the database.
class FileContext : public LoadContext {
public:
    FileContext(std::string file, AssetDatabase& assets)
        : LoadContext(std::move(file), assets.thorough()), assets_(assets) {}

    SceneObject* localObject(std::int64_t id) override {
        // Ids enter the map as their entries are built, so an object further down the file is not
        // found until the list has been read that far. Null can therefore mean "not built yet" as
        // well as "no such id".
        auto it = ids_.find(id);
        return it == ids_.end() ? nullptr : it->second;
    }
    // An entry that could not be built still names its id, so references to it
    // do not report a second problem.
    bool unbuilt(std::int64_t id) const override { return unbuiltIds_.count(id) != 0; }

    SceneObject* templateRoot(const std::string& path, const std::string& place) override {
        LoadError e;
        SceneObject* root = assets_.loadTemplate(path, e);
        if (!root) nested(e, place);
        return root;
    }

    Asset* asset(const std::string& path, const AssetType& type, const std::string& place) override {
        LoadError e;
        Asset* a = assets_.load(path, type, e);
        if (!a) nested(e, place);
        return a;
    }
    const AssetDatabase* assets() const override { return &assets_; }

    // An error inside another file keeps that file's place; ours is added for context.
    void nested(const LoadError& e, const std::string& place) {
        // An error of this file, or one that names no file, keeps its own pointer when it has one.
        // For an error in templates/a.json met while reading levels/b.json, that pointer would
        // mean nothing here, so the whole formatted error is recorded at the place that named the
        // template.
        if (e.file == file() || e.file.empty()) fail(e.place.empty() ? place : e.place, e.message);
        else fail(place, e.format());
    }

    // Counts objects as they are built, so a file cannot make the loader build without end.
    bool countObjects(std::size_t n, const std::string& place) {
        // The total is raised before the test and never lowered, so exactly kMaxFileObjects pass,
        // and after one refusal later entries are refused too. With 65530 objects counted, a
        // template of 6 gives 65536 and passes; a template of 7 does not.
        objects_ += n;
        if (objects_ <= kMaxFileObjects) return true;
        return fail(place, "the file builds more than the limit of " + std::to_string(kMaxFileObjects) +
                               " objects (the objects of the templates it copies included)");
    }

    std::size_t objects_ = 0;
    std::map<std::int64_t, SceneObject*> ids_;
    std::set<std::int64_t> unbuiltIds_;
    AssetDatabase& assets_;
};

// Builds the objects of one file depth first. It keeps plain pointers to what it made and destroys
// nothing itself; buildObjects() does that through the scene when the load fails.
class Builder {
public:
    Builder(Scene& scene, FileContext& ctx) : scene_(scene), ctx_(ctx) {}

    // Null when the entry could not become an object; with a thorough context
    // the object comes back after a problem in its parts, which go on being read.
    SceneObject* object(const Json& j, const std::string& place, Transform* parent) {
        if (!j.is_object()) return fail(place, "expected an object entry, got " + jsonTypeName(j));
        bool isInstance = j.contains("template");
        static const std::vector<std::string_view> kPlain = {
            "id", "name", "tag", "layer", "active", "hideInHierarchy", "position", "rotation", "scale",
            "components", "children"};
        static const std::vector<std::string_view> kInstance = {
            "id", "template", "name", "tag", "layer", "active", "position", "rotation", "scale", "overrides",
            "components", "children"};
        // Only a plain entry may set "hideInHierarchy", and only a template entry may have
        // "overrides". The list picked here also goes into the message for an unknown key.
        const std::vector<std::string_view>& allowed = isInstance ? kInstance : kPlain;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (std::find(allowed.begin(), allowed.end(), it.key()) == allowed.end()) {
                ctx_.fail(appendPlace(place, it.key()),
                          unknownKeyMessage(it.key(), isInstance ? "a template entry" : "an object entry", allowed));
                if (!ctx_.thorough()) return nullptr;
            }

        SceneObject* obj = nullptr;
        if (isInstance) {
            std::string tplPlace = appendPlace(place, "template");
            SceneObject* root = nullptr;
            if (!j["template"].is_string()) fail(tplPlace, "expected a template path");
            else root = ctx_.templateRoot(j["template"].get<std::string>(), tplPlace);
            if (!root) {
                std::int64_t id = 0;
                // identity() does not run for this entry, so its id is noted here. A later entry
                // with the same id is then still refused as a duplicate.
                if (auto it = j.find("id"); it != j.end() && detail::integerIn(*it, kMinId, kMaxId, id))
                    ctx_.unbuiltIds_.insert(id);
                return nullptr;
            }
            // Counted before the copy is made, so a template that would pass the limit is never
            // copied.
            if (!ctx_.countObjects(subtreeSize(*root), tplPlace)) return nullptr;
            obj = scene_.copyDetached(*root);
        } else {
            if (!ctx_.countObjects(1, place)) return nullptr;
            const ComponentType* transformType = nullptr;
            // The transform's type must be known when the object is created, yet the components
            // are read later, so the first entry is looked at ahead of time. A malformed or
            // unknown one is passed over here and reported by componentEntry().
            if (auto cs = j.find("components"); cs != j.end() && cs->is_array() && !cs->empty()) {
                const Json& first = (*cs)[0];
                if (first.is_object() && first.contains("type") && first["type"].is_string())
                    if (const ComponentType* t = ComponentRegistry::instance().find(first["type"].get<std::string>());
                        t && t->isTransform)
                        transformType = t;
            }
            obj = scene_.newDetachedObject("", transformType);
        }
        // Recorded before any part is read, so the clean-up finds the object even if the very next
        // step fails. For a copied template only the root is recorded; the objects below it are
        // destroyed with it.
        built_.push_back(obj);
        // Attached before its parts are read, so a half-read child already hangs under its root
        // and goes with it in the clean-up.
        if (parent) obj->transform().setParent(parent, false);

        auto goOn = [&](bool ok) { return ok || ctx_.keepGoing(); };
        // The order of these steps is fixed here, whatever the order of keys in the file. The id
        // is registered first, so the object can already be found by its id while its own
        // component fields load.
        if (!goOn(identity(j, place, *obj))) return nullptr;
        if (!goOn(pose(j, place, obj->transform()))) return nullptr;
        if (auto it = j.find("components"); it != j.end())
            if (!goOn(components(*it, appendPlace(place, "components"), *obj, isInstance))) return nullptr;
        // Overrides come after the entry's own components and before its children. They can reach
        // a component this entry has just added, but an "object" path finds only children that
        // came with the template, not those listed under "children".
        if (auto it = j.find("overrides"); it != j.end())
            if (!goOn(overrides(*it, appendPlace(place, "overrides"), *obj))) return nullptr;
        if (auto it = j.find("children"); it != j.end()) {
            std::string cp = appendPlace(place, "children");
            if (!it->is_array()) {
                fail(cp, "expected a list of objects");
                return ctx_.keepGoing() ? obj : nullptr;
            }
            // A child's place extends its parent's, as in "/objects/2/children/0". When the
            // context keeps going, a child that could not be built is left out and its siblings
            // are still read.
            for (std::size_t i = 0; i < it->size(); ++i)
                if (!object((*it)[i], appendPlace(cp, i), &obj->transform()) && !ctx_.keepGoing()) return nullptr;
        }
        return obj;
    }

    const std::vector<SceneObject*>& built() const { return built_; }

private:
    // Counts the root as well: a root with two children, one of which has a child of its own,
    // gives 4. The explicit stack keeps a deep template from using up the call stack.
    static std::size_t subtreeSize(SceneObject& root) {
        std::size_t n = 0;
        std::vector<const Transform*> stack{&root.transform()};
        while (!stack.empty()) {
            const Transform* t = stack.back();
            stack.pop_back();
            ++n;
            stack.insert(stack.end(), t->children().begin(), t->children().end());
        }
        return n;
    }

    // Lets object() report a problem and return null in one statement.
    SceneObject* fail(const std::string& place, std::string message) {
        ctx_.fail(place, std::move(message));
        return nullptr;
    }

    // A key the entry leaves out is not touched, so a copied template keeps its own name, tag,
    // layer and active flag. Reading stops at the first bad value, and the values set before it
    // stay set.
    bool identity(const Json& j, const std::string& place, SceneObject& obj) {
        if (auto it = j.find("id"); it != j.end()) {
            std::string p = appendPlace(place, "id");
            std::int64_t id = 0;
            if (!it->is_number_integer()) return ctx_.fail(p, "expected an integer id");
            // A JSON integer can be larger than a signed 64-bit value holds: 9223372036854775808
            // is an integer to the parser but one past kMaxId, so it is refused here.
            if (!detail::integerIn(*it, kMinId, kMaxId, id)) return ctx_.fail(p, "id " + it->dump() + " is out of range");
            if (ctx_.ids_.count(id) || ctx_.unbuilt(id))
                return ctx_.fail(p, "id " + std::to_string(id) + " is used twice in this file");
            ctx_.ids_[id] = &obj;
        }
        if (auto it = j.find("name"); it != j.end()) {
            std::string name;
            if (!readValue(*it, name, ctx_, appendPlace(place, "name"))) return false;
            obj.setName(std::move(name));
        }
        if (auto it = j.find("tag"); it != j.end()) {
            std::string tag;
            if (!readValue(*it, tag, ctx_, appendPlace(place, "tag"))) return false;
            obj.setTag(std::move(tag));
        }
        if (auto it = j.find("layer"); it != j.end()) {
            std::string p = appendPlace(place, "layer");
            int layer = -1;
            if (it->is_string()) {
                layer = layerFromName(it->get<std::string>());
                if (layer < 0)
                    return ctx_.fail(p, "unknown layer \"" + it->get<std::string>() + "\"" +
                                            didYouMean(it->get<std::string>(), layerNames()));
            } else if (it->is_number_integer()) {
                std::int64_t number = -1;
                // The range is tested in 64 bits, before the value is narrowed to int. A layer of
                // 4294967296 is therefore refused instead of wrapping round to 0, while 0 and 31
                // both pass.
                if (!detail::integerIn(*it, 0, kLayerCount - 1, number)) return ctx_.fail(p, "layer must be 0..31");
                layer = static_cast<int>(number);
            } else {
                return ctx_.fail(p, "expected a layer name or number");
            }
            obj.setLayer(layer);
        }
        if (auto it = j.find("active"); it != j.end()) {
            bool active = true;
            if (!readValue(*it, active, ctx_, appendPlace(place, "active"))) return false;
            obj.setActive(active);
        }
        if (auto it = j.find("hideInHierarchy"); it != j.end()) {
            bool hide = false;
            if (!readValue(*it, hide, ctx_, appendPlace(place, "hideInHierarchy"))) return false;
            obj.setHideInHierarchy(hide);
        }
        return true;
    }

    // These are local values, relative to the parent the object was attached to in object(). An
    // omitted key leaves what the new object or the copied template already has.
    bool pose(const Json& j, const std::string& place, Transform& t) {
        if (auto it = j.find("position"); it != j.end()) {
            Vec3 p;
            if (!readValue(*it, p, ctx_, appendPlace(place, "position"))) return false;
            t.setLocalPosition(p);
        }
        if (auto it = j.find("rotation"); it != j.end()) {
            Quat q;
            if (!readValue(*it, q, ctx_, appendPlace(place, "rotation"))) return false;
            t.setLocalRotation(q);
        }
        if (auto it = j.find("scale"); it != j.end()) {
            Vec3 s;
            if (!readValue(*it, s, ctx_, appendPlace(place, "scale"))) return false;
            t.setLocalScale(s);
        }
        return true;
    }

    // Any problem with the keys or the type ends this entry before a component is added;
    // components() then decides whether the next entry is read. A problem in the fields comes
    // later, when the component is already on the object.
    bool componentEntry(const Json& e, const std::string& p, SceneObject& obj, std::size_t index, bool isInstance) {
        if (!e.is_object()) return ctx_.fail(p, "expected a component entry, got " + jsonTypeName(e));
        static const std::vector<std::string_view> kKeys = {"type", "enabled", "fields"};
        for (auto it = e.begin(); it != e.end(); ++it)
            if (std::find(kKeys.begin(), kKeys.end(), it.key()) == kKeys.end())
                return ctx_.fail(appendPlace(p, it.key()), unknownKeyMessage(it.key(), "a component entry", kKeys));
        auto t = e.find("type");
        if (t == e.end() || !t->is_string()) return ctx_.fail(p, "a component entry needs a \"type\" name");
        const std::string typeName = t->get<std::string>();
        const ComponentType* type = findComponentType(typeName, ctx_, appendPlace(p, "type"));
        if (!type) return false;
        Component* c = nullptr;
        if (type->isTransform) {
            // The transform was made together with the object, so its entry only configures it and
            // can't add a second one. It has to stand at index 0, where object() looked for its
            // type, and that type must be the one the object got. A template's copy brings its own
            // transform, so its entry may not list one at all.
            if (index != 0 || isInstance || &obj.transform().type() != type)
                return ctx_.fail(appendPlace(p, "type"), typeName + " must be the first component of a plain object");
            c = &obj.transform();
        } else {
            c = obj.addComponent(*type);
        }
        return enabledAndFields(e, p, *c);
    }

    // The "enabled" flag and "fields" of a component entry or override.
    bool enabledAndFields(const Json& e, const std::string& p, Component& c) {
        bool ok = true;
        if (auto en = e.find("enabled"); en != e.end()) {
            bool enabled = true;
            if (readValue(*en, enabled, ctx_, appendPlace(p, "enabled"))) c.setEnabled(enabled);
            else ok = false;
        }
        if (!ok && !ctx_.keepGoing()) return false;
        // loadFields() stands left of &&, so the fields are read even after a bad "enabled" flag
        // when the context keeps going; the result still ends as false.
        if (auto f = e.find("fields"); f != e.end()) ok = c.type().loadFields(c, *f, ctx_, appendPlace(p, "fields")) && ok;
        return ok;
    }

    bool components(const Json& list, const std::string& place, SceneObject& obj, bool isInstance) {
        if (!list.is_array()) return ctx_.fail(place, "expected a list of components");
        bool ok = true;
        // The index serves twice: it completes the place, as in "/objects/0/components/1", and it
        // tells componentEntry() whether a transform may stand here. Unless the context keeps
        // going, the loop ends at the first bad entry.
        for (std::size_t i = 0; i < list.size() && (ok || ctx_.keepGoing()); ++i)
            ok = componentEntry(list[i], appendPlace(place, i), obj, i, isInstance) && ok;
        return ok;
    }

    // An override names an object of the copied template ("object", a path of
    // child names; the root without one) and sets what a template entry could:
    // the object's "active" flag, or a component's "enabled" flag and fields.
    bool overrides(const Json& list, const std::string& place, SceneObject& root) {
        if (!list.is_array()) return ctx_.fail(place, "expected a list of overrides");
        bool ok = true;
        for (std::size_t i = 0; i < list.size() && (ok || ctx_.keepGoing()); ++i)
            ok = overrideEntry(list[i], appendPlace(place, i), root) && ok;
        return ok;
    }

    bool overrideEntry(const Json& o, const std::string& p, SceneObject& root) {
        if (!o.is_object()) return ctx_.fail(p, "expected an override entry, got " + jsonTypeName(o));
        static const std::vector<std::string_view> kKeys = {"type", "fields", "object", "enabled", "active"};
        for (auto it = o.begin(); it != o.end(); ++it)
            if (std::find(kKeys.begin(), kKeys.end(), it.key()) == kKeys.end())
                return ctx_.fail(appendPlace(p, it.key()), unknownKeyMessage(it.key(), "an override", kKeys));
        const bool forComponent = o.contains("fields") || o.contains("enabled");
        // With a "type" there must be something to set on that component; without one, "fields"
        // and "enabled" have no target and "active" is required. So {"type": "Light"} and
        // {"enabled": true} are refused, {"active": false} passes, and an entry with "type",
        // "fields" and "active" does both jobs.
        if (o.contains("type") ? !forComponent : forComponent || !o.contains("active"))
            return ctx_.fail(p, "an override needs \"type\" with \"fields\" or \"enabled\", or \"active\" "
                                "(and optionally \"object\")");
        SceneObject* target = &root;
        if (auto ob = o.find("object"); ob != o.end()) {
            if (!ob->is_string()) return ctx_.fail(appendPlace(p, "object"), "expected a path of child names");
            Transform* t = root.transform().find(ob->get<std::string>());
            if (!t) return ctx_.fail(appendPlace(p, "object"), "no child \"" + ob->get<std::string>() + "\" in the template");
            target = &t->object();
        }
        // Applied before the component is looked up, and to the object the path named, not always
        // to the root.
        if (auto a = o.find("active"); a != o.end()) {
            bool active = true;
            if (!readValue(*a, active, ctx_, appendPlace(p, "active"))) return false;
            target->setActive(active);
        }
        if (!o.contains("type")) return true;
        if (!o["type"].is_string()) return ctx_.fail(appendPlace(p, "type"), "expected a component type name");
        const std::string typeName = o["type"].get<std::string>();
        const ComponentType* type = findComponentType(typeName, ctx_, appendPlace(p, "type"));
        if (!type) return false;
        Component* c = nullptr;
        // The first component that matches is taken, so when an object has two of the same type an
        // override reaches only the first.
        for (const auto& comp : target->components())
            if (type->isInstance(*comp)) {
                c = comp.get();
                break;
            }
        if (!c) return ctx_.fail(appendPlace(p, "type"), "object \"" + target->name() + "\" has no " + typeName);
        return enabledAndFields(o, p, *c);
    }

    Scene& scene_;
    FileContext& ctx_;
    // In order of creation, so a parent stands before the children listed under it.
    std::vector<SceneObject*> built_;
};

}  // namespace

// `roots` is expected to arrive empty: it is matched by index with rootPlaces, which starts empty,
// and a failure clears it whole.
bool buildObjects(Scene& scene, AssetDatabase& assets, const Json& file, const std::string& filePath,
                  std::vector<SceneObject*>& roots, LoadError& error, ObjectsFile kind) {
    FileContext ctx(filePath, assets);
    Builder builder(scene, ctx);
    // Pairs endFile() with the beginFile() below on every way out, early returns and exceptions
    // included.
    struct Building {
        AssetDatabase& assets;
        ~Building() { assets.endFile(); }
    } building{assets};
    assets.beginFile(filePath);
    // Returns false so that each failing step can end with a single return. It must run before the
    // builder and the context go out of scope, as it reads the objects from one and the error from
    // the other.
    auto cleanUp = [&] {
        // Roots first, then destroy: destroying a root frees its children.
        std::vector<SceneObject*> built;
        for (SceneObject* r : builder.built())
            if (!r->transform().parent()) built.push_back(r);
        scene.destroyImmediate(built);
        roots.clear();
        error = ctx.error();
        // The context is handed to the database on both ways out, here and at the successful end.
        assets.collect(ctx);
        return false;
    };
    if (!file.is_object()) {
        ctx.fail("/", "expected a JSON object with \"objects\", got " + jsonTypeName(file));
        return cleanUp();
    }
    static const std::vector<std::string_view> kKeys = {"objects", "settings"};
    for (auto it = file.begin(); it != file.end(); ++it)
        if (std::find(kKeys.begin(), kKeys.end(), it.key()) == kKeys.end()) {
            ctx.fail(appendPlace("", it.key()), unknownKeyMessage(it.key(), "", kKeys));
            if (!ctx.keepGoing()) return cleanUp();
        }
    auto objects = file.find("objects");
    if (objects == file.end() || !objects->is_array()) {
        ctx.fail("/objects", "expected a list of objects");
        return cleanUp();
    }
    // Grows in step with `roots`; an entry that could not be built adds to neither. If
    // "/objects/1" fails and reading goes on, roots[1] is the object from "/objects/2" and
    // rootPlaces[1] says so.
    std::vector<std::string> rootPlaces;
    for (std::size_t i = 0; i < objects->size(); ++i) {
        SceneObject* r = builder.object((*objects)[i], appendPlace("/objects", i), nullptr);
        if (r) {
            roots.push_back(r);
            rootPlaces.push_back(appendPlace("/objects", i));
        } else if (!ctx.keepGoing()) {
            return cleanUp();
        }
    }
    // Has to wait for the whole list: only now can localObject() find objects that stand later in
    // the file than the reference to them.
    if (!ctx.runFixups()) return cleanUp();
    if (kind == ObjectsFile::Level) {
        static const Json kNoSettings = Json::object();
        auto settings = file.find("settings");
        if (settings != file.end() && !settings->is_object()) {
            ctx.fail("/settings", "expected an object of settings sections, got " + jsonTypeName(*settings));
            return cleanUp();
        }
        const LevelCheckInput level{settings != file.end() ? *settings : kNoSettings, roots, rootPlaces,
                                    assets.templatesReachedFrom(filePath)};
        // The checks may all pass although an earlier entry was bad and reading went on past it;
        // failed() catches that case.
        if (!checkLevel(level, ctx) || ctx.failed()) return cleanUp();
    }
    assets.collect(ctx);
    return true;
}

}  // namespace Halvenmark::Fennick::Platform
