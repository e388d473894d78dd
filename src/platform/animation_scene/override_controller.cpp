/*
 * Keeps a controller's clip slots as named pairs of original and replacement clip, and answers
 * which of the two plays. Lookups take the first pair whose name matches. Changes made through the
 * controller raise a revision number that its players can compare with the one they last saw.
 */
#include "platform/animation_scene/override_controller.hpp"

namespace Halvenmark::Fennick::Platform {

std::shared_ptr<const Clip> ClipOverrideList::get(std::string_view name) const {
    for (const Pair& p : pairs_)
        if (p.name == name) return p.replacement;
    return nullptr;
}

bool ClipOverrideList::set(std::string_view name, std::shared_ptr<const Clip> clip) {
    for (Pair& p : pairs_)
        if (p.name == name) {
            p.replacement = std::move(clip);
            return true;
        }
    return false;
}

// The pair count is read from base_, since the argument has been moved from; a null base gives no
// slots.
AnimationOverrideController::AnimationOverrideController(std::shared_ptr<const ControllerAsset> base)
    : base_(std::move(base)), pairs_(base_ ? static_cast<int>(base_->clips.size()) : 0) {
    if (!base_) return;
    for (const ClipSlot& slot : base_->clips) pairs_.add({slot.name, slot.clip, nullptr});
}

void AnimationOverrideController::getOverrides(ClipOverrideList& out) const {
    out.clear();
    for (const auto& p : pairs_.pairs()) out.add(p);
}

// Slots absent from the list keep their replacement, while a pair with an empty one brings the
// original back. The revision rises even when no name matched.
void AnimationOverrideController::applyOverrides(const ClipOverrideList& overrides) {
    for (const auto& p : overrides.pairs()) pairs_.set(p.name, p.replacement);
    ++revision_;
}

bool AnimationOverrideController::set(std::string_view slot, std::shared_ptr<const Clip> clip) {
    if (!pairs_.set(slot, std::move(clip))) return false;
    ++revision_;
    return true;
}

// The pointer is borrowed from the pair, so replacing the slot's clip may end its life.
const Clip* AnimationOverrideController::clip(std::string_view slot) const {
    for (const auto& p : pairs_.pairs())
        if (p.name == slot) return p.replacement ? p.replacement.get() : p.original.get();
    return nullptr;
}

float AnimationOverrideController::clipLength(std::string_view slot) const {
    const Clip* c = clip(slot);
    return c ? c->length : 0.0f;
}

}  // namespace Halvenmark::Fennick::Platform
