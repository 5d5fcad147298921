/*
 * Plays the part of a card's output and keeps copies of what was shown and written. One State,
 * owned jointly by the output and the frames and ancillary buffers it creates, carries the mutex,
 * the call log, the set failures and the playout list. The creating, displaying and writing calls
 * lock the mutex, log themselves through Answer, return a set failure at once, and only then check
 * arguments and enabled flags. The usual path is to enable the output, create a frame, fill it,
 * attach ancillary data and display it, which stores a snapshot.
 */
#include "tests/support/FakeDeckLinkOutput.h"

#include "platform/ZvDeckLinkMutableVideoFrame.h"
#include "platform/ZvDeckLinkVideoFrameAncillary.h"
#include "tests/support/FakeDeckLinkCard.h"

#include <algorithm>
#include <cstring>
#include <sstream>

namespace zvtest {

namespace {

constexpr int32_t kModeWidth = 1920;   // every mode the playout uses is 1080 lines of 1920
constexpr uint32_t kLastBlankingLine = 41;

} // namespace

// Lives on after the output while a frame or ancillary buffer still refers to it. It holds copies
// of what was played and no pointer to a frame, so no ownership cycle arises.
struct FakeDeckLinkOutput::State {
    mutable std::mutex mutex; // guards everything below and every frame's and ancillary's content
    std::map<std::string, ZvDeckLinkResult> failures;
    std::vector<std::string> calls;
    std::vector<FakeDeckLinkOutput::Played> playout;
    bool videoEnabled = false;
    uint32_t videoFlags = 0;
    ZvDeckLinkDisplayMode mode = 0;
    bool audioEnabled = false;
    uint32_t sampleBytes = 0; // bytes of one sample frame
    uint32_t writeLimit = 0;

    // Records the call; its answer. Called with the mutex held.
    ZvDeckLinkResult Answer(const std::string& operation, const std::string& details)
    {
        // Logged before the result is looked up, so refused calls appear in Calls too.
        calls.push_back(details.empty() ? operation : operation + " " + details);
        const auto it = failures.find(operation);
        return it == failures.end() ? kZvDeckLinkOk : it->second;
    }
};

namespace {

using State = FakeDeckLinkOutput::State;

// Blanking-line buffers made on demand. Format, mode and row length are fixed at creation, so
// enabling another mode later does not change an existing object. The three plain getters take no
// lock, which lets Snapshot call them with the mutex held.
class FakeAncillary : public ZvDeckLinkVideoFrameAncillary {
public:
    FakeAncillary(std::shared_ptr<State> state, ZvDeckLinkPixelFormat format, ZvDeckLinkDisplayMode mode)
        : m_state(std::move(state)), m_format(format), m_mode(mode),
          m_rowBytes(FakeDeckLinkOutput::LineBytes(format, kModeWidth))
    {
    }
    ZvDeckLinkPixelFormat GetPixelFormat() override { return m_format; }
    ZvDeckLinkDisplayMode GetDisplayMode() override { return m_mode; }
    int32_t GetRowBytes() override { return m_rowBytes; }
    ZvDeckLinkResult GetBufferForVerticalBlankingLine(uint32_t lineNumber, void** buffer) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const ZvDeckLinkResult result =
            m_state->Answer("GetBufferForVerticalBlankingLine", std::to_string(lineNumber));
        if (result != kZvDeckLinkOk)
            return result;
        // A bad line number is refused after it was logged, so a test can still find it in Calls.
        if (!buffer || lineNumber < 1 || lineNumber > kLastBlankingLine)
            return kZvDeckLinkInvalidArg;
        // The first request creates a zero-filled line; a later one for the same number returns
        // the same buffer with its contents, as resizing to an unchanged length does nothing. Map
        // entries do not move when others are added, so pointers handed out earlier stay valid.
        std::vector<uint8_t>& line = m_lines[lineNumber];
        line.resize(static_cast<size_t>(m_rowBytes));
        *buffer = line.data();
        return kZvDeckLinkOk;
    }

