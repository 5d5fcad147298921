#pragma once
// ZvPrivateUrlPlayer: decodes the compressed frames of one private stream and hands the
// pictures (I420) and the sound (48000 Hz, stereo, signed 16-bit) straight to the channel's
// input filter, unpaced: the channel's player paces them.
//
// The receiver queues compressed frames with PushPacket: pictures in the video list (more than
// 200 waiting empties both lists), sound in the audio list (at most kMaxAudioPackets waiting;
// the oldest go first). InitDecode opens the H.264 decoder and the audio decoder the stream's
// codec parameters name and starts the two decode threads; called again (a reconnect brings
// the parameters again) it stops the threads, opens the decoders anew and starts them again.
// Each decode thread takes the first packet of its list and decodes it; an idle thread polls
// every millisecond. Pictures are passed on only while the channel's player holds less than
// m_iBufferMs of video; sound always. StopDelivery stops all passing on for good.
//
// Threads: PushPacket, InitDecode and ClearMsgList run on the receiver's thread; the two decode
// threads (owned, joined by InitDecode's restart and by the destructor) decode and call the
// input filter's InputData. Each list has its own mutex, held only to append, count and take
// the first packet; ClearMsgList takes them one after the other, never both. m_threadMutex
// guards the thread objects and the decoders' replacement. Flags are atomics. The owner deletes
// the player after the receiver's thread has ended.
#include "framework/CFrameHolder.h"
#include "framework/ZvInputSourceInfo.h"

#include <QList>
#include <QObject>
#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

struct AVCodecContext;
struct AVFrame;
class ZvAudioConverter;
class ZvPictureConverter;

class ZvPrivateUrlPlayer : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxVideoPackets = 200;
    static constexpr int kMaxAudioPackets = 400;

    ZvPrivateUrlPlayer(const ZvInputSourceInfo& info, int32_t channelIndex);
    ~ZvPrivateUrlPlayer() override;

    // Opens the decoders from the stream's codec parameters and starts the decode threads:
    // 0, or -1 no H.264 decoder, -2 no context, -3 H.264 decoder does not open, -4 no decoder
    // for the audio codec, -5 no audio context or unusable audio parameters, -6 the audio
    // decoder does not open.
    int InitDecode(uint32_t videoCodeType, uint32_t audioCodeType, uint32_t audioChannels, uint32_t audioSampleRate,
                   uint32_t audioBitRate, uint32_t audioChannelLayout, uint32_t audioProfile);
    // Queues a compressed frame (media type 1 video, 2 audio; anything else is dropped).
    void PushPacket(const ZvFrameHolder& packet);
    void ClearMsgList();
    // Converts a decoded audio frame into `out` (room for `capacity` stereo samples); 0 with
    // `produced` set, or -1 (logged).
    int resampleAudio(const AVFrame* frame, ZvFrameHolder& out, int& produced);
    void StopDelivery() { m_bDeliver = false; }

    int VideoPacketCount();
    int AudioPacketCount();
    bool IsDecoding() const { return m_bDecoding.load(); }

private:
    void StopThreads();
    void VideoLoop();
    void AudioLoop();
    ZvFrameHolder TakeFirst(QList<ZvFrameHolder>& list, std::mutex& mutex);
    void DecodeVideo(const ZvFrameHolder& packet);
    void DecodeAudio(const ZvFrameHolder& packet);
    void Deliver(ZvFrameHolder frame);

    ZvInputSourceInfo m_stSourceInfo;
    const int32_t m_uiIndex;
    const QString m_strPath;

    std::mutex m_videoMutex;
    QList<ZvFrameHolder> m_videoList;
    std::mutex m_audioMutex;
    QList<ZvFrameHolder> m_audioList;

    std::mutex m_threadMutex;
    AVCodecContext* m_pVideoCodec = nullptr; // owned; used by the video thread while it runs
    AVCodecContext* m_pAudioCodec = nullptr; // owned; used by the audio thread while it runs
    std::unique_ptr<ZvPictureConverter> m_pictureConverter;
    std::unique_ptr<ZvAudioConverter> m_audioConverter;
    std::thread m_videoThread;
    std::thread m_audioThread;

    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bThreadStop{false};
    std::atomic<bool> m_bDeliver{true};
    std::atomic<bool> m_bDecoding{false};
};
