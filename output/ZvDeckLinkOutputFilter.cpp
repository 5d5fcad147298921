/*
 * Plays queued pictures and sound on a DeckLink card, from finding the card to releasing it.
 * InputData only fills two queues; the worker drains them through push_frame, which shows a
 * picture with its ancillary packet and then writes the sound due by that time. Start opens the
 * card before it creates the worker, and the teardown runs the other way round, so the card's
 * outputs are not disabled under a running pass. The output pointer is shared under m_outputMutex,
 * and each pass works on its own reference.
 */
#include "output/ZvDeckLinkOutputFilter.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "output/DecklinkWorkThread.h"
#include "output/ZvAncillaryPacketWriter.h"
#include "platform/ZvDeckLinkCard.h"
#include "platform/ZvDeckLinkDiscovery.h"
#include "platform/ZvDeckLinkMutableVideoFrame.h"
#include "platform/ZvDeckLinkOutput.h"
#include "platform/ZvDeckLinkVideoFrameAncillary.h"
#include "platform/com/ZvCom.h"

#include <libyuv/planar_functions.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr uint32_t kAudioChannels = 2;
constexpr int32_t kSampleFrameBytes = 4; // 2 channels of 16 bits

unsigned Hex(ZvDeckLinkResult result)
{
    return static_cast<unsigned>(result);
}

// Whether a picture stamped `picture` ms is not earlier than sound stamped `sound` ms; the
// millisecond clock wraps, so the difference decides.
bool NotEarlier(uint32_t picture, uint32_t sound)
{
    // With the picture at 5 and the sound at 0xFFFFFFFB, just before the wrap, the difference is
    // 10 and the picture counts as later; a plain comparison would say the opposite. This holds
    // while the two stamps are less than 2^31 ms apart.
    return static_cast<int32_t>(picture - sound) >= 0;
}

} // namespace

ZvDeckLinkOutputFilter::ZvDeckLinkOutputFilter() : ZvFilter(false)
{
    // A thread that already has COM initialised in the same mode gets S_FALSE, which counts as
    // success and also needs its own CoUninitialize. Only a failed call must not be balanced,
    // hence the flag.
    const HRESULT result = CoInitialize(nullptr);
    if (FAILED(result))
        std::fprintf(stderr, "Initialization of COM failed - result = %08x.\n", static_cast<unsigned>(result));
    else
        m_bComInitialised = true;
}

ZvDeckLinkOutputFilter::~ZvDeckLinkOutputFilter()
{
    StopWorker();
    // A card left enabled by a filter deleted without Stop is freed for the next user.
    ReleaseCard();
    // Comes after ReleaseCard, so the filter has let go of its card objects while COM is still up.
    // It must run on the thread that constructed the filter.
    if (m_bComInitialised)
        CoUninitialize();
}

int ZvDeckLinkOutputFilter::Start()
{
    StopWorker();
    ReleaseCard();
    // StopWorker leaves the flag set when it ended a worker. Left set, it would make WriteSound
    // give up a block the first time the card takes nothing.
    m_bStopping = false;
    if (OpenCard()) {
        auto* worker = new DecklinkWorkThread(this);
        // The worker deletes itself once its thread has finished, and the QPointer in m_worker
        // then turns null, so a worker that ended by itself is not touched again.
        connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        m_worker = worker;
        worker->start();
    }
    return ZvFilter::Start();
}

