#include "mixing/ZVPGMFilter.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "core/events/SoundConsoleEvents.h"
#include "mixing/ZVPIPFilter.h"
#include "mixing/ZVPVMFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "mixing/ZvBusCGOverlay.h"
#include "mixing/ZvBusLinks.h"
#include "mixing/ZvCadenceAnchor.h"
#include "mixing/ZvEffectHolder.h"
#include "platform/ZvClock.h"

#include <QThread>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

ZVPGMFilter::ZVPGMFilter(const QString& pathName, int32_t index, int32_t width, int32_t height, int32_t frameRate,
                         int32_t cgLayers, Threads threads)
    : ZvBusMixer(pathName, index, width, height, frameRate, threads, kMaxPairs),
      m_fitter(width, height, SWS_BICUBIC),
      m_second(1000.0 / m_iFrameRate, ZVPVMFilter::kProgrammeLeadMs, kPreviewBusPictures,
               ZvPicturePicker::Late::LeaveOut)
{
    m_pCGOverlay = CreateBusCGOverlay({m_strPathName, m_iWidth, m_iHeight, cgLayers, m_iFrameRate, 1, 1, 19999,
                                       QStringLiteral("PGM-CG"), 0});

    if (EventManager* bus = EventManager::instance()) {
        connect(bus, &EventManager::SetBlackScreen, this, &ZVPGMFilter::slotSetBlackScreen);
        // Direct: the channel's next source may deliver right after the notice, from any thread.
        connect(bus, &EventManager::NotifyChannelSourceChanged, this, &ZVPGMFilter::slotChannelSourceChanged,
                Qt::DirectConnection);
    }
}

ZVPGMFilter::~ZVPGMFilter()
{
    m_busThreads.Stop();
    ZvCadenceAnchor::Withdraw(this);
    DisconnectCutSignals();
    if (EventManager* bus = EventManager::instance()) {
        disconnect(bus, &EventManager::SetBlackScreen, this, &ZVPGMFilter::slotSetBlackScreen);
        disconnect(bus, &EventManager::NotifyChannelSourceChanged, this, &ZVPGMFilter::slotChannelSourceChanged);
    }
}

void ZVPGMFilter::ConnectCutSignals()
{
    EventManager* bus = EventManager::instance();
    if (m_bCutConnected || !bus)
        return;
    connect(bus, &EventManager::inputAutoCutStart, this, &ZVPGMFilter::slotsAutoCutStart);
    connect(bus, &EventManager::inputAutoCutStop, this, &ZVPGMFilter::slotsAutoCutStop);
    m_bCutConnected = true;
}

void ZVPGMFilter::DisconnectCutSignals()
{
    EventManager* bus = EventManager::instance();
    if (!m_bCutConnected || !bus)
        return;
    disconnect(bus, &EventManager::inputAutoCutStart, this, &ZVPGMFilter::slotsAutoCutStart);
    disconnect(bus, &EventManager::inputAutoCutStop, this, &ZVPGMFilter::slotsAutoCutStop);
    m_bCutConnected = false;
}

int ZVPGMFilter::Start()
{
    ConnectCutSignals();
    return ZvBusMixer::Start();
}

int ZVPGMFilter::Stop()
{
    m_busThreads.Stop();
    m_busThreads.Clear();
    ZvCadenceAnchor::Withdraw(this);
    // The next start's first tick announces its picture.
    m_shownChannel.store(-1);
    DisconnectCutSignals();
    return ZvBusMixer::Stop();
}

// ------------------------------------------------------------------------------------------
// Receiving and the clock
// ------------------------------------------------------------------------------------------

int ZVPGMFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO)
        return 0;
    const int64_t channel = frame->m_llChannel;
    // The time it came: the ticks choose among the pictures that had come by their due time.
    const uint32_t arrival = platform::timeGetTime();
    if (channel == kPreviewBusChannel) {
        std::lock_guard<std::mutex> lock(m_secondLock);
        m_second.Add(frame, arrival);
        return 0;
    }
    ZvMainConfiguration* cfg = main_configuration();
    const int32_t preview = cfg ? cfg->m_iPVMIndex.load() : 0;
    {
        std::lock_guard<std::mutex> lock(m_programmeLock);
        auto picker = m_pickers.find(channel);
        if (picker == m_pickers.end()) {
            // The layout bus composes each picture for the tick kProgrammeLeadMs after its own, of
            // channel pictures that much younger than the programme's sound is late; one that
            // comes too late for its tick is left out, not shown a tick behind its sound.
            const bool layout = channel == kPipBusChannel;
            const double centre = layout ? ZVPIPFilter::kProgrammeLeadMs : ZvAudioMixFilter::kMixDelayMs;
            const auto late = layout ? ZvPicturePicker::Late::LeaveOut : ZvPicturePicker::Late::ShowNext;
            const ZvPicturePicker made(1000.0 / m_iFrameRate, centre, ZvPicturePicker::kKeptPictures, late);
            picker = m_pickers.emplace(channel, made).first;
        }
        picker->second.Add(frame, arrival);
        if (channel == ProgrammeSource())
            return 0;
    }
    if (channel == preview) {
        std::lock_guard<std::mutex> lock(m_previewLock);
        m_previewFrame = frame;
    }
    return 0;
}

int64_t ZVPGMFilter::ProgrammeSource()
{
    ZvMainConfiguration* cfg = main_configuration();
    if (!cfg)
        return 0;
    // With a layout on the programme the compositor's picture (bus 10) is the programme source
    // instead of the programme channel.
    return cfg->m_pipOnProgramme.load() ? kPipBusChannel : cfg->m_iPGMIndex.load();
}

ZvPicturePicker* ZVPGMFilter::PickerOf(int64_t channel)
{
    const auto picker = m_pickers.find(channel);
    return picker == m_pickers.end() || picker->second.IsEmpty() ? nullptr : &picker->second;
}

ZvFrameHolder ZVPGMFilter::SourcePicture(int64_t source, uint32_t timestamp, bool atDueTime)
{
    ZvPicturePicker* picker = PickerOf(source);
    if (source != m_shownSource) {
        m_shownSource = source;
        m_sourceSince = timestamp;
        m_layoutInTime = false;
        // Back on the programme: the ticks lock anew on its pictures.
        if (picker)
            picker->Restart();
    }
    ZvFrameHolder picture;
    if (source == kPipBusChannel)
        picture = LayoutPicture(picker, timestamp, atDueTime);
    else if (picker)
        picture = picker->Shown(timestamp, atDueTime);
    const bool sameSource = m_lastShown && m_lastShown->m_llChannel == source;
    if (!picture && (sameSource || int32_t(timestamp - m_sourceSince) < kSourceWaitMs)) {
        // The source has no picture for this tick: its first is on the way (a channel cut to the
        // programme from neither bus), or the tick was made late and what came since is too young
        // for it. The picture shown before stands in, so that the programme does not flash black.
        picture = m_lastShown;
    }
    m_lastShown = picture; // none: black
    return picture;
}

ZvFrameHolder ZVPGMFilter::LayoutPicture(ZvPicturePicker* layout, uint32_t timestamp, bool atDueTime)
{
    ZvFrameHolder picture = layout ? layout->Shown(timestamp, atDueTime) : ZvFrameHolder();
    if (m_layoutInTime || !atDueTime)
        return picture;
    // The layout bus starts composing as it comes on the programme, and its first pictures come
    // late: shown, the programme would stand still and then run behind its sound. The channel the
    // layout lies over goes on meanwhile.
    const int32_t inTime = ZVPIPFilter::kProgrammeLeadMs + 1000 / m_iFrameRate / 2;
    if (picture && int32_t(timestamp - picture->m_uiTimestamp) <= inTime) {
        m_layoutInTime = true;
        return picture;
    }
    ZvMainConfiguration* cfg = main_configuration();
    ZvPicturePicker* channel = cfg ? PickerOf(cfg->m_iPGMIndex.load()) : nullptr;
    return channel ? channel->Shown(timestamp, atDueTime) : picture;
}

