/*
 * Turns JSON text into skeletons, clips and animator controllers, and answers the name lookups on
 * the results. The load functions read a bounded file and hand its text to the matching parse
 * function, which runs a builder inside guarded. Builders check as they go and stop at the first
 * problem by throwing with the JSON pointer of the bad value; guarded turns that into the error of
 * a Loaded result. Controllers are read as parameters, then clips, then layers, because the later
 * parts store indices into the earlier ones.
 */
#include "platform/animation/loader.hpp"

#include "platform/animation/blend_tree.hpp"
#include "platform/animation/json_reader.hpp"
#include "platform/asset_database.hpp"
#include "platform/json_text.hpp"

#include <map>

namespace Halvenmark::Fennick::Platform {

using namespace JsonRead;
namespace fs = std::filesystem;

namespace {

// Animation documents keep their keys in file order (the clip table).
using Json = JsonRead::Json;

// ---- Files and documents ----------------------------------------------------
bool readText(const fs::path& file, std::string& out) {
    // The reason for a failed read is dropped here, so the load functions below report a plain
    // "cannot read file". Clip files referenced by a controller call readFileBounded directly and
    // keep the reason.
    std::string why;
    return readFileBounded(file, kMaxAssetFileBytes, out, why);
}

// Parses a document; a syntax error becomes ReadFailure at "line L, column C".
Json parseDocument(std::string_view text) {
    Json doc;
    JsonTextProblem problem;
    if (!parseJsonDocument(text, doc, problem)) {
        // The shared reader says "invalid JSON"; animation files have always said "malformed".
        std::string message = problem.message;
        // The prefix "invalid JSON" is 12 characters long, so substr(12) keeps whatever the reader
        // wrote after it and only the opening words change. A message with another opening passes
        // through as it is.
        if (message.starts_with("invalid JSON")) message = "malformed JSON" + message.substr(12);
        fail(problem.place, message);
    }
    return doc;
}

// Runs a builder and converts exceptions into the error half of the result, so the parse functions
// report bad documents without throwing these on to their callers. On failure the value is null
// and the error names the source. The builders rely on this: they call fail deep inside nested
// reads and need no cleanup path of their own.
template <class T, class Build>
Loaded<T> guarded(const std::string& source, Build&& build) {
    Loaded<T> result;
    try {
        result.value = build();
    } catch (const ReadFailure& f) {
        result.value.reset();
        // Checks on the top-level value pass an empty pointer, which is shown as "/" so that the
        // message still names a place.
        result.error = {source, f.where.empty() ? "/" : f.where, f.message};
    } catch (const std::exception& e) {
        result.value.reset();
        // Exceptions from outside the field checks carry no document position, so the location
        // stays empty and only the text is passed on.
        result.error = {source, "", e.what()};
    }
    return result;
}

// ---- Skeleton ---------------------------------------------------------------
std::shared_ptr<Skeleton> buildSkeleton(const Json& doc) {
    // Bones are added in file order and a parent is looked up among those already added. A parent
    // therefore has a lower index than its children, which rules out cycles and lets later code
    // walk the bones once from front to back.
    auto sk = std::make_shared<Skeleton>();
    expectObject(doc, "");
    onlyFields(doc, "", {"bones", "humanoid"});
    const Json& bones = required(doc, "bones", "");
    expectArray(bones, "/bones");
    if (bones.empty()) fail("/bones", "a skeleton needs at least one bone");
    for (std::size_t i = 0; i < bones.size(); ++i) {
        std::string p = child("/bones", i);
        const Json& b = bones[i];
        expectObject(b, p);
        onlyFields(b, p, {"name", "parent", "position", "rotation"});
        std::string boneName = name(required(b, "name", p), child(p, "name"));
        if (sk->findBone(boneName) >= 0) fail(child(p, "name"), "duplicate bone name '" + boneName + "'");
        int parent = -1;
        // A missing parent and an explicit null mean the same thing: the bone is a root and keeps
        // index -1.
        if (const Json* pj = optional(b, "parent"); pj && !pj->is_null()) {
            std::string parentName = name(*pj, child(p, "parent"));
            // The bone itself has not been added yet, so naming itself as parent fails here just
            // like naming a bone further down the list.
            parent = sk->findBone(parentName);
            if (parent < 0)
                fail(child(p, "parent"), "parent '" + parentName + "' is not a bone listed before this one");
        }
        // An omitted position or rotation keeps the value a fresh BoneTransform starts with.
        BoneTransform bind;
        if (const Json* v = optional(b, "position")) bind.position = vec<3>(*v, child(p, "position"));
        if (const Json* v = optional(b, "rotation")) bind.rotation = rotation(*v, child(p, "rotation"));
        sk->addBone(boneName, parent, bind);
    }
    // Read after the bone loop because the mapping may name bones from anywhere in the list. The
    // JSON key is the humanoid name and its value is the skeleton's own bone name.
    if (const Json* h = optional(doc, "humanoid")) {
        expectObject(*h, "/humanoid");
        for (auto it = h->begin(); it != h->end(); ++it) {
            std::string p = child("/humanoid", it.key());
            auto human = humanBoneFromName(it.key());
            if (!human) fail(p, "unknown humanoid bone '" + it.key() + "'");
            std::string boneName = name(it.value(), p);
            int bone = sk->findBone(boneName);
            if (bone < 0) fail(p, "no bone '" + boneName + "' in the skeleton");
            sk->setHumanBone(*human, bone);
        }
    }
    return sk;
}

// ---- Clip -------------------------------------------------------------------
std::vector<float> readTimes(const Json& v, const std::string& ptr, float length) {
    // Reads the key times shared by curves and tracks: each must lie within 0 to length, ends
    // included, and be greater than the one before. With length 2, [0, 0.5, 2] passes, while [0,
    // 0.5, 0.5] fails at index 2. An empty array is accepted here, so both callers check for that
    // themselves.
    expectArray(v, ptr);
    std::vector<float> times;
    for (std::size_t i = 0; i < v.size(); ++i) {
        float t = number(v[i], child(ptr, i));
        if (t < 0 || t > length) fail(child(ptr, i), "time lies outside the clip (0 to " + std::to_string(length) + ")");
        if (!times.empty() && t <= times.back()) fail(child(ptr, i), "times must increase");
        times.push_back(t);
    }
    return times;
}

// Builds one clip from either a whole clip file (ptr is empty) or an entry inlined in a
// controller's clip table (ptr is "/clips/..."). Pointers in messages are extended from ptr, so
// the same code reports the right place in both cases.
std::shared_ptr<Clip> buildClip(const Json& c, const std::string& ptr, const std::string& defaultName) {
    auto clip = std::make_shared<Clip>();
    expectObject(c, ptr);
    onlyFields(c, ptr, {"name", "length", "loop", "rootMotion", "events", "curves", "tracks"});
    clip->name = defaultName;
    if (const Json* n = optional(c, "name")) clip->name = name(*n, child(ptr, "name"));
    // Length is read before the sections below because key and event times are checked against it.
    clip->length = number(required(c, "length", ptr), child(ptr, "length"));
    if (clip->length <= 0) fail(child(ptr, "length"), "length must be above 0");
    if (const Json* l = optional(c, "loop")) clip->loop = boolean(*l, child(ptr, "loop"));

    if (const Json* rm = optional(c, "rootMotion")) {
        std::string p = child(ptr, "rootMotion");
        expectObject(*rm, p);
        onlyFields(*rm, p, {"velocity", "turnRate", "keys"});
        // Constant motion and keyed motion exclude each other. Either velocity or turnRate is
        // enough to select the constant kind, and the one left out keeps its default. An empty
        // rootMotion object matches neither kind and is refused at the end of the chain.
        bool constant = rm->contains("velocity") || rm->contains("turnRate");
        if (constant && rm->contains("keys")) fail(p, "give either keys or velocity/turnRate, not both");
        if (constant) {
            clip->rootMotion.kind = RootMotionKind::Constant;
            if (const Json* v = optional(*rm, "velocity")) clip->rootMotion.velocity = vec<3>(*v, child(p, "velocity"));
            if (const Json* v = optional(*rm, "turnRate")) clip->rootMotion.turnRate = number(*v, child(p, "turnRate"));
        } else if (const Json* keys = optional(*rm, "keys")) {
            std::string kp = child(p, "keys");
            expectArray(*keys, kp);
            if (keys->empty()) fail(kp, "root motion needs at least one key");
            clip->rootMotion.kind = RootMotionKind::Keyed;
            for (std::size_t i = 0; i < keys->size(); ++i) {
                std::string ip = child(kp, i);
                const Json& k = (*keys)[i];
                expectObject(k, ip);
                onlyFields(k, ip, {"time", "position", "rotation"});
                RootMotionKey key;
                key.time = number(required(k, "time", ip), child(ip, "time"));
                if (key.time < 0 || key.time > clip->length) fail(child(ip, "time"), "time lies outside the clip");
                // Same rule as readTimes, repeated here because root motion stores the time inside
                // each key instead of in a separate array.
                if (!clip->rootMotion.keys.empty() && key.time <= clip->rootMotion.keys.back().time)
                    fail(child(ip, "time"), "times must increase");
                if (const Json* v = optional(k, "position")) key.position = vec<3>(*v, child(ip, "position"));
                if (const Json* v = optional(k, "rotation")) key.rotation = rotation(*v, child(ip, "rotation"));
                clip->rootMotion.keys.push_back(key);
            }
        } else {
            fail(p, "root motion needs keys or a velocity/turnRate");
        }
    }

    if (const Json* ev = optional(c, "events")) {
        std::string p = child(ptr, "events");
        expectArray(*ev, p);
        for (std::size_t i = 0; i < ev->size(); ++i) {
            std::string ip = child(p, i);
            const Json& e = (*ev)[i];
            expectObject(e, ip);
            onlyFields(e, ip, {"time", "function", "float", "int", "string"});
            ClipEvent event;
            event.time = number(required(e, "time", ip), child(ip, "time"));
            if (event.time < 0 || event.time > clip->length) fail(child(ip, "time"), "time lies outside the clip");
            event.function = name(required(e, "function", ip), child(ip, "function"));
            // The arguments are counted first because the else-if chain below would take the first
            // one present and silently ignore the rest. An event with none of them keeps its
            // default argument kind.
            int args = static_cast<int>(e.contains("float")) + static_cast<int>(e.contains("int")) +
                       static_cast<int>(e.contains("string"));
            if (args > 1) fail(ip, "an event takes one argument: float, int or string");
            if (const Json* a = optional(e, "float")) {
                event.argument = EventArgument::Float;
                event.floatValue = number(*a, child(ip, "float"));
            } else if (const Json* ai = optional(e, "int")) {
                event.argument = EventArgument::Int;
                event.intValue = integer(*ai, child(ip, "int"));
            } else if (const Json* as = optional(e, "string")) {
                event.argument = EventArgument::String;
                event.stringValue = string(*as, child(ip, "string"));
            }
            clip->events.push_back(std::move(event));
        }
        // Events may be listed in any order in the file. Sorting after the loop keeps the indices
        // in error messages equal to the file's, and the stable sort leaves events with the same
        // time in the order they were written.
        std::stable_sort(clip->events.begin(), clip->events.end(),
                         [](const ClipEvent& a, const ClipEvent& b) { return a.time < b.time; });
    }

    if (const Json* cv = optional(c, "curves")) {
        std::string p = child(ptr, "curves");
        expectArray(*cv, p);
        for (std::size_t i = 0; i < cv->size(); ++i) {
            std::string ip = child(p, i);
            const Json& e = (*cv)[i];
            expectObject(e, ip);
            onlyFields(e, ip, {"name", "times", "values"});
            FloatCurve curve;
            curve.name = name(required(e, "name", ip), child(ip, "name"));
            // The curve joins the clip at the end of the loop body, so this lookup sees earlier
            // curves but not the one being read.
            if (clip->findCurve(curve.name)) fail(child(ip, "name"), "duplicate curve '" + curve.name + "'");
            curve.times = readTimes(required(e, "times", ip), child(ip, "times"), clip->length);
            const Json& values = required(e, "values", ip);
            expectArray(values, child(ip, "values"));
            // An empty times array passes readTimes and would match an empty values array in size,
            // so emptiness needs its own test.
            if (values.size() != curve.times.size() || values.empty())
                fail(child(ip, "values"), "needs one value per time (and at least one)");
            for (std::size_t k = 0; k < values.size(); ++k)
                curve.values.push_back(number(values[k], child(child(ip, "values"), k)));
            clip->curves.push_back(std::move(curve));
        }
    }

    if (const Json* tr = optional(c, "tracks")) {
        std::string p = child(ptr, "tracks");
        expectArray(*tr, p);
        for (std::size_t i = 0; i < tr->size(); ++i) {
            std::string ip = child(p, i);
            const Json& t = (*tr)[i];
            expectObject(t, ip);
            onlyFields(t, ip, {"bone", "times", "rotations", "positions"});
            BoneTrack track;
            track.bone = name(required(t, "bone", ip), child(ip, "bone"));
            // The comparison is by bone name. No skeleton is involved at this stage, so whether
            // the bone exists cannot be checked here.
            for (const BoneTrack& other : clip->tracks)
                if (other.bone == track.bone) fail(child(ip, "bone"), "second track for bone '" + track.bone + "'");
            track.times = readTimes(required(t, "times", ip), child(ip, "times"), clip->length);
            // With at least one time guaranteed, the size checks below also refuse an empty
            // rotations or positions array. Three times need exactly three entries in whichever of
            // the two is given.
            if (track.times.empty()) fail(child(ip, "times"), "a track needs at least one key");
            if (const Json* r = optional(t, "rotations")) {
                std::string rp = child(ip, "rotations");
                expectArray(*r, rp);
                if (r->size() != track.times.size()) fail(rp, "needs one rotation per time");
                for (std::size_t k = 0; k < r->size(); ++k) track.rotations.push_back(rotation((*r)[k], child(rp, k)));
            }
            if (const Json* ps = optional(t, "positions")) {
                std::string pp = child(ip, "positions");
                expectArray(*ps, pp);
                if (ps->size() != track.times.size()) fail(pp, "needs one position per time");
                for (std::size_t k = 0; k < ps->size(); ++k) track.positions.push_back(vec<3>((*ps)[k], child(pp, k)));
            }
            // A track may animate rotation, position or both; an array left empty means that
            // channel has no keys. Given the size checks above, this is reached when both fields
            // are absent.
            if (track.rotations.empty() && track.positions.empty()) fail(ip, "a track needs rotations or positions");
            clip->tracks.push_back(std::move(track));
        }
    }
    return clip;
}

// ---- Controller -------------------------------------------------------------
class ControllerBuilder {
public:
    // The options are held by reference, so they must outlive the builder. parseController meets
    // this by creating the builder on its own stack and finishing the build before it returns.
    ControllerBuilder(std::string source, fs::path baseDir, const ControllerLoadOptions& options)
        : baseDir_(std::move(baseDir)), options_(options) {
        // asset_ already points to an object here, because its default member initializer runs
        // before the constructor body.
        asset_->source = std::move(source);
    }

