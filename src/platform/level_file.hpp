#pragma once
// Level files: scenes and templates in JSON under the assets root.
//
//   {"settings": {...},
//    "objects": [
//      {"id": 1, "name": "Ground", "tag": "Untagged", "layer": "Default", "active": true,
//       "position": [0, 0, 0], "rotation": [0, 0, 0], "scale": [1, 1, 1],
//       "components": [{"type": "BoxCollider", "enabled": true, "fields": {"size": [50, 1, 50]}}],
//       "children": [ ... ]},
//      {"id": 2, "template": "templates/enemy.json", "name": "Guard", "position": [4, 0, 2],
//       "overrides": [{"object": "Body/Head", "type": "Light", "fields": {"intensity": 2}},
//                     {"type": "EnemyController", "enabled": true}, {"object": "Body/Hat", "active": false}]}
//    ]}
//
// A template file has the same form with exactly one root object. Ids are
// unique within a file; references name them ({"ref": 1}).

#include "platform/load_error.hpp"
#include "platform/scene.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class AssetDatabase;

// A file builds at most this many objects, the objects of the templates it
// copies included.
inline constexpr std::size_t kMaxFileObjects = 65536;

enum class ObjectsFile {
    Level,     // its "settings" and what it builds pass the engine systems' checks (level_checks.hpp)
    Template,  // copied into levels, which are checked then
};

// Builds the objects of a parsed file into `scene`, detached. On error nothing
// remains in the scene and `error` says where and why.
bool buildObjects(Scene& scene, AssetDatabase& assets, const Json& file, const std::string& filePath,
                  std::vector<SceneObject*>& roots, LoadError& error, ObjectsFile kind = ObjectsFile::Level);

}  // namespace Halvenmark::Fennick::Platform
