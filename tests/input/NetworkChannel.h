#pragma once
// A channel for the network-input tests, built as the channel strip builds it: the input
// filter feeds the channel's player (which the sources ask for its queue spans) and a
// recorder that keeps every frame the source delivered.
//
// The player either paces in real time on its own thread (Player::Paced), or never releases
// anything (Player::Held), so its queues show everything the source has delivered. What a paced
// player passes on is kept by a second recorder (`played`).
#include "FrameRecorder.h"

#include "framework/ZVInputFilter.h"
#include "input/CZVInputSourceInterface.h"
#include "input/ZVInputSource.h"
#include "mixing/ZVPlayerFilter.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/PulseAudioServer.h"

#include <QImage>

#include <algorithm>
#include <memory>
#include <vector>

namespace nettest {

constexpr int64_t kChannel = 1;

// The player's monitor opens a sound device: the test's own sound server comes first.
struct PulseReady {
    PulseReady() { zvtest::PulseAudioServer::Shared(); }
};

struct NetworkChannel : private PulseReady {
    enum class Player { Paced, Held };

    explicit NetworkChannel(Player kind)
        : input(kChannel, 1),
          player(kChannel, nullptr, ZVPlayerFilter::kSystemClockMode,
                 kind == Player::Paced ? ZVPlayerFilter::Pacing::OwnThread : ZVPlayerFilter::Pacing::Manual)
    {
        input.AddNext(&recorder);
        input.AddNext(&player);
        player.AddNext(&played);
    }
    ~NetworkChannel() { Stop(); }

    ZvInputSourceInfo Info(int32_t type, const QString& url, int32_t bufferMode = 1, int32_t bufferMs = 1500)
    {
        ZvInputSourceInfo info;
        info.m_iSourceType = type;
        info.m_uiIndex = kChannel;
        info.m_strPath = url;
        info.m_iBufferMode = bufferMode;
        info.m_iBufferMs = bufferMs;
        info.m_pInputFilter = &input;
        info.m_pPlayerFilter = &player;
        return info;
    }

    // Takes the source over and starts it.
    template <class Source>
    Source* Start(Source* source)
    {
        handle = std::make_unique<CZVInputSourceInterface>(std::unique_ptr<ZVInputSource>(source));
        handle->StartService();
        return source;
    }

    void Stop()
    {
        if (handle)
            handle->StopService();
    }

    std::vector<zvtest::Arrival> Pictures() const { return recorder.Of(ZV_MEDIA_VIDEO); }
    std::vector<zvtest::Arrival> Audio() const { return recorder.Of(ZV_MEDIA_AUDIO); }

    bool WaitForFrames(size_t pictures, size_t audio, int timeoutMs = 30000)
    {
        return recorder.WaitUntil(
            [&](const std::vector<zvtest::Arrival>& all) {
                size_t v = 0, a = 0;
                for (const zvtest::Arrival& arrival : all) {
                    v += arrival.frame->m_iMediaType == ZV_MEDIA_VIDEO;
                    a += arrival.frame->m_iMediaType == ZV_MEDIA_AUDIO;
                }
                return v >= pictures && a >= audio;
            },
            timeoutMs);
    }

    bool WaitForReload(int timeoutMs = 30000)
    {
        return recorder.WaitUntil([&](const std::vector<zvtest::Arrival>&) { return handle->NeedReload(); },
                                  timeoutMs);
    }

    ZVInputFilter input;
    zvtest::FrameRecorder recorder;
    zvtest::FrameRecorder played;  // declared before the player: it outlives the player's thread
    ZVPlayerFilter player;
    std::unique_ptr<CZVInputSourceInterface> handle;
};

// The frame number coded in a test picture, read from the luma plane of an I420 frame.
inline int FrameCode(const ZvFrameHolder& picture)
{
    QImage luma(picture->m_pData, picture->m_iWidth, picture->m_iHeight, picture->m_iWidth,
                QImage::Format_Grayscale8);
    return zvtest::MediaFixtures::ReadFrameCode(luma.copy());
}

// The delivered audio as one PCM block (48 kHz stereo s16).
inline QByteArray Pcm(const std::vector<zvtest::Arrival>& audio)
{
    QByteArray pcm;
    for (const zvtest::Arrival& a : audio)
        pcm.append(reinterpret_cast<const char*>(a.frame->m_pData), a.frame->m_iLength);
    return pcm;
}

// The clip every stream is made from: 320x240 at 25 pictures per second with a key frame every
// second and a 1 kHz tone, long enough that a loop of it is a stream.
using Clip = zvtest::MediaFixtures::VideoParams;

inline Clip ClipParams(double seconds = 4)
{
    zvtest::MediaFixtures::VideoParams p;
    p.width = 320;
    p.height = 240;
    p.fps = 25;
    p.seconds = seconds;
    p.gop = 25;
    p.toneHz = 1000;
    return p;
}

} // namespace nettest