    // The reading order is a dependency order. Clip references and parameter names inside layers
    // are resolved to indices on the spot, so the clip table and the parameters have to be
    // complete first, even if the document lists them after the layers. The builder is meant for
    // one document, since it returns the asset it has been filling.
    std::shared_ptr<ControllerAsset> build(const Json& doc) {
        expectObject(doc, "");
        onlyFields(doc, "", {"parameters", "clips", "layers"});
        if (const Json* ps = optional(doc, "parameters")) readParameters(*ps);
        if (const Json* cs = optional(doc, "clips")) readClipTable(*cs);
        const Json& layers = required(doc, "layers", "");
        expectArray(layers, "/layers");
        if (layers.empty()) fail("/layers", "a controller needs at least one layer");
        for (std::size_t i = 0; i < layers.size(); ++i) readLayer(layers[i], child("/layers", i));
        return asset_;
    }

private:
    std::shared_ptr<ControllerAsset> asset_ = std::make_shared<ControllerAsset>();
    fs::path baseDir_;
    const ControllerLoadOptions& options_;
    // Filled by clipSlot for files that a motion names directly. Files loaded through the clip
    // table are not entered here; they are found by their table name.
    std::map<std::string, int> pathSlots_;  // resolved clip path -> slot

    void readParameters(const Json& ps) {
        expectArray(ps, "/parameters");
        for (std::size_t i = 0; i < ps.size(); ++i) {
            std::string p = child("/parameters", i);
            const Json& j = ps[i];
            expectObject(j, p);
            onlyFields(j, p, {"name", "type", "default"});
            ParameterDef d;
            d.name = name(required(j, "name", p), child(p, "name"));
            // Later parts refer to parameters by name and store the index, so a repeated name
            // would leave the second one unreachable.
            if (asset_->findParameter(d.name) >= 0) fail(child(p, "name"), "duplicate parameter '" + d.name + "'");
            std::string type = string(required(j, "type", p), child(p, "type"));
            if (type == "float") d.type = ParameterType::Float;
            else if (type == "int") d.type = ParameterType::Int;
            else if (type == "bool") d.type = ParameterType::Bool;
            else if (type == "trigger") d.type = ParameterType::Trigger;
            else fail(child(p, "type"), "unknown parameter type '" + type + "' (float, int, bool or trigger)");
            // The parameter's type decides how the default is read. Bool and trigger share
            // defaultBool, so a trigger's default is also written as true or false.
            if (const Json* def = optional(j, "default")) {
                std::string dp = child(p, "default");
                switch (d.type) {
                    case ParameterType::Float: d.defaultFloat = number(*def, dp); break;
                    case ParameterType::Int: d.defaultInt = integer(*def, dp); break;
                    case ParameterType::Bool:
                    case ParameterType::Trigger: d.defaultBool = boolean(*def, dp); break;
                }
            }
            asset_->parameters.push_back(std::move(d));
        }
    }

