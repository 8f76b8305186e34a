// A queue that any number of threads push to and one thread pops from,
// without a lock: a push is one atomic exchange, so a busy poster and the
// reader never wait for each other. Nodes go back to the posters in batches
// instead of through the allocator, which would otherwise cost as much as
// the queue itself.
#pragma once

#include <atomic>

namespace platform {

template <typename T>
class MpscQueue {
    struct Node {
        T value;
        std::atomic<Node*> next;
    };

    // A poster's spare nodes, shared by every queue of this type.
    struct Spares {
        Node* list = nullptr;
        ~Spares() {
            while (list) {
                Node* n = list;
                list = n->next.load(std::memory_order_relaxed);
                delete n;
            }
        }
    };
    static Spares& spares() {
        thread_local Spares s;
        return s;
    }

public:
    MpscQueue() : head_(&stub_), tail_(&stub_) {}
    ~MpscQueue() {
        T ignored;
        while (pop(ignored)) {
        }
        release(freed_);
        release(returned_.exchange(nullptr));
    }
    MpscQueue(const MpscQueue&) = delete;
    MpscQueue& operator=(const MpscQueue&) = delete;

    void push(const T& value) {
        Spares& s = spares();
        if (!s.list) s.list = returned_.exchange(nullptr, std::memory_order_acquire);
        Node* n = s.list;
        if (n) {
            s.list = n->next.load(std::memory_order_relaxed);
            n->value = value;
            n->next.store(nullptr, std::memory_order_relaxed);
        } else {
            n = new Node{value, {nullptr}};
        }
        Node* prev = head_.exchange(n, std::memory_order_seq_cst);
        prev->next.store(n, std::memory_order_release);
    }

    // Consumer only. False when nothing is there yet (a push that has
    // swapped the head but not linked its node counts as not there yet).
    bool pop(T& out) {
        Node* tail = tail_;
        Node* next = tail->next.load(std::memory_order_acquire);
        if (tail == &stub_) {
            if (!next) return false;
            tail_ = next;
            tail = next;
            next = next->next.load(std::memory_order_acquire);
        }
        if (!next) {
            if (tail != head_.load(std::memory_order_acquire)) return false;
            // The last node: put the stub behind it so it can be taken.
            stub_.next.store(nullptr, std::memory_order_relaxed);
            Node* prev = head_.exchange(&stub_, std::memory_order_acq_rel);
            prev->next.store(&stub_, std::memory_order_release);
            next = tail->next.load(std::memory_order_acquire);
            if (!next) return false;
        }
        tail_ = next;
        out = tail->value;
        recycle(tail);
        return true;
    }

    // Consumer only, cheap enough to spin on: looks only at the link a push
    // writes anyway, never at the head that every push takes, so a spinning
    // reader does not fight the poster for it. May miss a push that has
    // taken the head but not linked its node yet; maybe_nonempty does not.
    bool linked() const {
        return tail_ != &stub_ || stub_.next.load(std::memory_order_acquire) != nullptr;
    }

    // Consumer only, a hint: true when a pop may succeed.
    bool maybe_nonempty() const {
        // A tail that is not the stub is a node not yet taken.
        return tail_ != &stub_ || stub_.next.load(std::memory_order_acquire) ||
               head_.load(std::memory_order_seq_cst) != &stub_;
    }

private:
    void recycle(Node* n) {
        n->next.store(freed_, std::memory_order_relaxed);
        freed_ = n;
        if (++freed_count_ < 64) return;
        Node* expected = nullptr;
        if (returned_.compare_exchange_strong(expected, freed_, std::memory_order_release)) {
            freed_ = nullptr;
            freed_count_ = 0;
        } else if (freed_count_ > 4096) {
            release(freed_);
            freed_ = nullptr;
            freed_count_ = 0;
        }
    }

    static void release(Node* n) {
        while (n) {
            Node* next = n->next.load(std::memory_order_relaxed);
            delete n;
            n = next;
        }
    }

    alignas(64) std::atomic<Node*> head_;   // posters
    alignas(64) std::atomic<Node*> returned_{nullptr};
    alignas(64) Node* tail_;                // the consumer from here on
    Node* freed_ = nullptr;
    int freed_count_ = 0;
    Node stub_{T{}, {nullptr}};
};

}  // namespace platform
