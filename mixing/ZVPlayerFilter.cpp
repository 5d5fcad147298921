#include "mixing/ZVPlayerFilter.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "platform/ZvSleep.h"
#include "player/ZvAudioPlayerFilter.h"
#include "player/ZvPlayerQueue.h"
#include "service/ZvTimeClock.h"

#include <mutex>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

// Frames handed to a player are never changed: the same frame may be in another player's hands
// (the cells of a big screen share one channel's pictures). A new stamp or channel goes into a
// header copy that shares the bytes.
void TakeOwnHeader(ZvFrameHolder& frame)
{
    if (frame)
        frame = ShareFrameHolder(frame);
}

bool IsPictureInPictureOrKeying(int64_t index)
{
    return index >= 8 && index <= 11;
}

} // namespace

ZVPlayerFilter::ZVPlayerFilter(int64_t channelIndex, QWidget* previewWidget, int syncMode, Pacing pacing)
    : ZvFilter(false), m_llChannelIndex(channelIndex), m_iSyncMode(syncMode)
{
    m_lastPicture = MakeBlackPicture();
    if (previewWidget)
        m_pPreview = new ZvPlayerQueue(channelIndex, previewWidget);
    m_pMonitor = new ZvAudioPlayerFilter(channelIndex);
    m_pMonitor->Start();

    m_pTimer = new QTimer(this);
    m_pTimer->setInterval(kProgressTimerMs);
    connect(m_pTimer, &QTimer::timeout, this, &ZVPlayerFilter::onTimer);
    m_pTimer->start();

    if (EventManager* bus = EventManager::instance()) {
        connect(bus, &EventManager::NotifySlider, this, &ZVPlayerFilter::SlotSetShowSlider);
        connect(bus, &EventManager::InputChannelVolume, this, &ZVPlayerFilter::slotInputChannelVolume);
    }

    if (pacing == Pacing::OwnThread)
        m_pacingThread = std::thread([this] { PacingLoop(); });
}

ZVPlayerFilter::~ZVPlayerFilter()
{
    if (EventManager* bus = EventManager::instance()) {
        disconnect(bus, &EventManager::NotifySlider, this, &ZVPlayerFilter::SlotSetShowSlider);
        disconnect(bus, &EventManager::InputChannelVolume, this, &ZVPlayerFilter::slotInputChannelVolume);
    }
    m_pTimer->stop();
    disconnect(m_pTimer, nullptr, this, nullptr);

    {
        std::lock_guard<std::mutex> lock(m_wakeLock);
        m_bStop = true;
    }
    m_wakeCondition.notify_one();
    if (m_pacingThread.joinable())
        m_pacingThread.join();

    delete m_pPreview;
    m_pPreview = nullptr;
    m_pMonitor->Stop();
    delete m_pMonitor;
    m_pMonitor = nullptr;

    m_videoQueue.Clear();
    m_audioQueue.Clear();
    m_currentAudio.reset();
    m_currentPicture.reset();
    m_lastPicture.reset();
}

// ------------------------------------------------------------------------------------------
// Receiving
// ------------------------------------------------------------------------------------------

int ZVPlayerFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame)
        return 0;
    if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
        // The delay host and the keying hosts take pictures only.
        if (m_llChannelIndex == 6 || m_llChannelIndex == 8 || m_llChannelIndex == 9)
            return 0;
        {
            std::lock_guard<std::mutex> lock(m_audioQueueLock);
            m_audioQueue.PushBack(frame);
        }
        Wake();
    } else if (frame->m_iMediaType == ZV_MEDIA_VIDEO) {
        // Pictures of the programme and preview mixers never wait more than two deep, except
        // in audio-clock mode: there every picture waits for the sound that goes with it (the
        // mix's blocks come in bursts on a busy machine), and one the sound is too late for goes
        // without it (see AudioClockStep). Only a pacing thread that stands still itself lets
        // them pile up to kMaxPictureWaitMs; beyond that they are dropped.
        {
            std::lock_guard<std::mutex> lock(m_videoQueueLock);
            const bool busPicture = IsMixerPicture(*frame);
            const bool room = m_videoQueue.Count() < kMixerPictureDepth ||
                              (m_iSyncMode == kAudioClockMode && m_videoQueue.Span() < uint32_t(kMaxPictureWaitMs));
            if (!busPicture || room)
                m_videoQueue.PushBack(frame);
        }
        Wake();
    }
    return 0;
}

