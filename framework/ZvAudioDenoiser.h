#pragma once
// ZvAudioDenoiser: noise suppression and automatic gain (speexdsp preprocessor)
// over interleaved signed 16-bit PCM at 48000 Hz, in place. The audio mixer runs
// it over every programme block while its suppressor is switched on.
//
// Each channel of the interleaved signal has a preprocessor state of its own, so
// the noise estimate and the gain of one channel never see the other's samples.
// The states keep their adaptation (noise estimate, gain) from construction to
// destruction; they are never reset.
//
// Thread safety: none; one caller (the mixer clock thread).
#include <cstdint>
#include <vector>

struct SpeexPreprocessState_;

class ZvAudioDenoiser {
public:
    static constexpr int32_t kSampleRate = 48000;
    static constexpr int32_t kFrameSize = 512; // samples per channel and preprocessor call

    explicit ZvAudioDenoiser(int32_t channels = 2);
    ~ZvAudioDenoiser();
    ZvAudioDenoiser(const ZvAudioDenoiser&) = delete;
    ZvAudioDenoiser& operator=(const ZvAudioDenoiser&) = delete;

    // Runs the preprocessors over every whole group of kFrameSize interleaved
    // sample frames (kFrameSize x channels x 2 bytes) from the start of `data`.
    // A shorter tail is left as it is; a length of 0 or less does nothing.
    void Process(uint8_t* data, int32_t length);

    int32_t Channels() const { return m_iChannels; }
    // Preprocessor calls made so far, over all channels.
    uint64_t RunCount() const { return m_ullRuns; }

private:
    int32_t m_iSampleRate = kSampleRate;
    int32_t m_iFrameSize = kFrameSize;
    int32_t m_iChannels;
    std::vector<SpeexPreprocessState_*> m_states; // owned, one per channel
    std::vector<int16_t> m_channelFrame;           // one channel's samples of the group in work
    uint64_t m_ullRuns = 0;
};