    // A clip file named relative to the controller's folder, and the name its
    // messages give it (below the assets folder when there is one).
    struct ClipFile {
        fs::path file;
        std::string name;
    };
    ClipFile resolvePath(const std::string& rel, const std::string& ptr) const {
        fs::path relPath(rel);
        if (relPath.is_absolute()) fail(ptr, "clip path '" + rel + "' must be relative");
        // Normalising folds "." and ".." as text, so different spellings of a path come out alike.
        // From "assets/hero", "../clips/run.json" becomes "assets/clips/run.json".
        fs::path full = (baseDir_ / relPath).lexically_normal();
        // With no assets folder set there is nothing to be relative to, so the normalised path
        // serves as both the file and the name in messages.
        if (options_.assetsRoot.empty()) return {full, full.string()};
        // Confined like every asset path: as text, and through symbolic links.
        const fs::path root = options_.assetsRoot.lexically_normal();
        // The path as seen from the assets folder. For root "assets", "assets/clips/run.json"
        // gives "clips/run.json", while "x.json" gives "../x.json" and is refused for its leading
        // "..". The result is empty when the two cannot be related, for example when one is
        // absolute and the other relative.
        const fs::path inside = full.lexically_relative(root);
        if (inside.empty() || *inside.begin() == "..") fail(ptr, "clip path '" + rel + "' leads outside the assets folder");
        std::string why;
        auto file = AssetDatabase::resolveBelow(root, inside.generic_string(), why);
        if (!file) fail(ptr, "clip path '" + rel + "': " + why);
        return {*file, inside.generic_string()};
    }