// ------------------------------------------------------------------------------------------
// Pacing
// ------------------------------------------------------------------------------------------

void ZVPlayerFilter::PacingLoop()
{
    while (!m_bStop) {
        const int wait = PacingStep();
        std::unique_lock<std::mutex> lock(m_wakeLock);
        if (wait != 0 && !m_bWake) {
            // Until the next frame is due, or a frame or a setting comes that may change that.
            const int ms = wait < 0 ? kIdleWaitMs : std::min(wait, kIdleWaitMs);
            m_wakeCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_bWake || m_bStop; });
        }
        m_bWake = false;
    }
}

void ZVPlayerFilter::Wake()
{
    {
        std::lock_guard<std::mutex> lock(m_wakeLock);
        m_bWake = true;
    }
    m_wakeCondition.notify_one();
}

int ZVPlayerFilter::PacingStep()
{
    if (!m_bPlaying)
        return -1;
    if (m_iSyncMode == kAudioClockMode)
        return AudioClockStep();
    return SystemClockStep();
}

int ZVPlayerFilter::EarliestWait(int a, int b)
{
    if (a < 0)
        return b;
    if (b < 0)
        return a;
    return std::min(a, b);
}

int32_t ZVPlayerFilter::DueTime(const CFrameHolder& frame, std::atomic<int64_t>& clockBase,
                                std::atomic<int64_t>& tsBase, std::atomic<int64_t>& marker, uint32_t now)
{
    if (clockBase < 0)
        clockBase = int64_t(now);
    if (marker < 0) {
        tsBase = int64_t(frame.m_uiTimestamp);
        marker = int64_t(frame.m_uiTimestamp);
    }
    if (frame.m_llDuration != m_llMediaDuration)
        m_llMediaDuration = frame.m_llDuration;

    // Media offset of the frame, modulo 2^32 (timestamps are 32-bit clock or media readings).
    const int32_t offset = int32_t(frame.m_uiTimestamp - uint32_t(tsBase.load()));
    const int64_t d = int64_t(double(offset) / PacingSpeed());
    return int32_t(uint32_t(uint64_t(clockBase.load() + d) - uint64_t(now)));
}

void ZVPlayerFilter::ShareTimeLine(const CFrameHolder& frame, std::atomic<int64_t>& clockBase,
                                   std::atomic<int64_t>& tsBase, std::atomic<int64_t>& marker,
                                   std::atomic<int64_t>& otherClockBase, const std::atomic<int64_t>& otherTsBase,
                                   const std::atomic<int64_t>& otherMarker, uint32_t now)
{
    if (clockBase >= 0 || marker >= 0 || otherClockBase < 0 || otherMarker < 0)
        return;
    const int32_t apart = int32_t(frame.m_uiTimestamp - uint32_t(otherTsBase.load()));
    if (std::abs(apart) > kSharedTimeLineMs)
        return;  // not one time line: each kind keeps its own clock
    // The base that would make this frame due now. When this kind comes later than the other
    // kind's clock says it should (its decoding takes longer), both kinds wait for it: the
    // later base holds for both, so sound and picture stay together.
    const uint32_t own = now - uint32_t(int32_t(double(apart) / PacingSpeed()));
    const uint32_t other = uint32_t(otherClockBase.load());
    const uint32_t shared = int32_t(own - other) > 0 ? own : other;
    otherClockBase = int64_t(shared);
    clockBase = int64_t(shared);
    tsBase = otherTsBase.load();
    marker = int64_t(frame.m_uiTimestamp);
}

void ZVPlayerFilter::ResetClocks()
{
    m_llLastCatchUp = -1;
    m_llOwedToLive = 0;
    m_llAudioClockBase = -1;
    m_llVideoClockBase = -1;
    m_llAudioPosition = -1;
    m_iSoundLate = 0;
    m_llVideoStartMarker = -1;
    m_llAudioTsBase = 0;
    m_llVideoTsBase = 0;
}

