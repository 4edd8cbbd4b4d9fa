// A small per-thread list of spare pieces of memory of one kind, for memory that the hot paths
// take and give back many times over (the counters of the counted handles, the sentences'
// data blocks): taking a spare is a few instructions where the general allocator costs a
// hundred or more, and a block used again has its pages in place already.
//
// The pieces are linked through their first word. `Kind` says how many spares a thread keeps
// (kMaxSpares) and how a piece goes back to the general allocator (Release). A piece may be
// given back on another thread than the one that took it: each was allocated on its own, so
// any thread may keep it or release it. When a thread ends its spares are released, and a
// piece given back after that (by an object destroyed later at exit) is released at once.
#pragma once

#include <cstddef>
#include <new>

template <class Kind>
class ThreadSpares {
public:
    // A spare piece, or null when the thread has none.
    static void* Take() {
        State& state = tState;
        void* piece = state.head;
        if (piece) {
            state.head = *std::launder(static_cast<void**>(piece));
            --state.count;
        }
        return piece;
    }

    // Keeps `piece` as a spare; false when the thread keeps enough already (or has ended), and
    // the caller releases it.
    static bool Keep(void* piece) {
        State& state = tState;
        if (state.count >= Kind::kMaxSpares || state.closed) return false;
        if (!state.closerSet) {
            state.closerSet = true;
            tCloser.Arm();
        }
        ::new (piece) void*(state.head);
        state.head = piece;
        ++state.count;
        return true;
    }

private:
    // Constant-initialised and trivially destroyed, so it can be read at any time in the
    // thread's life, even while other objects are destroyed at exit.
    struct State {
        void* head;
        std::size_t count;
        bool closerSet;
        bool closed;
    };
    // Constructed on the first spare kept; its destruction at the thread's end releases them.
    struct Closer {
        void Arm() {}
        ~Closer() {
            State& state = tState;
            state.closed = true;
            while (void* piece = state.head) {
                state.head = *std::launder(static_cast<void**>(piece));
                Kind::Release(piece);
            }
            state.count = 0;
        }
    };

    static thread_local State tState;
    static thread_local Closer tCloser;
};

template <class Kind>
thread_local typename ThreadSpares<Kind>::State ThreadSpares<Kind>::tState{};
template <class Kind>
thread_local typename ThreadSpares<Kind>::Closer ThreadSpares<Kind>::tCloser;
