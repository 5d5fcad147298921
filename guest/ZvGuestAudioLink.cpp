/*
 * Runs a pull loop that takes at most one audio frame per cycle from the source, scales and
 * restamps it, and passes it on through the link's player. Run holds the cycle and object locks
 * while it calls Deliver and then, if the source asks for it, Reopen, which swaps the source under
 * those same locks. Volume changes reach the worker through m_paramMutex, and the stop flag cuts
 * both the loop and the reopen pause short.
 */
#include "guest/ZvGuestAudioLink.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvUrlMask.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/CZVInputSourceInterface.h"
#include "mixing/ZvAudioMixFilter.h"
#include "player/ZvAudioPlayerFilter.h"
#include "platform/ZvClock.h"
#include "service/ZvTimeClock.h"

#include <chrono>

namespace {

const QString kGuestMix = QStringLiteral("mixapp");

} // namespace

ZvGuestAudioLink::ZvGuestAudioLink(uint64_t guestId, const QString& name, const ZvInputSourceInfo& descriptor)
    : m_guestId(guestId), m_name(name), m_descriptor(descriptor)
{
    m_source = std::make_unique<CZVInputSourceInterface>(m_descriptor);
    m_player = std::make_unique<ZvAudioPlayerFilter>(int64_t(guestId));
    m_player->SetFilterName(PlayerName(guestId));
    m_source->StartService();
    m_player->Start();
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    registry->AddFilterNext(m_player->GetName(), registry->GetFilter(kGuestMix, kGuestMixIndex));
    // The worker starts last, when source, player and mix link are in place, because its first
    // cycle already uses them.
    m_worker = std::thread(&ZvGuestAudioLink::Run, this);
}

ZvGuestAudioLink::~ZvGuestAudioLink()
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    registry->RemoveFilterNext(m_player->GetName(), registry->GetFilter(kGuestMix, kGuestMixIndex));
    // The join comes before m_objectMutex is taken: the worker locks that mutex in each cycle, so
    // joining while holding it could hang forever.
    m_stop = true;
    m_worker.join();
    std::lock_guard<std::mutex> lock(m_objectMutex);
    if (m_source) {
        m_source->StopService();
        m_source.reset();
    }
    if (m_player) {
        m_player->Stop();
        m_player.reset();
    }
}

QString ZvGuestAudioLink::PlayerName(uint64_t guestId)
{
    // Hexadecimal without padding: id 255 gives "guestplayer-ff".
    return QStringLiteral("guestplayer-") + QString::number(qulonglong(guestId), 16);
}

void ZvGuestAudioLink::SetVolume(double volume)
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    m_volume = volume;
}

double ZvGuestAudioLink::Volume() const
{
    std::lock_guard<std::mutex> lock(m_paramMutex);
    return m_volume;
}

float ZvGuestAudioLink::AppliedVolume(double volume)
{
    // Truncated, not rounded: 1.259 becomes 125 and so 1.25. The unset -1.0 becomes -100 and falls
    // to 1.00, while 0 stays 0 and mutes.
    const int percent = int(volume * 100);
    return percent >= 0 ? float(percent) / 100.0f : 1.0f;
}

void ZvGuestAudioLink::ApplyGain(CFrameHolder& frame, float volume, int balance)
{
    // Only one side is lowered at a time: balance 150 gives left 50 and right 100, balance 40
    // gives left 100 and right 40.
    const int left = balance > 100 ? 200 - balance : 100;
    const int right = balance <= 100 ? balance : 100;
    ZvAudioMixFilter::ApplyVolume(frame, volume, left, right);
}

void ZvGuestAudioLink::Run()
{
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kCycleMs));
        std::lock_guard<std::mutex> cycle(m_cycleMutex);
        std::lock_guard<std::mutex> objects(m_objectMutex);
        if (!m_player || !m_source)
            continue;
        ZvFrameHolder frame = m_source->GetAudioFrame();
        if (frame && frame->m_pData)
            Deliver(frame);
        if (m_source->NeedReload())
            Reopen();
    }
}

void ZvGuestAudioLink::Deliver(ZvFrameHolder& frame)
{
    // A reopen does not reset m_notified, so the notice appears once per link.
    if (!m_notified) {
        m_notified = true;
        emit EventManager::instance()->NotifyMsg(QStringLiteral("与%1通话已经连接，请注意").arg(m_name), 1);
    }
    if (m_reopens.IsFailing()) {
        ZVLOG_WARNING("guest %llu: stream back after %d reopens in %llu s", static_cast<unsigned long long>(m_guestId),
                      m_reopens.Failures(), m_reopens.Seconds(platform::GetTickCount64()));
        m_reopens.Succeeded();
    }
    frame->m_llChannel = int64_t(m_guestId);
    double volume = 0;
    int balance = 100;
    {
        // Copied out so that a setter never waits for the sample scaling below.
        std::lock_guard<std::mutex> lock(m_paramMutex);
        volume = m_volume;
        balance = m_balance;
    }
    // Untouched at 1.00 and centre: most guests are never turned up or down.
    const float applied = AppliedVolume(volume);
    if (applied != 1.0f || balance != 100)
        ApplyGain(*frame, applied, balance);
    // The clock replaces the stream's own time, so frames stay on one time line across a reopen.
    frame->m_uiTimestamp = TimeGetTimeMs();
    m_player->OutputData(frame);
    if (!m_localPlaybackOff)
        m_player->InputData(frame);
    ++m_delivered;
}

// Called from Run with both its locks held, so they stay taken through the pause of 200 steps of 5
// ms.
void ZvGuestAudioLink::Reopen()
{
    // The pause keeps a stream that fails at once from being reopened in a tight loop; a link
    // being closed does not wait it out.
    for (int waited = 0; waited < kReopenDelayMs && !m_stop; waited += kCycleMs)
        std::this_thread::sleep_for(std::chrono::milliseconds(kCycleMs));
    if (m_stop)
        return;
    // Read now, because the source that holds the reason is replaced below.
    const QString reason = m_source->ReloadReason();
    switch (m_reopens.Failed(platform::GetTickCount64())) {
    case ZvFailureRun::Log::Full:
        ZVLOG_WARNING("guest %llu: reopening its stream %s: %s; later reopens are counted, not logged",
                      static_cast<unsigned long long>(m_guestId), MaskUrl(m_descriptor.m_strPath).toUtf8().constData(),
                      reason.isEmpty() ? "it did not say why" : reason.toUtf8().constData());
        break;
    case ZvFailureRun::Log::Summary:
        ZVLOG_WARNING("guest %llu: stream still failing: %d reopens in %llu s", static_cast<unsigned long long>(m_guestId),
                      m_reopens.Failures(), m_reopens.Seconds(platform::GetTickCount64()));
        break;
    case ZvFailureRun::Log::Quiet:
        break;
    }
    // Stopped first, because make_unique builds the new source before the assignment destroys the
    // old one.
    m_source->StopService();
    m_source = std::make_unique<CZVInputSourceInterface>(m_descriptor);
    m_source->StartService();
}
