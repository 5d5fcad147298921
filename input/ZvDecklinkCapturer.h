#pragma once
// ZvDecklinkCapturer: the running capture of one DeckLink input. It finds the card
// by its model name, opens its input in the display mode named by the channel
// (8-bit 4:2:2 pictures, 48 kHz stereo 16-bit sound) and turns what the card
// delivers into frames for its source: pictures converted to BGRA and paced to 25
// a second by a ZvFrameDropper, sound as it comes.
//
// Display-mode names ("HD 1080i 50", "PAL", "4K 2160p 25", ...) map to the card's
// mode codes by DisplayModeFromName; a name not in the table opens NTSC.
//
// Threads: the owner calls start, stop and the destructor; the card's driver
// thread calls OnVideoInputFrameArrived and OnAudioInputPacketArrived (through the
// CMediaDelegate). The started flag and the target rate are atomics; the dropper
// belongs to the driver thread. stop stops the card's streams before it lets the
// callback go, so no arrival runs into a deleted capturer.
#include "input/ZvFrameDropper.h"
#include "platform/ZvDeckLinkTypes.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

class CInputBlackMagicSource;
class CMediaDelegate;
class ZvDeckLinkAudioInputPacket;
class ZvDeckLinkCard;
class ZvDeckLinkInput;
class ZvDeckLinkVideoInputFrame;

class ZvDecklinkCapturer {
public:
    static constexpr int32_t kPacedFrameRate = 25;

    ZvDecklinkCapturer(int32_t channel, const std::string& modelName, const std::string& modeName,
                       int32_t targetFrameRate, CInputBlackMagicSource* source);
    ~ZvDecklinkCapturer(); // stops a capture that still runs
    ZvDecklinkCapturer(const ZvDecklinkCapturer&) = delete;
    ZvDecklinkCapturer& operator=(const ZvDecklinkCapturer&) = delete;

    // Opens the card's input and starts its streams; false (logged) when the card,
    // its input or its streams are missing.
    bool start();
    void stop();

    void OnVideoInputFrameArrived(ZvDeckLinkVideoInputFrame* videoFrame);
    void OnAudioInputPacketArrived(ZvDeckLinkAudioInputPacket* audioPacket);

    bool IsStarted() const { return m_bStarted.load(); }
    ZvDeckLinkDisplayMode DisplayMode() const { return m_displayMode; }
    int32_t TargetFrameRate() const { return m_iTargetFrameRate.load(); }

    // The card's mode code of a display-mode name, compared whole and byte for byte.
    static ZvDeckLinkDisplayMode DisplayModeFromName(const std::string& name);

private:
    void Release();

    const int32_t m_iChannel;
    std::atomic<int32_t> m_iTargetFrameRate;
    ZvFrameDropper m_dropper;
    std::atomic<bool> m_bStarted{false};
    ZvDeckLinkDisplayMode m_displayMode = 0;
    std::shared_ptr<ZvDeckLinkCard> m_card;
    std::shared_ptr<ZvDeckLinkInput> m_input;
    std::shared_ptr<CMediaDelegate> m_callback;
    const std::string m_strModelName;
    const std::string m_strModeName;
    CInputBlackMagicSource* const m_pSource; // not owned
};
