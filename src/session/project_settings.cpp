#include "session/project_settings.hpp"

namespace Halvenmark::Fennick::Scripts {

FENNICK_ASSET(ProjectSettings)

}  // namespace Halvenmark::Fennick::Scripts