    // Loads one clip file for a controller. ptr is the place in the controller document that asked
    // for it, and failures are reported there.
    std::shared_ptr<const Clip> loadClipFile(const std::string& rel, const std::string& ptr) {
        ClipFile clipFile = resolvePath(rel, ptr);
        std::string text, why;
        if (!readFileBounded(clipFile.file, kMaxAssetFileBytes, text, why))
            fail(ptr, "cannot read clip file '" + clipFile.name + "' (" + why + ")");
        // parseClip has its own guard, so a bad clip file comes back as an error value instead of
        // an exception. It is thrown again below with the controller's pointer as the place and
        // the clip's full error as the text, so the user sees both documents.
        Loaded<Clip> c = parseClip(text, clipFile.name);
        if (!c) fail(ptr, "clip '" + rel + "': " + c.error.text());
        return c.value;
    }

    void readClipTable(const Json& cs) {
        expectObject(cs, "/clips");
        for (auto it = cs.begin(); it != cs.end(); ++it) {
            std::string p = child("/clips", it.key());
            if (it.key().empty()) fail(p, "clip name is empty");
            std::shared_ptr<const Clip> clip;
            // A string is a path to a clip file and anything else is read as an inline clip. The
            // key serves as an inline clip's default name.
            if (it.value().is_string()) clip = loadClipFile(it.value().get<std::string>(), p);
            else clip = buildClip(it.value(), p, it.key());
            // The slot is listed under the table key, even if the clip's own name differs, and
            // motions find it by that key. Slots follow the order of the table.
            asset_->clips.push_back({it.key(), std::move(clip)});
        }
    }

    // A clip named in the clip table, or a path (ending in .json) to a clip file.
    int clipSlot(const std::string& ref, const std::string& ptr) {
        // Known names win over paths, so a table entry whose key ends in ".json" is used before
        // any file is tried. Clips added further down are found here too: once a file whose clip
        // is named "Run" has been loaded, later motions can refer to it as "Run".
        int slot = asset_->findClipSlot(ref);
        if (slot >= 0) return slot;
        if (ref.size() < 5 || ref.compare(ref.size() - 5, 5, ".json") != 0)
            fail(ptr, "unknown clip '" + ref + "' (not in the clip table, and not a path to a .json file)");
        // The key is the resolved path, so "run.json" and "./run.json" share one slot and the file
        // is read once for both.
        std::string key = resolvePath(ref, ptr).file.string();
        if (auto found = pathSlots_.find(key); found != pathSlots_.end()) return found->second;
        std::shared_ptr<const Clip> clip = loadClipFile(ref, ptr);
        // findClipSlot returns the first match, so a second clip under the same name could not be
        // reached by name. The clash is refused instead.
        if (asset_->findClipSlot(clip->name) >= 0)
            fail(ptr, "clip file '" + ref + "' is named '" + clip->name + "', which another clip of this controller has");
        asset_->clips.push_back({clip->name, clip});
        slot = static_cast<int>(asset_->clips.size()) - 1;
        pathSlots_[key] = slot;
        return slot;
    }

