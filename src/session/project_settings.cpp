/*
 * Registers the ProjectSettings asset type declared in its header.
 */
#include "session/project_settings.hpp"
#include "platform/registration.hpp"

namespace Halvenmark::Fennick::Scripts {


}  // namespace Halvenmark::Fennick::Scripts

FENNICK_ASSET(Halvenmark::Fennick::Scripts::ProjectSettings)
