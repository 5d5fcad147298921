/*
 * Runs one DeckLink capture from card lookup to frames handed to the source. The owner's start
 * picks the card, configures its input and sets the started flag last; from then on the driver's
 * arrivals pass the guards in the two On... methods, are copied into fresh frame holders and moved
 * to the source. The stop path undoes this in reverse and ends in Release, which also serves the
 * failed starts. The delegate is made only in the constructor and dropped by Release, so one
 * object serves one capture.
 */
#include "input/ZvDecklinkCapturer.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "input/CInputBlackMagicSource.h"
#include "input/CMediaDelegate.h"
#include "platform/ZvClock.h"
#include "platform/ZvDeckLinkAudioInputPacket.h"
#include "platform/ZvDeckLinkCard.h"
#include "platform/ZvDeckLinkDiscovery.h"
#include "platform/ZvDeckLinkInput.h"
#include "platform/ZvDeckLinkVideoInputFrame.h"

#include <libyuv/convert_argb.h>

#include <cstring>
#include <map>
#include <vector>

namespace {

constexpr uint32_t kAudioChannels = 2;

} // namespace

ZvDecklinkCapturer::ZvDecklinkCapturer(int32_t channel, const std::string& modelName, const std::string& modeName,
                                       int32_t targetFrameRate, CInputBlackMagicSource* source)
    : m_iChannel(channel), m_iTargetFrameRate(targetFrameRate), m_callback(std::make_shared<CMediaDelegate>(this)),
      m_strModelName(modelName), m_strModeName(modeName), m_pSource(source)
{
    // Replaces the dropper's built-in target of 12; the first usable picture may change it again,
    // see OnVideoInputFrameArrived.
    m_dropper.Init(targetFrameRate);
}

ZvDecklinkCapturer::~ZvDecklinkCapturer()
{
    // After a start that failed or never happened, stop returns at once, so the Release below is
    // what detaches the delegate. After a real stop the second Release finds three empty pointers
    // and does nothing.
    stop();
    Release();
}

ZvDeckLinkDisplayMode ZvDecklinkCapturer::DisplayModeFromName(const std::string& name)
{
    // Built once, on the first call, and read-only afterwards. Lookup is exact, so "HD 1080p 60"
    // misses the table because its entry is spelled "HD 1080p 60.00", while "HD 720p 60" is found.
    static const std::map<std::string, ZvDeckLinkDisplayMode> modes = {
        {"NTSC", ZvFourCC('n', 't', 's', 'c')},
        {"NTSC 23.98", ZvFourCC('n', 't', '2', '3')},
        {"NTSC Progressive", ZvFourCC('n', 't', 's', 'p')},
        {"PAL", ZvFourCC('p', 'a', 'l', ' ')},
        {"PAL Progressive", ZvFourCC('p', 'a', 'l', 'p')},
        {"HD 1080p 23.98", ZvFourCC('2', '3', 'p', 's')},
        {"HD 1080p 24", ZvFourCC('2', '4', 'p', 's')},
        {"HD 1080p 25", ZvFourCC('H', 'p', '2', '5')},
        {"HD 1080p 29.97", ZvFourCC('H', 'p', '2', '9')},
        {"HD 1080p 30", ZvFourCC('H', 'p', '3', '0')},
        {"HD 1080i 50", ZvFourCC('H', 'i', '5', '0')},
        {"HD 1080i 59.94", ZvFourCC('H', 'i', '5', '9')},
        {"HD 1080i 60.00", ZvFourCC('H', 'i', '6', '0')},
        {"HD 1080p 50", ZvFourCC('H', 'p', '5', '0')},
        {"HD 1080p 59.94", ZvFourCC('H', 'p', '5', '9')},
        {"HD 1080p 60.00", ZvFourCC('H', 'p', '6', '0')},
        {"HD 720p 50", ZvFourCC('h', 'p', '5', '0')},
        {"HD 720p 59.94", ZvFourCC('h', 'p', '5', '9')},
        {"HD 720p 60", ZvFourCC('h', 'p', '6', '0')},
        {"2K 23.98", ZvFourCC('2', 'k', '2', '3')},
        {"2K 24", ZvFourCC('2', 'k', '2', '4')},
        {"2K 25", ZvFourCC('2', 'k', '2', '5')},
        {"2K DCI 23.98", ZvFourCC('2', 'd', '2', '3')},
        {"2K DCI 24", ZvFourCC('2', 'd', '2', '4')},
        {"2K DCI 25", ZvFourCC('2', 'd', '2', '5')},
        {"4K 2160p 23.98", ZvFourCC('4', 'k', '2', '3')},
        {"4K 2160p 24", ZvFourCC('4', 'k', '2', '4')},
        {"4K 2160p 25", ZvFourCC('4', 'k', '2', '5')},
        {"4K 2160p 29.97", ZvFourCC('4', 'k', '2', '9')},
        {"4K 2160p 30", ZvFourCC('4', 'k', '3', '0')},
        // The DCI 4K names are written with a lower-case k.
        {"4k DCI 23.98", ZvFourCC('4', 'd', '2', '3')},
        {"4k DCI 24", ZvFourCC('4', 'd', '2', '4')},
        {"4k DCI 25", ZvFourCC('4', 'd', '2', '5')},
    };
    const auto it = modes.find(name);
    return it != modes.end() ? it->second : ZvFourCC('n', 't', 's', 'c');
}

