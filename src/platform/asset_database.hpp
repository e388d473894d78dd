#pragma once
// Loads assets and templates by path below the assets root, once each.
// Paths are relative to the root and may not leave it.

#include "platform/asset.hpp"
#include "platform/load_error.hpp"
#include "platform/scene.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class LoadContext;
class Runtime;

class AssetDatabase {
public:
    AssetDatabase(std::filesystem::path root, Runtime* runtime);
    ~AssetDatabase();

    const std::filesystem::path& root() const { return root_; }
    // The file for a root-relative path; nullopt with `error` set when the path
    // is absolute, empty, or leaves the root, as text or through symbolic links.
    std::optional<std::filesystem::path> resolve(std::string_view path, std::string& error) const;
    // The same below any folder (animation files name their clips through it).
    static std::optional<std::filesystem::path> resolveBelow(const std::filesystem::path& root, std::string_view path,
                                                             std::string& error);
    // Normal form of a root-relative path ("levels/../ui/x.json" -> "ui/x.json").
    static std::string normalize(std::string_view path);

    Asset* load(std::string_view path, const AssetType& type, LoadError& error);
    template <class T>
    T* load(std::string_view path, LoadError& error) {
        return static_cast<T*>(load(path, assetType<T>(), error));
    }
    // An asset made in code, registered under a path so files can name it.
    template <class T>
    T* add(std::string path, std::unique_ptr<T> asset) {
        T* raw = asset.get();
        adopt(std::move(path), std::move(asset));
        return raw;
    }

    // An asset already loaded or added under `path`, of type T; none otherwise (nothing is read).
    template <class T>
    T* find(std::string_view path) const {
        auto it = assets_.find(normalize(path));
        return it == assets_.end() ? nullptr : dynamic_cast<T*>(it->second.get());
    }

    // The root object of a template file, built once into the template store.
    SceneObject* loadTemplate(std::string_view path, LoadError& error);
    // The roots of the templates a file named while it was built (levels and
    // templates alike), and those they named in turn: what a level may copy.
    std::vector<const SceneObject*> templatesReachedFrom(std::string_view file) const;
    // Levels and templates say while they are built, so the templates they name are recorded.
    void beginFile(std::string_view file);
    void endFile();
    Scene& templateStore() { return *templates_; }

    // Parses a JSON file below the root.
    bool readJson(std::string_view path, Json& out, LoadError& error) const;

    // ---- Problems -------------------------------------------------------------
    // A thorough database reads on after an error to find every problem (the
    // authoring check); a plain one stops at the first.
    void setThorough(bool thorough) { thorough_ = thorough; }
    bool thorough() const { return thorough_; }
    struct Problem {
        LoadError where;
        bool warning = false;
    };
    // Takes a finished file's warnings (logged at once when a runtime owns the
    // database) and, when thorough, its errors.
    void collect(const LoadContext& context);
    std::vector<Problem> takeProblems();

private:
    void adopt(std::string path, std::unique_ptr<Asset> asset);

    std::filesystem::path root_;
    Runtime* runtime_;
    std::map<std::string, std::unique_ptr<Asset>, std::less<>> assets_;
    std::map<std::string, Handle, std::less<>> templateRoots_;
    std::set<std::string, std::less<>> loadingTemplates_;
    std::vector<std::string> building_;                                    // files being built, innermost last
    std::map<std::string, std::set<std::string>, std::less<>> namedTemplates_;  // file -> templates it named
    std::unique_ptr<Scene> templates_;
    bool thorough_ = false;
    std::vector<Problem> problems_;
};

}  // namespace Halvenmark::Fennick::Platform
