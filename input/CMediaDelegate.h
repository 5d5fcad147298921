#pragma once
// CMediaDelegate: the callback a DeckLink capturer registers with its card's input.
// It passes every arrival to its capturer: the picture first, then the sound that
// came with it. A change of the input's display mode is ignored: the input keeps
// the mode it was opened with.
//
// Shared (std::shared_ptr) between the capturer and the card's input, which holds
// it while it is set; it goes with its last holder.
//
// Threads: the operations run on the card's driver thread. The capturer is set
// at construction and cleared (Detach) by the capturer's owner thread only after
// the card's streams have stopped, so no callback runs while it changes.
#include "platform/ZvDeckLinkInputCallback.h"

#include <atomic>

class ZvDecklinkCapturer;

class CMediaDelegate : public ZvDeckLinkInputCallback {
public:
    explicit CMediaDelegate(ZvDecklinkCapturer* capturer);
    ~CMediaDelegate() override;

    // Always 0: the input keeps its mode.
    ZvDeckLinkResult VideoInputFormatChanged(uint32_t events, ZvDeckLinkDisplayMode newMode,
                                             uint32_t detectedSignalFlags) override;
    // Hands the picture, then the sound, to the capturer; always 0.
    ZvDeckLinkResult VideoInputFrameArrived(ZvDeckLinkVideoInputFrame* videoFrame,
                                            ZvDeckLinkAudioInputPacket* audioPacket) override;

    // The capturer goes away: later arrivals reach nobody.
    void Detach();

private:
    std::atomic<ZvDecklinkCapturer*> m_pCapturer; // not owned
};
