#pragma once
// Assets: shared data that components reference by path (textures, sprites,
// sound clips, materials, animation controllers, settings records). A JSON
// asset file names its type and fields:
//
//     {"type": "ProjectSettings", "fields": {"mobileDebug": true}}
//
// Binary assets (PNG, WAV, ...) are read by the loader registered for their
// extension.

#include "platform/object.hpp"
#include "platform/reflection.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class AssetDatabase;
class LoadContext;
struct LoadError;

class Asset : public Object {
public:
    // Path relative to the assets root ("settings/project.json").
    const std::string& path() const { return path_; }
    // The file name without extension, unless the asset sets its own.
    const std::string& name() const { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

private:
    friend class AssetDatabase;
    std::string path_;
    std::string name_;
};

struct AssetType {
    std::string name;
    std::type_index typeId = typeid(void);
    std::unique_ptr<Asset> (*create)() = nullptr;
    bool (*isInstance)(const Asset&) = nullptr;
    // JSON assets: reads the "fields" object.
    bool (*loadFields)(Asset&, const nlohmann::json&, LoadContext&, const std::string& place) = nullptr;
    bool (*readField)(const Asset&, std::string_view path, nlohmann::json& out) = nullptr;
    // The fields with kinds and defaults, for the authoring tools (see field_schema.hpp).
    nlohmann::json (*describeFields)() = nullptr;
    // Binary assets: reads the file; on failure fills `error`.
    bool (*loadFile)(Asset&, const std::filesystem::path& file, std::string& error) = nullptr;
    // Reads what the fields name (an animation file) as soon as the asset is
    // loaded, so damage there stops the load that needed the asset.
    bool (*validate)(const Asset&, const AssetDatabase&, LoadError& error) = nullptr;
    std::vector<std::string> extensions;  // for binary assets (".png")
};

class AssetRegistry {
public:
    static AssetRegistry& instance();
    void add(const AssetType* type);
    const AssetType* find(std::string_view name) const;
    const AssetType* findByExtension(std::string_view extension) const;
    std::vector<const AssetType*> all() const;

private:
    std::map<std::string, const AssetType*, std::less<>> byName_;
    std::map<std::string, const AssetType*, std::less<>> byExtension_;
};

// A binary asset type provides `static bool loadFile(T&, const path&, std::string& error)`
// and `static std::vector<std::string> fileExtensions()`.
template <class T>
concept BinaryAsset = requires(T& t, const std::filesystem::path& p, std::string& e) {
    { T::loadFile(t, p, e) } -> std::same_as<bool>;
    { T::fileExtensions() } -> std::convertible_to<std::vector<std::string>>;
};

// An asset type that checks what it names once loaded provides
// `static bool validate(const T&, const AssetDatabase&, LoadError& error)`.
template <class T>
concept ValidatedAsset = requires(const T& t, const AssetDatabase& db, LoadError& e) {
    { T::validate(t, db, e) } -> std::same_as<bool>;
};

// Defined in registration.hpp and instantiated by FENNICK_ASSET.
template <class T>
const AssetType& makeAssetType(std::string_view name);

template <class T>
const AssetType& assetType() {
    static const AssetType& type = makeAssetType<T>(unqualifiedTypeNameOf<T>());
    return type;
}

}  // namespace Halvenmark::Fennick::Platform