int ZVPlayerFilter::AudioClockStep()
{
    int wait = -1;
    {
        std::lock_guard<std::mutex> audioLock(m_audioLock);
        if (!m_currentAudio) {
            std::lock_guard<std::mutex> queueLock(m_audioQueueLock);
            m_currentAudio = m_audioQueue.PopFront();
        }
        if (m_currentAudio) {
            const uint32_t now = TimeGetTimeMs();
            const int32_t due = DueTime(*m_currentAudio, m_llAudioClockBase, m_llAudioTsBase, m_llAudioPosition, now);
            if (due <= 0) {
                if (due < -kLateAudioMs)
                    ZVLOG_WARNING_REPEATED("delete auido frame and the index is:%lld", (long long)m_llChannelIndex);
                ZvFrameHolder frame = std::move(m_currentAudio);
                m_llLateDropCount = 0;
                ApplyVolume(frame);
                ReportLevel(*frame);
                const bool muted = m_bOutputSilence || m_blackSwitch.At(frame->m_uiTimestamp);
                m_llAudioPosition = int64_t(frame->m_uiTimestamp);
                if (m_llChannelIndex != 0) {
                    TakeOwnHeader(frame);
                    frame->m_uiTimestamp = now;
                }
                ZvFrameHolder forMonitor = (m_bMonitorSilence || muted) ? ZeroedClone(frame) : frame;
                m_pMonitor->InputData(forMonitor);
                ZvFrameHolder out = muted ? ZeroedClone(frame) : frame;
                PassToNext(out);
                wait = 0;  // the next frame may be due too
            } else {
                wait = due;
            }
        }
    }

    // Pictures follow the audio: they need no wake-up of their own.
    std::lock_guard<std::mutex> pictureLock(m_pictureLock);
    for (;;) {
        if (!m_currentPicture) {
            {
                std::lock_guard<std::mutex> queueLock(m_videoQueueLock);
                m_currentPicture = m_videoQueue.PopFront();
            }
            m_lastPicture = m_currentPicture;
        }
        if (!m_currentPicture)
            break;
        // A picture waits until the released audio has reached it; before any audio, none goes.
        // One that kLateAudioMs of later pictures wait behind goes without its sound: the sound
        // is late (the mix held up on a busy machine), and the outputs keep their pictures.
        const int64_t position = m_llAudioPosition;
        const bool reached = position >= 0 && int32_t(m_currentPicture->m_uiTimestamp - uint32_t(position)) <= 0;
        if (!reached && !PicturesWaitBehind(*m_currentPicture, kLateAudioMs))
            break;
        ZvFrameHolder picture = std::move(m_currentPicture);
        if (m_llChannelIndex == 6 && picture->m_llChannel != 6) {
            TakeOwnHeader(picture);
            picture->m_llChannel = 6;
        }
        PassToNext(picture);
        if (m_pPreview)
            m_pPreview->SetFrame(picture);
    }
    return wait;
}

bool ZVPlayerFilter::PicturesWaitBehind(const CFrameHolder& picture, int32_t ms)
{
    std::lock_guard<std::mutex> queueLock(m_videoQueueLock);
    if (m_videoQueue.IsEmpty())
        return false;
    const uint32_t newest = m_videoQueue.FrontTimestamp() + m_videoQueue.Span();
    return int32_t(newest - picture.m_uiTimestamp) >= ms;
}