bool ZVPGMFilter::ClockStep()
{
    return Snapshot(platform::timeGetTime()) == SnapshotResult::kQueued;
}

ZvBusMixer::SnapshotResult ZVPGMFilter::Snapshot(uint32_t timestamp, bool dropWhenFull, bool atDueTime)
{
    // Every tick makes a picture, whatever the sources do: the push and the recordings never
    // wait for a channel. What it shows is the programme source's picture, its last one when it
    // brings none, or black when it never brought one.
    ZvFramePair pair;
    int64_t source;
    {
        // The source is read under the lock: the end of a transition switches it before it takes
        // the lock, so a snapshot counted after that switch shows the new programme.
        std::lock_guard<std::mutex> lock(m_programmeLock);
        source = ProgrammeSource();
        pair.switches = m_switches.load();
        pair.programme = SourcePicture(source, timestamp, atDueTime);
        std::lock_guard<std::mutex> second(m_secondLock);
        pair.second = m_second.Shown(timestamp, atDueTime);
    }
    pair.timestamp = timestamp;
    m_lastTickStamp = int64_t(timestamp);
    const uint32_t switches = pair.switches;
    const int64_t shown = pair.programme ? pair.programme->m_llChannel : source;
    if (!m_busThreads.Push(std::move(pair))) {
        if (dropWhenFull)
            ZVLOG_WARNING_REPEATED("%s", kSnapshotDropped);
        return SnapshotResult::kFull;
    }
    // Told at the tick, not when the picture is sent: the sound waiting for it can then still
    // switch on this picture's own time in most cases (the mix has not yet made that block). A
    // snapshot taken before a transition's end shows the new programme when it is sent, which the
    // send thread tells.
    if (switches == m_switches.load())
        AnnounceShown(shown, timestamp);
    return SnapshotResult::kQueued;
}

void ZVPGMFilter::AnnounceShown(int64_t shown, uint32_t timestamp)
{
    if (m_shownChannel.exchange(shown) != shown)
        emit ProgrammePictureChanged(qint64(shown), quint32(timestamp));
}

uint64_t ZVPGMFilter::CadenceStart(uint64_t now)
{
    ZvCadenceAnchor::Publish(this, now, m_iFrameRate);
    return now;
}

ZvBusMixer::SnapshotResult ZVPGMFilter::SnapshotAt(uint32_t due)
{
    // A tick that finds three snapshots waiting waits for the send thread to make room: a send
    // thread held up for a moment on a busy machine costs no picture.
    return Snapshot(due, false, true);
}

int ZVPGMFilter::PendingPairs()
{
    return m_busThreads.Size();
}

// ------------------------------------------------------------------------------------------
// Composing and sending
// ------------------------------------------------------------------------------------------

bool ZVPGMFilter::SendStep()
{
    ZvFramePair pair;
    if (!m_busThreads.Pop(pair))
        return false;
    // Every snapshot is a slot of the outputs' time line and is sent. One taken before the end of
    // a transition shows the channel that has just left the programme; it shows the new programme.
    if (pair.switches != m_switches.load())
        ShowCurrentProgramme(pair);
    if (!ComposeAndSend(pair)) {
        // The transition ended on this tick. Its end picture stays out, as ever; the new
        // programme's picture goes out in its slot, so the push and the recordings keep their
        // cadence through the switch.
        ShowCurrentProgramme(pair);
        ComposeAndSend(pair);
    }
    return true;
}

