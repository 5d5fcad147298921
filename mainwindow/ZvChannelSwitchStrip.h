#pragma once
// ZvChannelSwitchStrip: a channel strip (ZVChannel) seen through ZvSwitchStrip. The strip core
// opens no source yet, so the strip reads as empty with its project slot's source type; pausing
// and playing reach the strip's player. Once the strip grows its source handling, these calls go
// straight to it.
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
    bool m_bPaused = false;
};