    // With the state's mutex held.
    const std::map<uint32_t, std::vector<uint8_t>>& Lines() const { return m_lines; }

private:
    std::shared_ptr<State> m_state;
    const ZvDeckLinkPixelFormat m_format;
    const ZvDeckLinkDisplayMode m_mode;
    const int32_t m_rowBytes;
    std::map<uint32_t, std::vector<uint8_t>> m_lines;
};

// A frame whose pixel buffer is zero-filled at construction and not resized afterwards, so the
// pointer from GetBytes holds for the frame's life. One frame can be displayed, refilled and
// displayed again, since each display stores its own copy.
class FakeOutputFrame : public ZvDeckLinkMutableVideoFrame {
public:
    FakeOutputFrame(std::shared_ptr<State> state, int32_t width, int32_t height, int32_t rowBytes,
                    ZvDeckLinkPixelFormat format, uint32_t flags)
        : m_state(std::move(state)), m_width(width), m_height(height), m_rowBytes(rowBytes), m_format(format),
          m_flags(flags), m_bytes(static_cast<size_t>(rowBytes) * static_cast<size_t>(height))
    {
    }
    int32_t GetWidth() override { return m_width; }
    int32_t GetHeight() override { return m_height; }
    int32_t GetRowBytes() override { return m_rowBytes; }
    ZvDeckLinkPixelFormat GetPixelFormat() override { return m_format; }
    uint32_t GetFlags() override { return m_flags; }
    ZvDeckLinkResult GetBytes(void** buffer) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const ZvDeckLinkResult result = m_state->Answer("GetBytes", "");
        if (result == kZvDeckLinkOk)
            *buffer = m_bytes.data();
        return result;
    }
    ZvDeckLinkResult SetAncillaryData(std::shared_ptr<ZvDeckLinkVideoFrameAncillary> ancillary) override
    {
        std::lock_guard<std::mutex> lock(m_state->mutex);
        const ZvDeckLinkResult result = m_state->Answer("SetAncillaryData", ancillary ? "set" : "none");
        // A refused call keeps the earlier ancillary data; an accepted null detaches it.
        if (result == kZvDeckLinkOk)
            m_ancillary = std::move(ancillary);
        return result;
    }

    // The picture as shown now. With the state's mutex held.
    FakeDeckLinkOutput::Picture Snapshot() const
    {
        FakeDeckLinkOutput::Picture picture;
        picture.width = m_width;
        picture.height = m_height;
        picture.rowBytes = m_rowBytes;
        picture.format = m_format;
        picture.flags = m_flags;
        picture.bytes = m_bytes;
        if (m_ancillary) {
            picture.hasAncillary = true;
            picture.ancillaryFormat = m_ancillary->GetPixelFormat();
            picture.ancillaryRowBytes = m_ancillary->GetRowBytes();
            // Only a FakeAncillary can give its lines; for another implementation ancillaryLines
            // stays empty while the format and row length are still filled in. Lines() relies on
            // the mutex the caller already holds.
            if (auto* own = dynamic_cast<FakeAncillary*>(m_ancillary.get()))
                picture.ancillaryLines = own->Lines();
        }
        return picture;
    }

private:
    std::shared_ptr<State> m_state;
    const int32_t m_width;
    const int32_t m_height;
    const int32_t m_rowBytes;
    const ZvDeckLinkPixelFormat m_format;
    const uint32_t m_flags;
    std::vector<uint8_t> m_bytes;
    std::shared_ptr<ZvDeckLinkVideoFrameAncillary> m_ancillary;
};

int32_t MinimumRowBytes(ZvDeckLinkPixelFormat format, int32_t width)
{
    // LineBytes knows only the YUV formats used for ancillary lines, so BGRA is handled here at
    // four bytes a pixel: 1920 gives 7680. Other formats end up as 0, which CreateVideoFrame
    // refuses.
    if (format == kZvDeckLinkFormat8BitBGRA)
        return width * 4;
    return FakeDeckLinkOutput::LineBytes(format, width);
}

} // namespace

FakeDeckLinkOutput::FakeDeckLinkOutput() : m_state(std::make_shared<State>()) {}

int32_t FakeDeckLinkOutput::LineBytes(ZvDeckLinkPixelFormat format, int32_t width)
{
    if (format == kZvDeckLinkFormat8BitYUV)
        return width * 2;
    // Rounds up to whole groups of 48 pixels, each 128 bytes. For 1920, 1967 / 48 gives 40 groups,
    // or 5120 bytes; for 1280, 1327 / 48 gives 27 groups, or 3456 bytes, where 26 would be too
    // short.
    if (format == kZvDeckLinkFormat10BitYUV)
        return (width + 47) / 48 * 128;
    return 0;
}

