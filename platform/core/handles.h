// Handles are an index into a table plus a generation, so a handle whose
// object is gone is refused instead of finding a newer object in its slot.
// The top bits name the kind of object: a window handle passed where a
// presentation space is expected is refused too.
//
//   31..28 kind   27..16 generation   15..0 slot + 1
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace platform {

enum class HandleKind : uint32_t {
    anchor = 1,
    queue = 2,
    window = 3,
    presentation_space = 4,
    profile = 5,
    bitmap = 6,
    pointer = 7,
    help = 8,
    object = 9,
    module = 10,
};

// Objects are owned by the table and never move; slots are reused oldest
// first so a generation comes round again as late as possible. Lookups from
// other threads are safe against creation and destruction: a slot's storage
// lives as long as the table.
template <typename T, HandleKind Kind>
class HandleTable {
public:
    static constexpr uint32_t max_slots = 0xFFFF;

    template <typename... Args>
    std::pair<uint32_t, T*> create(Args&&... args) {
        std::lock_guard lock(mutex_);
        uint32_t slot;
        if (!free_.empty() && (free_.size() > 64 || slots_.size() >= max_slots)) {
            slot = free_.front();
            free_.pop_front();
        } else if (slots_.size() < max_slots) {
            slot = static_cast<uint32_t>(slots_.size());
            slots_.push_back(std::make_unique<Slot>());
        } else if (!free_.empty()) {
            slot = free_.front();
            free_.pop_front();
        } else {
            return {0, nullptr};
        }
        Slot& s = *slots_[slot];
        s.generation = (s.generation + 1) & 0xFFF;
        if (s.generation == 0) s.generation = 1;
        s.object = std::make_unique<T>(std::forward<Args>(args)...);
        uint32_t h = (static_cast<uint32_t>(Kind) << 28) | (s.generation << 16) | (slot + 1);
        s.handle = h;
        return {h, s.object.get()};
    }

    T* find(uint32_t h) const {
        if ((h >> 28) != static_cast<uint32_t>(Kind)) return nullptr;
        uint32_t slot = (h & 0xFFFF) - 1;
        std::lock_guard lock(mutex_);
        if (slot >= slots_.size()) return nullptr;
        const Slot& s = *slots_[slot];
        return s.handle == h ? s.object.get() : nullptr;
    }

    // Calls f(object) under the table's lock when h is live: for threads that
    // are not the object's owner and must not race its destruction.
    template <typename F>
    bool with(uint32_t h, F&& f) const {
        if ((h >> 28) != static_cast<uint32_t>(Kind)) return false;
        uint32_t slot = (h & 0xFFFF) - 1;
        std::lock_guard lock(mutex_);
        if (slot >= slots_.size() || slots_[slot]->handle != h) return false;
        f(*slots_[slot]->object);
        return true;
    }

    bool destroy(uint32_t h) {
        std::unique_ptr<T> doomed;
        {
            std::lock_guard lock(mutex_);
            if ((h >> 28) != static_cast<uint32_t>(Kind)) return false;
            uint32_t slot = (h & 0xFFFF) - 1;
            if (slot >= slots_.size() || slots_[slot]->handle != h) return false;
            slots_[slot]->handle = 0;
            doomed = std::move(slots_[slot]->object);
            free_.push_back(slot);
        }
        return true;
    }

    template <typename F>
    void for_each(F&& f) const {
        std::lock_guard lock(mutex_);
        for (const auto& s : slots_)
            if (s->handle) f(s->handle, *s->object);
    }

private:
    struct Slot {
        uint32_t handle = 0;
        uint32_t generation = 0;
        std::unique_ptr<T> object;
    };
    mutable std::mutex mutex_;
    std::vector<std::unique_ptr<Slot>> slots_;
    std::deque<uint32_t> free_;
};

}  // namespace platform
