/*
 * Gives scene objects their material's effects and sounds, answers whether cover is near a point,
 * marks characters and enemies standing in grass, and plays footsteps. A surface copies its
 * material's values when created and joins the scene-wide list when enabled. That list is tidied
 * lazily, at the first cover query after a surface has joined. Grass triggers feed a count per
 * owner, and the owner's mark follows from it.
 */
#include "character/surface.hpp"
#include "platform/registration.hpp"

#include "ai/enemy_controller.hpp"
#include "character/controller.hpp"

#include <algorithm>

namespace Halvenmark::Fennick::Scripts {

namespace {
constexpr int kGrassLayer = 10;
}  // namespace

void Surface::onCreate() {
    // Without a material the component keeps its own values. The copy is made once, so later
    // changes to the material asset do not reach this surface.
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

void Surface::onEnable() {
    if (scene()) scene()->system<CoverSurfaces>().add(*this);
}

void CoverSurfaces::add(Surface& surface) {
    // Enabling a surface again adds a second entry; anyNear removes it before the list is used.
    surfaces_.push_back(&surface);
    changed_ = true;
}

bool CoverSurfaces::anyNear(const P::Vec3& point, float radius) {
    if (changed_) {
        // Gone surfaces leave, one entry per surface (one re-enabled joined again).
        changed_ = false;
        std::erase_if(surfaces_, [](const P::Ref<Surface>& s) { return !s; });
        // std::unique drops only neighbouring duplicates, so sorting by address has to come first.
        std::sort(surfaces_.begin(), surfaces_.end(),
                  [](const P::Ref<Surface>& a, const P::Ref<Surface>& b) { return a.get() < b.get(); });
        surfaces_.erase(std::unique(surfaces_.begin(), surfaces_.end(),
                                    [](const P::Ref<Surface>& a, const P::Ref<Surface>& b) { return a.get() == b.get(); }),
                        surfaces_.end());
        covers_.clear();
        for (const P::Ref<Surface>& s : surfaces_)
            if (s->Cover) covers_.push_back(s);
    }
    for (const P::Ref<Surface>& s : covers_) {
        // The list may be older than the surface's state, so each cover is checked again. Clearing
        // Cover takes effect at once, while setting it waits until another surface joins.
        if (!s || !s->Cover || !s->isActiveAndEnabled()) continue;
        for (const P::Collider* c : s->object().getComponents<P::Collider>()) {
            if (!c->isActiveAndEnabled()) continue;
            const P::Bounds b = c->bounds();
            // The distance is to the bounding box, not the exact shape, and a point inside gives
            // 0. With a box ending at x = 2, a point at x = 5 and radius 3 just counts as near.
            const P::Vec3 closest = glm::clamp(point, b.min(), b.max());
            if (glm::distance(closest, point) <= radius) return true;
        }
    }
    return false;
}

void Surface::changeGrass(P::Collider& other, int change) {
    if (!Grass) return;
    P::SceneObject& root = other.transform().root().object();
    auto* enemy = root.getComponent<EnemyController>();
    auto* character = root.getComponent<Controller>();
    if (!enemy && !(character && other.object().name() != "Noise Collider")) return;
    int& count = inside_[static_cast<std::uint64_t>(root.instanceId())];
    // Two colliders entering give 2, one leaving gives 1 and the mark stays, the second gives 0
    // and clears it. An exit without a counted entry stays at 0.
    count = std::max(0, count + change);
    const bool inside = count > 0;
    if (enemy) enemy->inGrass = inside;
    if (character) character->inGrass = inside;
    // Erasing ends the life of the count reference, so it comes last.
    if (!inside) inside_.erase(static_cast<std::uint64_t>(root.instanceId()));
}

// ---- Footsteps -------------------------------------------------------------------------

void CharacterHelper::PlayStepSound(Surface* surface, P::SoundSource* source, int tagIndex, float volume,
                                    const std::string& type) {
    if (!surface || !surface->Material || !source) return;
    // Any type other than "character" uses the enemy sets.
    const auto& sets = type == "character" ? surface->CharacterFootstepsSounds : surface->EnemyFootstepsSounds;
    if (tagIndex < 0 || tagIndex >= static_cast<int>(sets.size())) return;
    const auto& clips = sets[static_cast<std::size_t>(tagIndex)].FootstepsAudios;
    if (clips.empty()) return;
    const P::Ref<P::SoundClip>& clip =
        clips[static_cast<std::size_t>(source->random().range(0, static_cast<int>(clips.size())))];
    if (!clip) return;
    // Each step cuts off whatever this source was still playing.
    source->stop();
    source->clip = clip;
    source->loop = false;
    source->volume = std::clamp(volume, 0.0f, 1.0f);
    source->play();
}

// ---- Grass -------------------------------------------------------------------------------

bool Surface::hearsTrigger(const P::Collider& /*own*/, const P::Collider& other) const {
    // The same filter as in changeGrass; the two must be changed together.
    const P::SceneObject& root = other.transform().root().object();
    return Grass && (root.getComponent<EnemyController>() ||
                     (root.getComponent<Controller>() && other.object().name() != "Noise Collider"));
}

void Surface::onTriggerEnter(P::Collider& other) { changeGrass(other, 1); }
void Surface::onTriggerExit(P::Collider& other) { changeGrass(other, -1); }

}  // namespace Halvenmark::Fennick::Scripts

FENNICK_ASSET(Halvenmark::Fennick::Scripts::SurfaceParameters)
FENNICK_COMPONENT(Halvenmark::Fennick::Scripts::Surface)
