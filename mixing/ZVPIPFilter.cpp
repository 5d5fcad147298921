/*
 * Draws a bus's layout: the programme channel's picture fills the background and one or two small
 * pictures go over it. InputData files arriving pictures into three pickers, each under its own
 * lock. A clock tick queues a snapshot holding the background and its stamp; the send step pops
 * it, picks the small pictures for that same stamp, draws them and delivers the result. The GUI
 * slots turn the bus's layout model into the effect's geometry and decide, with the switching
 * state, whether pictures go out. While they go nowhere, ticks queue nothing.
 */
#include "mixing/ZVPIPFilter.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZvAudioMixFilter.h"
#include "mixing/ZvBusCGOverlay.h"
#include "mixing/ZvBusLinks.h"
#include "mixing/ZvCadenceAnchor.h"
#include "mixing/ZvEffectHolder.h"
#include "platform/ZvClock.h"

#include <QDebug>
#include <mutex>
#include <QTimer>

extern "C" {
#include <libswscale/swscale.h>
}

#include <algorithm>
#include <cstring>

// The pickers take the frame period in ms, 40 at 25 frames per second, from the base's
// m_iFrameRate and not from the raw argument. The base is initialised first, so the value is ready
// here.
ZVPIPFilter::ZVPIPFilter(const QString& pathName, int32_t index, int32_t width, int32_t height, int32_t frameRate,
                         int32_t cgLayers, Threads threads)
    : ZvBusMixer(pathName, index, width, height, frameRate, threads, kMaxPairs),
      m_fitter(width, height, SWS_BICUBIC),
      m_background(1000.0 / m_iFrameRate, PickerCentre(index)),
      m_first(1000.0 / m_iFrameRate, PickerCentre(index)),
      m_second(1000.0 / m_iFrameRate, PickerCentre(index))
{
    // Both compositors' layers carry index 10.
    m_pCGOverlay = CreateBusCGOverlay({m_strPathName, m_iWidth, m_iHeight, cgLayers, m_iFrameRate, 1, 1, 19999,
                                       QStringLiteral("PIP-CG"), kProgrammeBus});

    // SlotPGMChange starts this timer and SlotHandleTimeout stops it, so it runs only between a
    // programme change and the moment the layout is put back.
    m_pTimer = new QTimer(this);
    connect(m_pTimer, &QTimer::timeout, this, &ZVPIPFilter::SlotHandleTimeout);
    if (EventManager* bus = EventManager::instance()) {
        connect(bus, &EventManager::NotifyPIPValueChange, this, &ZVPIPFilter::slotPIPValueChange);
        connect(bus, &EventManager::NotifyPIPSetUPDlgShow, this, &ZVPIPFilter::SlotShowOrHide);
        connect(bus, &EventManager::NotifyPGMChanged, this, &ZVPIPFilter::SlotPGMChange);
    }

    // A zero-size picture draws nothing until a layout is applied.
    m_pEffectHolder = std::make_unique<ZvEffectHolder>();
    m_pEffectHolder->SetEffect(ZvEffectParam());
}

ZVPIPFilter::~ZVPIPFilter()
{
    // The threads run this class's overrides on its members, so they must end before those members
    // are destroyed; the base destructor would come too late.
    m_busThreads.Stop();
}

int ZVPIPFilter::Stop()
{
    // The threads stop before the queue is emptied; in the other order a last tick could queue a
    // snapshot after the clearing.
    m_busThreads.Stop();
    m_busThreads.Clear();
    return ZvBusMixer::Stop();
}

// ------------------------------------------------------------------------------------------
// Receiving and the clock
// ------------------------------------------------------------------------------------------

bool ZVPIPFilter::BusModel(ZvPIPModel& out) const
{
    // Emptied first, so a false return leaves a model of size 0. SendFrame relies on this: it
    // ignores the result and then draws the background alone.
    out.clear();
    const ZvMainConfiguration* cfg = main_configuration();
    if (!cfg || !IsCompositorBus())
        return false;
    // The index and the list are read together, under the lock the layout editors hold.
    std::lock_guard<std::mutex> lock(cfg->m_pipLock);
    const int index = m_iIndex == kProgrammeBus ? cfg->m_publishedModelIndex.load() : cfg->m_setupModelIndex.load();
    // An index outside the list counts as no layout.
    if (index < 0 || index >= cfg->m_pipModels.size())
        return false;
    out = cfg->m_pipModels.at(index);
    // Detached here, under the lock: a shared copy would copy the pictures on its first
    // non-const use, outside the lock, while an editor may be writing them.
    out.detach();
    return true;
}

