#pragma once
// Override controllers: a controller whose named clip slots play other clips.
// Weapons and the inventory put their own clips into the slots of a
// character's controller ("_WeaponIdle", "_WeaponReload", ...):
//
//     ClipOverrideList list;
//     overrides->getOverrides(list);        // the (slot, original, replacement) pairs
//     list.set("_WeaponIdle", rifleIdle);   // unknown slot names change nothing
//     overrides->applyOverrides(list);      // the controllers playing it pick it up
//
// One override controller may be played by several animation controllers.

#include "platform/animation/clip.hpp"
#include "platform/animation/controller.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Halvenmark::Fennick::Platform {

// ---- Pairs of source and replacement clips -------------------------------------------
class ClipOverrideList {
public:
    struct Pair {
        std::string name;  // the slot: the name the controller gives the clip
        std::shared_ptr<const Clip> original;
        std::shared_ptr<const Clip> replacement;  // empty: the original plays
    };

    ClipOverrideList() = default;
    explicit ClipOverrideList(int capacity) { pairs_.reserve(static_cast<std::size_t>(std::max(capacity, 0))); }

    int size() const { return static_cast<int>(pairs_.size()); }
    int capacity() const { return static_cast<int>(pairs_.capacity()); }
    const std::vector<Pair>& pairs() const { return pairs_; }
    void clear() { pairs_.clear(); }
    void add(Pair pair) { pairs_.push_back(std::move(pair)); }

    // The replacement of the first pair whose slot is `name`; empty when none.
    std::shared_ptr<const Clip> get(std::string_view name) const;
    // Replaces the replacement of that pair; false, and no change, when no slot has the name.
    bool set(std::string_view name, std::shared_ptr<const Clip> clip);

private:
    std::vector<Pair> pairs_;
};

// ---- The override controller -------------------------------------------------------------
class AnimationOverrideController {
public:
    explicit AnimationOverrideController(std::shared_ptr<const ControllerAsset> base);

    const std::shared_ptr<const ControllerAsset>& base() const { return base_; }
    // One pair per clip slot of the base controller.
    int overridesCount() const { return pairs_.size(); }
    void getOverrides(ClipOverrideList& out) const;
    // Takes the replacements of every pair whose slot exists; others are ignored.
    void applyOverrides(const ClipOverrideList& overrides);

    std::shared_ptr<const Clip> get(std::string_view slot) const { return pairs_.get(slot); }
    bool set(std::string_view slot, std::shared_ptr<const Clip> clip);
    // The clip that plays in a slot (the replacement when set); null for an unknown slot.
    const Clip* clip(std::string_view slot) const;
    float clipLength(std::string_view slot) const;

    // Counts changes, so the controllers playing it know when to pick them up.
    std::uint64_t revision() const { return revision_; }

private:
    std::shared_ptr<const ControllerAsset> base_;
    ClipOverrideList pairs_;
    std::uint64_t revision_ = 1;
};

}  // namespace Halvenmark::Fennick::Platform
