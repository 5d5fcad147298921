/*
 * Stands in for a capture card so that a test can push pictures and sound through the program's
 * own callback. The installed driver returns a fixed list of cards, and a card returns the same
 * input and output objects at each query, so what the test sets on them is what the program meets.
 * Each call of the input interface goes through Answer, which logs it and picks the result;
 * SetCallback, EnableVideoInput and StartStreams change the input's state only on success. Where
 * both mutexes are held, the delivery mutex is taken first.
 */
#include "tests/support/FakeDeckLinkCard.h"

#include "platform/ZvDeckLinkAudioInputPacket.h"
#include "platform/ZvDeckLinkDiscovery.h"
#include "platform/ZvDeckLinkInputCallback.h"
#include "platform/ZvDeckLinkVideoInputFrame.h"

#include <sstream>

namespace zvtest {

namespace {

// Borrows the pixel vector given to Deliver instead of copying it. The frame itself is a local of
// Deliver, so a receiver that needs the picture after its callback returns must copy the bytes.
class FakeVideoFrame : public ZvDeckLinkVideoInputFrame {
public:
    FakeVideoFrame(const std::vector<uint8_t>& bytes, int32_t width, int32_t height, uint32_t flags)
        : m_bytes(bytes), m_width(width), m_height(height), m_flags(flags)
    {
    }
    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }
    // Two bytes a pixel and no padding: 1920 pixels give rows of 3840 bytes. The vector's size is
    // not compared with width and height, so the caller must pass one that matches.
    int32_t GetRowBytes() override { return m_width * 2; }
    ZvDeckLinkPixelFormat GetPixelFormat() override { return kZvDeckLinkFormat8BitYUV; }
    uint32_t GetFlags() override { return m_flags; }
    ZvDeckLinkResult GetBytes(void** buffer) override
    {
        *buffer = const_cast<uint8_t*>(m_bytes.data());
        return kZvDeckLinkOk;
    }

private:
    const std::vector<uint8_t>& m_bytes;
    int32_t m_width;
    int32_t m_height;
    uint32_t m_flags;
};

class FakeAudioPacket : public ZvDeckLinkAudioInputPacket {
public:
    explicit FakeAudioPacket(const std::vector<int16_t>& pcm) : m_pcm(pcm) {}
    // The two channels alternate, so 1920 values make 960 sample frames.
    int32_t GetSampleFrameCount() override { return static_cast<int32_t>(m_pcm.size() / 2); }
    ZvDeckLinkResult GetBytes(void** buffer) override
    {
        *buffer = const_cast<int16_t*>(m_pcm.data());
        return kZvDeckLinkOk;
    }

private:
    const std::vector<int16_t>& m_pcm;
};

} // namespace

std::string FourCCText(uint32_t code)
{
    std::string text(4, ' ');
    // The highest byte comes first: for 0x48693530 the shifts 24, 16, 8 and 0 give H, i, 5 and 0.
    for (int i = 0; i < 4; ++i)
        text[static_cast<size_t>(i)] = static_cast<char>((code >> (24 - 8 * i)) & 0xff);
    return text;
}

// ---------------------------------------------------------------------------
// FakeDeckLinkInput

ZvDeckLinkResult FakeDeckLinkInput::Answer(const std::string& operation, const std::string& details)
{
    // The lock ends with this method, so callers take m_mutex again to change state. Calling
    // Answer with it held would lock a non-recursive mutex twice.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(details.empty() ? operation : operation + " " + details);
    // Looked up by operation name alone, without the details, and left in place, so the failure
    // repeats until FailCall removes it.
    const auto it = m_failures.find(operation);
    return it == m_failures.end() ? kZvDeckLinkOk : it->second;
}

ZvDeckLinkResult FakeDeckLinkInput::SetCallback(std::shared_ptr<ZvDeckLinkInputCallback> callback)
{
    const ZvDeckLinkResult result = Answer("SetCallback", callback ? "set" : "none");
    // A refused call leaves the earlier callback in place. Null is accepted as an argument and
    // makes Deliver return false.
    if (result == kZvDeckLinkOk) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_callback = std::move(callback);
    }
    return result;
}

ZvDeckLinkResult FakeDeckLinkInput::EnableVideoInput(ZvDeckLinkDisplayMode mode, ZvDeckLinkPixelFormat format,
                                                     uint32_t flags)
{
    std::ostringstream details;
    details << FourCCText(mode) << ' ' << FourCCText(format) << ' ' << flags;
    const ZvDeckLinkResult result = Answer("EnableVideoInput", details.str());
    if (result == kZvDeckLinkOk) {
        std::lock_guard<std::mutex> lock(m_mutex);
        // DisableVideoInput does not reset this, so VideoMode still tells the last mode enabled.
        m_mode = mode;
    }
    return result;
}

ZvDeckLinkResult FakeDeckLinkInput::EnableAudioInput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels)
{
    std::ostringstream details;
    details << sampleRate << ' ' << sampleType << ' ' << channels;
    return Answer("EnableAudioInput", details.str());
}