QList<int32_t> ZVPIPFilter::SmallPictureChannels(const ZvPIPModel& layout)
{
    // The channels follow the same roles as the drawing: a layout of two gives the channel of role
    // 2, a layout of three those of roles 1 and 2, and any other size gives an empty list. A
    // channel used for both small pictures is listed once, and numbers below 1 are left out.
    QList<int32_t> channels;
    for (const ZvPIPPicture& picture : layout) {
        const bool drawn = layout.size() == 2 ? picture.role == 2
                                              : layout.size() == 3 && (picture.role == 1 || picture.role == 2);
        if (drawn && picture.channel >= 1 && !channels.contains(picture.channel))
            channels.append(picture.channel);
    }
    return channels;
}

void ZVPIPFilter::Store(std::mutex& lock, ZvPicturePicker& slot, const ZvFrameHolder& frame, uint32_t arrival)
{
    std::lock_guard<std::mutex> guard(lock);
    slot.Add(frame, arrival);
}

void ZVPIPFilter::Clear(std::mutex& lock, ZvPicturePicker& slot)
{
    std::lock_guard<std::mutex> guard(lock);
    slot.Clear();
}

ZvFrameHolder ZVPIPFilter::PictureAt(std::mutex& lock, ZvPicturePicker& slot, uint32_t timestamp, bool atDueTime)
{
    std::lock_guard<std::mutex> guard(lock);
    return slot.Shown(timestamp, atDueTime);
}

int ZVPIPFilter::InputData(ZvFrameHolder& frame)
{
    if (!IsCompositorBus() || !frame || frame->m_iMediaType != ZV_MEDIA_VIDEO)
        return 0;
    const ZvMainConfiguration* cfg = main_configuration();
    const int64_t channel = frame->m_llChannel;
    // Taken once, so a channel that is both background and small picture is filed with the same
    // arrival time in each picker.
    const uint32_t arrival = platform::timeGetTime();
    // The background is filed before the layout is looked up, so it stays current even while the
    // bus has no valid layout.
    if (cfg && channel == cfg->m_iPGMIndex.load())
        Store(m_backgroundLock, m_background, frame, arrival);

    ZvPIPModel model;
    if (!BusModel(model))
        return 0;
    if (model.size() == 2) {
        // Picture B over the programme; the full-size picture A is the background itself.
        for (const ZvPIPPicture& picture : model) {
            if (picture.channel == channel && picture.role == 2) {
                Store(m_firstLock, m_first, frame, arrival);
                break;
            }
        }
    } else if (model.size() == 3) {
        // There is no break here: one channel may hold both roles, and its picture then goes to
        // both pickers.
        for (const ZvPIPPicture& picture : model) {
            if (picture.channel != channel)
                continue;
            if (picture.role == 1)
                Store(m_firstLock, m_first, frame, arrival);
            else if (picture.role == 2)
                Store(m_secondLock, m_second, frame, arrival);
        }
    }
    return 0;
}

bool ZVPIPFilter::PicturesGoOut() const
{
    // The preview bus follows its show flag, the programme bus the switching state. A bus with any
    // other index sends nothing.
    if (m_iIndex == kPreviewBus)
        return m_bShown.load();
    const ZvMainConfiguration* cfg = main_configuration();
    return m_iIndex == kProgrammeBus && cfg && cfg->m_pipOnProgramme.load();
}

bool ZVPIPFilter::ClockStep()
{
    // False covers both a full queue and a tick with nothing to compose.
    return Snapshot(platform::timeGetTime(), false) == SnapshotResult::kQueued;
}

ZvBusMixer::SnapshotResult ZVPIPFilter::SnapshotAt(uint32_t due)
{
    return Snapshot(due, true);
}

// The age a picture should have when it is picked. The programme bus picks younger pictures to
// make up for the lead: were the mix delay 100 ms and the lead 40, a picture 60 ms old here would
// be 100 ms old once the programme shows it. The lower bound keeps the age from going negative
// when the lead exceeds the delay.
double ZVPIPFilter::PickerCentre(int32_t index)
{
    // The layout's pictures reach the programme kProgrammeLeadMs after they are composed.
    return index == kProgrammeBus ? std::max(0, ZvAudioMixFilter::kMixDelayMs - kProgrammeLeadMs)
                                  : double(ZvAudioMixFilter::kMixDelayMs);
}

