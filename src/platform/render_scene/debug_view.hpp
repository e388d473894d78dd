#pragma once
// The debug overlay's shapes: every collider of the scene's physics world
// (solid green, triggers yellow, disabled grey) and the baked navigation mesh
// (cyan). Nothing is baked or created for the overlay's sake.

#include <vector>

namespace Halvenmark::Fennick::Platform {

class Scene;
struct DebugLine;

void addDebugShapes(Scene& scene, std::vector<DebugLine>& out);

}  // namespace Halvenmark::Fennick::Platform