bool ZVPGMFilter::ComposeAndSend(const ZvFramePair& pair)
{
    m_template->m_uiTimestamp = uint32_t(pair.timestamp);
    ZvFrameHolder out = CloneFrameHolder(m_template);
    // A new picture each time, as downstream queues keep earlier ones; SendFrame writes every byte.
    out->AllocDataUncleared(m_iFrameBytes);
    ZvFrameHolder programme = pair.programme;
    ZvFrameHolder second = pair.second;
    return SendFrame(out, programme, second);
}

void ZVPGMFilter::ShowCurrentProgramme(ZvFramePair& pair)
{
    int64_t source;
    {
        std::lock_guard<std::mutex> lock(m_programmeLock);
        source = ProgrammeSource();
        pair.switches = m_switches.load();
        pair.programme.reset();
        if (ZvPicturePicker* picker = PickerOf(source))
            pair.programme = picker->Latest();
        // The ticks that follow go on from this picture: the channel that has left does not
        // stand in for a new programme that has none.
        if (source != m_shownSource) {
            m_shownSource = source;
            m_sourceSince = uint32_t(pair.timestamp);
            m_lastShown = pair.programme;
        }
    }
    pair.second.reset();
    AnnounceShown(pair.programme ? pair.programme->m_llChannel : source, uint32_t(pair.timestamp));
}

bool ZVPGMFilter::SendFrame(ZvFrameHolder& out, ZvFrameHolder& programme, ZvFrameHolder& second)
{
    // A timed transition runs on the programme's own time line (the ticks' stamps), not on the
    // pictures' stamps: a side that stops delivering must not hold the transition.
    const uint32_t now = out->m_uiTimestamp;
    bool allowed = true;
    {
        std::lock_guard<std::mutex> lock(m_transitionLock);
        if (m_bRunning && m_uiDuration != 0 && m_pEffectHolder &&
            m_pEffectHolder->GetEffectType() != ZvEffectParam::kPictureInPicture) {
            if (m_uiStartTime == 0)
                m_uiStartTime = now;
            allowed = TimedElapsedLocked(now) <= m_uiDuration;
        }
    }

    // The programme picture is the channel's picture unchanged while nothing is drawn over it:
    // then the channel's own I420 bytes go along as its encoder form (no conversion back).
    bool unchanged = false;
    if (programme && allowed) {
        unchanged = Scale(programme, out) && IsBusSizeI420(*programme);
        if (programme->m_bDeinterlace) {
            ZvPictureFitter::Deinterlace(*out);
            unchanged = false;
        }
        if (m_pCGOverlay && m_pCGOverlay->HasPendingData()) {
            m_pCGOverlay->ProcessFrame(out);
            unchanged = false;
        }
    } else {
        std::memset(out->m_pData, 0, size_t(m_iFrameBytes)); // black
    }

    {
        // The transition's step is drawn under its lock; the delivery below is not: a slot of the
        // window that takes the lock never waits for the outputs.
        std::lock_guard<std::mutex> lock(m_transitionLock);
        // Timed transition or picture-in-picture.
        if (m_bRunning && m_uiDuration != 0 && m_pEffectHolder) {
            if (m_pEffectHolder->GetEffectType() == ZvEffectParam::kPictureInPicture) {
                ZvFrameHolder preview;
                {
                    std::lock_guard<std::mutex> previewLock(m_previewLock);
                    preview = m_previewFrame;
                }
                if (preview) {
                    ZvFrameHolder picture = Convert2RGB32(preview);
                    if (picture) {
                        m_pEffectHolder->Render(out, picture, 0.0f);
                        unchanged = false;
                    }
                }
            } else {
                if (m_uiStartTime == 0)
                    m_uiStartTime = now;
                const uint32_t elapsed = TimedElapsedLocked(now);
                const float progress = float(elapsed) / float(m_uiDuration);
                if (elapsed > m_uiDuration) {
                    FinishTakenOverStrokeLocked();
                    EndTransition(true);
                    allowed = false;
                } else if (second) {
                    m_pEffectHolder->Render(out, second, progress);
                    unchanged = false;
                }
            }
        }
        // T-bar.
        if (m_bTBarMode && uint32_t(m_iTBarPos) <= 100u && m_pEffectHolder) {
            const float progress = float(m_iTBarPos) / 100.0f;
            const int type = m_pEffectHolder->GetEffectType();
            if (type == ZvEffectParam::kPictureInPicture || (m_iTBarPos >= 2 && m_iTBarPos <= 99)) {
                if (second) {
                    m_pEffectHolder->Render(out, second, progress);
                    unchanged = false;
                }
            } else if (m_bTBarFinishArmed) {
                m_bTBarFinishArmed = false;
                ResetTransitionLocked();
                EndTransition(false);
                allowed = false;
            }
        }
    }

    if (!allowed) {
        for (size_t k = 0; k < GetNextSnapshot()->size(); ++k)
            ZVLOG_WARNING_REPEATED("do not send frame pgm");
        return false;
    }
    out->m_bComposed = true;
    if (unchanged)
        out->m_i420Picture = programme;
    if (m_black.At(out->m_uiTimestamp)) {
        ZvFrameHolder black = MakeBlackFrame(out->m_uiTimestamp);
        DeliverToNextLocked(black);
    } else {
        DeliverToNextLocked(out);
    }
    return true;
}

