/*
 * Forwards the switcher's calls to one ZVChannel held through a QPointer. Once that channel is
 * deleted, the queries answer empty, -1 and not paused, and the other calls do nothing.
 */
#include "mainwindow/ZvChannelSwitchStrip.h"

#include "ui/channel/ZVChannel.h"

ZvChannelSwitchStrip::ZvChannelSwitchStrip(ZVChannel* channel) : m_channel(channel) {}

bool ZvChannelSwitchStrip::IsSourceEmpty() const
{
    return m_channel ? m_channel->IsSourceEmpty() : true;
}

int ZvChannelSwitchStrip::GetSourceType() const
{
    return m_channel ? m_channel->GetSourceType() : -1;
}

bool ZvChannelSwitchStrip::IsPaused() const
{
    return m_channel && !m_channel->IsPlaying();
}

void ZvChannelSwitchStrip::SlotsReloadSource()
{
    if (m_channel)
        m_channel->SlotsReloadSource(QStringLiteral("the switcher puts the stopped channel on air"));
}

void ZvChannelSwitchStrip::SlotsCloseSource()
{
    if (m_channel)
        m_channel->SlotsCloseSource();
}

void ZvChannelSwitchStrip::SetPlayState(int state)
{
    // The interface's int becomes a bool here: 0 pauses and any other value plays.
    // NotifyGuestOnChannel converts its state the same way.
    if (m_channel)
        m_channel->SetPlayState(state != 0);
}

void ZvChannelSwitchStrip::NotifyGuestOnChannel(int state)
{
    if (m_channel)
        m_channel->NotifyGuestOnChannel(state != 0);
}

void ZvChannelSwitchStrip::EnsurePlaying()
{
    if (m_channel)
        m_channel->EnsurePlaying();
}
