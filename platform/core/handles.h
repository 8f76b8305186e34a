// Handles are an index into a table plus a generation, so a handle whose
// object is gone is refused instead of finding a newer object in its slot.
// The top bits name the kind of object: a window handle passed where a
// presentation space is expected is refused too.
//
//   31..28 kind   27..16 generation   15..0 slot + 1
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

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

// Objects are owned by the table and never move; slots live in chunks that
// are never freed, so find() needs no lock. find() is for the thread that
// owns the object (or for fields that never change); other threads use
// with(), which holds off destruction while it runs. Slots are reused
// oldest first so a generation comes round again as late as possible.
template <typename T, HandleKind Kind>
class HandleTable {
public:
    static constexpr uint32_t chunk_size = 256;
    static constexpr uint32_t max_slots = 0xFFFF;

    ~HandleTable() {
        for (auto& c : chunks_) delete[] c.load();
    }

    template <typename... Args>
    std::pair<uint32_t, T*> create(Args&&... args) {
        std::lock_guard lock(mutex_);
        uint32_t slot;
        if (!free_.empty() && (free_.size() > 64 || used_ >= max_slots)) {
            slot = free_.front();
            free_.pop_front();
        } else if (used_ < max_slots) {
            slot = used_++;
            if (slot % chunk_size == 0) chunks_[slot / chunk_size].store(new Slot[chunk_size], std::memory_order_release);
        } else {
            return {0, nullptr};
        }
        Slot& s = slot_at(slot);
        s.generation = (s.generation + 1) & 0xFFF;
        if (s.generation == 0) s.generation = 1;
        T* object = new T(std::forward<Args>(args)...);
        s.object.store(object, std::memory_order_relaxed);
        uint32_t h = (static_cast<uint32_t>(Kind) << 28) | (s.generation << 16) | (slot + 1);
        s.handle.store(h, std::memory_order_release);
        return {h, object};
    }

    T* find(uint32_t h) const {
        const Slot* s = lookup(h);
        if (!s || s->handle.load(std::memory_order_acquire) != h) return nullptr;
        return s->object.load(std::memory_order_relaxed);
    }

    // Calls f(object) under the table's lock when h is live.
    template <typename F>
    bool with(uint32_t h, F&& f) const {
        std::lock_guard lock(mutex_);
        T* object = find(h);
        if (!object) return false;
        f(*object);
        return true;
    }

    bool destroy(uint32_t h) {
        T* doomed;
        {
            std::lock_guard lock(mutex_);
            Slot* s = const_cast<Slot*>(lookup(h));
            if (!s || s->handle.load() != h) return false;
            s->handle.store(0, std::memory_order_release);
            doomed = s->object.exchange(nullptr);
            free_.push_back((h & 0xFFFF) - 1);
        }
        delete doomed;
        return true;
    }

    // How many objects are alive.
    size_t live() const {
        std::lock_guard lock(mutex_);
        return used_ - free_.size();
    }

    template <typename F>
    void for_each(F&& f) const {
        std::lock_guard lock(mutex_);
        for (uint32_t i = 0; i < used_; ++i) {
            const Slot& s = slot_at(i);
            if (uint32_t h = s.handle.load()) f(h, *s.object.load());
        }
    }

private:
    struct Slot {
        std::atomic<uint32_t> handle{0};
        uint32_t generation = 0;
        std::atomic<T*> object{nullptr};
    };

    const Slot* lookup(uint32_t h) const {
        if ((h >> 28) != static_cast<uint32_t>(Kind) || (h & 0xFFFF) == 0) return nullptr;
        uint32_t slot = (h & 0xFFFF) - 1;
        const Slot* chunk = chunks_[slot / chunk_size].load(std::memory_order_acquire);
        return chunk ? &chunk[slot % chunk_size] : nullptr;
    }
    Slot& slot_at(uint32_t i) const { return chunks_[i / chunk_size].load()[i % chunk_size]; }

    // The lock, taken by posters on every post, must not share a cache line
    // with what lock-free lookups read.
    alignas(64) mutable std::mutex mutex_;
    uint32_t used_ = 0;
    std::deque<uint32_t> free_;
    alignas(64) std::array<std::atomic<Slot*>, (max_slots + chunk_size) / chunk_size> chunks_{};
};

}  // namespace platform
