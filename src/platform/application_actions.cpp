/*
 * Forwards menu operations to the runtime's application object, which just records them; no scene
 * is loaded and nothing shuts down inside these calls.
 */
#include "platform/application_actions.hpp"
#include "platform/registration.hpp"

#include "platform/interface_calls.hpp"
#include "platform/runtime.hpp"

namespace Halvenmark::Fennick::Platform {

void ApplicationActions::Quit() { runtime().app().quit(); }

// An empty name is accepted here and turns into an error when the request is taken.
void ApplicationActions::LoadScene(const std::string& scene) { runtime().app().loadScene(scene); }

void ApplicationActions::ReloadScene() { runtime().app().reloadActiveScene(); }

}  // namespace Halvenmark::Fennick::Platform

FENNICK_COMPONENT(Halvenmark::Fennick::Platform::ApplicationActions)
FENNICK_INTERFACE_OPERATION(Halvenmark::Fennick::Platform::ApplicationActions, Quit)
FENNICK_INTERFACE_OPERATION(Halvenmark::Fennick::Platform::ApplicationActions, LoadScene)
FENNICK_INTERFACE_OPERATION(Halvenmark::Fennick::Platform::ApplicationActions, ReloadScene)
