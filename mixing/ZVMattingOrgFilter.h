#pragma once
// ZVMattingOrgFilter: the head of the keying chain ("mattingorg-8"). The keyed channel's input
// filter is linked to it; it passes every frame of that channel on to the keying filter
// (matting-8) and the keying host's preview player (player-8).
//
// Threads: InputData runs on the keyed channel's delivering thread and hands the frame to a
// snapshot of the next list (nothing when the list is empty); links made meanwhile take effect
// with the next frame.
#include "framework/ZvFilter.h"

class ZVMattingOrgFilter : public ZvFilter {
public:
    ZVMattingOrgFilter();
    ~ZVMattingOrgFilter() override;

    // Every frame goes on unchanged; returns 0.
    int InputData(ZvFrameHolder& frame) override;
};
