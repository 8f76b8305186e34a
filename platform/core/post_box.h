// Posted messages on their way from any thread to the queue's owner. A
// poster appends under a lock held for a few instructions; the owner takes
// everything waiting in one swap of two buffers. So the owner pays for the
// lock once a batch, not once a message, and reads the batch from one
// block of memory that the processor fetches ahead, instead of chasing a
// node per message through cache lines the poster has only just written.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>
#include <thread>
#include <vector>

#include "pmwin.h"

namespace platform::core {

// Held for a few instructions at a time, so a thread that finds it taken
// looks again rather than sleeping in the kernel, which would make the
// holder pay a system call to wake it when it lets go; it only yields its
// processor when the holder seems to have lost its own.
class SpinLock {
public:
    void lock() {
        for (int tries = 0; held_.exchange(true, std::memory_order_acquire); ++tries) {
            while (held_.load(std::memory_order_relaxed)) {
                if (++tries > 100) {
                    std::this_thread::yield();
                } else {
#if defined(__x86_64__) || defined(__i386__)
                    __builtin_ia32_pause();
#endif
                }
            }
        }
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    std::atomic<bool> held_{false};
};

class PostBox {
public:
    // Any thread. Refused when `limit` messages are waiting, counting those
    // the owner has taken out of the box but not yet reported as handled.
    bool push(const QMSG& m, size_t limit) {
        std::lock_guard lock(lock_);
        if (added_ - handled_.load(std::memory_order_relaxed) >= limit) return false;
        ++added_;
        // Written once a batch only, so a reader spinning on it does not
        // pull a line away from a poster for every message.
        if (items_.empty()) waiting_.store(true, std::memory_order_release);
        items_.push_back(m);
        return true;
    }

    // Owner only: a message it adds to its own list directly still counts
    // against the limit.
    void count_added() {
        std::lock_guard lock(lock_);
        ++added_;
    }

    // Owner only: moves everything posted so far to the end of out, oldest
    // first. An empty out takes the posters' buffer over whole, uncopied.
    void take_all(std::vector<QMSG>& out) {
        if (!waiting_.load(std::memory_order_acquire)) return;
        std::vector<QMSG>& into = out.empty() ? out : batch_;
        {
            std::lock_guard lock(lock_);
            into.swap(items_);
            waiting_.store(false, std::memory_order_relaxed);
        }
        if (&into == &out) return;
        out.insert(out.end(), batch_.begin(), batch_.end());
        batch_.clear();
        if (batch_.capacity() > 4096) batch_ = {};
    }

    // Owner only, cheap enough to spin on; may miss a post under way.
    bool waiting() const { return waiting_.load(std::memory_order_acquire); }

    // Owner only: exact, for the last look before sleeping.
    bool empty() {
        std::lock_guard lock(lock_);
        return items_.empty();
    }

    // Posted and not yet reported handled, whether still in the box or not.
    size_t outstanding() {
        std::lock_guard lock(lock_);
        return added_ - handled_.load(std::memory_order_relaxed);
    }

    // Owner only: n messages taken out are done with and free their room.
    void count_handled(size_t n) { handled_.fetch_add(n, std::memory_order_relaxed); }

private:
    alignas(64) SpinLock lock_;
    size_t added_ = 0;
    std::vector<QMSG> items_;
    alignas(64) std::atomic<bool> waiting_{false};
    alignas(64) std::atomic<size_t> handled_{0};
    std::vector<QMSG> batch_;  // the owner's: the buffer the posters used last
};

// The owner's posted messages, oldest first, taken from the front by moving
// an index, so a batch taken over from the box is never shifted or copied.
class Backlog {
public:
    bool empty() const { return head_ == items_.size(); }
    size_t size() const { return items_.size() - head_; }
    QMSG& operator[](size_t i) { return items_[head_ + i]; }

    void gather(PostBox& box) {
        if (empty()) clear();
        box.take_all(items_);
    }

    void erase(size_t i) {
        if (i == 0) {
            if (++head_ == items_.size()) clear();
        } else {
            items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(head_ + i));
        }
    }

    void push_front(const QMSG& m) {
        if (head_ > 0)
            items_[--head_] = m;
        else
            items_.insert(items_.begin(), m);
    }

private:
    void clear() {
        items_.clear();
        head_ = 0;
        // A burst's buffer is not kept for a queue that is quiet again.
        if (items_.capacity() > 4096) items_ = {};
    }

    std::vector<QMSG> items_;
    size_t head_ = 0;
};

}  // namespace platform::core
