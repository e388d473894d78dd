#pragma once
// Engine objects and the weak handles that refer to them.
//
// Every scene object, component and asset is an `Object` with a slot in the
// process-wide handle table. A `Ref<T>` stores (slot, generation); once the
// target is destroyed the slot's generation moves on and the ref reads empty.

#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

namespace Halvenmark::Fennick::Platform {

class Object;

struct Handle {
    std::uint32_t index = 0;       // 0 is never used, so a default handle is empty
    std::uint32_t generation = 0;
    friend constexpr bool operator==(const Handle&, const Handle&) = default;
};

// ---- The handle table -------------------------------------------------------
class HandleTable {
public:
    // Inline: every weak handle read goes through it.
    static HandleTable& instance() {
        static HandleTable table;
        return table;
    }

    Handle add(Object* object);
    void remove(Handle handle);
    Object* resolve(Handle handle) const {
        if (handle.index == 0 || handle.index >= slots_.size()) return nullptr;
        const Slot& s = slots_[handle.index];
        return s.generation == handle.generation ? s.object : nullptr;
    }
    std::size_t liveCount() const { return live_; }

private:
    HandleTable();
    struct Slot {
        Object* object = nullptr;
        std::uint32_t generation = 1;
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
    std::size_t live_ = 0;
};

// ---- Object -----------------------------------------------------------------
class Object {
public:
    Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object();

    Handle handle() const { return handle_; }
    // Unique for the process; never 0 or -1.
    std::int64_t instanceId() const { return instanceId_; }

private:
    Handle handle_;
    std::int64_t instanceId_;
};

// ---- Weak reference ---------------------------------------------------------
template <class T>
class Ref {
public:
    using element_type = T;

    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* object) : handle_(object ? static_cast<const Object*>(object)->handle() : Handle{}) {}
    template <class U, class = std::enable_if_t<std::is_base_of_v<T, U> && !std::is_same_v<T, U>>>
    Ref(const Ref<U>& other) : handle_(other.handle()) {}

    // Empty once the target is destroyed.
    T* get() const { return static_cast<T*>(HandleTable::instance().resolve(handle_)); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool alive() const { return get() != nullptr; }

    Handle handle() const { return handle_; }
    void reset() { handle_ = {}; }

    // A ref of another type to the same target, empty when the target is not a U.
    template <class U>
    Ref<U> as() const {
        return Ref<U>(dynamic_cast<U*>(static_cast<Object*>(get())));
    }

    friend bool operator==(const Ref& a, const Ref& b) { return a.get() == b.get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.get() == b; }
    friend bool operator==(const Ref& a, std::nullptr_t) { return a.get() == nullptr; }

private:
    template <class>
    friend class Ref;
    Handle handle_;
};

template <class T>
struct IsRef : std::false_type {};
template <class T>
struct IsRef<Ref<T>> : std::true_type {};

}  // namespace Halvenmark::Fennick::Platform
