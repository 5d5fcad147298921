/*
 * Splits interleaved PCM into fixed groups and runs each channel of a group through its own
 * speexdsp state, writing the result back over the input. The states adapt from call to call, so
 * blocks must arrive in stream order.
 */
#include "framework/ZvAudioDenoiser.h"

#include <speex/speex_preprocess.h>

#include <cstring>

ZvAudioDenoiser::ZvAudioDenoiser(int32_t channels)
    : m_iChannels(channels < 1 ? 1 : channels), m_channelFrame(size_t(kFrameSize))
{
    for (int32_t c = 0; c < m_iChannels; ++c) {
        SpeexPreprocessState* state = speex_preprocess_state_init(m_iFrameSize, m_iSampleRate);
        int denoise = 1;
        speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_DENOISE, &denoise);
        int suppress = -10; // dB
        speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_NOISE_SUPPRESS, &suppress);
        int agc = 1;
        speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_AGC, &agc);
        // This request reads a float through the pointer, while the ones above read an int.
        float agcLevel = 16000.0f;
        speex_preprocess_ctl(state, SPEEX_PREPROCESS_SET_AGC_LEVEL, &agcLevel);
        m_states.push_back(state);
    }
}

ZvAudioDenoiser::~ZvAudioDenoiser()
{
    for (SpeexPreprocessState* state : m_states)
        speex_preprocess_state_destroy(state);
}

void ZvAudioDenoiser::Process(uint8_t* data, int32_t length)
{
    if (!data || length <= 0)
        return;
    // In stereo a group is 512 x 2 x 2 = 2048 bytes, so a 5000-byte block has two groups processed
    // and its last 904 bytes left alone.
    const int64_t groupBytes = int64_t(m_iFrameSize) * m_iChannels * 2;
    for (int64_t offset = 0; offset + groupBytes <= length; offset += groupBytes) {
        uint8_t* group = data + offset;
        for (int32_t c = 0; c < m_iChannels; ++c) {
            // De-interleave one channel (little-endian bytes), run, interleave back.
            for (int32_t i = 0; i < m_iFrameSize; ++i) {
                // In stereo, sample 3 of channel 1 lies at byte (3 x 2 + 1) x 2 = 14 of the group.
                const uint8_t* p = group + (int64_t(i) * m_iChannels + c) * 2;
                m_channelFrame[size_t(i)] = int16_t(uint16_t(p[0]) | uint16_t(p[1]) << 8);
            }
            // Works in place: m_channelFrame holds the input before the call and the processed
            // samples after it.
            speex_preprocess_run(m_states[size_t(c)], m_channelFrame.data());
            ++m_ullRuns;
            for (int32_t i = 0; i < m_iFrameSize; ++i) {
                uint8_t* p = group + (int64_t(i) * m_iChannels + c) * 2;
                const uint16_t v = uint16_t(m_channelFrame[size_t(i)]);
                p[0] = uint8_t(v & 0xff);
                p[1] = uint8_t(v >> 8);
            }
        }
    }
}