bool ZvDeckLinkOutputFilter::OpenCard()
{
    std::vector<std::shared_ptr<ZvDeckLinkCard>> cards;
    if (!ZvDeckLinkDiscovery::ListCards(cards)) {
        std::fprintf(stderr,
                     "A DeckLink iterator could not be created.  The DeckLink drivers may not be installed.\n");
        return false;
    }
    const std::string wanted = GetName().toUtf8().toStdString();
    std::shared_ptr<ZvDeckLinkCard> device;
    for (const std::shared_ptr<ZvDeckLinkCard>& card : cards) {
        std::string model;
        if (!card || card->GetModelName(model) != kZvDeckLinkOk)
            break; // the driver's list cannot be read further
        if (model == wanted) {
            device = card;
            break;
        }
    }
    if (!device) {
        std::fprintf(stderr, "No DeckLink device named \"%s\" was found.\n", wanted.c_str());
        return false;
    }

    // QueryOutput gives no result code, so a null pointer is reported as a missing interface.
    std::shared_ptr<ZvDeckLinkOutput> output = device->QueryOutput();
    if (!output) {
        std::fprintf(stderr, "Could not obtain the DeckLink output - result = %08x\n", Hex(kZvDeckLinkNoInterface));
        return false;
    }
    // The VANC flag lets frames carry data in their vertical-blanking lines, which AttachAncillary
    // relies on.
    ZvDeckLinkResult result = output->EnableVideoOutput(kZvDeckLinkModeHD1080p25, kZvDeckLinkVideoOutputVANC);
    if (result != kZvDeckLinkOk) {
        std::fprintf(stderr, "Could not enable video output - result = %08x\n", Hex(result));
        return false;
    }
    result = output->EnableAudioOutput(kZvDeckLinkAudioSampleRate48kHz, kZvDeckLinkAudioSampleType16bit,
                                       kAudioChannels, kZvDeckLinkAudioOutputStreamContinuous);
    if (result != kZvDeckLinkOk) {
        std::fprintf(stderr, "Could not enable audio output - result = %08x\n", Hex(result));
        // The card's video output is not left enabled for nobody.
        output->DisableVideoOutput();
        return false;
    }
    // The members are set only after both outputs are enabled, so a failure on the way leaves
    // HasOutput() false and Start creates no worker.
    m_device = std::move(device);
    std::lock_guard<std::mutex> lock(m_outputMutex);
    m_output = std::move(output);
    return true;
}

int ZvDeckLinkOutputFilter::Stop()
{
    // The worker has to be gone before the queues are cleared and the card is released, since a
    // pass uses both.
    StopWorker();
    m_videoQueue.Clear();
    m_audioQueue.Clear();
    ReleaseCard();
    return ZvFilter::Stop();
}

void ZvDeckLinkOutputFilter::StopWorker()
{
    DecklinkWorkThread* worker = m_worker.data();
    m_worker.clear();
    if (!worker)
        return;
    // Set before the wait below: a worker inside WriteSound with a card that takes nothing would
    // otherwise keep looping, and wait() would not return.
    m_bStopping = true;
    worker->RequestStop();
    worker->ReleaseFilter();
    if (!worker->isFinished()) {
        worker->quit();
        worker->wait();
    }
}

void ZvDeckLinkOutputFilter::ReleaseCard()
{
    std::shared_ptr<ZvDeckLinkOutput> output;
    {
        std::lock_guard<std::mutex> lock(m_outputMutex);
        // The pointer is taken out under the lock, but the card is called after the lock is
        // dropped, so CurrentOutput and HasOutput do not wait for the driver.
        output = std::move(m_output);
        m_output.reset();
    }
    if (output) {
        output->DisableVideoOutput();
        output->DisableAudioOutput();
    }
    m_device.reset();
}

bool ZvDeckLinkOutputFilter::HasOutput()
{
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_output != nullptr;
}

std::shared_ptr<ZvDeckLinkOutput> ZvDeckLinkOutputFilter::CurrentOutput()
{
    // The returned copy keeps the output object alive for the caller even if m_output is reset
    // meanwhile.
    std::lock_guard<std::mutex> lock(m_outputMutex);
    return m_output;
}

int ZvDeckLinkOutputFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame) {
        ZVLOG_WARNING_REPEATED("ZvDeckLinkOutputFilter::inputData is NULL.");
        return -1;
    }
    // Checked before the push and for sound too: the 51st picture is still queued, and the next
    // frame of either kind finds 51, clears both queues and is then queued itself as the first of
    // the restart.
    if (m_videoQueue.Count() > kMaxWaitingPictures) {
        ZVLOG_WARNING("ZvDeckLinkOutputFilter Begin lost");
        m_videoQueue.Clear();
        m_audioQueue.Clear();
    }
    if (frame->m_iMediaType == ZV_MEDIA_VIDEO)
        m_videoQueue.PushBack(frame);
    else
        m_audioQueue.PushBack(frame);
    return 0;
}

int ZvDeckLinkOutputFilter::push_frame()
{
    const std::shared_ptr<ZvDeckLinkOutput> output = CurrentOutput();
    // Nothing is popped without an output, so waiting frames stay queued, and the pass does not
    // count as a failure.
    if (!output)
        return 0;
    // Compares the output at the end of the pass with the one it began with, so a failed picture
    // or write alone still gives 0; only a changed or released output gives -1.
    const auto result = [&] { return CurrentOutput() == output ? 0 : -1; };

    const ZvFrameHolder picture = m_videoQueue.PopFront();
    const ZvFrameHolder sound = m_audioQueue.PopFront();
    // A picture that is not shown takes its sound with it.
    if (picture && !ShowPicture(*output, picture))
        return result();
    if (sound && !WriteSound(*output, sound))
        return result();
    // Sound that is due by the picture's time follows it at once.
    if (picture && sound && NotEarlier(picture->m_uiTimestamp, sound->m_uiTimestamp)) {
        // With a picture at 1000 and its sound at 960, waiting blocks at 980 and 1000 are written
        // now and one at 1020 stays for a later pass. If the first sound is already later than the
        // picture, this loop is not entered.
        while (!m_audioQueue.IsEmpty() && NotEarlier(picture->m_uiTimestamp, m_audioQueue.FrontTimestamp())) {
            // InputData may clear the queue between the check above and this pop, so the handle is
            // tested before use.
            const ZvFrameHolder next = m_audioQueue.PopFront();
            if (!next || !WriteSound(*output, next))
                break;
        }
    }
    return result();
}

bool ZvDeckLinkOutputFilter::ShowPicture(ZvDeckLinkOutput& output, const ZvFrameHolder& picture)
{
    // Both sizes must be positive before they are multiplied. The byte count is worked out in 64
    // bits, because width * height * 4 can exceed a 32-bit int for large values.
    const int32_t width = picture->m_iWidth;
    const int32_t height = picture->m_iHeight;
    // Only a whole BGRA picture is copied: a shorter buffer would be read past its end.
    if (width <= 0 || height <= 0 || !picture->m_pData ||
        static_cast<int64_t>(picture->m_iLength) < static_cast<int64_t>(width) * height * 4) {
        ZVLOG_WARNING_REPEATED("picture %dx%d with %d bytes is not a whole BGRA picture", width, height,
                      picture->m_iLength);
        return false;
    }
    std::shared_ptr<ZvDeckLinkMutableVideoFrame> frame;
    ZvDeckLinkResult result = output.CreateVideoFrame(width, height, width * 4, kZvDeckLinkFormat8BitBGRA,
                                                      kZvDeckLinkFrameFlagDefault, frame);
    if (result != kZvDeckLinkOk || !frame) {
        std::fprintf(stderr, "Could not create a video frame - result = %08x\n", Hex(result));
        return false;
    }
    void* bytes = nullptr;
    result = frame->GetBytes(&bytes);
    if (result != kZvDeckLinkOk || !bytes) {
        std::fprintf(stderr, "Could not get the video frame's buffer - result = %08x\n", Hex(result));
        return false;
    }
    // Source rows are packed at width * 4 bytes, while the card's frame may pad its rows, so its
    // own row length is used as the destination stride. What libyuv calls ARGB lies in memory as
    // B, G, R, A, so no conversion is needed.
    libyuv::ARGBCopy(picture->m_pData, width * 4, static_cast<uint8_t*>(bytes), frame->GetRowBytes(), width,
                     height);
    // Must come before the frame is displayed. A failure here does not hold the picture back.
    AttachAncillary(output, *frame);

    if (output.DisplayVideoFrameSync(frame) != kZvDeckLinkOk) {
        ZVLOG_ERROR_REPEATED("DisplayVideoFrameSync failed");
        return false;
    }
    return true;
}

