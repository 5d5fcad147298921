#include "mainwindow/ZvChannelSwitchStrip.h"

#include "mixing/ZVPlayerFilter.h"
#include "ui/channel/ZVChannel.h"

ZvChannelSwitchStrip::ZvChannelSwitchStrip(ZVChannel* channel) : m_channel(channel) {}

bool ZvChannelSwitchStrip::IsSourceEmpty() const
{
    return true;
}

int ZvChannelSwitchStrip::GetSourceType() const
{
    return m_channel ? m_channel->GetSourceType() : -1;
}

bool ZvChannelSwitchStrip::IsPaused() const
{
    return m_bPaused;
}

void ZvChannelSwitchStrip::SlotsReloadSource()
{
    if (m_channel)
        m_channel->SlotsReloadSource();
}

void ZvChannelSwitchStrip::SlotsCloseSource() {}

void ZvChannelSwitchStrip::SetPlayState(int state)
{
    m_bPaused = state == 0;
    if (m_channel && m_channel->Player())
        m_channel->Player()->SetPlaying(state != 0);
}

void ZvChannelSwitchStrip::NotifyGuestOnChannel(int) {}

void ZvChannelSwitchStrip::EnsurePlaying()
{
    if (m_bPaused)
        SetPlayState(1);
}
