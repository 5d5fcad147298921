#include "framework/ZVInputFilter.h"

namespace {

// Read under the list's lock, before the filter is entered.
bool AsksForPrivateCopies(ZvFilter* next)
{
    return next->IsPrivateCopy();
}

} // namespace

ZVInputFilter::ZVInputFilter(int64_t channelIndex, int32_t kind)
    : ZvFilter(false)
    , m_llChannelIndex(channelIndex)
{
    m_iKind = kind;
}

ZVInputFilter::~ZVInputFilter() = default;

int ZVInputFilter::InputData(ZvFrameHolder& frame)
{
    // One delivery: private-copy filters first, each with its own copy of audio; then the shared
    // frame to everyone else.
    const bool isAudio = frame && frame->m_iMediaType == ZV_MEDIA_AUDIO;
    ForEachNext(
        [&](ZvFilter* next) {
            if (isAudio && next->IsPrivateCopy()) {
                ZvFrameHolder copy = CopyFrameHolder(frame);
                next->InputData(copy);
            } else {
                next->InputData(frame);
            }
        },
        AsksForPrivateCopies);
    return 0;
}
