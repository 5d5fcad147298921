#pragma once
// GuestMix: the guest mix ("mixapp") that guest links feed, registered as the guest back end
// registers it, for graphs built without the window. Unlinked from every filter and stopped when
// it goes. Thread: make and destroy it on one thread; the mix runs its own.
#include "framework/ZvTotalFilterMap.h"
#include "guest/ZvGuestAudioLink.h"
#include "mixing/ZvAudioMixFilter.h"

#include <QString>

namespace zve2e {

class GuestMix {
public:
    GuestMix()
    {
        m_mix.SetName(QStringLiteral("mixapp"), ZvGuestAudioLink::kGuestMixIndex);
        m_mix.Start();
    }
    ~GuestMix()
    {
        ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_mix);
        m_mix.Stop();
    }
    GuestMix(const GuestMix&) = delete;
    GuestMix& operator=(const GuestMix&) = delete;

private:
    ZvAudioMixFilter m_mix{48000, 2, 16, 1024};
};

} // namespace zve2e
