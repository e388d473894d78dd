#pragma once
// What scenery is made of: the shared SurfaceParameters asset (hit effect,
// hole, sounds, footstep sets) and the Surface component that carries one on a
// ground or scenery object. Bullets read the effects (WeaponsHelper), shell
// casings the drop sounds, enemies the cover flag.

#include "platform/audio_scene/sound.hpp"
#include "platform/engine.hpp"
#include "session/project_settings.hpp"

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

    P::Ref<P::Transform> Sparks;  // impact effect template
    P::Ref<P::Transform> Hit;     // impact mark template
    P::Ref<P::SoundClip> HitAudio;
    std::vector<P::Ref<P::SoundClip>> ShellDropSounds;
    std::vector<FootstepsSounds> CharacterFootstepsSounds;  // by the character's characterTag
    std::vector<FootstepsSounds> EnemyFootstepsSounds;      // by the enemy's tag
    int currentCharacterTag = 0, currentEnemyTag = 0, tagsCount = 0, inspectorTab = 0, stepsTab = 0;
    bool stepsForAllEnemies = false;
    P::Ref<ProjectSettings> projectSettings;
    FENNICK_FIELDS(Sparks, Hit, HitAudio, ShellDropSounds, CharacterFootstepsSounds, EnemyFootstepsSounds,
                   currentCharacterTag, currentEnemyTag, tagsCount, inspectorTab, stepsTab, stepsForAllEnemies,
                   projectSettings)
};

class Surface : public P::Component {
public:
    P::Ref<SurfaceParameters> Material;
    bool Cover = false;  // enemies may take cover behind this object
    bool Grass = false;  // a grass volume
    P::Ref<P::Transform> Sparks;
    P::Ref<P::Transform> Hit;
    P::Ref<P::SoundClip> HitAudio;
    std::vector<P::Ref<P::SoundClip>> ShellDropSounds;
    std::vector<SurfaceParameters::FootstepsSounds> CharacterFootstepsSounds;
    std::vector<SurfaceParameters::FootstepsSounds> EnemyFootstepsSounds;
    P::Ref<P::SceneObject> Shadow;
    FENNICK_FIELDS(Material, Cover, Grass, Sparks, Hit, HitAudio, ShellDropSounds, CharacterFootstepsSounds,
                   EnemyFootstepsSounds, Shadow)

    // Takes the material's values; a grass volume goes on the grass layer.
    void onCreate() override;
};

}  // namespace Halvenmark::Fennick::Scripts