int ZVPlayerFilter::SystemClockStep()
{
    int audioWait = -1;
    {
        std::lock_guard<std::mutex> audioLock(m_audioLock);
        std::lock_guard<std::mutex> queueLock(m_audioQueueLock);
        if (m_bDropLateAudio && m_llOwedToLive > 0)
            TakeBackCatchUp(TimeGetTimeMs());
        ZvFrameHolder front = m_audioQueue.Front();
        if (front) {
            const uint32_t now = TimeGetTimeMs();
            ShareTimeLine(*front, m_llAudioClockBase, m_llAudioTsBase, m_llAudioPosition, m_llVideoClockBase,
                          m_llVideoTsBase, m_llVideoStartMarker, now);
            const int32_t due = DueTime(*front, m_llAudioClockBase, m_llAudioTsBase, m_llAudioPosition, now);
            if (due <= 0) {
                front.reset();
                ZvFrameHolder frame = m_audioQueue.PopFront();
                const bool late = due < -kLateAudioMs && m_bDropLateAudio;
                if (late && !CatchUpLateSound(-due, now)) {
                    m_llAudioPosition = int64_t(frame->m_uiTimestamp);
                    ZVLOG_WARNING_REPEATED("delete url auido frame and the index is:%lld, and the audio size is:%d, video size is:%d",
                                  (long long)m_llChannelIndex, int(m_audioQueue.Count()), int(m_videoQueue.Count()));
                    if (++m_llLateDropCount > kReloadAfterDrops) {
                        m_llLateDropCount = 0;
                        ZVLOG_WARNING("delete audio frame 200  ......");
                        if (EventManager* bus = EventManager::instance())
                            emit bus->NotifyReloadUrl(m_llChannelIndex);
                    }
                } else {
                    ApplyVolume(frame);
                    ReportLevel(*frame);
                    m_llLateDropCount = 0;
                    m_llAudioPosition = int64_t(frame->m_uiTimestamp);
                    m_iSoundLate = late ? 0 : -due;  // a catch-up made it due
                    if (!IsPictureInPictureOrKeying(m_llChannelIndex)) {
                        TakeOwnHeader(frame);
                        frame->m_uiTimestamp = now;
                    }
                    if (!m_bMonitorSilence && !m_bOutputSilence)
                        m_pMonitor->InputData(frame);
                    ZvFrameHolder out = m_bOutputSilence ? ZeroedClone(frame) : frame;
                    PassToNext(out);
                }
                audioWait = 0;  // the next frame may be due too
            } else {
                audioWait = due;
            }
        }
    }

    std::lock_guard<std::mutex> pictureLock(m_pictureLock);
    std::lock_guard<std::mutex> queueLock(m_videoQueueLock);
    ZvFrameHolder front = m_videoQueue.Front();
    if (!front)
        return audioWait;
    const uint32_t now = TimeGetTimeMs();
    ShareTimeLine(*front, m_llVideoClockBase, m_llVideoTsBase, m_llVideoStartMarker, m_llAudioClockBase,
                  m_llAudioTsBase, m_llAudioPosition, now);
    int32_t due = DueTime(*front, m_llVideoClockBase, m_llVideoTsBase, m_llVideoStartMarker, now);
    // A picture of the preview mixer or a compositor goes on as it comes: stamped with its tick,
    // it is on the console's clock already, and the programme mixer chooses it by that stamp (the
    // incoming picture of a transition, a layout). Held to the time line its first picture set,
    // every later one would wait as long as that first one took to compose or was examined late,
    // and a transition would bring its channel in a picture or two behind the channel's sound.
    const bool asItComes = GoesOnAsItComes(*front);
    if (due < 0 && !asItComes && !IsMixerPicture(*front) && CatchUpLatePicture(*front, -due))
        due = 0;  // the time line now waits for it: it goes now, and the sound after it waits as long
    if (due > 0 && !asItComes) {
        if (!IsMixerPicture(*front) || m_videoQueue.Count() < kMixerPictureDepth)
            return EarliestWait(audioWait, due);
        CatchUpMixerPictures(due);
    }
    front.reset();
    ZvFrameHolder picture = m_videoQueue.PopFront();
    const uint32_t timestamp = picture->m_uiTimestamp;
    const bool restamp = !IsPictureInPictureOrKeying(m_llChannelIndex) && !asItComes;
    const bool rechannel = m_llChannelIndex == 6 && picture->m_llChannel != 6;
    if (restamp || rechannel) {
        TakeOwnHeader(picture);
        // Stamped with the time it was due (its time line's reading of its own stamp), not with
        // the moment this thread came round to it: the buses choose their pictures by these
        // stamps, and a release held up on a busy machine keeps its pictures' spacing.
        if (restamp)
            picture->m_uiTimestamp = due > 0 ? now : uint32_t(now + uint32_t(due));
        if (rechannel)
            picture->m_llChannel = 6;
    }
    ZvFrameHolder out = m_bBlackScreen ? ZeroedClone(picture) : picture;
    PassToNext(out);
    if (m_pPreview) {
        m_lastPicture = picture;
        m_llVideoStartMarker = int64_t(timestamp);
        m_pPreview->SetFrame(picture);
    }
    return 0;  // the next picture may be due too
}

bool ZVPlayerFilter::IsMixerPicture(const CFrameHolder& frame)
{
    return frame.m_llChannel == 0 || frame.m_llChannel == 5;
}

bool ZVPlayerFilter::GoesOnAsItComes(const CFrameHolder& frame)
{
    return frame.m_llChannel == 5 || frame.m_llChannel == 10 || frame.m_llChannel == 11;
}

void ZVPlayerFilter::CatchUpMixerPictures(int32_t behind)
{
    // A mixer stamps its pictures when it composes them and hands them on at once, so the time
    // line's lag is what the first picture (or sound) waited before it was examined: a busy
    // moment at start-up. Kept, it would hold every later picture that long, and with at most
    // two waiting the newest would be refused while the mixer keeps up. Sound sharing the time
    // line moves with the pictures.
    const int64_t base = m_llVideoClockBase;
    const int64_t earlier = int64_t(uint32_t(uint32_t(base) - uint32_t(behind)));
    int64_t shared = base;
    m_llAudioClockBase.compare_exchange_strong(shared, earlier);
    m_llVideoClockBase = earlier;
}

