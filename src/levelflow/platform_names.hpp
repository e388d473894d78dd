#pragma once
// The level-flow components live in the global namespace; they reach the
// engine under this one short name.

#include "platform/engine.hpp"
#include "platform/ui/elements.hpp"

namespace FennickPlatform = Halvenmark::Fennick::Platform;
