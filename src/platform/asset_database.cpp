/*
 * Turns root-relative paths into shared assets and template objects, and keeps both for later
 * calls. A path is normalized into a key, looked up in the cache, and otherwise resolved below the
 * root, read, checked and registered. Fields of an asset may name further assets or templates, so
 * loading calls back into the same database. While files are being built, a stack of their names
 * records which templates each one names. Warnings, and in thorough mode errors, gather in a list
 * until takeProblems empties it.
 */
#include "platform/asset_database.hpp"

#include "platform/field_io.hpp"
#include "platform/json_text.hpp"
#include "platform/level_file.hpp"
#include "platform/runtime.hpp"


namespace Halvenmark::Fennick::Platform {

namespace fs = std::filesystem;

// The runtime may be null; warnings are then collected without being logged.
AssetDatabase::AssetDatabase(fs::path root, Runtime* runtime)
    : root_(std::move(root)), runtime_(runtime), templates_(std::make_unique<Scene>(runtime, false, "Templates")) {}

// Template objects are built from this database's assets, so their scene goes before the map that
// owns the assets.
AssetDatabase::~AssetDatabase() {
    templates_.reset();
    assets_.clear();
}

// Works on the text alone and never touches the disk. The caches are keyed by this form, so
// different spellings of a path share one entry.
std::string AssetDatabase::normalize(std::string_view path) {
    return fs::path(path).lexically_normal().generic_string();
}

std::optional<fs::path> AssetDatabase::resolve(std::string_view path, std::string& error) const {
    return resolveBelow(root_, path, error);
}

// Checks the path twice: first as text, then with symbolic links followed. The result is the
// joined path, not the canonical one, and the file need not exist.
std::optional<fs::path> AssetDatabase::resolveBelow(const fs::path& root, std::string_view path, std::string& error) {
    if (path.empty()) {
        error = "empty path";
        return std::nullopt;
    }
    if (path.find('\0') != std::string_view::npos) {
        error = "path \"" + printableText(path) + "\" holds a NUL character";
        return std::nullopt;
    }
    fs::path p(path);
    if (p.is_absolute() || p.has_root_name() || p.has_root_directory()) {
        error = "path \"" + std::string(path) + "\" must be relative to the assets folder";
        return std::nullopt;
    }
    // Normalizing leaves an escaping ".." at the front: "a/../../x" becomes "../x" and is refused,
    // while "a/../b" becomes "b" and passes.
    fs::path normal = p.lexically_normal();
    if (normal.empty() || *normal.begin() == "..") {
        error = "path \"" + std::string(path) + "\" leaves the assets folder";
        return std::nullopt;
    }
    fs::path full = root / normal;
    // A symbolic link inside the root may still point outside it; a path that
    // cannot be followed to its end (a loop of links) is refused as well.
    std::error_code ec;
    // The weak form accepts missing files, so those get through here and are reported by whoever
    // reads them. The root is canonicalized too, as it may itself lie behind a link.
    fs::path canonicalRoot = fs::weakly_canonical(root, ec);
    fs::path canonical;
    if (!ec) canonical = fs::weakly_canonical(full, ec);
    if (ec) {
        error = "path \"" + std::string(path) + "\" cannot be followed (" + ec.message() + ")";
        return std::nullopt;
    }
    // Compared by path element, not by text prefix: with the root "/data/assets",
    // "/data/assets2/x" gives "../assets2/x" and is refused.
    auto rel = canonical.lexically_relative(canonicalRoot);
    if (rel.empty() || *rel.begin() == "..") {
        error = "path \"" + std::string(path) + "\" leaves the assets folder";
        return std::nullopt;
    }
    return full;
}

bool AssetDatabase::readJson(std::string_view path, Json& out, LoadError& error) const {
    error = {normalize(path), "", ""};
    std::string why;
    auto file = resolve(path, why);
    if (!file) {
        error.message = why;
        return false;
    }
    std::string text;
    if (!readFileBounded(*file, kMaxAssetFileBytes, text, why)) {
        error.message = why;
        return false;
    }
    return parseJsonText(text, out, error);
}

// A plain load hands its first error back to the caller, so errors are stored here just for a
// thorough database.
void AssetDatabase::collect(const LoadContext& context) {
    for (const LoadError& w : context.warnings()) {
        if (runtime_) runtime_->log().warning(w.format());
        problems_.push_back({w, true});
    }
    if (thorough_)
        for (const LoadError& e : context.errors()) problems_.push_back({e, false});
}

std::vector<AssetDatabase::Problem> AssetDatabase::takeProblems() {
    std::vector<Problem> out;
    out.swap(problems_);
    return out;
}

// The key "settings/project.json" gives the name "project". An asset already held under the key is
// destroyed by the assignment, which ends the pointers to it.
void AssetDatabase::adopt(std::string path, std::unique_ptr<Asset> asset) {
    std::string key = normalize(path);
    asset->path_ = key;
    asset->name_ = fs::path(key).stem().string();
    assets_[key] = std::move(asset);
}

// An asset enters the cache after all its checks have passed, so a failed load leaves no entry and
// the next call reads the file again. The returned pointer belongs to the database.
Asset* AssetDatabase::load(std::string_view path, const AssetType& type, LoadError& error) {
    std::string key = normalize(path);
    error = {key, "", ""};
    // A cached asset is still checked, because the same path may be asked for as a different type.
    if (auto it = assets_.find(key); it != assets_.end()) {
        if (!type.isInstance(*it->second)) {
            error.message = "is not a " + type.name + " asset";
            return nullptr;
        }
        return it->second.get();
    }
    std::string why;
    auto file = resolve(path, why);
    if (!file) {
        error.message = why;
        return nullptr;
    }
    if (std::error_code ec; fs::is_directory(*file, ec)) {
        error.message = "is a folder";
        return nullptr;
    }
    std::string ext = fs::path(key).extension().string();
    std::unique_ptr<Asset> asset;
    const AssetType* fileType = nullptr;
    if (ext == ".json") {
        Json j;
        if (!readJson(key, j, error)) return nullptr;
        if (!j.is_object() || !j.contains("type") || !j["type"].is_string()) {
            error.place = j.is_object() && j.contains("type") ? "/type" : "/";
            error.message = "an asset file needs a \"type\" name";
            return nullptr;
        }
        // Unknown keys are errors, so that a misspelled "fields" does not silently leave the
        // defaults in place.
        for (auto it = j.begin(); it != j.end(); ++it)
            if (it.key() != "type" && it.key() != "fields") {
                error.place = appendPlace("", it.key());
                error.message = unknownKeyMessage(it.key(), "an asset file", {"type", "fields"});
                return nullptr;
            }
        std::string typeName = j["type"].get<std::string>();
        fileType = AssetRegistry::instance().find(typeName);
        if (!fileType) {
            error.place = "/type";
            std::vector<std::string_view> names;
            // Suggests just the types that can read fields from JSON.
            for (const AssetType* t : AssetRegistry::instance().all())
                if (t->loadFields) names.push_back(t->name);
            error.message = "unknown asset type \"" + typeName + "\"" + didYouMean(typeName, names);
            return nullptr;
        }
        asset = fileType->create();
        // Tested before the fields are read, so a file of the wrong type does not load the assets
        // it names.
        if (!type.isInstance(*asset)) {
            error.place = "/type";
            error.message = "is a " + typeName + " asset where a " + type.name + " is expected";
            return nullptr;
        }
        if (auto f = j.find("fields"); f != j.end()) {
            if (!fileType->loadFields) {
                error.place = "/fields";
                error.message = typeName + " assets have no fields";
                return nullptr;
            }
            // Fields may name other assets, so reading goes through a context that can load them.
            struct AssetContext : LoadContext {
                AssetContext(std::string f, AssetDatabase& db) : LoadContext(std::move(f), db.thorough()), db(db) {}
                Asset* asset(const std::string& p, const AssetType& t, const std::string& place) override {
                    // The nested load reports into its own error, which is then recorded at the
                    // place of the field that named the asset.
                    LoadError e;
                    Asset* a = db.load(p, t, e);
                    if (!a) fail(place, e.format());
                    return a;
                }
                SceneObject* templateRoot(const std::string& p, const std::string& place) override {
                    LoadError e;
                    SceneObject* r = db.loadTemplate(p, e);
                    if (!r) fail(place, e.format());
                    return r;
                }
                AssetDatabase& db;
            } ctx(key, *this);
            bool loaded = fileType->loadFields(*asset, *f, ctx, "/fields");
            // A thorough load runs the fixups even after a failed read, to find further problems;
            // "&& loaded" comes last so that they run and the earlier failure still counts.
            if (loaded || ctx.thorough()) loaded = ctx.runFixups() && loaded;
            // Comes before the failure return, so the warnings of a file that fails are kept too.
            collect(ctx);
            if (!loaded) {
                error = ctx.error();
                return nullptr;
            }
        }
    } else {
        fileType = AssetRegistry::instance().findByExtension(ext);
        if (!fileType || !fileType->loadFile) {
            error.message = "no loader for \"" + ext + "\" files";
            return nullptr;
        }
        asset = fileType->create();
        if (!type.isInstance(*asset)) {
            error.message = "is a " + fileType->name + " where a " + type.name + " is expected";
            return nullptr;
        }
        std::string why2;
        if (!fileType->loadFile(*asset, *file, why2)) {
            error.message = why2;
            return nullptr;
        }
    }
    // The asset names itself in what the check reports.
    asset->path_ = key;
    if (fileType->validate && !fileType->validate(*asset, *this, error)) return nullptr;
    Asset* raw = asset.get();
    adopt(key, std::move(asset));
    return raw;
}

void AssetDatabase::beginFile(std::string_view file) { building_.push_back(normalize(file)); }

void AssetDatabase::endFile() {
    if (!building_.empty()) building_.pop_back();
}

// Follows the recorded names from file to file. If a level names A and B, and A names B as well, B
// is listed once; the seen set also ends cycles. The starting file itself is listed only if some
// file reached names it.
std::vector<const SceneObject*> AssetDatabase::templatesReachedFrom(std::string_view file) const {
    std::vector<const SceneObject*> roots;
    std::set<std::string, std::less<>> seen;
    std::vector<std::string> next{normalize(file)};
    while (!next.empty()) {
        const std::string at = std::move(next.back());
        next.pop_back();
        auto named = namedTemplates_.find(at);
        if (named == namedTemplates_.end()) continue;
        for (const std::string& t : named->second) {
            if (!seen.insert(t).second) continue;
            next.push_back(t);
            // A root that has since been destroyed is left out, but the templates it named are
            // still followed.
            if (auto root = templateRoots_.find(t); root != templateRoots_.end())
                if (auto* o = dynamic_cast<SceneObject*>(HandleTable::instance().resolve(root->second))) roots.push_back(o);
        }
    }
    return roots;
}

SceneObject* AssetDatabase::loadTemplate(std::string_view path, LoadError& error) {
    std::string key = normalize(path);
    error = {key, "", ""};
    // Recorded before the cache lookup, so a file that names an already loaded template is
    // recorded as well.
    if (!building_.empty()) namedTemplates_[building_.back()].insert(key);
    if (auto it = templateRoots_.find(key); it != templateRoots_.end()) {
        // The cache holds handles, not pointers: a destroyed root no longer resolves, and its
        // entry is dropped so the template is built anew.
        if (auto* root = dynamic_cast<SceneObject*>(HandleTable::instance().resolve(it->second))) return root;
        templateRoots_.erase(it);
    }
    // Building a template loads those it names. If A names B and B names A, the second request for
    // A arrives while its key is still in the set and fails here instead of recursing forever.
    if (loadingTemplates_.count(key)) {
        error.message = "template refers to itself";
        return nullptr;
    }
    Json j;
    if (!readJson(key, j, error)) return nullptr;
    loadingTemplates_.insert(key);
    std::vector<SceneObject*> roots;
    bool ok = buildObjects(*templates_, *this, j, key, roots, error, ObjectsFile::Template);
    loadingTemplates_.erase(key);
    if (!ok) return nullptr;
    // Extra roots are already in the template scene by now, so they are destroyed before the error
    // is returned.
    if (roots.size() != 1) {
        for (SceneObject* r : roots) templates_->destroyImmediate(r);
        error = {key, "/objects", "a template file holds exactly one root object"};
        return nullptr;
    }
    templates_->attach(roots);
    templateRoots_[key] = roots[0]->handle();
    return roots[0];
}

}  // namespace Halvenmark::Fennick::Platform