uint32_t ZVPGMFilter::SetBlackScreen(bool black)
{
    // At a picture's boundary: switched in the middle of a picture's time, the sound of its second
    // half would go with the next picture's state.
    const uint32_t now = platform::timeGetTime();
    uint32_t from = now;
    const int64_t last = m_lastTickStamp.load();
    if (last >= 0) {
        const int64_t period = std::max(1, ClockPeriodMs());
        const int64_t after = int32_t(now - uint32_t(last));
        const int64_t ticks = after > 0 ? (after + period - 1) / period : -(-after / period);
        from = uint32_t(last) + uint32_t(ticks * period);
    }
    m_black.Set(black, from);
    return from;
}

ZvFrameHolder ZVPGMFilter::MakeBlackFrame(uint32_t timestamp)
{
    ZvFrameHolder black = CloneFrameHolder(m_template);
    black->m_uiTimestamp = timestamp;
    black->m_bComposed = true;
    black->AllocData(m_iFrameBytes);
    const int mode = m_iBlackMode.load();
    if (mode == kBlackModeBuiltIn || mode == kBlackModeCustom) {
        std::lock_guard<std::mutex> lock(m_blackLock);
        if (!m_blackPicture.isNull() && m_blackPicture.sizeInBytes() >= m_iFrameBytes)
            std::memcpy(black->m_pData, m_blackPicture.constBits(), size_t(m_iFrameBytes));
    }
    return black;
}

bool ZVPGMFilter::Scale(const ZvFrameHolder& source, ZvFrameHolder& destination)
{
    const CFrameHolder& src = *source;
    // The destination is not cleared: every path writes all of it (black where nothing is drawn).
    if (src.m_iPixelFormat == ZV_PIXFMT_BGRA && src.m_iWidth == m_iWidth && src.m_iHeight == m_iHeight) {
        if (src.m_pData && src.m_iLength >= m_iFrameBytes) {
            std::memcpy(destination->m_pData, src.m_pData, size_t(m_iFrameBytes));
            return true;
        }
        std::memset(destination->m_pData, 0, size_t(m_iFrameBytes));
        return false;
    }
    const ZvPictureFitter::Result result = m_fitter.FitFresh(src, *destination);
    WarnIfFailed(result);
    return result == ZvPictureFitter::Result::kDone;
}

