#include "character/surface.hpp"
#include "platform/registration.hpp"

namespace Halvenmark::Fennick::Scripts {

namespace {
constexpr int kGrassLayer = 10;
}  // namespace

void Surface::onCreate() {
    if (const SurfaceParameters* m = Material.get()) {
        Sparks = m->Sparks;
        Hit = m->Hit;
        CharacterFootstepsSounds = m->CharacterFootstepsSounds;
        EnemyFootstepsSounds = m->EnemyFootstepsSounds;
        ShellDropSounds = m->ShellDropSounds;
        HitAudio = m->HitAudio;
    }
    if (Grass) object().setLayer(kGrassLayer);
}

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_ASSET(Halvenmark::Fennick::Scripts::SurfaceParameters)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::Surface)