    // Resolves a parameter that must hold a number usable for blending or speed, and returns its
    // index. Ints are refused as well as bools and triggers.
    int floatParameter(const Json& v, const std::string& ptr) {
        std::string n = name(v, ptr);
        int id = asset_->findParameter(n);
        if (id < 0) fail(ptr, "unknown parameter '" + n + "'");
        if (asset_->parameters[static_cast<std::size_t>(id)].type != ParameterType::Float)
            fail(ptr, "parameter '" + n + "' is not a float");
        return id;
    }

    // Adds a motion and everything beneath it to layer.nodes and returns the index of its top
    // node. Children are appended before their parent: a blend of two clips in an empty layer
    // gives the clips indices 0 and 1 and the blend index 2. The node is built as a local because
    // the recursion grows the vector, and a reference into it could be left dangling.
    int readMotion(LayerDef& layer, const Json& m, const std::string& ptr) {
        MotionNode node;
        if (m.is_string()) {
            node.clipSlot = clipSlot(m.get<std::string>(), ptr);
        } else {
            expectObject(m, ptr);
            // The long form of a plain string reference. Mixing "clip" with blend fields is caught
            // by the field check, which allows nothing else beside it.
            if (const Json* c = optional(m, "clip")) {
                onlyFields(m, ptr, {"clip"});
                node.clipSlot = clipSlot(name(*c, child(ptr, "clip")), child(ptr, "clip"));
            } else {
                onlyFields(m, ptr, {"blend", "parameter", "parameters", "children"});
                std::string kind = string(required(m, "blend", ptr), child(ptr, "blend"));
                if (kind == "1d") {
                    node.kind = MotionKind::Blend1D;
                    node.parameterX = floatParameter(required(m, "parameter", ptr), child(ptr, "parameter"));
                } else if (kind == "simpleDirectional" || kind == "freeformCartesian") {
                    node.kind = kind == "simpleDirectional" ? MotionKind::SimpleDirectional2D
                                                            : MotionKind::FreeformCartesian2D;
                    const Json& ps = required(m, "parameters", ptr);
                    std::string pp = child(ptr, "parameters");
                    if (!ps.is_array() || ps.size() != 2) fail(pp, "expected two parameter names [x, y]");
                    node.parameterX = floatParameter(ps[0], child(pp, 0));
                    node.parameterY = floatParameter(ps[1], child(pp, 1));
                } else {
                    fail(child(ptr, "blend"), "unknown blend '" + kind + "' (1d, simpleDirectional or freeformCartesian)");
                }
                readChildren(layer, node, required(m, "children", ptr), child(ptr, "children"));
            }
        }
        // The clip branches never set kind; they rely on a fresh MotionNode being of kind Clip.
        // Changing that default would leave clips without a leaf count here.
        if (node.kind == MotionKind::Clip) node.leafCount = 1;
        layer.nodes.push_back(std::move(node));
        return static_cast<int>(layer.nodes.size()) - 1;
    }

    // Reads a blend node's children through readMotion, so blends can nest. The limit applies to
    // the direct children of one blend, not to the clips in the whole tree.
    void readChildren(LayerDef& layer, MotionNode& node, const Json& cs, const std::string& ptr) {
        expectArray(cs, ptr);
        if (cs.empty()) fail(ptr, "a blend tree needs at least one child");
        if (cs.size() > static_cast<std::size_t>(kMaxBlendChildren))
            fail(ptr, "a blend tree takes at most " + std::to_string(kMaxBlendChildren) + " children");
        for (std::size_t i = 0; i < cs.size(); ++i) {
            std::string ip = child(ptr, i);
            expectObject(cs[i], ip);
            BlendChildDef c;
            if (node.kind == MotionKind::Blend1D) {
                onlyFields(cs[i], ip, {"threshold", "motion"});
                c.threshold = number(required(cs[i], "threshold", ip), child(ip, "threshold"));
                // Strictly rising thresholds keep the children sorted, with no two at the same
                // value. Thresholds 0, 1, 1 fail at the third child.
                if (!node.children.empty() && c.threshold <= node.children.back().threshold)
                    fail(child(ip, "threshold"), "thresholds must increase");
            } else {
                onlyFields(cs[i], ip, {"position", "motion"});
                c.position = vec<2>(required(cs[i], "position", ip), child(ip, "position"));
                for (const BlendChildDef& other : node.children) {
                    // Positions closer than 1e-5 count as equal in both 2D kinds.
                    bool same = glm::length(other.position - c.position) < 1e-5f;
                    // For the simple directional kind, two children on the same ray from the
                    // centre are refused too. (0, 1) and (0, 2) have unit vectors with a dot
                    // product of 1 and fail here, though the freeform kind accepts them. A child
                    // at the centre has no direction; it is left out by the length tests, which
                    // also keep normalize from dividing by zero.
                    bool sameDirection = node.kind == MotionKind::SimpleDirectional2D &&
                                         glm::length(c.position) > 1e-5f && glm::length(other.position) > 1e-5f &&
                                         glm::dot(glm::normalize(c.position), glm::normalize(other.position)) > 1 - 1e-6f;
                    if (same) fail(child(ip, "position"), "two children share this position");
                    if (sameDirection) fail(child(ip, "position"), "two children share this direction");
                }
            }
            c.node = readMotion(layer, required(cs[i], "motion", ip), child(ip, "motion"));
            node.children.push_back(c);
            // readMotion may have grown the node list; leaf counts are summed below.
        }
        // Counts the clips below this node. The children are complete by now, so one level is
        // enough: a clip (1) next to a blend of three clips (3) gives 4.
        int leaves = 0;
        for (const BlendChildDef& c : node.children) leaves += layer.nodes[static_cast<std::size_t>(c.node)].leafCount;
        node.leafCount = leaves;
    }

