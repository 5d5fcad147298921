#pragma once
// CInputBlackMagicSource: an SDI or HDMI input of a DeckLink card on a channel
// (source type 5).
//
// It finds the card in the device catalogue by the descriptor's DeckLink device
// name ("Blackmagic " + the card's model name), opens it in the descriptor's
// display mode and passes every picture and sound block the card delivers
// straight into the channel's input filter, on the card's driver thread:
// pictures as BGRA, paced to 25 a second, held back while the channel's player
// is more than a second behind, and blended line by line when the descriptor
// asks for deinterlacing; sound as 48 kHz stereo 16-bit blocks. A card that is
// missing or does not start leaves the source open and silent.
//
// Usage (normally through CZVInputSourceInterface with m_iSourceType = 5):
//   info.m_strDeckLinkDevice = "Blackmagic DeckLink Mini Recorder";
//   info.m_strDeckLinkMode = "HD 1080i 50"; info.m_iFrameRate = 25;
//
// Threads: the owner's thread calls StartService, StopService and the destructor;
// the driver thread calls OnCapturedFrame, which reads only the descriptor copy
// (never changed after construction) and the player's queue span. The source has
// no thread and no queue of its own.
#include "input/ZVInputSource.h"

#include <cstdint>
#include <memory>

class ZvDecklinkCapturer;

class CInputBlackMagicSource : public ZVInputSource {
public:
    static constexpr uint32_t kMaxPlayerVideoMs = 1000;

    explicit CInputBlackMagicSource(const ZvInputSourceInfo& info);
    ~CInputBlackMagicSource() override;

    void StartService() override; // Open
    void StopService() override;  // Close
    // Starts a capturer for the card; always 0.
    int32_t Open() override;
    int32_t Close() override;
    int32_t GetQueueSize() override; // 0

    // The capturer's entry, on the driver thread; returns 0.
    int OnCapturedFrame(ZvFrameHolder frame);

    // The running capturer, for inspection; null when closed.
    ZvDecklinkCapturer* Capturer() const { return m_pCapturer.get(); }

    // Blends every odd row from 1 to height - 2 of a BGRA picture from the rows
    // above and below it (rounded down); even rows and the first and last stay.
    static void BlendOddRows(uint8_t* bgra, int32_t width, int32_t height);

private:
    const int32_t m_iChannel;
    std::unique_ptr<ZvDecklinkCapturer> m_pCapturer;
};