bool ZVPGMFilter::IsBusSizeI420(const CFrameHolder& picture) const
{
    return picture.m_iPixelFormat == ZV_PIXFMT_YUV420P && picture.m_iWidth == m_iWidth &&
           picture.m_iHeight == m_iHeight && picture.m_pData &&
           int64_t(picture.m_iLength) >= int64_t(m_iWidth) * m_iHeight * 3 / 2;
}

ZvFrameHolder ZVPGMFilter::Convert2RGB32(const ZvFrameHolder& source)
{
    ZvBgraConverter::Result result;
    ZvFrameHolder picture = m_converter.Convert(source, result);
    WarnIfFailed(result);
    return picture;
}

// ------------------------------------------------------------------------------------------
// Transitions
// ------------------------------------------------------------------------------------------

uint32_t ZVPGMFilter::TimedElapsedLocked(uint32_t now) const
{
    return uint32_t(now - m_uiStartTime) + m_uiLeadMs;
}

void ZVPGMFilter::FinishTakenOverStrokeLocked()
{
    if (!m_bStrokeTakenOver)
        return;
    // The stroke has been made to its end: the next one runs the other way, whatever ends the
    // lever reached while the transition ran.
    m_bTBarReversed = !m_bTakenOverReversed;
    m_bStrokeTakenOver = false;
}

bool ZVPGMFilter::StrokeUnderWayLocked() const
{
    // Positions 2..99 draw; 1 (or 0, 101) is a stroke back at its start, 100 one at its end.
    return m_bTBarMode && m_iTBarPos >= 2 && m_iTBarPos <= 99;
}

void ZVPGMFilter::ResetTransitionLocked()
{
    m_uiDuration = 0;
    m_uiStartTime = 0;
    m_uiLeadMs = 0;
    m_bStrokeTakenOver = false;
    if (m_pEffectHolder)
        m_pEffectHolder->Reset();
    m_bTBarMode = false;
    m_bRunning = false;
}

void ZVPGMFilter::EndTransition(bool timedForm)
{
    ZvMainConfiguration* cfg = main_configuration();
    EventManager* bus = EventManager::instance();
    const int32_t oldProgramme = cfg ? cfg->m_iPGMIndex.load() : 0;
    const int32_t oldPreview = cfg ? cfg->m_iPVMIndex.load() : 0;

    if (cfg) {
        // The switch takes effect here, on the programme's next picture; the players follow it
        // on the mixer's own thread (see RelinkAfterTransition).
        const bool layoutOnProgramme = cfg->m_pipOnProgramme.load();
        if (layoutOnProgramme)
            cfg->m_pipOnProgramme.store(false);
        cfg->m_iPVMIndex.store(oldProgramme);
        cfg->m_iPGMIndex.store(oldPreview);
        if (QThread::currentThread() == thread()) {
            RelinkAfterTransition(layoutOnProgramme);
        } else {
            // The registry is the window's to change: a window's unlink may hold it while it
            // waits for a delivery, and the programme's threads never wait for that. Queued
            // before the events below, so the window sees the players linked when it follows.
            QMetaObject::invokeMethod(
                this, [=] { RelinkAfterTransition(layoutOnProgramme); }, Qt::QueuedConnection);
        }
    }

    {
        std::lock_guard<std::mutex> lock(m_programmeLock);
        // The snapshots waiting show the channel that has left: each is sent with the new
        // programme's picture instead (none is dropped, each is a slot of the outputs).
        m_switches.fetch_add(1);
    }
    // The new programme's first picture announces it, whatever was announced before.
    m_shownChannel.store(-1);
    {
        std::lock_guard<std::mutex> lock(m_secondLock);
        m_second.Clear();
    }
    if (bus)
        emit bus->InputAutoCutEnd();
    if (timedForm)
        ResetTransitionLocked();
    // The sound follows on this thread, from the state as it is now: a mix change queued to the
    // window's thread would come after a cut the window makes meanwhile and undo its sound.
    if (cfg)
        emit ProgrammeChannelExchanged();
}

