#pragma once
// Animation files as engine assets: a skeleton with its humanoid bone map, a
// controller, and single clips (what weapons put into override slots).
//
// A level names them by path like any other asset. Each is a small JSON asset
// file naming the animation file it stands for (root-relative):
//
//     {"type": "AnimationControllerAsset", "fields": {"source": "animation/humanoid.controller.json"}}
//
// The animation file is read when the asset is loaded, so a broken file stops
// the load of the level that names it, with one error naming that file, the
// place in it and the problem; the asset is never half-read. Assets made in
// code hold their content directly and need no file.

#include "platform/animation/asset_error.hpp"
#include "platform/animation/clip.hpp"
#include "platform/animation/controller.hpp"
#include "platform/animation/skeleton.hpp"
#include "platform/asset.hpp"
#include "platform/reflection.hpp"

#include <memory>
#include <string>

namespace Halvenmark::Fennick::Platform {

class AssetDatabase;

// ---- Lazy content ---------------------------------------------------------------
// The content of one animation file, read once; the first failure is kept so
// it is reported the same way to every user.
template <class T>
class AnimationFileContent {
public:
    void set(std::shared_ptr<const T> value) {
        value_ = std::move(value);
        tried_ = true;
        error_ = {};
    }
    template <class Load>
    std::shared_ptr<const T> get(Load&& load, AssetError& error) const {
        if (!tried_) {
            tried_ = true;
            value_ = load(error_);
        }
        error = error_;
        return value_;
    }

private:
    mutable std::shared_ptr<const T> value_;
    mutable AssetError error_;
    mutable bool tried_ = false;
};

// ---- The three kinds ------------------------------------------------------------------
class SkeletonAsset : public Asset {
public:
    std::string source;  // skeleton file below the assets folder
    FENNICK_FIELDS(source)

    SkeletonAsset() = default;
    explicit SkeletonAsset(std::shared_ptr<const Skeleton> skeleton) { content_.set(std::move(skeleton)); }
    // Null with `error` filled when the file cannot be read.
    std::shared_ptr<const Skeleton> get(const AssetDatabase& assets, AssetError& error) const;
    static bool validate(const SkeletonAsset& asset, const AssetDatabase& assets, LoadError& error);

private:
    AnimationFileContent<Skeleton> content_;
};

class AnimationControllerAsset : public Asset {
public:
    std::string source;  // controller file below the assets folder
    FENNICK_FIELDS(source)

    AnimationControllerAsset() = default;
    explicit AnimationControllerAsset(std::shared_ptr<const ControllerAsset> controller) {
        content_.set(std::move(controller));
    }
    std::shared_ptr<const ControllerAsset> get(const AssetDatabase& assets, AssetError& error) const;
    static bool validate(const AnimationControllerAsset& asset, const AssetDatabase& assets, LoadError& error);

private:
    AnimationFileContent<ControllerAsset> content_;
};

class AnimationClipAsset : public Asset {
public:
    std::string source;  // clip file below the assets folder
    FENNICK_FIELDS(source)

    AnimationClipAsset() = default;
    explicit AnimationClipAsset(std::shared_ptr<const Clip> clip) { content_.set(std::move(clip)); }
    std::shared_ptr<const Clip> get(const AssetDatabase& assets, AssetError& error) const;
    static bool validate(const AnimationClipAsset& asset, const AssetDatabase& assets, LoadError& error);

private:
    AnimationFileContent<Clip> content_;
};

}  // namespace Halvenmark::Fennick::Platform
