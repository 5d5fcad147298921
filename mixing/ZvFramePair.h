#pragma once
// ZvFramePair: one clock snapshot of a mixer, passed from its clock thread to its
// send thread: the clock reading and the two frames held at that moment. Copying
// a pair shares both frames.
#include "framework/CFrameHolder.h"

#include <cstdint>

struct ZvFramePair {
    uint64_t timestamp = 0;     // 32-bit millisecond clock reading
    ZvFrameHolder programme;    // the programme frame
    ZvFrameHolder second;       // the preview bus frame; may be empty
    // The programme mixer's count of programme switches when the snapshot was taken: one taken
    // before a switch shows a channel that has left the programme.
    uint32_t switches = 0;
    // Taken on the clock's cadence: the pictures of the snapshot's time are chosen, not the latest.
    bool atDueTime = false;
};