void ZVPGMFilter::RelinkAfterTransition(bool layoutOnProgramme)
{
    // The links are brought to the switching state as it is now: the end's exchange, and whatever
    // the window switched since (its own calls have brought the links there already, and this one
    // then changes nothing).
    ZvBusLinks::Apply();
    // The layout the end took off the programme goes back on over the programme channel (the
    // layout bus does it a moment after this notice), also when the window cut meanwhile.
    if (layoutOnProgramme)
        if (EventManager* bus = EventManager::instance())
            emit bus->NotifyPGMChanged(true);
}

void ZVPGMFilter::slotsAutoCutStart(const CutControlEvents::AutoCutStart& event)
{
    std::lock_guard<std::mutex> lock(m_transitionLock);
    ZvMainConfiguration* cfg = main_configuration();
    if (!event.bStart && event.nEffectType == ZvEffectParam::kPictureInPicture) {
        // Picture-in-picture switched off.
        if (cfg)
            cfg->m_pipTransitionOnAir.store(false);
        m_bRunning = false;
        if (m_pEffectHolder)
            m_pEffectHolder->Reset();
        return;
    }
    if (!event.bTBar && event.nDuration <= 0 && event.nEffectType != ZvEffectParam::kPictureInPicture) {
        // A timed transition without a duration would never end and would hold off the T-bar;
        // the window cuts instead of sending one.
        ZVLOG_WARNING("autocut without duration ignored.");
        return;
    }
    int32_t takeOverFrom = 0; // the T-bar position a timed transition goes on from
    if (event.bTBar) {
        const bool fromEnd = m_iLeverPos <= 1 || m_iLeverPos >= 100;
        m_iLeverPos = event.nTBarPos;
        // A lever that drives nothing now still moves: an end it reaches is where its next
        // stroke starts, as the window counts the strokes. One left part way while no stroke
        // runs would jump the picture to its position; it takes up a stroke only from an end.
        if (m_bRunning || (!m_bTBarMode && !fromEnd)) {
            if (m_bRunning)
                ZVLOG_WARNING("autocut is processing.");
            if (event.nTBarPos == 100)
                m_bTBarReversed = true;
            else if (event.nTBarPos == 1)
                m_bTBarReversed = false;
            return;
        }
        m_bTBarMode = true;
        if (!m_bTBarReversed) {
            if (event.nTBarPos == 100) {
                m_bTBarFinishArmed = true;
                m_bTBarReversed = true;
            }
            m_iTBarPos = event.nTBarPos;
        } else {
            if (event.nTBarPos == 1) {
                m_bTBarFinishArmed = true;
                m_bTBarReversed = false;
            }
            m_iTBarPos = 101 - event.nTBarPos;
        }
    } else {
        // A timed transition started while a T-bar stroke stands part way takes the stroke over:
        // it goes on from the picture on air to the stroke's end, in the share of its duration
        // that is left, instead of starting again from the outgoing channel alone.
        takeOverFrom = StrokeUnderWayLocked() ? m_iTBarPos : 0;
        if (takeOverFrom > 0) {
            ZVLOG_INFO("the automatic transition goes on from the T-bar at %d%%", takeOverFrom);
            m_bStrokeTakenOver = true;
            m_bTakenOverReversed = m_bTBarReversed;
            m_bTBarMode = false;
        } else if (m_bTBarMode && m_iTBarPos > 0) {
            ZVLOG_WARNING("slidecut is processing.");
        }
        m_bRunning = true;
        m_iTBarPos = 0;
    }

    if (cfg)
        cfg->m_pipTransitionOnAir.store(false);
    ZvEffectParam param;
    param.type = event.nEffectType;
    switch (event.nEffectType) {
    case ZvEffectParam::kPictureInPicture:
        param.pipVariant = event.nEffectIndex;
        param.firstX = event.fPipX;
        param.firstY = event.fPipY;
        param.firstWidth = event.fPipSize;
        param.firstHeight = event.fPipSize;
        param.size = event.fPipSize;
        if (cfg)
            cfg->m_pipTransitionOnAir.store(true);
        break;
    case ZvEffectParam::kStretch:
        param.stretchVariant = event.nEffectIndex;
        break;
    case ZvEffectParam::kSlide:
        param.slideVariant = event.nEffectIndex;
        break;
    case ZvEffectParam::kWipe:
        param.wipeVariant = event.nEffectIndex;
        break;
    case ZvEffectParam::kDissolve:
        param.dissolveVariant = event.nEffectIndex;
        break;
    default:
        break;
    }
    if (!m_pEffectHolder)
        m_pEffectHolder = std::make_unique<ZvEffectHolder>();
    m_pEffectHolder->SetEffect(param);
    m_uiDuration = uint32_t(event.nDuration);
    m_uiStartTime = 0;
    m_uiLeadMs = uint32_t(uint64_t(m_uiDuration) * uint64_t(takeOverFrom) / 100u);
}

