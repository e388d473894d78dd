#pragma once
// Slot-indexed storage with generation-checked handles, for engine back ends
// that hand out small ids instead of pointers. Releasing a slot moves its
// generation on, so a kept handle reads as stale instead of reaching whatever
// reuses the slot. Generation 0 is never issued: a default handle is empty.

#include <cstdint>
#include <vector>

namespace Halvenmark::Fennick::Platform {

template <class Tag>
struct SlotHandle {
    std::uint32_t index = 0;
    std::uint32_t generation = 0;

    bool isSet() const { return generation != 0; }
    friend constexpr bool operator==(const SlotHandle&, const SlotHandle&) = default;
};

// Record needs `std::uint32_t generation` and `bool alive` members.
template <class Record>
struct SlotPool {
    std::vector<Record> items;
    std::vector<std::uint32_t> freeList;

    std::uint32_t allocate() {
        std::uint32_t index;
        if (!freeList.empty()) {
            index = freeList.back();
            freeList.pop_back();
        } else {
            index = static_cast<std::uint32_t>(items.size());
            items.emplace_back();
        }
        Record& r = items[index];
        if (++r.generation == 0) r.generation = 1;
        r.alive = true;
        return index;
    }
    void release(std::uint32_t index) {
        std::uint32_t generation = items[index].generation;
        items[index] = Record{};
        items[index].generation = generation;
        freeList.push_back(index);
    }
    template <class Tag>
    Record* get(SlotHandle<Tag> h) {
        if (h.index >= items.size()) return nullptr;
        Record& r = items[h.index];
        return r.alive && r.generation == h.generation ? &r : nullptr;
    }
    template <class Tag>
    const Record* get(SlotHandle<Tag> h) const {
        if (h.index >= items.size()) return nullptr;
        const Record& r = items[h.index];
        return r.alive && r.generation == h.generation ? &r : nullptr;
    }
    template <class Handle>
    Handle handle(std::uint32_t index) const {
        return Handle{index, items[index].generation};
    }
};

}  // namespace Halvenmark::Fennick::Platform
