#pragma once
// ZvStreamTimeLine: keeps the times of a live stream's packets on one continuous time line.
//
// A live stream's own times do not always run on: when its publisher restarts on the same name
// (or its encoder is restarted) they go back to about 0, and when the server drops data for a
// reader that fell behind, or an encoder's clock jumps, they leap forward. Played by those times,
// the first leaves pictures that are never due and the second a channel that stands still for as
// long as the leap. Each such step starts a new time line here instead: the packet that makes it
// is placed just after the newest time handed out so far, and every later packet moves with it,
// so the stream plays on at once and sound and picture keep their own relation.
//
// A step is
//  - back: a packet earlier by more than kBackToleranceMs than the newest of its own kind (times
//    within one kind only run forward, whatever the interleaving of sound and picture);
//  - forward: a packet later by more than kForwardLimitMs than the newest of either kind (in a
//    stream that carries sound and picture, nothing leaves a gap that long).
//
// Times are milliseconds. Not thread-safe: one read thread owns it.
#include <cstdint>

class ZvStreamTimeLine {
public:
    static constexpr int64_t kBackToleranceMs = 500;
    static constexpr int64_t kForwardLimitMs = 1000;

    enum Kind { Sound = 0, Picture = 1 };

    // `ms` (the packet's own time) on the continuous time line. `step` is set to how far the
    // packet's own time stepped from the time line (negative: back), 0 when it ran on.
    int64_t Place(Kind kind, int64_t ms, int64_t& step);
    // Forgets everything: the next packet starts a time line of its own.
    void Reset();

    // What has been added to the stream's own times so far.
    int64_t Offset() const { return m_llOffset; }
    int Steps() const { return m_iSteps; }

private:
    static constexpr int64_t kUnset = INT64_MIN;

    int64_t m_llOffset = 0;
    int64_t m_llNewest[2] = {kUnset, kUnset};
    int64_t m_llNewestOfAll = kUnset;
    int m_iSteps = 0;
};
