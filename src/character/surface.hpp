#pragma once
// What ground and scenery are made of: the shared material asset with its
// impact effects and footstep sets, and the scene component that carries one
// (also marking cover objects and grass volumes).

#include "platform/audio_scene/sound.hpp"
#include "platform/engine.hpp"
#include "platform/physics_scene/colliders.hpp"
#include "session/project_settings.hpp"

#include <unordered_map>
#include <vector>

namespace Halvenmark::Fennick::Scripts {

namespace P = Halvenmark::Fennick::Platform;

class SurfaceParameters : public P::Asset {
public:
    // The footstep clips of one character or enemy kind on this material.
    struct FootstepsSounds {
        std::vector<P::Ref<P::SoundClip>> FootstepsAudios;
        FENNICK_FIELDS(FootstepsAudios)
    };

    P::Ref<P::Transform> Sparks;
    P::Ref<P::Transform> Hit;
    P::Ref<P::SoundClip> HitAudio;
    std::vector<P::Ref<P::SoundClip>> ShellDropSounds;
    std::vector<FootstepsSounds> CharacterFootstepsSounds;  // by character tag
    std::vector<FootstepsSounds> EnemyFootstepsSounds;      // by enemy tag
    int currentCharacterTag = 0, currentEnemyTag = 0, tagsCount = 0, inspectorTab = 0, stepsTab = 0;
    bool stepsForAllEnemies = false;
    P::Ref<ProjectSettings> projectSettings;
    FENNICK_FIELDS(Sparks, Hit, HitAudio, ShellDropSounds, CharacterFootstepsSounds, EnemyFootstepsSounds,
                   currentCharacterTag, currentEnemyTag, tagsCount, inspectorTab, stepsTab, stepsForAllEnemies,
                   projectSettings)
};

class Surface;

// The scene's surfaces, and among them the covers, so a cover search near no
// cover costs no physics query. The covers are picked out again whenever a
// surface joined (a surface's `Cover` flag is read then).
class CoverSurfaces : public P::SceneSystem {
public:
    explicit CoverSurfaces(P::Scene&) {}
    void add(Surface& surface);
    // Whether a live, enabled cover has a collider within `radius` of `point`.
    bool anyNear(const P::Vec3& point, float radius);

private:
    std::vector<P::Ref<Surface>> surfaces_, covers_;
    bool changed_ = false;
};

class Surface : public P::Component {
public:
    P::Ref<SurfaceParameters> Material;
    bool Cover = false;
    bool Grass = false;
    P::Ref<P::Transform> Sparks;
    P::Ref<P::Transform> Hit;
    P::Ref<P::SoundClip> HitAudio;
    std::vector<P::Ref<P::SoundClip>> ShellDropSounds;
    std::vector<SurfaceParameters::FootstepsSounds> CharacterFootstepsSounds;
    std::vector<SurfaceParameters::FootstepsSounds> EnemyFootstepsSounds;
    P::Ref<P::SceneObject> Shadow;
    FENNICK_FIELDS(Material, Cover, Grass, Sparks, Hit, HitAudio, ShellDropSounds, CharacterFootstepsSounds,
                   EnemyFootstepsSounds, Shadow)

    // Takes the material's values; a grass surface goes on the grass layer.
    void onCreate() override;
    // Joins its scene's list of surfaces (cover searches look at the covers first).
    void onEnable() override;
    // Grass: characters and enemies inside are marked, counted per owner so
    // one limb leaving does not clear the mark while the body is inside.
    void onTriggerEnter(P::Collider& other) override;
    void onTriggerExit(P::Collider& other) override;
    // Grass hears characters and enemies (not a character's noise sphere).
    bool hearsTrigger(const P::Collider& own, const P::Collider& other) const override;
    TriggerTags triggerTags() const override { return {Grass, {}}; }

private:
    void changeGrass(P::Collider& other, int change);
    std::unordered_map<std::uint64_t, int> inside_;  // overlapping colliders per owner id
};

}  // namespace Halvenmark::Fennick::Scripts
