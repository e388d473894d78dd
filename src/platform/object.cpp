/*
 * Gives each Object a slot in the handle table when it is constructed and retires the slot when it
 * is destroyed, so handles still held elsewhere then resolve to null.
 */
#include "platform/object.hpp"

namespace Halvenmark::Fennick::Platform {

// Slot 0 is a placeholder that add() never hands out.
HandleTable::HandleTable() { slots_.resize(1); }

Handle HandleTable::add(Object* object) {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots_.size());
        slots_.push_back({});
    }
    slots_[index].object = object;
    ++live_;
    return {index, slots_[index].generation};
}

// A stale or repeated handle is ignored, so a slot cannot enter the free list twice.
void HandleTable::remove(Handle handle) {
    if (resolve(handle) == nullptr) return;
    Slot& s = slots_[handle.index];
    s.object = nullptr;
    // Generation 0 never matches a live handle; skip it on wrap-around.
    if (++s.generation == 0) s.generation = 1;
    free_.push_back(handle.index);
    --live_;
}

namespace {
std::int64_t nextInstanceId = 1;
}

Object::Object() : handle_(HandleTable::instance().add(this)), instanceId_(nextInstanceId++) {}

Object::~Object() { HandleTable::instance().remove(handle_); }

}  // namespace Halvenmark::Fennick::Platform
