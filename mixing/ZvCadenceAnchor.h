#pragma once
// ZvCadenceAnchor: the programme's tick grid, published by the programme mixer for the buses that
// feed it. A compositor whose pictures stand for the programme (the layout on the programme) ticks
// a fixed lead before the programme's ticks instead of on a phase of its own (the layout bus, and
// the preview bus whose picture comes in during a transition): each composed
// picture is then ready just before the programme tick that shows it, and the picture shown is as
// old as it must be (the lead), not up to a whole period older by the chance of two phases.
//
// Thread safety: every function may be called on any thread (one leaf mutex).
#include <cstdint>

class ZvCadenceAnchor {
public:
    // How long before the programme's tick a bus composes the picture that tick shows: room for
    // composing it and passing it through the bus player on a busy machine.
    static constexpr int kLeadMs = 20;

    struct Grid {
        uint64_t originMs = 0;    // the first tick's due time (ms of the 64-bit clock)
        int rate = 0;             // ticks a second
        uint64_t generation = 0;  // changes with every publication and withdrawal
    };

    // The programme mixer `owner` started its cadence at `originMs` with `rate` ticks a second.
    static void Publish(const void* owner, uint64_t originMs, int rate);
    // `owner` stopped: its grid is no longer published (another owner's stays).
    static void Withdraw(const void* owner);
    // The grid published now; false when none is. `out.generation` is set either way.
    static bool Current(Grid& out);
    // The first tick at or after `now` of a grid of `rate` ticks a second that lies `leadMs` before
    // `grid`'s ticks (when the grid has that rate).
    static uint64_t LeadingStart(const Grid& grid, int rate, uint64_t now, uint64_t leadMs);
    // Where a bus of `rate` that leads the programme by kLeadMs starts its cadence at `now`: on the
    // published grid, or at `now` while none is. `generation` takes the grid's generation.
    static uint64_t LeadingStartNow(int rate, uint64_t now, uint64_t& generation);
    // Whether a grid was published or withdrawn since `generation`.
    static bool MovedSince(uint64_t generation);
};