ZvDeckLinkResult FakeDeckLinkInput::DisableVideoInput()
{
    return Answer("DisableVideoInput", "");
}

ZvDeckLinkResult FakeDeckLinkInput::DisableAudioInput()
{
    return Answer("DisableAudioInput", "");
}

ZvDeckLinkResult FakeDeckLinkInput::StartStreams()
{
    const ZvDeckLinkResult result = Answer("StartStreams", "");
    if (result == kZvDeckLinkOk) {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bStreaming = true;
    }
    return result;
}

ZvDeckLinkResult FakeDeckLinkInput::StopStreams()
{
    // Logged before waiting, so a test can see this call in Calls while a delivery is still inside
    // the callback.
    const ZvDeckLinkResult result = Answer("StopStreams", "");
    // A delivery in progress ends first; none starts afterwards.
    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    std::lock_guard<std::mutex> lock(m_mutex);
    // Cleared even when StopStreams was told to fail: the caller gets the error, yet Deliver
    // returns false until StartStreams succeeds again.
    m_bStreaming = false;
    return result;
}

void FakeDeckLinkInput::FailCall(const std::string& operation, ZvDeckLinkResult result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (result == kZvDeckLinkOk)
        m_failures.erase(operation);
    else
        m_failures[operation] = result;
}

std::vector<std::string> FakeDeckLinkInput::Calls() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

bool FakeDeckLinkInput::StreamsRunning() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_bStreaming;
}

bool FakeDeckLinkInput::HasCallback() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_callback != nullptr;
}

ZvDeckLinkDisplayMode FakeDeckLinkInput::VideoMode() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_mode;
}

bool FakeDeckLinkInput::Deliver(const std::vector<uint8_t>& uyvy, int32_t width, int32_t height, uint32_t flags,
                                const std::vector<int16_t>& pcm)
{
    // Held through the callback, so deliveries run one at a time. The callback must therefore not
    // call StopStreams or Deliver on this input.
    std::lock_guard<std::mutex> delivery(m_deliveryMutex);
    std::shared_ptr<ZvDeckLinkInputCallback> callback;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_bStreaming || !m_callback)
            return false;
        // This copy keeps the callback alive if SetCallback replaces it during the delivery.
        // m_mutex is released before the call because the callback may use methods that lock it,
        // such as EnableVideoInput.
        callback = m_callback;
    }
    FakeVideoFrame picture(uyvy, width, height, flags);
    FakeAudioPacket sound(pcm);
    // With both vectors empty the callback still runs, with two null pointers, and the result is
    // true.
    callback->VideoInputFrameArrived(uyvy.empty() ? nullptr : &picture, pcm.empty() ? nullptr : &sound);
    return true;
}

// ---------------------------------------------------------------------------
// FakeDeckLinkCard

FakeDeckLinkCard::FakeDeckLinkCard(std::string modelName, bool hasInput, bool hasOutput)
    : m_modelName(std::move(modelName)), m_input(hasInput ? std::make_shared<FakeDeckLinkInput>() : nullptr),
      m_output(hasOutput ? std::make_shared<FakeDeckLinkOutput>() : nullptr)
{
}

ZvDeckLinkResult FakeDeckLinkCard::GetModelName(std::string& name)
{
    if (m_modelResult != kZvDeckLinkOk)
        return m_modelResult;
    name = m_modelName;
    return kZvDeckLinkOk;
}

std::shared_ptr<ZvDeckLinkInput> FakeDeckLinkCard::QueryInput()
{
    return m_input;
}

std::shared_ptr<ZvDeckLinkOutput> FakeDeckLinkCard::QueryOutput()
{
    return m_output;
}

std::vector<uint8_t> FakeDeckLinkCard::SolidUyvy(int32_t width, int32_t height, uint8_t y, uint8_t u, uint8_t v)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(width) * height * 2);
    // Each four bytes hold two pixels that share u and v: y 235 with u and v 128 gives 128 235 128
    // 235. With an odd number of pixels the last two bytes stay zero.
    for (size_t i = 0; i + 3 < bytes.size(); i += 4) {
        bytes[i] = u;
        bytes[i + 1] = y;
        bytes[i + 2] = v;
        bytes[i + 3] = y;
    }
    return bytes;
}

// ---------------------------------------------------------------------------
// ScopedFakeDeckLinkDriver

ScopedFakeDeckLinkDriver::ScopedFakeDeckLinkDriver(std::vector<std::shared_ptr<ZvDeckLinkCard>> cards)
    : m_cards(std::move(cards)), m_previous(ZvDeckLinkDiscovery::InstallDriverForTesting(this))
{
}

ScopedFakeDeckLinkDriver::~ScopedFakeDeckLinkDriver()
{
    // Puts back the driver found at construction, which is not owned here and must still exist.
    // Nested scopes have to end innermost first.
    ZvDeckLinkDiscovery::InstallDriverForTesting(m_previous);
}

std::vector<std::shared_ptr<ZvDeckLinkCard>> ScopedFakeDeckLinkDriver::Cards()
{
    return m_cards;
}

} // namespace zvtest
