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
// deliver at once (e.g. audio and pictures of one capture device). Each pass
// works on its own snapshot of the next list taken under m_mutexNext, and the
// mutex is not held while the next filters run: a link or unlink from another
// thread takes effect with the next pass, and a filter linked between the two
// passes may receive the frame in the second pass only. An unlink waits for the
// passes still holding the list it replaced, so the filter taken out can be
// deleted at once; the next filters must therefore never touch the registry.
#include "framework/ZvFilter.h"

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_set>

class ZVInputFilter : public ZvFilter {
public:
    // kind is stored in the base's kind tag; every creator passes 1.
    ZVInputFilter(int64_t channelIndex, int32_t kind);
    ~ZVInputFilter() override;

    // Fans the frame out as described above; always returns 0.
    int InputData(ZvFrameHolder& frame) override;

    int64_t GetChannelIndex() const { return m_llChannelIndex; }

protected:
    // An unlink returns once no delivery still reaches the filter taken out: a channel deletes
    // its recording writers right after unlinking them, while its source goes on delivering.
    void AwaitDeliveriesUsing(const ZvFilterList* replaced) override;

private:
    // The next list of one pass, taken and counted as in use under m_passMutex.
    std::shared_ptr<const ZvFilterList> BeginPass();
    void EndPass(const ZvFilterList* list);

    const int64_t m_llChannelIndex;
    // Lock order: m_passMutex, then m_mutexNext (taken inside BeginPass only).
    std::mutex m_passMutex;
    std::condition_variable m_passEnded;
    std::unordered_multiset<const ZvFilterList*> m_listsInUse;  // one entry per pass under way
};