ZvDeckLinkResult FakeDeckLinkOutput::EnableVideoOutput(ZvDeckLinkDisplayMode mode, uint32_t flags)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const ZvDeckLinkResult result =
        m_state->Answer("EnableVideoOutput", FourCCText(mode) + " " + std::to_string(flags));
    if (result == kZvDeckLinkOk) {
        // Mode and flags are kept for CreateAncillaryData. A refused call changes none of the
        // three, so an output that was already enabled stays on with its earlier mode.
        m_state->videoEnabled = true;
        m_state->mode = mode;
        m_state->videoFlags = flags;
    }
    return result;
}

ZvDeckLinkResult FakeDeckLinkOutput::DisableVideoOutput()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const ZvDeckLinkResult result = m_state->Answer("DisableVideoOutput", "");
    // Switched off even when the call was told to fail. Mode and flags stay behind without effect,
    // because CreateAncillaryData tests videoEnabled first.
    m_state->videoEnabled = false;
    return result;
}

ZvDeckLinkResult FakeDeckLinkOutput::EnableAudioOutput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels,
                                                       uint32_t streamType)
{
    std::ostringstream details;
    details << sampleRate << ' ' << sampleType << ' ' << channels << ' ' << streamType;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const ZvDeckLinkResult result = m_state->Answer("EnableAudioOutput", details.str());
    if (result == kZvDeckLinkOk) {
        m_state->audioEnabled = true;
        // sampleType is taken as bits per sample: 16 bits and 2 channels give 16 / 8 * 2 = 4
        // bytes, the factor WriteAudioSamplesSync uses to size its copy.
        m_state->sampleBytes = sampleType / 8 * channels;
    }
    return result;
}

ZvDeckLinkResult FakeDeckLinkOutput::DisableAudioOutput()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const ZvDeckLinkResult result = m_state->Answer("DisableAudioOutput", "");
    m_state->audioEnabled = false;
    return result;
}

ZvDeckLinkResult FakeDeckLinkOutput::CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes,
                                                      ZvDeckLinkPixelFormat format, uint32_t flags,
                                                      std::shared_ptr<ZvDeckLinkMutableVideoFrame>& frame)
{
    std::ostringstream details;
    details << width << ' ' << height << ' ' << rowBytes << ' ' << FourCCText(format) << ' ' << flags;
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const ZvDeckLinkResult result = m_state->Answer("CreateVideoFrame", details.str());
    if (result != kZvDeckLinkOk)
        return result;
    const int32_t minimum = MinimumRowBytes(format, width);
    // Rows may be longer than the minimum but not shorter: 1920 pixels of 8-bit YUV need at least
    // 3840 bytes. Refusing sizes of zero or less here keeps FakeOutputFrame from turning a
    // negative number into a huge size_t. The caller's frame pointer is left as it was.
    if (width <= 0 || height <= 0 || minimum <= 0 || rowBytes < minimum)
        return kZvDeckLinkInvalidArg;
    frame = std::make_shared<FakeOutputFrame>(m_state, width, height, rowBytes, format, flags);
    return kZvDeckLinkOk;
}

ZvDeckLinkResult FakeDeckLinkOutput::CreateAncillaryData(ZvDeckLinkPixelFormat format,
                                                         std::shared_ptr<ZvDeckLinkVideoFrameAncillary>& ancillary)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const ZvDeckLinkResult result = m_state->Answer("CreateAncillaryData", FourCCText(format));
    if (result != kZvDeckLinkOk)
        return result;
    // The output's state is tested before the format, so a disabled output answers kZvDeckLinkFail
    // even for a format that has no line size.
    if (!m_state->videoEnabled || !(m_state->videoFlags & kZvDeckLinkVideoOutputVANC))
        return kZvDeckLinkFail;
    if (LineBytes(format, kModeWidth) == 0)
        return kZvDeckLinkInvalidArg;
    // The mode is only passed on for GetDisplayMode; the row length comes from kModeWidth.
    ancillary = std::make_shared<FakeAncillary>(m_state, format, m_state->mode);
    return kZvDeckLinkOk;
}