    // Used for a state's own transitions and for the layer's any-state list; anyState selects the
    // rules that differ. The layer's state names must be in place before the call, since the
    // target is stored as an index.
    TransitionDef readTransition(const LayerDef& layer, const Json& t, const std::string& ptr, bool anyState) {
        expectObject(t, ptr);
        onlyFields(t, ptr, {"to", "conditions", "exitTime", "duration", "offset", "interruption", "canTransitionToSelf"});
        TransitionDef d;
        std::string to = name(required(t, "to", ptr), child(ptr, "to"));
        d.to = layer.findState(to);
        if (d.to < 0) fail(child(ptr, "to"), "unknown state '" + to + "' in layer '" + layer.name + "'");
        if (const Json* cs = optional(t, "conditions")) {
            std::string cp = child(ptr, "conditions");
            expectArray(*cs, cp);
            for (std::size_t i = 0; i < cs->size(); ++i) d.conditions.push_back(readCondition((*cs)[i], child(cp, i)));
        }
        // A null exit time counts as none. There is no upper limit, so values above 1 are
        // accepted.
        if (const Json* e = optional(t, "exitTime"); e && !e->is_null()) {
            if (anyState) fail(child(ptr, "exitTime"), "any-state transitions have no exit time");
            d.hasExitTime = true;
            d.exitTime = number(*e, child(ptr, "exitTime"));
            if (d.exitTime < 0) fail(child(ptr, "exitTime"), "exit time must not be negative");
        }
        // Refuses a transition with nothing to start it; an empty conditions array counts as no
        // condition. Any-state transitions cannot have an exit time, so for them this means at
        // least one condition.
        if (d.conditions.empty() && !d.hasExitTime)
            fail(ptr, "a transition needs a condition or an exit time");
        if (const Json* v = optional(t, "duration")) {
            d.duration = number(*v, child(ptr, "duration"));
            if (d.duration < 0) fail(child(ptr, "duration"), "duration must not be negative");
        }
        if (const Json* v = optional(t, "offset")) {
            d.offset = number(*v, child(ptr, "offset"));
            if (d.offset < 0 || d.offset > 1) fail(child(ptr, "offset"), "offset is a normalised time from 0 to 1");
        }
        if (const Json* v = optional(t, "interruption")) {
            std::string s = string(*v, child(ptr, "interruption"));
            if (s == "none") d.interruption = Interruption::None;
            else if (s == "source") d.interruption = Interruption::Source;
            else if (s == "destination") d.interruption = Interruption::Destination;
            else if (s == "sourceThenDestination") d.interruption = Interruption::SourceThenDestination;
            else if (s == "destinationThenSource") d.interruption = Interruption::DestinationThenSource;
            else
                fail(child(ptr, "interruption"),
                     "unknown interruption '" + s + "' (none, source, destination, sourceThenDestination or destinationThenSource)");
        }
        if (const Json* v = optional(t, "canTransitionToSelf")) {
            if (!anyState) fail(child(ptr, "canTransitionToSelf"), "only any-state transitions take this field");
            d.canTransitionToSelf = boolean(*v, child(ptr, "canTransitionToSelf"));
        }
        // Worked out once at load, so that code using the transition need not look up the type of
        // each condition's parameter.
        for (const Condition& c : d.conditions)
            d.usesTrigger = d.usesTrigger || asset_->parameters[static_cast<std::size_t>(c.parameter)].type == ParameterType::Trigger;
        return d;
    }

    // Checks that the mode suits the parameter's type: bools and triggers take if or ifNot, ints
    // take the four comparisons, and floats take greater or less.
    Condition readCondition(const Json& c, const std::string& ptr) {
        expectObject(c, ptr);
        onlyFields(c, ptr, {"parameter", "mode", "value"});
        Condition d;
        std::string param = name(required(c, "parameter", ptr), child(ptr, "parameter"));
        d.parameter = asset_->findParameter(param);
        if (d.parameter < 0) fail(child(ptr, "parameter"), "unknown parameter '" + param + "'");
        ParameterType type = asset_->parameters[static_cast<std::size_t>(d.parameter)].type;
        std::string mode = string(required(c, "mode", ptr), child(ptr, "mode"));
        if (mode == "greater") d.mode = ConditionMode::Greater;
        else if (mode == "less") d.mode = ConditionMode::Less;
        else if (mode == "equals") d.mode = ConditionMode::Equals;
        else if (mode == "notEquals") d.mode = ConditionMode::NotEquals;
        else if (mode == "if") d.mode = ConditionMode::If;
        else if (mode == "ifNot") d.mode = ConditionMode::IfNot;
        else fail(child(ptr, "mode"), "unknown mode '" + mode + "' (greater, less, equals, notEquals, if or ifNot)");
        // The mode and the parameter each fall into a logical or a numeric group, and the two must
        // agree. "greater" on a bool gives logical false and flag true, so it is refused, as is
        // "if" on an int.
        bool logical = d.mode == ConditionMode::If || d.mode == ConditionMode::IfNot;
        bool flag = type == ParameterType::Bool || type == ParameterType::Trigger;
        if (logical != flag)
            fail(child(ptr, "mode"), "mode '" + mode + "' does not apply to " +
                                         (flag ? std::string("bool or trigger") : std::string("number")) +
                                         " parameter '" + param + "'");
        // Computed floats seldom hit an exact value, so an equality test on one would be
        // unreliable.
        if (type == ParameterType::Float && (d.mode == ConditionMode::Equals || d.mode == ConditionMode::NotEquals))
            fail(child(ptr, "mode"), "float parameter '" + param + "' can only be compared with greater or less");
        if (!logical) {
            const Json& v = required(c, "value", ptr);
            // An int parameter needs an integer in the document, but the threshold is stored as a
            // float for both number types.
            d.threshold = type == ParameterType::Int ? static_cast<float>(integer(v, child(ptr, "value")))
                                                     : number(v, child(ptr, "value"));
        } else if (c.contains("value")) {
            fail(child(ptr, "value"), "mode '" + mode + "' takes no value");
        }
        return d;
    }

