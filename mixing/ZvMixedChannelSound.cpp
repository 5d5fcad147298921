/*
 * Passes blocks made by the mix to the filters linked next; InputData ignores its frame and
 * reports 0.
 */
#include "mixing/ZvMixedChannelSound.h"

ZvMixedChannelSound::ZvMixedChannelSound() : ZvFilter(false) {}

int ZvMixedChannelSound::InputData(ZvFrameHolder&)
{
    return 0;
}

bool ZvMixedChannelSound::IsListened() const
{
    const std::shared_ptr<const ZvFilterList> next = GetNextSnapshot();
    return next && !next->empty();
}

void ZvMixedChannelSound::Deliver(ZvFrameHolder& block)
{
    DeliverToNextLocked(block);
}
