/*
 * Connects animation files with the asset system: the path in `source` is resolved, read and
 * parsed on the first get, and the outcome, content or error, is kept in content_. The three get
 * methods share loadSource and differ in the parser they pass to it. The validate methods go
 * through get as well, so checking an asset also fills its content for later users. An asset built
 * from ready content never reaches loadSource.
 */
#include "platform/animation_scene/animation_assets.hpp"

#include "platform/animation/loader.hpp"
#include "platform/asset_database.hpp"
#include "platform/json_text.hpp"
#include "platform/load_error.hpp"
#include "platform/registration.hpp"


namespace Halvenmark::Fennick::Platform {

namespace {

// Reads the asset's source file and hands its text to `parse(text, name, folder)`.
template <class T, class Parse>
std::shared_ptr<const T> loadSource(const Asset& asset, const std::string& source, const AssetDatabase& assets,
                                    AssetError& error, Parse&& parse) {
    // Problems met before parsing are placed at the asset file's own field, as there is no
    // position inside the animation file to point to yet.
    const std::string place = "/fields/source";
    if (source.empty()) {
        error = {asset.path(), place, "no source file named"};
        return nullptr;
    }
    std::string why;
    auto file = assets.resolve(source, why);
    if (!file) {
        error = {asset.path(), place, why};
        return nullptr;
    }
    std::string text;
    if (!readFileBounded(*file, kMaxAssetFileBytes, text, why)) {
        error = {asset.path(), place, "\"" + AssetDatabase::normalize(source) + "\": " + why};
        return nullptr;
    }
    // The normalized path becomes the name used in parse errors, which lets validateContent tell
    // them from errors about the asset file itself.
    Loaded<T> loaded = parse(text, AssetDatabase::normalize(source), file->parent_path());
    // Written on failure only; on success the caller's error stays as it was.
    if (!loaded) error = loaded.error;
    return loaded.value;
}

// An animation file that cannot be read fails the load of its asset.
template <class A>
bool validateContent(const A& asset, const AssetDatabase& assets, LoadError& error) {
    // An error from loadSource already names the asset file and passes through unchanged. A parse
    // error names the animation file instead, so its whole text becomes the message at
    // /fields/source.
    AssetError e;
    if (asset.get(assets, e)) return true;
    // A problem in the animation file is shown through the asset file that names it.
    if (e.file == asset.path()) error = {e.file, e.where, e.message};
    else error = {asset.path(), "/fields/source", e.text()};
    return false;
}

}  // namespace

bool SkeletonAsset::validate(const SkeletonAsset& a, const AssetDatabase& db, LoadError& e) {
    return validateContent(a, db, e);
}
bool AnimationControllerAsset::validate(const AnimationControllerAsset& a, const AssetDatabase& db, LoadError& e) {
    return validateContent(a, db, e);
}
bool AnimationClipAsset::validate(const AnimationClipAsset& a, const AssetDatabase& db, LoadError& e) {
    return validateContent(a, db, e);
}

std::shared_ptr<const Skeleton> SkeletonAsset::get(const AssetDatabase& assets, AssetError& error) const {
    // The lambda runs on the first call only. Later calls get the stored pointer and error back,
    // whatever database they pass.
    return content_.get(
        [&](AssetError& e) {
            return loadSource<Skeleton>(*this, source, assets, e,
                                        [](const std::string& text, const std::string& name, const auto&) {
                                            return parseSkeleton(text, name);
                                        });
        },
        error);
}

std::shared_ptr<const ControllerAsset> AnimationControllerAsset::get(const AssetDatabase& assets,
                                                                     AssetError& error) const {
    return content_.get(
        [&](AssetError& e) {
            return loadSource<ControllerAsset>(
                *this, source, assets, e,
                [&](const std::string& text, const std::string& name, const std::filesystem::path& folder) {
                    // The folder anchors relative clip paths, and the asset root is the limit they
                    // may not leave.
                    return parseController(text, name, folder, ControllerLoadOptions{assets.root()});
                });
        },
        error);
}

std::shared_ptr<const Clip> AnimationClipAsset::get(const AssetDatabase& assets, AssetError& error) const {
    return content_.get(
        [&](AssetError& e) {
            return loadSource<Clip>(*this, source, assets, e,
                                    [](const std::string& text, const std::string& name, const auto&) {
                                        return parseClip(text, name);
                                    });
        },
        error);
}

}  // namespace Halvenmark::Fennick::Platform

FENNICK_ASSET(Halvenmark::Fennick::Platform::SkeletonAsset)
FENNICK_ASSET(Halvenmark::Fennick::Platform::AnimationControllerAsset)
FENNICK_ASSET(Halvenmark::Fennick::Platform::AnimationClipAsset)