bool ZVPlayerFilter::SharesTimeLine() const
{
    const int64_t base = m_llAudioClockBase;
    return base >= 0 && base == m_llVideoClockBase && m_llAudioTsBase == m_llVideoTsBase;
}

bool ZVPlayerFilter::CatchUpLatePicture(const CFrameHolder& picture, int32_t late)
{
    // Its sound went at its time, the picture comes later than that (its decoding fell behind on a
    // busy machine: a channel's first seconds). Released now, it would go out that far behind its
    // sound, and every later one as well for as long as the decoding stays behind. The time line
    // moves later by as much instead, so the sound after it waits for the pictures and the two go
    // out together: where the machine cannot keep up, the sound pauses with the pictures.
    // A player held up leaves its sound as late as its pictures: nothing to wait for.
    const int64_t position = m_llAudioPosition;
    const bool soundGone = position >= 0 && int32_t(uint32_t(position) - picture.m_uiTimestamp) >= 0;
    if (!soundGone || !SharesTimeLine())
        return false;
    const int32_t behind = late - m_iSoundLate;
    if (behind <= kLatePictureMs || behind > kSharedTimeLineMs)
        return false;  // in time, or not of the sound's time line any more
    const int64_t base = m_llAudioClockBase;
    const int64_t later = int64_t(uint32_t(uint32_t(base) + uint32_t(behind)));
    m_llAudioClockBase = later;
    m_llVideoClockBase = later;
    if (!m_bDropLateAudio) {
        ZVLOG_WARNING_REPEATED("channel %lld: its picture came %d ms behind its sound: the sound waits for it",
                               (long long)m_llChannelIndex, int(behind));
        return true;
    }
    const int64_t owed = m_llOwedToLive.fetch_add(behind);  // taken back once its pictures wait again
    ZVLOG_WARNING_REPEATED("channel %lld: its picture came %d ms behind its sound: the sound waits for it; "
                           "lag behind its source: %lld ms before, %lld ms after",
                           (long long)m_llChannelIndex, int(behind), (long long)owed, (long long)(owed + behind));
    return true;
}

bool ZVPlayerFilter::CatchUpLateSound(int32_t late, uint32_t now)
{
    // Sound that comes late came late from its source (a network stream that stood still, a
    // publisher that cannot keep real time): dropped, it would leave the channel silent for as long
    // as the stream stays late, and then reopened. Its time line moves later instead, so the
    // channel plays on from where the stream is; only sound late again soon after is dropped.
    const int64_t last = m_llLastCatchUp;
    if (last >= 0 && int32_t(now - uint32_t(last)) < kCatchUpEveryMs)
        return false;
    m_llLastCatchUp = int64_t(now);
    const int64_t base = m_llAudioClockBase;
    const int64_t later = int64_t(uint32_t(uint32_t(base) + uint32_t(late)));
    int64_t shared = base;
    m_llVideoClockBase.compare_exchange_strong(shared, later);  // pictures on the same time line move too
    m_llAudioClockBase = later;
    const int64_t owed = m_llOwedToLive.fetch_add(late);
    ZVLOG_WARNING_REPEATED("channel %lld: its sound came %d ms late: played on from it; lag behind its source: "
                           "%lld ms before, %lld ms after",
                           (long long)m_llChannelIndex, int(late), (long long)owed, (long long)(owed + late));
    return true;
}

