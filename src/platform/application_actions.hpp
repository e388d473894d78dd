#pragma once
// What a menu button may ask of the application without a game component of
// its own: bind its click to `Quit`, `LoadScene` (with the scene's name as the
// argument) or `ReloadScene`.

#include "platform/component.hpp"

#include <string>

namespace Halvenmark::Fennick::Platform {

class ApplicationActions : public Component {
public:
    void Quit();
    // By the scene's name (the level file's stem, as in the build list) or its path.
    void LoadScene(const std::string& scene);
    void ReloadScene();
};

}  // namespace Halvenmark::Fennick::Platform
