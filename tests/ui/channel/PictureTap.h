#pragma once
// PictureTap: a filter linked behind a player that counts the pictures it is given, so a test can
// wait for a channel to be playing (or see that nothing comes) instead of sleeping.
#include "framework/ZvFilter.h"

#include <atomic>

class PictureTap : public ZvFilter
{
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame->m_iMediaType == ZV_MEDIA_VIDEO)
            ++pictures;
        return 0;
    }
    std::atomic<int> pictures{0};
};
