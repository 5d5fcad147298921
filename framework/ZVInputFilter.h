#pragma once
// ZVInputFilter: the head of every input channel's chain ("input-<channel>"; the
// delay host uses "input-6"). The channel's input source pushes each captured or
// decoded frame into InputData, which fans it out to the filters linked after it:
// first to those that ask for private copies (each gets its own copy of an audio
// frame, so it may change its audio without disturbing the others), then the
// shared frame to the rest. Pictures are never copied.
//
// Threads: InputData runs on the delivering source's thread (a capture pump, a
// decoder, a driver callback, the delay release thread); several threads may
// deliver at once (e.g. audio and pictures of one capture device). Each frame is
// one delivery along the next list as it is when it begins (see ZvNextLinks),
// in two rounds: the private-copy filters, then the others; a filter linked while
// it runs gets the frame after them (not one a later frame has already reached),
// a private-copy filter its own copy; one unlinked meanwhile receives nothing
// more. An unlink returns once no other thread's delivery is still inside the
// filter taken out, so a channel may delete its recording writers right after
// unlinking them while its source goes on delivering.
#include "framework/ZvFilter.h"

#include <cstdint>

class ZVInputFilter : public ZvFilter {
public:
    // kind is stored in the base's kind tag; every creator passes 1.
    ZVInputFilter(int64_t channelIndex, int32_t kind);
    ~ZVInputFilter() override;

    // Fans the frame out as described above; always returns 0.
    int InputData(ZvFrameHolder& frame) override;

    int64_t GetChannelIndex() const { return m_llChannelIndex; }

private:
    const int64_t m_llChannelIndex;
};