void ZVPlayerFilter::TakeBackCatchUp(uint32_t now)
{
    // Played on from late sound, the channel stays as much further behind its stream as the
    // catch-up moved it, for as long as it plays: each stall of a busy machine would add to it.
    // Once that much has come and waits here, it is skipped, and the channel is back where it was.
    ZvFrameHolder front = m_audioQueue.Front();
    if (!front || m_llAudioClockBase < 0 || m_llAudioPosition < 0)
        return;
    const int32_t waits = NewestWait(m_audioQueue, m_llAudioClockBase, m_llAudioTsBase, m_llAudioPosition, now);
    const int64_t owed = m_llOwedToLive;
    if (waits < owed - kTakeBackSlackMs)
        return;
    // Pictures on the same time line must have come as well: what a late picture moved later is
    // not back while the pictures still come late, however long the sound waits.
    if (SharesTimeLine() && !PicturesWait(owed - kTakeBackSlackMs, now))
        return;
    // What cannot be skipped yet (the newest sound does not wait that long) stays owed: forgiven,
    // it would leave the channel that much further behind at every stall.
    const int32_t skip = int32_t(std::min<int64_t>(owed, waits));
    if (skip <= 0)
        return;
    m_llOwedToLive = owed - skip;
    const int64_t base = m_llAudioClockBase;
    const int64_t earlier = int64_t(uint32_t(uint32_t(base) - uint32_t(skip)));
    int64_t shared = base;
    const bool pictures = m_llVideoClockBase.compare_exchange_strong(shared, earlier);
    m_llAudioClockBase = earlier;
    int dropped = 0;
    for (; m_audioQueue.Count() > 1; ++dropped) {
        front = m_audioQueue.Front();
        if (DueTime(*front, m_llAudioClockBase, m_llAudioTsBase, m_llAudioPosition, now) >= 0)
            break;
        m_llAudioPosition = int64_t(front->m_uiTimestamp);
        m_audioQueue.PopFront();
    }
    if (pictures) {
        std::lock_guard<std::mutex> pictureLock(m_pictureLock);
        std::lock_guard<std::mutex> queueLock(m_videoQueueLock);
        while (m_videoQueue.Count() > 1 &&
               DueTime(*m_videoQueue.Front(), m_llVideoClockBase, m_llVideoTsBase, m_llVideoStartMarker, now) < 0)
            m_videoQueue.PopFront();
    }
    ZVLOG_WARNING_REPEATED("channel %lld: %d ms of its sound that came while it played late skipped (%d frames); "
                           "lag behind its source: %lld ms before, %lld ms after",
                           (long long)m_llChannelIndex, int(skip), dropped, (long long)owed, (long long)(owed - skip));
}

bool ZVPlayerFilter::PicturesWait(int64_t ms, uint32_t now)
{
    std::lock_guard<std::mutex> pictureLock(m_pictureLock);
    std::lock_guard<std::mutex> queueLock(m_videoQueueLock);
    return !m_videoQueue.IsEmpty() &&
           NewestWait(m_videoQueue, m_llVideoClockBase, m_llVideoTsBase, m_llVideoStartMarker, now) >= ms;
}

int32_t ZVPlayerFilter::NewestWait(ZvFrameQueue& queue, std::atomic<int64_t>& clockBase,
                                   std::atomic<int64_t>& tsBase, std::atomic<int64_t>& marker, uint32_t now)
{
    // The front's due time and the newest frame's stamp less the front's (negative for stamps that
    // went back: nothing waits).
    const ZvFrameHolder front = queue.Front();
    const int32_t span = int32_t(queue.Span());
    return DueTime(*front, clockBase, tsBase, marker, now) + int32_t(double(span) / PacingSpeed());
}

double ZVPlayerFilter::PacingSpeed() const
{
    const double speed = m_dSpeed;
    return speed > 0.0 && std::isfinite(speed) ? speed : 1.0;
}

void ZVPlayerFilter::PassToNext(ZvFrameHolder& frame)
{
    DeliverToNextLocked(frame);
}

ZvFrameHolder ZVPlayerFilter::ZeroedClone(const ZvFrameHolder& frame)
{
    ZvFrameHolder clone = CloneFrameHolder(frame);
    if (clone) {
        const int32_t length = clone->m_iLength;
        clone->AllocData(length);  // zero-filled
    }
    return clone;
}

// ------------------------------------------------------------------------------------------
// Volume and levels
// ------------------------------------------------------------------------------------------

void ZVPlayerFilter::ApplyVolume(ZvFrameHolder& frame)
{
    double volume;
    int right, left;
    {
        std::lock_guard<std::mutex> lock(m_volumeLock);
        volume = m_dVolume;
        right = m_iRightBalance;
        left = m_iLeftBalance;
    }
    const int hundredths = int(volume * 100);
    if ((hundredths >= 0 && hundredths != 100) || right != 100 || right != left) {
        const float factor = hundredths < 0 ? 1.0f : float(hundredths / 100.0);
        frame = CopyFrameHolder(frame);  // new bytes: the received block stays as it was
        ChangeAudioVolue(frame, factor, right, left);
    }
}