bool ZvDecklinkCapturer::start()
{
    m_displayMode = DisplayModeFromName(m_strModeName);

    std::vector<std::shared_ptr<ZvDeckLinkCard>> cards;
    ZvDeckLinkDiscovery::ListCards(cards);
    // The first card whose model name matches exactly wins, so of two identical cards the later
    // one in the list is not reached. A card that cannot report its name is passed over.
    for (const std::shared_ptr<ZvDeckLinkCard>& card : cards) {
        std::string model;
        if (card && card->GetModelName(model) == kZvDeckLinkOk && model == m_strModelName) {
            m_card = card;
            break;
        }
    }
    if (!m_card) {
        ZVLOG_WARNING("could not find card");
        return false;
    }
    m_input = m_card->QueryInput();
    if (!m_input) {
        ZVLOG_WARNING("decklink_->QueryInterface(IID_IDeckLinkInput failed.");
        Release();
        return false;
    }
    // Failures to set up are logged; the start of the streams decides.
    ZvDeckLinkResult result = m_input->SetCallback(m_callback);
    if (result != kZvDeckLinkOk)
        ZVLOG_WARNING("SetDelegate failed with result 0x%08x\n", static_cast<unsigned>(result));
    result = m_input->EnableVideoInput(m_displayMode, kZvDeckLinkFormat8BitYUV, 0);
    if (result != kZvDeckLinkOk)
        ZVLOG_WARNING("EnableVideoInput failed with result 0x%08x\n", static_cast<unsigned>(result));
    result = m_input->EnableAudioInput(kZvDeckLinkAudioSampleRate48kHz, kZvDeckLinkAudioSampleType16bit,
                                       kAudioChannels);
    if (result != kZvDeckLinkOk)
        ZVLOG_WARNING("EnableAudioInput failed with result 0x%08x\n", static_cast<unsigned>(result));
    result = m_input->StartStreams();
    if (result != kZvDeckLinkOk) {
        ZVLOG_WARNING("Input StartStreams failed with result %08x\n", static_cast<unsigned>(result));
        // The same teardown as in stop, but without StopStreams since no stream started. stop
        // itself would return early here because m_bStarted is still false.
        m_input->DisableAudioInput();
        m_input->DisableVideoInput();
        m_input->SetCallback(nullptr);
        Release();
        return false;
    }
    // Set only after the streams run: anything the driver delivers before this line is discarded
    // by the arrival methods' first check.
    m_bStarted = true;
    return true;
}

void ZvDecklinkCapturer::stop()
{
    // Makes repeated calls harmless, and guarantees that m_input is set below, because m_bStarted
    // is true only after a complete start.
    if (!m_bStarted)
        return;
    // No arrival runs once the streams have stopped.
    m_input->StopStreams();
    m_input->DisableAudioInput();
    m_input->DisableVideoInput();
    m_input->SetCallback(nullptr);
    m_bStarted = false;
    Release();
}

