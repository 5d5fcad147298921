/*
 * Paces a bus and owns what its mixers share. The clock thread enters through ClockTick, which
 * asks the cadence for the next due time and has the subclass file a snapshot through SnapshotAt;
 * the send thread calls the subclass's SendStep. The cadence moves on only once a tick is settled.
 */
#include "mixing/ZvBusMixer.h"

#include "core/ZvLogging.h"
#include "core/ZvProjectRecords.h"
#include "core/ZvRepeatedLog.h"
#include "mixing/ZvFrameCadence.h"

ZvBusMixer::ZvBusMixer(const QString& pathName, int32_t index, int32_t width, int32_t height, int32_t frameRate,
                       Threads threads, size_t maxSnapshots)
    : ZvFilter(false),
      m_strPathName(pathName),
      m_iIndex(index),
      m_iWidth(width),
      m_iHeight(height),
      // A rate the clocks cannot keep (0 would divide by zero, above 1000 gives a 0 ms period
      // that spins the clock thread) runs at 25.
      m_iFrameRate(ZvProjectMedia::IsRunnableFps(frameRate) ? frameRate : 25),
      m_iFrameBytes(width * height * 4),
      m_threads(threads),
      m_busThreads(maxSnapshots)
{
    m_template = CreateFrameHolder();
    m_template->m_iMediaType = ZV_MEDIA_VIDEO;
    m_template->m_iPictureKind = ZV_PICTURE_RGB32;
    m_template->m_iPixelFormat = ZV_PIXFMT_BGRA;
    m_template->m_iWidth = m_iWidth;
    m_template->m_iHeight = m_iHeight;
    m_template->m_llChannel = m_iIndex;
    m_template->m_bPlaceholder = true;
    // For example, 1920 by 1080 gives 8294400 bytes.
    m_template->m_iLength = m_iFrameBytes;
}

ZvBusMixer::~ZvBusMixer()
{
    // Needed for an owner that never called Stop; after one, the joined threads make it a no-op.
    m_busThreads.Stop();
    if (m_pCGOverlay) {
        m_pCGOverlay->Stop();
        m_pCGOverlay.reset();
    }
}

int ZvBusMixer::Start()
{
    // With Threads::Manual only the registration below happens, and the owner drives the steps.
    if (m_threads == Threads::Own)
        m_busThreads.Start(ClockPeriodMs(), ClockThreadTick(), [this] { return SendStep(); });
    return ZvFilter::Start();
}

int ZvBusMixer::Stop()
{
    m_busThreads.Stop();
    // The next start's first tick begins a new cadence, not one behind since the stop.
    m_cadence.reset();
    return ZvFilter::Stop();
}

ZvBusThreads::ClockTick ZvBusMixer::ClockThreadTick()
{
    return [this](uint64_t now) { return ClockTick(now); };
}

int ZvBusMixer::ClockTick(uint64_t now)
{
    // The first tick after a start, or a moved grid, begins a new cadence at the time CadenceStart
    // picks.
    if (!m_cadence || CadenceMoved())
        m_cadence = std::make_unique<ZvFrameCadence>(m_iFrameRate, CadenceStart(now));
    // Must come before NextDue, so that the due time read below is no longer a stale one.
    if (const uint64_t skipped = m_cadence->SkipStale(now)) {
        ZVLOG_WARNING_REPEATED("%s", kSnapshotDropped);
        ZVLOG_WARNING_REPEATED("the %s clock was %llu pictures behind and goes on from now",
                               qPrintable(m_strPathName), static_cast<unsigned long long>(skipped));
    }
    const uint64_t due = m_cadence->NextDue();
    // With the next picture due at 1040 and now at 1010, the clock thread is told to wait 30 ms.
    if (now < due)
        return int(due - now);
    // Returning without Advance keeps the same due time, so the retry 1 ms later files the picture
    // under its original stamp.
    if (SnapshotAt(uint32_t(due)) == SnapshotResult::kFull)
        return 1;
    // Reached for kNothing as well as kQueued: a tick with nothing to show is used up, not
    // retried.
    m_cadence->Advance();
    return 0;
}

void ZvBusMixer::WarnIfFailed(ZvPictureFitter::Result result)
{
    if (result == ZvPictureFitter::Result::kNoScaler)
        ZVLOG_WARNING_REPEATED("sws_getCachedContext error ");
    else if (result == ZvPictureFitter::Result::kScaleFailed)
        ZVLOG_WARNING_REPEATED("sws_scale error m_uiIndex ");
}

void ZvBusMixer::WarnIfFailed(ZvBgraConverter::Result result)
{
    if (result == ZvBgraConverter::Result::kNoScaler)
        ZVLOG_WARNING_REPEATED("sws_getCachedContext error ");
    else if (result == ZvBgraConverter::Result::kScaleFailed)
        ZVLOG_WARNING_REPEATED("sws_scale error m_uiIndex ");
}