void ZVPlayerFilter::ChangeAudioVolue(ZvFrameHolder& frame, float volume, int rightBalance, int leftBalance)
{
    if (!frame || !frame->m_pData)
        return;
    uint8_t* data = frame->m_pData;
    const int32_t length = frame->m_iLength;
    const double leftFactor = leftBalance / 100.0;
    const double rightFactor = rightBalance / 100.0;
    double gain = 1.0;
    for (int32_t i = 0; i + 2 <= length; i += 2) {
        const int16_t sample = int16_t(uint16_t(data[i]) | uint16_t(data[i + 1]) << 8);
        const double balance = ((i / 2) % 2 == 0) ? leftFactor : rightFactor;
        const double y = double(sample) * double(volume) * gain * balance;
        int32_t out;
        if (y < -32768.0) {
            out = -32768;
            gain = -32768.0 / y;
        } else if (y > 32767.0) {
            out = 32767;
            gain = 32767.0 / y;
        } else {
            out = int32_t(y);
        }
        if (gain < 1.0)
            gain += (1.0 - gain) * 0.03125;
        data[i] = uint8_t(uint16_t(int16_t(out)) & 0xff);
        data[i + 1] = uint8_t(uint16_t(int16_t(out)) >> 8);
    }
}

void ZVPlayerFilter::ReportLevel(const CFrameHolder& frame)
{
    const uint64_t count = ++m_ullLevelCount;
    if (count % kLevelReportEvery != 0 || m_iSyncMode == kSystemClockQuietMode)
        return;
    double left = 0.0, right = 0.0;
    if (m_bShowLevels && frame.m_pData && frame.m_iLength >= 4) {
        // Peak of the frame per side, from signed 16-bit little-endian samples, 0..1.
        const int channels = frame.m_iAudioChannels > 0 ? frame.m_iAudioChannels : 2;
        int peakLeft = 0, peakRight = 0;
        for (int32_t i = 0; i + 2 <= frame.m_iLength; i += 2) {
            const int16_t sample = int16_t(uint16_t(frame.m_pData[i]) | uint16_t(frame.m_pData[i + 1]) << 8);
            const int magnitude = std::abs(int(sample));
            const int slot = (i / 2) % channels;
            if (slot == 0 && magnitude > peakLeft)
                peakLeft = magnitude;
            if ((slot == 1 || channels == 1) && magnitude > peakRight)
                peakRight = magnitude;
        }
        left = peakLeft / 32768.0;
        right = peakRight / 32768.0;
    }
    if (EventManager* bus = EventManager::instance())
        emit bus->NotifyChannelVol(m_llChannelIndex, left, right);
}

void ZVPlayerFilter::slotInputChannelVolume(const SoundConsoleEvents::ChannelVolume& volume)
{
    if (volume.nChannel != m_llChannelIndex)
        return;
    std::lock_guard<std::mutex> lock(m_volumeLock);
    if (volume.bVolumeValid)
        m_dVolume = double(volume.fVolume);
    if (volume.nBalanceType == 2)
        m_iLeftBalance = volume.nBalance;
    else if (volume.nBalanceType == 1)
        m_iRightBalance = volume.nBalance;
}

void ZVPlayerFilter::SlotSetShowSlider(bool show)
{
    m_bShowLevels = show;
}

void ZVPlayerFilter::onTimer()
{
    if (m_iSyncMode == kSystemClockQuietMode || m_llChannelIndex < 1 || m_llChannelIndex > 4)
        return;
    const int64_t position = m_llAudioPosition;
    if (position > 0) {
        if (EventManager* bus = EventManager::instance())
            emit bus->inputPlayProcess(m_llChannelIndex, position, m_llMediaDuration.load());
    }
}

// ------------------------------------------------------------------------------------------
// Control
// ------------------------------------------------------------------------------------------

void ZVPlayerFilter::ClearData()
{
    // The programme bus player's pictures were composed by the programme mixer, one a tick, and
    // only wait for their sound: they are the outputs' time line, and one dropped here is a hole
    // in the push and the recordings. They stay; the sound and the clocks start again.
    const bool keepPictures = m_iSyncMode == kAudioClockMode;
    if (!keepPictures) {
        std::lock_guard<std::mutex> lock(m_videoQueueLock);
        m_videoQueue.Clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_audioQueueLock);
        m_audioQueue.Clear();
    }
    {
        std::lock_guard<std::mutex> lock(m_audioLock);
        m_currentAudio.reset();
    }
    if (!keepPictures) {
        std::lock_guard<std::mutex> lock(m_pictureLock);
        m_currentPicture.reset();
    }
    {
        // No step is half-way through while the clocks restart.
        std::lock_guard<std::mutex> audioLock(m_audioLock);
        std::lock_guard<std::mutex> pictureLock(m_pictureLock);
        ResetClocks();
    }
    m_pMonitor->ClearAudio();
    Wake();
    if (EventManager* bus = EventManager::instance())
        emit bus->NotifyMixAudioClearData(0, m_llChannelIndex);
}