ZvDeckLinkResult FakeDeckLinkOutput::DisplayVideoFrameSync(const std::shared_ptr<ZvDeckLinkMutableVideoFrame>& frame)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    const ZvDeckLinkResult result = m_state->Answer("DisplayVideoFrameSync", "");
    if (result != kZvDeckLinkOk)
        return result;
    // A dynamic_cast of null gives null, so a missing frame and one of a foreign class are refused
    // alike.
    auto* own = dynamic_cast<FakeOutputFrame*>(frame.get());
    if (!own)
        return kZvDeckLinkInvalidArg;
    if (!m_state->videoEnabled)
        return kZvDeckLinkFail;
    Played played;
    played.isPicture = true;
    // The snapshot is finished and stored under one lock, so a test that waits for PlayoutCount to
    // rise finds the picture complete.
    played.picture = own->Snapshot();
    m_state->playout.push_back(std::move(played));
    return kZvDeckLinkOk;
}

ZvDeckLinkResult FakeDeckLinkOutput::WriteAudioSamplesSync(const void* buffer, uint32_t sampleFrameCount,
                                                           uint32_t* written)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // With a limit of 400, a request for 1024 takes 400 and leaves the caller to offer the other
    // 624 again; a request for 100 takes 100. This is worked out before Answer because the log
    // line holds both numbers, even for a write that then fails.
    uint32_t taken = sampleFrameCount;
    if (m_state->writeLimit != 0)
        taken = std::min(taken, m_state->writeLimit);
    const ZvDeckLinkResult result = m_state->Answer(
        "WriteAudioSamplesSync", std::to_string(sampleFrameCount) + " " + std::to_string(taken));
    if (result != kZvDeckLinkOk)
        return result;
    // A refusal here or below leaves *written alone and adds nothing to the playout, although the
    // log already shows the write.
    if (!buffer || !written)
        return kZvDeckLinkInvalidArg;
    if (!m_state->audioEnabled)
        return kZvDeckLinkFail;
    Played played;
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    // 400 sample frames of 4 bytes copy 1600 bytes, so the caller may reuse its buffer afterwards.
    // A write of zero frames still adds an empty entry, which PlayoutCount counts.
    played.sound.assign(bytes, bytes + static_cast<size_t>(taken) * m_state->sampleBytes);
    m_state->playout.push_back(std::move(played));
    *written = taken;
    return kZvDeckLinkOk;
}

void FakeDeckLinkOutput::FailCall(const std::string& operation, ZvDeckLinkResult result)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (result == kZvDeckLinkOk)
        m_state->failures.erase(operation);
    else
        m_state->failures[operation] = result;
}

// The limit applies to each later write, not to a total, until it is set again.
void FakeDeckLinkOutput::SetWriteLimit(uint32_t sampleFrames)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    m_state->writeLimit = sampleFrames;
}

std::vector<std::string> FakeDeckLinkOutput::Calls() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->calls;
}

// Returns a copy made under the lock, so a test can walk through it while the program goes on
// playing.
std::vector<FakeDeckLinkOutput::Played> FakeDeckLinkOutput::Playout() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->playout;
}

size_t FakeDeckLinkOutput::PlayoutCount() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->playout.size();
}

std::vector<FakeDeckLinkOutput::Picture> FakeDeckLinkOutput::Pictures() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<Picture> pictures;
    // Sound entries are skipped, so positions differ from those in Playout: picture, sound,
    // picture gives two elements here and three there.
    for (const Played& played : m_state->playout)
        if (played.isPicture)
            pictures.push_back(played.picture);
    return pictures;
}

std::vector<uint8_t> FakeDeckLinkOutput::Sound() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    std::vector<uint8_t> sound;
    // Picture entries have empty sound and add nothing, so they need no test. The joined bytes no
    // longer show where one write ended; Playout keeps that.
    for (const Played& played : m_state->playout)
        sound.insert(sound.end(), played.sound.begin(), played.sound.end());
    return sound;
}

bool FakeDeckLinkOutput::VideoEnabled() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->videoEnabled;
}

bool FakeDeckLinkOutput::AudioEnabled() const
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    return m_state->audioEnabled;
}

} // namespace zvtest
