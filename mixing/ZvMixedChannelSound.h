#pragma once
// ZvMixedChannelSound: what an audio mix (ZvAudioMixFilter) takes of one channel, block by block.
// Every block the mix makes while something is linked after this filter, this filter delivers one
// block of the same length and time stamp that holds the channel's part of it: the channel's
// sound after its own volume (before the mix's master volume and noise suppression), placed as
// the mix places it, and silence where the mix takes nothing of the channel; while the channel is
// not mixed, what the mix would take of it. A channel's sound recording is linked after it, so the
// file holds what the programme took from the channel, where it took it: the sound a channel
// delivers too late to go with its pictures is not in the programme and not in the file either.
//
// The mix owns it, names it, starts and stops it with itself and delivers through it; it takes
// nothing through InputData.
//
// Threads: Deliver on the mix's clock thread; links and unlinks on any thread (the registry);
// IsListened on any thread (the mix asks from its players' threads and its clock thread, under
// its own lock: the next list's lock is a leaf).
#include "framework/ZvFilter.h"

class ZvMixedChannelSound : public ZvFilter {
public:
    ZvMixedChannelSound();

    // Fed by its mix only: takes nothing, 0.
    int InputData(ZvFrameHolder& frame) override;
    // Whether any filter is linked after it.
    bool IsListened() const;
    // Hands a block the mix made for the channel to the filters linked after it.
    void Deliver(ZvFrameHolder& block);
};