uint64_t ZVPIPFilter::CadenceStart(uint64_t now)
{
    if (m_iIndex != kProgrammeBus)
        return now;
    // Ties this bus's ticks to the cadence the programme mixer publishes. CadenceMoved later
    // checks the same m_anchorGeneration to learn whether that cadence has changed.
    return ZvCadenceAnchor::LeadingStartNow(m_iFrameRate, now, m_anchorGeneration);
}

bool ZVPIPFilter::CadenceMoved()
{
    return m_iIndex == kProgrammeBus && ZvCadenceAnchor::MovedSince(m_anchorGeneration);
}

ZvBusMixer::SnapshotResult ZVPIPFilter::Snapshot(uint32_t timestamp, bool atDueTime)
{
    // Nothing is composed while the bus's pictures go nowhere: no snapshot to wait, and none to
    // be told as dropped when a busy machine holds the send thread up meanwhile.
    if (!PicturesGoOut())
        return SnapshotResult::kNothing;
    ZvFramePair pair;
    pair.programme = PictureAt(m_backgroundLock, m_background, timestamp, atDueTime);
    // Without a programme picture there is nothing to lay the small ones over, so the tick queues
    // nothing. Missing small pictures do not hold it back; they are looked up only when the
    // snapshot is drawn.
    if (!pair.programme)
        return SnapshotResult::kNothing;
    pair.timestamp = timestamp;
    pair.atDueTime = atDueTime;
    if (!m_busThreads.Push(std::move(pair))) {
        // On the cadence the tick waits for room (the layout keeps its rate on the programme).
        if (!atDueTime)
            ZVLOG_WARNING_REPEATED("%s", kSnapshotDropped);
        return SnapshotResult::kFull;
    }
    return SnapshotResult::kQueued;
}

// ------------------------------------------------------------------------------------------
// Composing and sending
// ------------------------------------------------------------------------------------------

bool ZVPIPFilter::SendStep()
{
    ZvFramePair pair;
    if (!m_busThreads.Pop(pair))
        return false;
    // The stamp goes on the template before the clone, so that the new picture carries the tick's
    // time.
    m_template->m_uiTimestamp = uint32_t(pair.timestamp);
    ZvFrameHolder out = CloneFrameHolder(m_template);
    out->AllocData(m_iFrameBytes); // a new black picture; downstream queues keep earlier ones
    SendFrame(out, pair);
    return true;
}

void ZVPIPFilter::SendFrame(ZvFrameHolder& out, const ZvFramePair& pair)
{
    const ZvFrameHolder& background = pair.programme;
    // Asked again because the bus may have been switched off while the snapshot waited. The
    // snapshot is then used up without a delivery, and SendStep still returns true.
    if (!PicturesGoOut())
        return;

    // The background frame is shared and never written, so it is read without its slot lock.
    if (background)
        Scale(*background, *out);
    else
        qDebug("Empty!");

    std::lock_guard<std::mutex> draw(m_drawLock);
    ZvPIPModel model;
    BusModel(model);
    // The small pictures are chosen for the snapshot's time too: ticks are composed in their order.
    const uint32_t at = uint32_t(pair.timestamp);
    if (model.size() == 2) {
        ZvFrameHolder first = SmallPicture(m_firstLock, m_first, m_firstConverter, at, pair.atDueTime);
        if (first)
            m_pEffectHolder->Render(out, first, 0.0f);
    } else if (model.size() == 3) {
        ZvFrameHolder first = SmallPicture(m_firstLock, m_first, m_firstConverter, at, pair.atDueTime);
        ZvFrameHolder second = SmallPicture(m_secondLock, m_second, m_secondConverter, at, pair.atDueTime);
        // One small picture is enough to draw; the holder of the other may be empty.
        if (first || second)
            m_pEffectHolder->Prepare(out, first, second, 0);
    }
    m_template->m_bComposed = true;
    out->m_bComposed = true;
    DeliverToNextLocked(out);
}

// Each small picture has its own converter because the converted picture lives in the converter
// and lasts only until its next call; with a shared one, the second picture would overwrite the
// first before both are drawn.
ZvFrameHolder ZVPIPFilter::SmallPicture(std::mutex& lock, ZvPicturePicker& slot, ZvBgraConverter& converter,
                                        uint32_t timestamp, bool atDueTime)
{
    const ZvFrameHolder frame = PictureAt(lock, slot, timestamp, atDueTime);
    ZvBgraConverter::Result result;
    ZvFrameHolder picture = converter.Convert(frame, result);
    WarnIfFailed(result);
    return picture;
}

