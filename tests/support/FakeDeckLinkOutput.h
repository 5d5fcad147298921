#pragma once
// The playout side of a FakeDeckLinkCard: what the program schedules on a DeckLink
// output is kept for the test to read back.
//
// Like a card it insists on its protocol: pictures are shown and sound written only
// while the video or audio output is enabled, ancillary data exists only for an
// output enabled with kZvDeckLinkVideoOutputVANC, and its line buffers have the
// display mode's width in the ancillary's own pixel format (1920 pixels of "v210"
// are 5120 bytes; of "2vuy" 3840) for the vertical-blanking lines 1 to 41.
//
// Every call, of the output and of the frames and ancillary data it made, is kept
// as a line of text ("EnableVideoOutput Hp25 1", "CreateAncillaryData v210",
// "WriteAudioSamplesSync 1024 400": asked, taken) and any of them can be told to
// fail. Each picture shown (its bytes, its ancillary lines as they were at the
// display) and each piece of sound written is kept in the order played.
//
//   auto card = std::make_shared<zvtest::FakeDeckLinkCard>("DeckLink Mini Monitor");
//   zvtest::ScopedFakeDeckLinkDriver driver({card});
//   ... start the playout ...
//   zvtest::WaitFor([&] { return card->Output()->PlayoutCount() == 2; }, 30000);
//   const auto shown = card->Output()->Pictures();
//
// Threads: any thread; one mutex guards the output and everything it made.
#include "platform/ZvDeckLinkOutput.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zvtest {

class FakeDeckLinkOutput : public ZvDeckLinkOutput {
public:
    // One picture as the card showed it.
    struct Picture {
        int32_t width = 0;
        int32_t height = 0;
        int32_t rowBytes = 0;
        ZvDeckLinkPixelFormat format = 0;
        uint32_t flags = 0;
        std::vector<uint8_t> bytes; // rowBytes * height
        bool hasAncillary = false;
        ZvDeckLinkPixelFormat ancillaryFormat = 0;
        int32_t ancillaryRowBytes = 0;
        std::map<uint32_t, std::vector<uint8_t>> ancillaryLines; // the lines handed out, by number
    };
    // One thing played: a picture shown, or the sound one write took.
    struct Played {
        bool isPicture = false;
        Picture picture;
        std::vector<uint8_t> sound;
    };

    FakeDeckLinkOutput();

    ZvDeckLinkResult EnableVideoOutput(ZvDeckLinkDisplayMode mode, uint32_t flags) override;
    ZvDeckLinkResult DisableVideoOutput() override;
    ZvDeckLinkResult EnableAudioOutput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels,
                                       uint32_t streamType) override;
    ZvDeckLinkResult DisableAudioOutput() override;
    ZvDeckLinkResult CreateVideoFrame(int32_t width, int32_t height, int32_t rowBytes, ZvDeckLinkPixelFormat format,
                                      uint32_t flags, std::shared_ptr<ZvDeckLinkMutableVideoFrame>& frame) override;
    ZvDeckLinkResult CreateAncillaryData(ZvDeckLinkPixelFormat format,
                                         std::shared_ptr<ZvDeckLinkVideoFrameAncillary>& ancillary) override;
    ZvDeckLinkResult DisplayVideoFrameSync(const std::shared_ptr<ZvDeckLinkMutableVideoFrame>& frame) override;
    ZvDeckLinkResult WriteAudioSamplesSync(const void* buffer, uint32_t sampleFrameCount, uint32_t* written) override;

    // The next calls of this operation (of the output, its frames or its ancillary
    // data: "SetAncillaryData", "GetBufferForVerticalBlankingLine", ...) answer
    // `result`; kZvDeckLinkOk undoes it.
    void FailCall(const std::string& operation, ZvDeckLinkResult result);
    // At most this many sample frames are taken by one write (0: all), as a card
    // whose sound buffer is nearly full does.
    void SetWriteLimit(uint32_t sampleFrames);

    std::vector<std::string> Calls() const;
    std::vector<Played> Playout() const;
    size_t PlayoutCount() const;
    std::vector<Picture> Pictures() const;
    // Every byte of sound taken, in order.
    std::vector<uint8_t> Sound() const;
    bool VideoEnabled() const;
    bool AudioEnabled() const;

    // Line-buffer bytes of a display-mode width in an ancillary pixel format; 0 for another format.
    static int32_t LineBytes(ZvDeckLinkPixelFormat format, int32_t width);

    // Shared by the output and what it made.
    struct State;

private:
    std::shared_ptr<State> m_state;
};

} // namespace zvtest
