// Sound and picture of a network stream stay in step when one begins before the other: a reader
// that joins a live stream gets its sound before the first key picture, and an encoder may start
// its sound first. The stream shows a white flash and plays a beep at the same instant of every
// second; its sound begins 0.6 s before its pictures. Each flash and its beep must leave the
// source with the same time. Real peers: nginx's RTMP module with an ffmpeg publisher (the
// channel waits on the name first, so it gets the stream from its start), and ffmpeg serving the
// stream over HTTP to its one reader.
#include "LiveStreams.h"
#include "NetworkChannel.h"

#include "input/CInputRtmpUrlSource.h"
#include "input/CInputURLSource.h"
#include "tests/support/WaitFor.h"

#include <QProcess>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

#include <gtest/gtest.h>

using nettest::NetworkChannel;
using zvtest::Arrival;

namespace {

QString FlashBeepWithSoundFirst(const zvtest::MediaFixtures& media)
{
    const QString path = media.FilePath(QStringLiteral("flashbeep.flv"));
    QProcess ffmpeg;
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {"-hide_banner", "-nostdin", "-v", "error", "-y", "-itsoffset", "0.6", "-f", "lavfi", "-i",
                  "color=c=black:s=160x90:r=25:d=12,drawbox=x=0:y=0:w=iw:h=ih:color=white:t=fill:"
                  "enable='lt(mod(t+0.6\\,1)\\,0.079)'",
                  "-f", "lavfi", "-i",
                  "aevalsrc='if(between(t\\,0.95\\,12)*lt(mod(t\\,1)\\,0.04)\\,0.5*sin(2*PI*1000*t)\\,0)'"
                  ":s=48000:c=stereo:d=12.6",
                  "-c:v", "libx264", "-preset", "ultrafast", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac",
                  "-b:a", "128k", "-f", "flv", path});
    if (!ffmpeg.waitForFinished(60000) || ffmpeg.exitCode() != 0)
        throw std::runtime_error(("ffmpeg: " + ffmpeg.readAllStandardError()).toStdString());
    return path;
}

// Flash times (the first bright picture after a dark one), in the stamps the source handed on.
std::vector<double> Flashes(const std::vector<Arrival>& pictures)
{
    std::vector<double> out;
    bool bright = false;
    for (const Arrival& a : pictures) {
        const CFrameHolder& p = *a.frame;
        long sum = 0;
        for (int i = 0; i < p.m_iWidth * p.m_iHeight; ++i)
            sum += p.m_pData[i];
        const bool now = sum / (p.m_iWidth * p.m_iHeight) > 128;
        if (now && !bright)
            out.push_back(p.m_uiTimestamp);
        bright = now;
    }
    return out;
}

// Beep times (the first loud sample after 100 ms of quiet), in the stamps handed on.
std::vector<double> Beeps(const std::vector<Arrival>& sound)
{
    std::vector<double> out;
    int quiet = 48000;
    for (const Arrival& a : sound) {
        const CFrameHolder& f = *a.frame;
        const auto* samples = reinterpret_cast<const int16_t*>(f.m_pData);
        for (int i = 0; i < f.m_iLength / 4; ++i) {
            if (std::abs(samples[2 * i]) > 3000) {
                if (quiet >= 4800)
                    out.push_back(f.m_uiTimestamp + i / 48.0);
                quiet = 0;
            } else {
                ++quiet;
            }
        }
    }
    return out;
}

void ExpectEachFlashWithItsBeep(const NetworkChannel& ch)
{
    const std::vector<double> flashes = Flashes(ch.Pictures());
    const std::vector<double> beeps = Beeps(ch.Audio());
    ASSERT_GE(beeps.size(), 6u);
    // The sound handed on up to the stop: a flash whose sound had not yet left is not judged.
    const std::vector<Arrival> sound = ch.Audio();
    const double soundEnd = sound.back().frame->m_uiTimestamp + sound.back().frame->m_iLength / 4 / 48.0;
    int judged = 0;
    for (double flash : flashes) {
        if (flash + 100 > soundEnd)
            continue;
        ++judged;
        const double beep = *std::min_element(beeps.begin(), beeps.end(), [&](double a, double b) {
            return std::abs(a - flash) < std::abs(b - flash);
        });
        // A picture lasts 40 ms; the sound's encoder adds up to 21 ms of its own in front.
        EXPECT_NEAR(beep - flash, 0.0, 45.0) << "the beep of the flash at " << flash << " ms";
    }
    EXPECT_GE(judged, 6);
}

class StreamLipSyncTest : public ::testing::Test {
protected:
    zvtest::MediaFixtures m_media;
};

TEST_F(StreamLipSyncTest, RtmpSoundThatStartsBeforeThePicturesStaysInStepWithThem)
{
    const QString clip = FlashBeepWithSoundFirst(m_media);
    nettest::EmptyRtmpName name;
    const QString url = name.Url();
    NetworkChannel ch(NetworkChannel::Player::Paced);
    ch.Start(new CInputRtmpUrlSource(ch.Info(ZV_SOURCE_URL, url)));
    ASSERT_TRUE(name.WaitForReader());
    zvtest::FfmpegStreamer publisher;
    zvtest::FfmpegStreamer::Options once;
    once.loop = false;
    publisher.Start(clip, url, once);
    ASSERT_TRUE(zvtest::WaitFor([&] { return Flashes(ch.Pictures()).size() >= 8; }, 40000, 100))
        << "flashes seen: " << Flashes(ch.Pictures()).size();
    ch.Stop();
    ExpectEachFlashWithItsBeep(ch);
}

TEST_F(StreamLipSyncTest, HttpFlvSoundThatStartsBeforeThePicturesStaysInStepWithThem)
{
    const QString clip = FlashBeepWithSoundFirst(m_media);
    nettest::LiveStream stream(nettest::Peer::HttpFlv, clip);
    NetworkChannel ch(NetworkChannel::Player::Paced);
    ch.Start(new CInputURLSource(ch.Info(ZV_SOURCE_URL, stream.Url())));
    ASSERT_TRUE(zvtest::WaitFor([&] { return Flashes(ch.Pictures()).size() >= 8; }, 40000, 100))
        << "flashes seen: " << Flashes(ch.Pictures()).size();
    ch.Stop();
    ExpectEachFlashWithItsBeep(ch);
}

} // namespace
