#pragma once
// Loading skeletons, clips and controllers from JSON (see FORMAT.md).
//
// Every loader returns either a complete asset or an AssetError naming the
// file, the place (a JSON pointer, or line and column for malformed JSON) and
// the problem. The parse* forms read from memory; `source` names the text in
// messages and `baseDir` anchors relative clip paths.

#include "platform/animation/asset_error.hpp"
#include "platform/animation/clip.hpp"
#include "platform/animation/controller.hpp"
#include "platform/animation/skeleton.hpp"

#include <filesystem>
#include <string_view>

namespace Halvenmark::Fennick::Platform {

struct ControllerLoadOptions {
    // When set, clip paths may not lead outside this folder.
    std::filesystem::path assetsRoot;
};

Loaded<Skeleton> loadSkeleton(const std::filesystem::path& file);
Loaded<Skeleton> parseSkeleton(std::string_view json, const std::string& source);

Loaded<Clip> loadClip(const std::filesystem::path& file);
Loaded<Clip> parseClip(std::string_view json, const std::string& source);

Loaded<ControllerAsset> loadController(const std::filesystem::path& file, const ControllerLoadOptions& options = {});
Loaded<ControllerAsset> parseController(std::string_view json, const std::string& source,
                                        const std::filesystem::path& baseDir,
                                        const ControllerLoadOptions& options = {});

}  // namespace Halvenmark::Fennick::Platform
