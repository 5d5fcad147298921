/*
 * Hands each non-audio frame to the next filters; audio and empty holders stop here.
 */
#include "mixing/MattingShowFilter.h"

MattingShowFilter::MattingShowFilter() : ZvFilter(false) {}

MattingShowFilter::~MattingShowFilter() = default;

int MattingShowFilter::InputData(ZvFrameHolder& frame)
{
    if (frame && frame->m_iMediaType != ZV_MEDIA_AUDIO)
        DeliverToNext(frame);
    return 0;
}