    // Follows the first child down to a clip and returns that clip's loop flag. It ends because a
    // blend has at least one child and children have lower indices than their parent. In a blend
    // of a looping walk and a non-looping fall, in that order, the answer is true.
    bool firstLeafLoops(const LayerDef& layer, int node) const {
        const MotionNode& n = layer.nodes[static_cast<std::size_t>(node)];
        if (n.kind == MotionKind::Clip) return asset_->clips[static_cast<std::size_t>(n.clipSlot)].clip->loop;
        return firstLeafLoops(layer, n.children.front().node);
    }

    // Builds the layer as a local and appends it at the end, so the duplicate check sees earlier
    // layers only. States are read in three passes: names, then settings and motions, then
    // transitions.
    void readLayer(const Json& j, const std::string& ptr) {
        expectObject(j, ptr);
        onlyFields(j, ptr, {"name", "weight", "blending", "mask", "ikPass", "entry", "states", "anyState"});
        LayerDef layer;
        layer.name = name(required(j, "name", ptr), child(ptr, "name"));
        if (asset_->findLayer(layer.name) >= 0) fail(child(ptr, "name"), "duplicate layer '" + layer.name + "'");
        if (const Json* v = optional(j, "weight")) {
            layer.weight = number(*v, child(ptr, "weight"));
            if (layer.weight < 0 || layer.weight > 1) fail(child(ptr, "weight"), "weight must lie within 0 to 1");
        }
        if (const Json* v = optional(j, "blending")) {
            std::string b = string(*v, child(ptr, "blending"));
            if (b == "override") layer.blending = LayerBlending::Override;
            else if (b == "additive") layer.blending = LayerBlending::Additive;
            else fail(child(ptr, "blending"), "unknown blending '" + b + "' (override or additive)");
        }
        if (const Json* v = optional(j, "mask")) {
            std::string mp = child(ptr, "mask");
            expectArray(*v, mp);
            for (std::size_t i = 0; i < v->size(); ++i) layer.mask.push_back(name((*v)[i], child(mp, i)));
        }
        if (const Json* v = optional(j, "ikPass")) layer.ikPass = boolean(*v, child(ptr, "ikPass"));

        const Json& states = required(j, "states", ptr);
        std::string sp = child(ptr, "states");
        expectArray(states, sp);
        // Names first, so transitions may point at states listed later.
        for (std::size_t i = 0; i < states.size(); ++i) {
            std::string ip = child(sp, i);
            expectObject(states[i], ip);
            StateDef st;
            st.name = name(required(states[i], "name", ip), child(ip, "name"));
            if (layer.findState(st.name) >= 0) fail(child(ip, "name"), "duplicate state '" + st.name + "'");
            layer.states.push_back(std::move(st));
        }
        for (std::size_t i = 0; i < states.size(); ++i) {
            std::string ip = child(sp, i);
            const Json& s = states[i];
            onlyFields(s, ip, {"name", "tag", "speed", "speedParameter", "loop", "motion", "transitions"});
            // This reference stays valid through readMotion, which grows layer.nodes and leaves
            // layer.states alone.
            StateDef& st = layer.states[i];
            if (const Json* v = optional(s, "tag")) st.tag = string(*v, child(ip, "tag"));
            if (const Json* v = optional(s, "speed")) st.speed = number(*v, child(ip, "speed"));
            if (const Json* v = optional(s, "speedParameter"))
                st.speedParameter = floatParameter(*v, child(ip, "speedParameter"));
            if (const Json* v = optional(s, "motion"); v && !v->is_null()) {
                st.motion = readMotion(layer, *v, child(ip, "motion"));
                // The largest clip count of any single state in the layer. States with 1, 4 and 2
                // leaves give 4.
                layer.maxLeaves = std::max(layer.maxLeaves, layer.nodes[static_cast<std::size_t>(st.motion)].leafCount);
                st.loop = firstLeafLoops(layer, st.motion);
            }
            // Comes after the motion so that an explicit value overrides the flag taken from the
            // first clip. A state with neither keeps the StateDef default.
            if (const Json* v = optional(s, "loop")) st.loop = boolean(*v, child(ip, "loop"));
        }
        for (std::size_t i = 0; i < states.size(); ++i) {
            std::string ip = child(sp, i);
            if (const Json* ts = optional(states[i], "transitions")) {
                std::string tp = child(ip, "transitions");
                expectArray(*ts, tp);
                for (std::size_t k = 0; k < ts->size(); ++k)
                    layer.states[i].transitions.push_back(readTransition(layer, (*ts)[k], child(tp, k), false));
            }
        }
        // These transitions belong to the layer and not to one state. Passing true allows
        // canTransitionToSelf and forbids an exit time.
        if (const Json* ts = optional(j, "anyState")) {
            std::string tp = child(ptr, "anyState");
            expectArray(*ts, tp);
            for (std::size_t k = 0; k < ts->size(); ++k)
                layer.anyState.push_back(readTransition(layer, (*ts)[k], child(tp, k), true));
        }
        // A layer with states must say where it starts. One with an empty states array may leave
        // entry out, and then keeps the LayerDef default.
        if (const Json* e = optional(j, "entry")) {
            std::string entry = name(*e, child(ptr, "entry"));
            layer.entry = layer.findState(entry);
            if (layer.entry < 0) fail(child(ptr, "entry"), "unknown state '" + entry + "' in layer '" + layer.name + "'");
        } else if (!layer.states.empty()) {
            fail(ptr, "missing field 'entry'");
        }
        asset_->layers.push_back(std::move(layer));
    }
};

}  // namespace

// ---- Asset lookups ------------------------------------------------------------
int LayerDef::findState(std::string_view stateName) const {
    // Returns the first match or -1, as the other lookups here do; the loader treats a negative
    // result as "not found".
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == stateName) return static_cast<int>(i);
    return -1;
}
// Looks up a parameter by name, with a small memo keyed by the address and length of the caller's
// text. Repeated calls with the same string literal then skip the map lookup. The method is const
// but writes to the memo, and it takes no lock.
int ControllerAsset::findParameter(std::string_view n) const {
    constexpr unsigned kAlignmentBits = 3;  // literals start at small alignments; spread by the bits above
    // The mask picks a slot from the low bits, which works only while kParameterMemoSize is a
    // power of two. Names that land in the same slot overwrite each other, which costs speed but
    // not correctness.
    NameMemo& memo = parameterMemo_[((reinterpret_cast<std::uintptr_t>(n.data()) >> kAlignmentBits) ^ n.size()) &
                                    (kParameterMemoSize - 1)];
    // A matching address and length do not prove the same text, because a buffer can be reused for
    // another name. The stored id is therefore checked against the list's bounds and its name
    // compared before it is trusted.
    if (memo.data == n.data() && memo.size == n.size() && memo.id >= 0 &&
        static_cast<std::size_t>(memo.id) < parameters.size() && parameters[static_cast<std::size_t>(memo.id)].name == n)
        return memo.id;
    const int id = findParameterByName(n);
    // Only hits are stored, so an unknown name goes through the full lookup each time and is found
    // as soon as it has been added.
    if (id >= 0) memo = {n.data(), n.size(), id};
    return id;
}