void ZvDeckLinkOutputFilter::AttachAncillary(ZvDeckLinkOutput& output, ZvDeckLinkMutableVideoFrame& frame)
{
    // The packet is 10-bit words: its line buffer is 10-bit 4:2:2, never 8-bit.
    std::shared_ptr<ZvDeckLinkVideoFrameAncillary> ancillary;
    ZvDeckLinkResult result = output.CreateAncillaryData(kZvDeckLinkFormat10BitYUV, ancillary);
    if (result != kZvDeckLinkOk || !ancillary) {
        std::fprintf(stderr, "Could not create Ancillary data - result = %08x\n", Hex(result));
        return;
    }
    void* line = nullptr;
    result = ancillary->GetBufferForVerticalBlankingLine(kAncillaryLine, &line);
    if (result != kZvDeckLinkOk || !line) {
        std::fprintf(stderr, "Could not get buffer for Vertical blanking line - result = %08x\n", Hex(result));
    } else if (ancillary->GetPixelFormat() == kZvDeckLinkFormat10BitYUV && ancillary->GetRowBytes() > 0) {
        // The writer takes the line's capacity in 32-bit words, not bytes: a row of 5120 bytes
        // gives 1280.
        ZvAncillaryPacketWriter::Write(static_cast<uint32_t*>(line),
                                       static_cast<size_t>(ancillary->GetRowBytes()) / sizeof(uint32_t),
                                       ZvAncillaryPacketWriter::kDid, ZvAncillaryPacketWriter::kSdid,
                                       ZvAncillaryPacketWriter::kUserData,
                                       static_cast<int>(sizeof(ZvAncillaryPacketWriter::kUserData)));
    }
    result = frame.SetAncillaryData(ancillary);
    if (result != kZvDeckLinkOk)
        std::fprintf(stderr, "Fail to set ancillary data to the frame - result = %08x\n", Hex(result));
}

bool ZvDeckLinkOutputFilter::WriteSound(ZvDeckLinkOutput& output, const ZvFrameHolder& sound)
{
    if (!sound->m_pData || sound->m_iLength < kSampleFrameBytes)
        return true; // nothing to play
    // Counts whole sample frames, so leftover bytes are not played: 4098 bytes give 1024 sample
    // frames and the last 2 bytes are skipped.
    const uint32_t total = static_cast<uint32_t>(sound->m_iLength / kSampleFrameBytes);
    uint32_t done = 0;
    // The card takes what fits into its buffer; the rest is offered again until all is taken. A
    // card that keeps taking nothing holds the worker only until the filter stops.
    while (done < total) {
        uint32_t written = 0;
        // The card counts in sample frames, the buffer in bytes: after 600 of 1024 the next offer
        // starts at byte 2400 with 424 sample frames.
        if (output.WriteAudioSamplesSync(sound->m_pData + static_cast<size_t>(done) * kSampleFrameBytes,
                                         total - done, &written) != kZvDeckLinkOk) {
            ZVLOG_ERROR_REPEATED("WriteAudioSamplesSync failed");
            return false;
        }
        // Giving up on stop is not a card failure, so the method still returns true.
        if (written == 0 && m_bStopping)
            break;
        // The clamp keeps done from passing total, which would make the unsigned total - done
        // wrap.
        done += std::min(written, total - done);
    }
    return true;
}
