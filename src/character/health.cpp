// The character's health steps that its per-frame order calls and the hits
// weapons report. Damage, the health display, death and the minimap blip
// arrive with the health and damage behaviour; until then they leave
// everything as it is.

#include "character/controller.hpp"

namespace Halvenmark::Fennick::Scripts {

void Controller::Damage(int, const std::string&, P::Texture*, bool) {}
void Controller::ExplosionDamage(int, const std::string&, P::Texture*, bool) {}
void Controller::GetDamageInBodyColliders() {}
void Controller::CheckHealth() {}
void Controller::CreateNewBlip() {}

}  // namespace Halvenmark::Fennick::Scripts
