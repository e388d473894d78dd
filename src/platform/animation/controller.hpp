#pragma once
// Controller asset: parameters, layers, states with their motions (a clip or a
// blend tree), and transitions. Immutable after loading; every name is
// resolved to an index at load so the runtime never looks up strings.

#include "platform/animation/clip.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Parameters -------------------------------------------------------------
enum class ParameterType { Float, Int, Bool, Trigger };

struct ParameterDef {
    std::string name;
    ParameterType type = ParameterType::Float;
    float defaultFloat = 0;
    int defaultInt = 0;
    bool defaultBool = false;  // bool and trigger
};

// ---- Conditions and transitions ---------------------------------------------
enum class ConditionMode { Greater, Less, Equals, NotEquals, If, IfNot };

struct Condition {
    int parameter = -1;
    ConditionMode mode = ConditionMode::If;
    float threshold = 0;
};

// Which transitions may cut into a transition that is under way.
enum class Interruption {
    None,         // nothing (except any-state transitions)
    Source,       // transitions leaving the source state
    Destination,  // transitions leaving the destination state
    SourceThenDestination,
    DestinationThenSource,
};

struct TransitionDef {
    int to = -1;  // destination state index within the layer
    std::vector<Condition> conditions;
    bool hasExitTime = false;
    float exitTime = 0;    // normalised time of the source state
    float duration = 0;    // seconds
    float offset = 0;      // normalised start time of the destination
    Interruption interruption = Interruption::None;
    bool canTransitionToSelf = false;  // any-state transitions only
    bool usesTrigger = false;
};

// ---- Motions ----------------------------------------------------------------
enum class MotionKind { Clip, Blend1D, SimpleDirectional2D, FreeformCartesian2D };

struct BlendChildDef {
    int node = -1;
    float threshold = 0;  // 1D
    Vec2 position{0};     // 2D
};

struct MotionNode {
    MotionKind kind = MotionKind::Clip;
    int clipSlot = -1;        // Clip
    int parameterX = -1;      // blend trees (1D uses X only)
    int parameterY = -1;
    std::vector<BlendChildDef> children;
    int leafCount = 0;        // clip leaves under this node
};

// ---- States and layers ------------------------------------------------------
struct StateDef {
    std::string name;
    std::string tag;
    float speed = 1;
    int speedParameter = -1;  // float parameter multiplying speed, or -1
    bool loop = true;
    int motion = -1;          // root node in the layer's nodes, or -1 for an empty state
    std::vector<TransitionDef> transitions;
};

enum class LayerBlending { Override, Additive };

struct LayerDef {
    std::string name;
    float weight = 1;
    LayerBlending blending = LayerBlending::Override;
    std::vector<std::string> mask;  // bone or humanoid names, each with its subtree; empty = all bones
    bool ikPass = false;
    int entry = -1;
    std::vector<StateDef> states;
    std::vector<TransitionDef> anyState;
    std::vector<MotionNode> nodes;
    int maxLeaves = 0;  // most clip leaves any single state has

    int findState(std::string_view name) const;
};

// A clip the controller plays, under the name its states use; override sets
// replace clips slot by slot.
struct ClipSlot {
    std::string name;
    std::shared_ptr<const Clip> clip;
};

struct ControllerAsset {
    std::string source;  // file it came from, for messages
    std::vector<ParameterDef> parameters;
    std::vector<LayerDef> layers;
    std::vector<ClipSlot> clips;

    int findParameter(std::string_view name) const;
    int findLayer(std::string_view name) const;
    int findClipSlot(std::string_view name) const;

private:
    int findParameterByName(std::string_view name) const;
    // Parameters by name: characters look theirs up by name many times a frame.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    mutable std::unordered_map<std::string, int, NameHash, std::equal_to<>> parameterIndex_;
    // Callers pass the same spellings (string literals) every frame: the id
    // last found for a spelling's address, confirmed against the name itself.
    struct NameMemo {
        const char* data = nullptr;
        std::size_t size = 0;
        int id = -1;
    };
    static constexpr std::size_t kParameterMemoSize = 64;  // a power of two
    mutable std::array<NameMemo, kParameterMemoSize> parameterMemo_{};
};

}  // namespace Halvenmark::Fennick::Platform
