#pragma once
// A DeckLink card that exists only in the test, installed where the program looks
// for cards (ZvDeckLinkDiscovery), so the capture code runs unchanged against it.
//
// The card answers its model name, its input and its output; the input records every call
// made to it as a line of text ("EnableVideoInput Hi50 2vuy 0"), can be told to
// fail a call with a given result, and delivers pictures and sound through the
// callback it was given, on the thread that calls Deliver (the test's stand-in
// for the card's driver thread), only while its streams run. StopStreams waits
// for a delivery in progress, as a card does.
//
//   auto card = std::make_shared<zvtest::FakeDeckLinkCard>("DeckLink Mini Recorder");
//   zvtest::ScopedFakeDeckLinkDriver driver({card});   // the catalogue now finds it
//   ... open a source of type 5 on "Blackmagic DeckLink Mini Recorder" ...
//   card->Input()->Deliver(zvtest::FakeDeckLinkCard::SolidUyvy(1920, 1080, 235, 128, 128),
//                          1920, 1080, 0, pcm);
//
// The card's playout side is a FakeDeckLinkOutput (tests/support/FakeDeckLinkOutput.h),
// which keeps what is scheduled on it.
//
// Issue-specific checks stay in the tests.
#include "platform/ZvDeckLinkCard.h"
#include "platform/ZvDeckLinkDriver.h"
#include "platform/ZvDeckLinkInput.h"
#include "tests/support/FakeDeckLinkOutput.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace zvtest {

// Four-character code as text ("Hi50", "pal ").
std::string FourCCText(uint32_t code);

class FakeDeckLinkInput : public ZvDeckLinkInput {
public:
    ZvDeckLinkResult SetCallback(std::shared_ptr<ZvDeckLinkInputCallback> callback) override;
    ZvDeckLinkResult EnableVideoInput(ZvDeckLinkDisplayMode mode, ZvDeckLinkPixelFormat format,
                                      uint32_t flags) override;
    ZvDeckLinkResult EnableAudioInput(uint32_t sampleRate, uint32_t sampleType, uint32_t channels) override;
    ZvDeckLinkResult DisableVideoInput() override;
    ZvDeckLinkResult DisableAudioInput() override;
    ZvDeckLinkResult StartStreams() override;
    ZvDeckLinkResult StopStreams() override;

    // The next calls of this operation answer `result` (kZvDeckLinkOk again to undo).
    void FailCall(const std::string& operation, ZvDeckLinkResult result);
    // Every call so far, in order, e.g. "SetCallback set", "EnableAudioInput 48000 16 2".
    std::vector<std::string> Calls() const;
    bool StreamsRunning() const;
    bool HasCallback() const;
    ZvDeckLinkDisplayMode VideoMode() const;

    // Hands one picture (rows of width * 2 bytes of U Y V Y, top row first; empty:
    // no picture) and its sound (interleaved 16-bit stereo; empty: no sound) to the
    // callback. False when nothing was delivered: the streams do not run or no
    // callback is set.
    bool Deliver(const std::vector<uint8_t>& uyvy, int32_t width, int32_t height, uint32_t flags,
                 const std::vector<int16_t>& pcm);

private:
    ZvDeckLinkResult Answer(const std::string& operation, const std::string& details);

    mutable std::mutex m_mutex;    // guards the fields below
    std::mutex m_deliveryMutex;    // held while the callback runs; StopStreams takes it
    std::shared_ptr<ZvDeckLinkInputCallback> m_callback;
    std::map<std::string, ZvDeckLinkResult> m_failures;
    std::vector<std::string> m_calls;
    bool m_bStreaming = false;
    ZvDeckLinkDisplayMode m_mode = 0;
};

class FakeDeckLinkCard : public ZvDeckLinkCard {
public:
    explicit FakeDeckLinkCard(std::string modelName, bool hasInput = true, bool hasOutput = true);

    ZvDeckLinkResult GetModelName(std::string& name) override;
    std::shared_ptr<ZvDeckLinkInput> QueryInput() override;
    std::shared_ptr<ZvDeckLinkOutput> QueryOutput() override;

    // The card's input; null for a card made without one.
    FakeDeckLinkInput* Input() const { return m_input.get(); }
    // The card's output; null for a card made without one.
    FakeDeckLinkOutput* Output() const { return m_output.get(); }
    // GetModelName answers this failure from now on (kZvDeckLinkOk to undo).
    void FailModelName(ZvDeckLinkResult result) { m_modelResult = result; }

    // A picture of one colour in U Y V Y.
    static std::vector<uint8_t> SolidUyvy(int32_t width, int32_t height, uint8_t y, uint8_t u, uint8_t v);

private:
    std::string m_modelName;
    std::shared_ptr<FakeDeckLinkInput> m_input;
    std::shared_ptr<FakeDeckLinkOutput> m_output;
    ZvDeckLinkResult m_modelResult = kZvDeckLinkOk;
};

// Installs a driver with these cards for the scope; restores the previous one.
class ScopedFakeDeckLinkDriver : public ZvDeckLinkDriver {
public:
    explicit ScopedFakeDeckLinkDriver(std::vector<std::shared_ptr<ZvDeckLinkCard>> cards);
    ~ScopedFakeDeckLinkDriver() override;
    ScopedFakeDeckLinkDriver(const ScopedFakeDeckLinkDriver&) = delete;
    ScopedFakeDeckLinkDriver& operator=(const ScopedFakeDeckLinkDriver&) = delete;

    std::vector<std::shared_ptr<ZvDeckLinkCard>> Cards() override;

private:
    std::vector<std::shared_ptr<ZvDeckLinkCard>> m_cards;
    ZvDeckLinkDriver* m_previous;
};

} // namespace zvtest
