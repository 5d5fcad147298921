#pragma once
// AAC-LC encoding of 16-bit interleaved PCM into ADTS access units.
//
// Runs over libavcodec's native "aac" encoder. Input blocks of any length are staged and fed to
// the codec in whole codec frames (1024 samples per channel); bytes short of that stay staged for
// the next call. Every access unit the codec produces comes out with a 7-byte ADTS header in
// front, so each EncodedAudioFrame is a self-contained ADTS frame that players and muxers accept.
// The codec's bandwidth follows the bit rate: min(rate / 2, bit rate / 8 + 4000), at least
// rate / 256 and at most 20000 Hz.
//
// Thread safety: see IAudioncoder (one thread at a time).
#include "encoder/IAudioncoder.h"

#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

class FaacEncoder : public IAudioncoder {
public:
    FaacEncoder() = default;
    ~FaacEncoder() override;
    FaacEncoder(const FaacEncoder&) = delete;
    FaacEncoder& operator=(const FaacEncoder&) = delete;

    // 1 to 6 channels; false for any other count, a rate or bit rate the codec rejects.
    bool open(int32_t sampleRate, int32_t channels, int32_t bitRate) override;
    int32_t encode(const uint8_t* pcm, int32_t length, EncodedAudioFrameList& frames) override;
    // Feeds the staged PCM as a last, shorter frame and drains the codec.
    void flush(EncodedAudioFrameList& frames) override;
    void close() override;

    bool IsOpen() const { return m_pContext != nullptr; }
    // PCM bytes waiting for a complete codec frame.
    int32_t StagedBytes() const { return int32_t(m_staging.size()); }
    // Audio bandwidth in Hz the codec is given for a rate and bit rate (0: the codec's choice).
    static int32_t BandwidthFor(int32_t sampleRate, int32_t bitRate);

private:
    // Feeds `samples` samples per channel (a whole codec frame, or fewer for the last one).
    void encodeFrame(const uint8_t* pcm, int samples, EncodedAudioFrameList& frames);
    void collectPackets(EncodedAudioFrameList& frames);

    std::vector<uint8_t> m_staging;  // PCM not yet fed to the codec
    int32_t m_iSampleRate = 0;
    int32_t m_iChannels = 0;
    int32_t m_iBitRate = 0;
    int32_t m_iFrameBytes = 0;       // one codec frame of 16-bit interleaved PCM
    int m_iSampleRateIndex = 0;      // ADTS sampling_frequency_index
    int64_t m_llNextPts = 0;
    AVCodecContext* m_pContext = nullptr;
    AVFrame* m_pFrame = nullptr;
    AVPacket* m_pPacket = nullptr;
};