ZvFrameHolder ZVPlayerFilter::MakeBlackPicture() const
{
    ZvFrameHolder black = CreateFrameHolder();
    black->m_iMediaType = ZV_MEDIA_VIDEO;
    black->m_iWidth = 2;
    black->m_iHeight = 2;
    black->m_iPictureKind = ZV_PICTURE_RGB32;
    black->m_iPixelFormat = ZV_PIXFMT_BGRA;
    black->m_llChannel = m_llChannelIndex;
    black->AllocData(16);
    return black;
}

void ZVPlayerFilter::ShowBlackFrame()
{
    if (!m_pPreview)
        return;
    ZvFrameHolder black = MakeBlackPicture();
    black->m_uiTimestamp = TimeGetTimeMs();
    {
        std::lock_guard<std::mutex> lock(m_pictureLock);
        m_lastPicture = black;
    }
    PassToNext(black);
    m_pPreview->SetFrame(black);
}

void ZVPlayerFilter::ResendLastFrame()
{
    ZvFrameHolder picture = GetLastFrame();
    if (!picture)
        return;
    // The last picture has been handed on before: send it again under a fresh stamp, in a header
    // copy that shares its bytes.
    ZvFrameHolder copy = ShareFrameHolder(picture);
    copy->m_uiTimestamp = TimeGetTimeMs();
    PassToNext(copy);
}

ZvFrameHolder ZVPlayerFilter::GetLastFrame()
{
    std::lock_guard<std::mutex> lock(m_pictureLock);
    return m_lastPicture;
}

uint32_t ZVPlayerFilter::GetVideoQueueSpan()
{
    std::lock_guard<std::mutex> lock(m_videoQueueLock);
    return m_videoQueue.Span();
}

uint32_t ZVPlayerFilter::GetAudioQueueSpan()
{
    std::lock_guard<std::mutex> lock(m_audioQueueLock);
    return m_audioQueue.Span();
}

int ZVPlayerFilter::GetQueuedCount()
{
    const int pictures = GetQueuedPictureCount();
    std::lock_guard<std::mutex> lock(m_audioQueueLock);
    return pictures + m_audioQueue.Count();
}

int ZVPlayerFilter::GetQueuedPictureCount()
{
    std::lock_guard<std::mutex> lock(m_videoQueueLock);
    return m_videoQueue.Count();
}

int ZVPlayerFilter::GetProgramIndex()
{
    ZvMainConfiguration* cfg = main_configuration();
    return cfg ? cfg->m_iPGMIndex.load() : 0;
}

int ZVPlayerFilter::GetPreviewIndex()
{
    ZvMainConfiguration* cfg = main_configuration();
    return cfg ? cfg->m_iPVMIndex.load() : 0;
}

void ZVPlayerFilter::SetPlaying(bool playing)
{
    const bool wasPlaying = m_bPlaying.exchange(playing);
    if (playing && !wasPlaying) {
        {
            std::lock_guard<std::mutex> audioLock(m_audioLock);
            std::lock_guard<std::mutex> pictureLock(m_pictureLock);
            ResetClocks();
        }
        Wake();
    }
}

void ZVPlayerFilter::SetSpeed(double speed)
{
    m_dSpeed = speed;
    Wake();
}

void ZVPlayerFilter::SetSyncMode(int mode)
{
    m_iSyncMode = mode;
    Wake();
}

void ZVPlayerFilter::SetDropLateAudio(bool drop)
{
    m_bDropLateAudio = drop;
}

void ZVPlayerFilter::SetMonitorSilence(bool silence)
{
    m_bMonitorSilence = silence;
}

void ZVPlayerFilter::SetOutputSilence(bool silence)
{
    m_bOutputSilence = silence;
}

void ZVPlayerFilter::SetBlackScreen(bool black)
{
    SetBlackScreen(black, TimeGetTimeMs());
}

void ZVPlayerFilter::SetBlackScreen(bool black, uint32_t from)
{
    m_blackSwitch.Set(black, from);
    m_bBlackScreen = black;
}
