#include "mixing/ZVPGMChannel.h"

#include "config/ZvMainConfiguration.h"
#include "core/ZvProjectRecords.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPlayerFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "platform/ZvClock.h"

ZVPGMChannel::ZVPGMChannel(int32_t hostIndex, QWidget* parent) : ZvBusHost(hostIndex, parent)
{
    m_pAudioMix = std::make_unique<ZvAudioMixFilter>(48000, 2, 16, 1024);
    m_pAudioMix->SetName(QStringLiteral("mix"), 0);
    // What the programme takes of each channel's sound, for the channel's sound recording.
    for (int32_t channel = 1; channel <= kChannels; ++channel)
        m_pAudioMix->ShareChannel(channel, QStringLiteral("mixed"));
    // The programme mix does what the sound console page shows (AGC off at a start), also when
    // the buses are rebuilt for another project.
    const ZvMainConfiguration* config = main_configuration();
    m_pAudioMix->SlotsAGC(0, config && config->m_programmeAgc.load());
    m_pFilter = MakeMixer();
    CreatePlayer(ZVPlayerFilter::kAudioClockMode, false);
    StartPlayerThread();
    AttachBusFilter(m_pFilter.get(), {});

    m_pAudioMix->Start();
    AttachBusFilter(m_pAudioMix.get(), {});
}

ZVPGMChannel::~ZVPGMChannel()
{
    EndPlayerThread();
    for (ZvFilter* bus : {static_cast<ZvFilter*>(m_pAudioMix.get()), static_cast<ZvFilter*>(m_pFilter.get())}) {
        DetachBusFilter(bus);
        bus->Stop();
    }
    m_pAudioMix.reset();
    m_pFilter.reset();
}

std::unique_ptr<ZVPGMFilter> ZVPGMChannel::MakeMixer() const
{
    const ZvProjectMedia media = ProjectMedia();
    auto mixer = std::make_unique<ZVPGMFilter>(QStringLiteral("PGM"), m_iHostIndex, media.GetWidth(),
                                               media.GetHeight(), media.GetFps(), kChannels);
    mixer->SetName(QStringLiteral("PGM"), 0);
    // The programme sound switches on the programme picture of a cut (see ZvAudioMixFilter);
    // connected before the mixer's clock runs, so its first picture is told too.
    QObject::connect(mixer.get(), &ZVPGMFilter::ProgrammePictureChanged, m_pAudioMix.get(),
                     &ZvAudioMixFilter::ProgrammePictureShown, Qt::DirectConnection);
    // And its sound follows a transition's end at once, on the thread that ends it.
    QObject::connect(mixer.get(), &ZVPGMFilter::ProgrammeChannelExchanged, m_pAudioMix.get(),
                     &ZvAudioMixFilter::FollowProgramme, Qt::DirectConnection);
    mixer->Start();
    return mixer;
}

void ZVPGMChannel::RebuildFilter()
{
    const QStringList feeders = DetachBusFilter(m_pFilter.get());
    const bool black = m_pFilter->IsBlackScreen();
    m_pFilter->Stop();
    m_pFilter.reset();
    m_pFilter = MakeMixer();
    // Black screen stays on across the rebuild, as the player's does.
    m_pFilter->SetBlackScreen(black);
    AttachBusFilter(m_pFilter.get(), feeders);
}

void ZVPGMChannel::ShowBlackFrame()
{
    if (m_pPlayer)
        m_pPlayer->ShowBlackFrame();
}

void ZVPGMChannel::SetBlackScreen(bool black)
{
    // One moment of the programme for both, the boundary of the mixer's next picture: the
    // pictures stamped from it on are black, the sound stamped from it on silent, whenever each
    // is handled.
    const uint32_t from = m_pFilter ? m_pFilter->SetBlackScreen(black) : platform::timeGetTime();
    if (m_pPlayer)
        m_pPlayer->SetBlackScreen(black, from);
}

void ZVPGMChannel::SetOutputSilence(bool silent)
{
    if (m_pPlayer)
        m_pPlayer->SetOutputSilence(silent);
}

void ZVPGMChannel::SetMonitorSilence(bool silent)
{
    if (m_pPlayer)
        m_pPlayer->SetMonitorSilence(silent);
}

bool ZVPGMChannel::IsBlackScreen() const
{
    return m_pPlayer ? m_pPlayer->IsBlackScreen() : false;
}

bool ZVPGMChannel::IsOutputSilenced() const
{
    return m_pPlayer ? m_pPlayer->IsOutputSilenced() : false;
}