int ControllerAsset::findParameterByName(std::string_view n) const {
    // A difference in size is the sign that the index is out of date. Adding a parameter triggers
    // a rebuild on the next lookup, but renaming one in place leaves the count unchanged and is
    // not noticed.
    if (parameterIndex_.size() != parameters.size()) {
        // Built while loading (parameters are added one by one), then kept.
        parameterIndex_.clear();
        for (std::size_t i = 0; i < parameters.size(); ++i) parameterIndex_.emplace(parameters[i].name, static_cast<int>(i));
        // With duplicates the index stays smaller than the list, so the sizes never agree and each
        // call rebuilds and then scans. The loader refuses duplicate names, so this concerns
        // assets filled in some other way.
        if (parameterIndex_.size() != parameters.size()) {  // a duplicate name: the first one counts
            for (std::size_t i = 0; i < parameters.size(); ++i)
                if (parameters[i].name == n) return static_cast<int>(i);
            return -1;
        }
    }
    auto it = parameterIndex_.find(n);
    return it == parameterIndex_.end() ? -1 : it->second;
}
int ControllerAsset::findLayer(std::string_view n) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == n) return static_cast<int>(i);
    return -1;
}
int ControllerAsset::findClipSlot(std::string_view n) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == n) return static_cast<int>(i);
    return -1;
}

// ---- Entry points -----------------------------------------------------------
Loaded<Skeleton> parseSkeleton(std::string_view json, const std::string& source) {
    // Parsing happens inside the lambda, so syntax errors and field errors both pass through
    // guarded.
    return guarded<Skeleton>(source, [&] { return buildSkeleton(parseDocument(json)); });
}

Loaded<Skeleton> loadSkeleton(const fs::path& file) {
    std::string text;
    // An unreadable file is reported with an empty location, since there is no document to point
    // into.
    if (!readText(file, text)) return {nullptr, {file.string(), "", "cannot read file"}};
    return parseSkeleton(text, file.string());
}

Loaded<Clip> parseClip(std::string_view json, const std::string& source) {
    // The clip's fallback name is the file name up to its first dot. For "anims/walk.clip.json",
    // stem gives "walk.clip" and the cut leaves "walk". A "name" field in the document takes
    // precedence.
    std::string stem = fs::path(source).stem().string();
    if (auto dot = stem.find('.'); dot != std::string::npos) stem = stem.substr(0, dot);
    return guarded<Clip>(source, [&] { return buildClip(parseDocument(json), "", stem); });
}

Loaded<Clip> loadClip(const fs::path& file) {
    std::string text;
    if (!readText(file, text)) return {nullptr, {file.string(), "", "cannot read file"}};
    return parseClip(text, file.string());
}

Loaded<ControllerAsset> parseController(std::string_view json, const std::string& source, const fs::path& baseDir,
                                        const ControllerLoadOptions& options) {
    // The builder lives inside the lambda, so a failure part of the way through discards the
    // half-built asset and the caller gets a null value with the error.
    return guarded<ControllerAsset>(source, [&] {
        ControllerBuilder builder(source, baseDir, options);
        return builder.build(parseDocument(json));
    });
}

Loaded<ControllerAsset> loadController(const fs::path& file, const ControllerLoadOptions& options) {
    std::string text;
    if (!readText(file, text)) return {nullptr, {file.string(), "", "cannot read file"}};
    // The controller's own folder becomes the base for relative clip paths, so a controller and
    // its clips can be moved together.
    return parseController(text, file.string(), file.parent_path(), options);
}

}  // namespace Halvenmark::Fennick::Platform
