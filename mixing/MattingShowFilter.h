#pragma once
// MattingShowFilter: passes the fusion compositor's pictures on to the fusion host's preview
// player ("fusionshow-9", after fusion-9); audio stops here.
//
// Threads: InputData runs on the fusion compositor's worker thread (or, for audio, on the keyed
// channel's thread) and hands pictures to a snapshot of the next list.
#include "framework/ZvFilter.h"

class MattingShowFilter : public ZvFilter {
public:
    MattingShowFilter();
    ~MattingShowFilter() override;

    // Audio is dropped, everything else goes on unchanged; returns 0.
    int InputData(ZvFrameHolder& frame) override;
};