bool ZVPGMFilter::DropTransition()
{
    std::lock_guard<std::mutex> lock(m_transitionLock);
    const bool timed = m_bRunning && m_pEffectHolder &&
                       m_pEffectHolder->GetEffectType() != ZvEffectParam::kPictureInPicture;
    if (!timed && !m_bTBarMode)
        return false;
    // The cut has put the incoming channel fully on air, as the end of a stroke part way would:
    // the stroke counts as made, and the lever's next stroke runs the other way.
    if (StrokeUnderWayLocked())
        m_bTBarReversed = !m_bTBarReversed;
    FinishTakenOverStrokeLocked();
    m_bTBarFinishArmed = false;
    m_iTBarPos = 0;
    ResetTransitionLocked();
    return true;
}

int ZVPGMFilter::RestLever()
{
    std::lock_guard<std::mutex> lock(m_transitionLock);
    const bool timed = m_bRunning && m_pEffectHolder &&
                       m_pEffectHolder->GetEffectType() != ZvEffectParam::kPictureInPicture;
    if (timed || m_bTBarMode)
        return 0;
    m_iLeverPos = m_bTBarReversed ? 100 : 1;
    return m_iLeverPos;
}

void ZVPGMFilter::slotChannelSourceChanged(qlonglong channel)
{
    {
        std::lock_guard<std::mutex> lock(m_programmeLock);
        m_pickers.erase(int64_t(channel));
        // Nor does it stand in for a channel cut to the programme a moment later.
        if (m_lastShown && m_lastShown->m_llChannel == channel)
            m_lastShown.reset();
    }
    std::lock_guard<std::mutex> lock(m_previewLock);
    if (m_previewFrame && m_previewFrame->m_llChannel == channel)
        m_previewFrame.reset();
}

void ZVPGMFilter::slotsAutoCutStop(const CutControlEvents::AutoCutStop&)
{
    std::lock_guard<std::mutex> lock(m_transitionLock);
    if (m_pEffectHolder)
        m_pEffectHolder->Reset();
}

void ZVPGMFilter::slotSetBlackScreen(QString path, int type)
{
    if (type == 0 || path.isNull()) {
        m_iBlackMode.store(kBlackModeBlack);
        return;
    }
    QImage loaded(path);
    if (loaded.isNull()) {
        m_iBlackMode.store(kBlackModeBlack);
        return;
    }
    QImage picture = loaded.convertToFormat(QImage::Format_RGB32)
                         .scaled(m_iWidth, m_iHeight, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    {
        std::lock_guard<std::mutex> lock(m_blackLock);
        m_blackPicture = picture;
    }
    if (type == 1)
        m_iBlackMode.store(kBlackModeBuiltIn);
    else if (type == 2)
        m_iBlackMode.store(kBlackModeCustom);
}
