#include "mixing/ZVPVMFilter.h"

#include "mixing/ZvAudioMixFilter.h"
#include "mixing/ZvBusCGOverlay.h"
#include "platform/ZvClock.h"

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

ZVPVMFilter::ZVPVMFilter(const QString& pathName, int32_t index, int32_t width, int32_t height, int32_t frameRate,
                         int32_t cgLayers, Threads threads)
    : ZvBusMixer(pathName, index, width, height, frameRate, threads, kMaxQueued),
      m_fitter(width, height, SWS_FAST_BILINEAR),
      m_pictures(1000.0 / m_iFrameRate, std::max(0, ZvAudioMixFilter::kMixDelayMs - kProgrammeLeadMs))
{
    m_pCGOverlay = CreateBusCGOverlay({m_strPathName, m_iWidth, m_iHeight, cgLayers, m_iFrameRate, 0, 0, 19999,
                                       QStringLiteral("PVM-CG"), 5});
}

ZVPVMFilter::~ZVPVMFilter()
{
    m_busThreads.Stop();
}

int ZVPVMFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame)
        return 0;
    if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
        DeliverToNextLocked(frame);
        return 0;
    }
    const uint32_t arrival = platform::timeGetTime();
    std::lock_guard<std::mutex> lock(m_currentLock);
    m_pictures.Add(frame, arrival);
    return 0;
}

bool ZVPVMFilter::ClockStep()
{
    ZvFrameHolder picture;
    {
        std::lock_guard<std::mutex> lock(m_currentLock);
        picture = m_pictures.Latest();
    }
    return Queue(std::move(picture), platform::timeGetTime(), false);
}

ZvBusMixer::SnapshotResult ZVPVMFilter::SnapshotAt(uint32_t due)
{
    ZvFrameHolder picture;
    {
        std::lock_guard<std::mutex> lock(m_currentLock);
        picture = m_pictures.Shown(due, true);
    }
    // Full, the tick is skipped: the preview is not worth holding the clock for.
    return Queue(std::move(picture), due, true) ? SnapshotResult::kQueued : SnapshotResult::kNothing;
}

uint64_t ZVPVMFilter::CadenceStart(uint64_t now)
{
    return ZvCadenceAnchor::LeadingStartNow(m_iFrameRate, now, m_anchorGeneration);
}

bool ZVPVMFilter::CadenceMoved()
{
    return ZvCadenceAnchor::MovedSince(m_anchorGeneration);
}

bool ZVPVMFilter::Queue(ZvFrameHolder picture, uint32_t timestamp, bool atDueTime)
{
    if (!picture)
        return false;
    ZvFramePair snapshot;
    snapshot.programme = std::move(picture);
    snapshot.timestamp = timestamp;
    snapshot.atDueTime = atDueTime;
    return m_busThreads.Push(std::move(snapshot));
}

int ZVPVMFilter::Queued()
{
    return m_busThreads.Size();
}

bool ZVPVMFilter::SendStep()
{
    ZvFramePair snapshot;
    if (!m_busThreads.Pop(snapshot))
        return false;
    // On the cadence a picture is stamped with its tick; one of a tick off it, when composed.
    SendFrame(snapshot.programme, snapshot.atDueTime ? uint32_t(snapshot.timestamp) : platform::timeGetTime());
    return true;
}

void ZVPVMFilter::SendFrame(const ZvFrameHolder& picture, uint32_t timestamp)
{
    // Each preview picture is a new frame, stamped with its tick, as downstream queues keep
    // earlier ones. Scale writes every byte of it (black where nothing is drawn).
    ZvFrameHolder out = CloneFrameHolder(m_template);
    out->m_uiTimestamp = timestamp;
    out->AllocDataUncleared(m_iFrameBytes);

    Scale(*picture, *out);
    if (picture->m_bDeinterlace)
        ZvPictureFitter::Deinterlace(*out);
    if (m_pCGOverlay && m_pCGOverlay->HasPendingData())
        m_pCGOverlay->ProcessFrame(out);
    DeliverToNextLocked(out);
}

void ZVPVMFilter::Scale(const CFrameHolder& src, CFrameHolder& destination)
{
    // A 32-bit colour picture of the preview size is taken as it is.
    if (src.m_iPictureKind == ZV_PICTURE_RGB32 && src.m_iWidth == m_iWidth && src.m_iHeight == m_iHeight) {
        if (src.m_pData && src.m_iLength >= m_iFrameBytes)
            std::memcpy(destination.m_pData, src.m_pData, size_t(m_iFrameBytes));
        else
            std::memset(destination.m_pData, 0, size_t(m_iFrameBytes));
        return;
    }
    WarnIfFailed(m_fitter.FitFresh(src, destination));
}
