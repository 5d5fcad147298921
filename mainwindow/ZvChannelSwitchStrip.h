#pragma once
// ZvChannelSwitchStrip: a channel strip (ZVChannel) seen through ZvSwitchStrip; every call goes
// straight to the strip.
//
// Threads: GUI thread only.
#include "mainwindow/ZvSwitchStrip.h"

#include <QPointer>

class ZVChannel;

class ZvChannelSwitchStrip : public ZvSwitchStrip
{
public:
    explicit ZvChannelSwitchStrip(ZVChannel* channel);

    bool IsSourceEmpty() const override;
    int GetSourceType() const override;
    bool IsPaused() const override;
    void SlotsReloadSource() override;
    void SlotsCloseSource() override;
    void SetPlayState(int state) override;
    void NotifyGuestOnChannel(int state) override;
    void EnsurePlaying() override;

private:
    QPointer<ZVChannel> m_channel;
};