void ZVPIPFilter::Scale(const CFrameHolder& src, CFrameHolder& destination)
{
    // A BGRA picture of the bus size is copied without scaling. The length check keeps the copy
    // inside the source: at 1920x1080 it needs 8,294,400 bytes, and a shorter one is not copied,
    // which leaves the destination black.
    if (src.m_iPixelFormat == ZV_PIXFMT_BGRA && src.m_iWidth == m_iWidth && src.m_iHeight == m_iHeight) {
        if (src.m_pData && src.m_iLength >= m_iFrameBytes)
            std::memcpy(destination.m_pData, src.m_pData, size_t(m_iFrameBytes));
        return;
    }
    WarnIfFailed(m_fitter.Fit(src, destination));
}

// ------------------------------------------------------------------------------------------
// Layout, show and programme slots (GUI thread)
// ------------------------------------------------------------------------------------------

void ZVPIPFilter::ClearSmallPictures()
{
    // The background picker is left alone, since its pictures come from the programme channel and
    // not from the layout.
    Clear(m_firstLock, m_first);
    Clear(m_secondLock, m_second);
}

void ZVPIPFilter::slotPIPValueChange(int type)
{
    // Other types keep the small pictures, so they go on showing when only their place or size
    // changes.
    if (type == 1)
        ClearSmallPictures();
    // Comes before the model is read, so a bus without a valid layout is left with the effect
    // reset.
    m_pEffectHolder->Reset();
    ZvPIPModel model;
    if (!BusModel(model))
        return;

    ZvEffectParam param; // type 0: picture-in-picture
    if (model.size() == 2) {
        for (const ZvPIPPicture& picture : model) {
            if (picture.role != 2)
                continue;
            param.firstX = picture.x;
            param.firstY = picture.y;
            param.firstWidth = picture.xsize;
            param.firstHeight = picture.ysize;
            // A negative channel means the picture has no source; its picker is emptied so that
            // the last picture does not stay on screen.
            if (picture.channel < 0)
                Clear(m_firstLock, m_first);
        }
    } else if (model.size() == 3) {
        for (const ZvPIPPicture& picture : model) {
            if (picture.role == 1) {
                param.firstX = picture.x;
                param.firstY = picture.y;
                param.firstWidth = picture.xsize;
                param.firstHeight = picture.ysize;
                if (picture.channel < 0)
                    Clear(m_firstLock, m_first);
            } else if (picture.role == 2) {
                param.secondX = picture.x;
                param.secondY = picture.y;
                param.secondWidth = picture.xsize;
                param.secondHeight = picture.ysize;
                if (picture.channel < 0)
                    Clear(m_secondLock, m_second);
            }
        }
    } else {
        return;
    }
    // Reached only for layouts of two or three pictures. With two, the second picture's fields
    // keep their defaults.
    m_pEffectHolder->SetEffect(param);
}

void ZVPIPFilter::SlotShowOrHide(int, int, bool show)
{
    // The programme bus ignores this, as its output depends on m_pipOnProgramme.
    if (m_iIndex != kPreviewBus)
        return;
    m_bShown.store(show);
    if (!show)
        ClearSmallPictures();
}

void ZVPIPFilter::SlotPGMChange(bool)
{
    if (m_iIndex != kProgrammeBus)
        return;
    // Starting a running timer begins its wait again, so changes in quick succession lead to one
    // timeout after the last of them.
    m_pTimer->start(kBackOnProgrammeMs);
}

void ZVPIPFilter::SlotHandleTimeout()
{
    // The background pictures and waiting snapshots date from before the programme change;
    // dropping them keeps the old programme out of the layout's first pictures.
    Clear(m_backgroundLock, m_background);
    m_busThreads.Clear();
    ZvMainConfiguration* cfg = main_configuration();
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    const QString player = QStringLiteral("player");
    if (cfg) {
        registry->AddFilterNext(player, cfg->m_iPGMIndex.load(), QStringLiteral("PIP"), kProgrammeBus);
        // Set before the links are applied, because ZvBusLinks brings them to what the switching
        // state names at that moment.
        cfg->m_pipOnProgramme.store(true);
        ZvBusLinks::Apply(); // links this bus's player to the programme mixer
    }
    // The timer repeats by default, so stopping it here makes it fire once per change.
    m_pTimer->stop();
}