void ZvDecklinkCapturer::Release()
{
    // The delegate was handed to the input as a shared pointer, so dropping our reference need not
    // destroy it. It is therefore detached from this object first, while we can still reach it.
    if (m_callback)
        m_callback->Detach();
    m_callback.reset();
    m_input.reset();
    m_card.reset();
}

void ZvDecklinkCapturer::OnVideoInputFrameArrived(ZvDeckLinkVideoInputFrame* videoFrame)
{
    // Pictures flagged as having no input signal leave before the dropper sees them, so they do
    // not count towards the paced rate.
    if (!m_bStarted || !videoFrame || (videoFrame->GetFlags() & kZvDeckLinkFrameHasNoInputSource))
        return;
    // DeckLink pictures are paced to 25 a second.
    if (m_iTargetFrameRate != kPacedFrameRate) {
        // Runs at most once, on the first picture with a signal: a capturer built for 60 switches
        // to 25 here, and the dropper's counters restart. Later pictures find the rates equal and
        // keep the running average.
        m_iTargetFrameRate = kPacedFrameRate;
        m_dropper.Init(kPacedFrameRate);
    }
    // Asked before the conversion, so a dropped picture costs neither an allocation nor a colour
    // conversion.
    if (!m_dropper.enqueue()) {
        ZVLOG_INFO_REPEATED("dropped");
        return;
    }
    const int32_t width = videoFrame->GetWidth();
    const int32_t height = videoFrame->GetHeight();
    void* bytes = nullptr;
    if (width <= 0 || height <= 0 || videoFrame->GetBytes(&bytes) != kZvDeckLinkOk || !bytes)
        return;
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_VIDEO;
    frame->m_iPictureKind = ZV_PICTURE_RGB32;
    frame->m_iPixelFormat = ZV_PIXFMT_BGRA;
    frame->m_iWidth = width;
    frame->m_iHeight = height;
    // The arrival time on the process's millisecond clock, not the card's stream time. Sound is
    // stamped from the same clock, so the two can be compared.
    frame->m_uiTimestamp = platform::timeGetTime();
    frame->m_llChannel = m_iChannel;
    // Four bytes per BGRA pixel: 1920x1080 needs 8,294,400 bytes. Source rows are read as packed
    // 4:2:2 at two bytes per pixel, 3840 bytes for that width, and written as rows of 7680.
    // libyuv's ARGB lies in memory as B, G, R, A, which matches the pixel format set above.
    frame->AllocData(width * height * 4);
    libyuv::UYVYToARGB(static_cast<const uint8_t*>(bytes), width * 2, frame->m_pData, width * 4, width, height);
    if (m_pSource)
        m_pSource->OnCapturedFrame(std::move(frame));
}

void ZvDecklinkCapturer::OnAudioInputPacketArrived(ZvDeckLinkAudioInputPacket* audioPacket)
{
    if (!m_bStarted || !audioPacket)
        return;
    const int32_t samples = audioPacket->GetSampleFrameCount();
    void* bytes = nullptr;
    if (samples <= 0 || audioPacket->GetBytes(&bytes) != kZvDeckLinkOk || !bytes)
        return;
    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_AUDIO;
    frame->m_iAudioChannels = static_cast<int32_t>(kAudioChannels);
    frame->m_iSampleRate = static_cast<int32_t>(kZvDeckLinkAudioSampleRate48kHz);
    frame->m_iSampleBits = static_cast<int32_t>(kZvDeckLinkAudioSampleType16bit);
    frame->m_uiTimestamp = platform::timeGetTime();
    frame->m_llChannel = m_iChannel;
    // A sample frame holds one 16-bit sample for each of the two channels, thus 4 bytes: 1920
    // sample frames, 40 ms at 48 kHz, take 7680 bytes. The 4 must change together with
    // kAudioChannels or the sample type.
    frame->AllocData(samples * 4);
    std::memcpy(frame->m_pData, bytes, static_cast<size_t>(samples) * 4);
    if (m_pSource)
        m_pSource->OnCapturedFrame(std::move(frame));
}
