#include "framework/ZVInputFilter.h"

ZVInputFilter::ZVInputFilter(int64_t channelIndex, int32_t kind)
    : ZvFilter(false)
    , m_llChannelIndex(channelIndex)
{
    m_iKind = kind;
}

ZVInputFilter::~ZVInputFilter() = default;

int ZVInputFilter::InputData(ZvFrameHolder& frame)
{
    // Private-copy filters first, each with its own copy of audio.
    const bool isAudio = frame && frame->m_iMediaType == ZV_MEDIA_AUDIO;
    ForEachNext([&](ZvFilter* next) {
        if (!next->IsPrivateCopy())
            return;
        if (isAudio) {
            ZvFrameHolder copy = CopyFrameHolder(frame);
            next->InputData(copy);
        } else {
            next->InputData(frame);
        }
    });
    // Then the shared frame to everyone else, from the list as it is then.
    ForEachNext([&](ZvFilter* next) {
        if (!next->IsPrivateCopy())
            next->InputData(frame);
    });
    return 0;
}
