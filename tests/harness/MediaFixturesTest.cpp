// The media made by the fixtures hold what was asked, checked with ffprobe
// and by decoding them with ffmpeg; failures carry ffmpeg's own message.
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ToneDetector.h"

#include <QImage>

#include <cmath>
#include <stdexcept>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

// Compares channel by channel with the tolerance included: for a wanted red of 220 and a tolerance
// of 12, 208 to 232 pass. A tolerance of 0 asks for the exact colour. Alpha is ignored, so the
// tests that care about it check qAlpha separately.
bool Near(QRgb c, const QColor& want, int tolerance)
{
    return std::abs(qRed(c) - want.red()) <= tolerance && std::abs(qGreen(c) - want.green()) <= tolerance
           && std::abs(qBlue(c) - want.blue()) <= tolerance;
}

} // namespace

TEST(MediaFixturesTest, VideoHasRequestedCodecsSizeRateProfileAndKeyFrames)
{
    MediaFixtures media;
    MediaFixtures::VideoParams params;
    params.width = 640;
    params.height = 360;
    params.fps = 30;
    params.seconds = 1;
    params.profile = "baseline";
    params.gop = 10;
    params.toneHz = 1000;
    params.sampleRate = 44100;
    params.channels = 1;

    FfprobeReader::Options o;
    // The key-frame check further down reads the packets one by one, so the probe has to be told
    // to list them.
    o.packets = true;
    const FfprobeReader probe(media.Video("clip.mp4", params), o);
    EXPECT_TRUE(probe.FormatName().contains("mp4"));
    // The length is only near a second because AAC comes in frames of 1024 samples: at 44100 Hz,
    // 44 whole frames last about 1.022 s.
    EXPECT_NEAR(probe.Duration(), 1.0, 0.1);
    const FfprobeReader::Stream v = probe.Video();
    ASSERT_TRUE(v.Exists());
    EXPECT_EQ(v.codec, "h264");
    EXPECT_EQ(v.width, 640);
    EXPECT_EQ(v.height, 360);
    EXPECT_NEAR(v.frameRate, 30.0, 0.01);
    EXPECT_TRUE(v.profile.contains("Baseline")) << v.profile.toStdString();
    EXPECT_GT(v.level, 0);
    EXPECT_EQ(v.pixelFormat, "yuv420p");
    EXPECT_EQ(v.frameCount, 30);
    const FfprobeReader::Stream a = probe.Audio();
    ASSERT_TRUE(a.Exists());
    EXPECT_EQ(a.codec, "aac");
    EXPECT_EQ(a.sampleRate, 44100);
    EXPECT_EQ(a.channels, 1);
    EXPECT_EQ(probe.StreamCount(), 2);

    const QVector<FfprobeReader::Packet> packets = probe.Packets("video");
    ASSERT_EQ(packets.size(), 30);
    // With a gop of 10, packets 0, 10 and 20 must be key and the other 27 must not, so an extra
    // key frame fails as surely as a missing one. Baseline has no B-frames, so packet order is
    // also picture order.
    for (int i = 0; i < packets.size(); ++i)
        EXPECT_EQ(packets[i].key, i % 10 == 0) << "packet " << i;
    // Asking for a kind of stream the file lacks does not throw: the result reports Exists() as
    // false and its duration is NaN, not 0.
    EXPECT_TRUE(std::isnan(probe.StreamOf("subtitle").duration));
    EXPECT_FALSE(probe.StreamOf("subtitle").Exists());
}

TEST(MediaFixturesTest, EveryFrameCarriesItsNumberAndSolidVideoItsColour)
{
    MediaFixtures media;
    MediaFixtures::VideoParams params;
    params.width = 320;
    params.height = 180;
    params.seconds = 2.6;  // 65 frames: the code's first six bits all take both values
    params.toneHz = 0;
    const QString path = media.Video("counter.mp4", params);
    // The limit of 100 lies above the 65 frames expected (2.6 s at 25 a second), so surplus frames
    // would show in the count instead of being cut off.
    const QVector<QImage> frames = MediaDecoder::VideoFrames(path, 100);
    ASSERT_EQ(frames.size(), 65);
    for (int i = 0; i < frames.size(); ++i)
        EXPECT_EQ(MediaFixtures::ReadFrameCode(frames[i]), i) << "frame " << i;

    // The code survives scaling down.
    EXPECT_EQ(MediaFixtures::ReadFrameCode(MediaDecoder::VideoFrames(path, 43, QSize(160, 90)).last()), 42);

    // Derived from params, whose toneHz is 0, which is why no audio stream is expected in this
    // file below.
    const QString red = media.Video("red.flv", params.Solid(QColor(220, 20, 20)));
    const QImage f = MediaDecoder::VideoFrame(red, 5);
    // The tolerance leaves room for the conversion to YUV and the lossy encoding. The frame's
    // number must still be readable on the plain colour.
    EXPECT_TRUE(Near(f.pixel(f.width() / 2, f.height() / 2), QColor(220, 20, 20), 12));
    EXPECT_EQ(MediaFixtures::ReadFrameCode(f), 5);
    const FfprobeReader redProbe(red);
    EXPECT_EQ(redProbe.FormatName(), "flv");
    EXPECT_FALSE(redProbe.Audio().Exists());
    // Frame 1000 lies far past the end of a clip of 2.6 s; the decoder must throw and not hand
    // back an empty image.
    EXPECT_THROW(MediaDecoder::VideoFrame(red, 1000), std::runtime_error);
}

TEST(MediaFixturesTest, AudioOffsetToneAndCoverArt)
{
    MediaFixtures media;
    MediaFixtures::VideoParams params;
    params.seconds = 2;
    params.toneHz = 440;
    params.audioOffsetSeconds = 1;
    const FfprobeReader late(media.Video("late-audio.mp4", params));
    // The difference of the two start times is checked, not either one alone, so a shift the
    // container gives to both streams cancels out.
    EXPECT_NEAR(late.Audio().startTime - late.Video().startTime, 1.0, 0.05);

    // A negative offset makes the picture the late one, so the subtraction below is turned round
    // and still expects a positive 0.5.
    params.audioOffsetSeconds = -0.5;
    const FfprobeReader early(media.Video("late-video.mkv", params));
    EXPECT_NEAR(early.Video().startTime - early.Audio().startTime, 0.5, 0.05);

    const QString wav = media.Tone("tone.wav", 440, 0.5);
    const FfprobeReader wavProbe(wav);
    EXPECT_EQ(wavProbe.Audio().codec, "pcm_s16le");
    EXPECT_EQ(wavProbe.Audio().sampleRate, 48000);
    const QByteArray pcm = MediaDecoder::AudioPcm(wav);
    // Half a second at 48000 Hz is 24000 sample frames of 4 bytes (two channels of 16 bits), so
    // 96000 bytes. PCM has no encoder padding, so the size can be exact.
    EXPECT_EQ(pcm.size(), 48000 / 2 * 4);
    // ffmpeg's sine is 1/8 of full scale, in both channels alike.
    EXPECT_NEAR(ToneDetector::Amplitude(pcm, 2, 0, 48000, 440), 0.125, 0.01);
    EXPECT_NEAR(ToneDetector::Amplitude(pcm, 2, 1, 48000, 440), 0.125, 0.01);
    // A frequency that was not played must measure close to nothing; otherwise the detector would
    // be reporting loudness, not the tone.
    EXPECT_LT(ToneDetector::Amplitude(pcm, 2, 1, 48000, 1000), 0.005);

    for (const char* name : {"cover.mp3", "cover.m4a"}) {
        const FfprobeReader probe(media.ToneWithCover(name, 1000, 1.0));
        EXPECT_TRUE(probe.Audio().Exists()) << name;
        ASSERT_TRUE(probe.Video().Exists()) << name;
        // ffprobe lists cover art as a video stream, so this flag is what tells it from a real
        // picture track.
        EXPECT_TRUE(probe.Video().attachedPicture) << name;
    }
    const QByteArray mp3 = MediaDecoder::AudioPcm(media.FilePath("cover.mp3"));
    // MP3 encoding adds silence around the sound, which would pull down an amplitude taken over
    // the whole buffer, so it is trimmed first.
    EXPECT_NEAR(ToneDetector::Amplitude(ToneDetector::TrimSilence(mp3, 2), 2, 0, 48000, 1000), 0.125, 0.015);
}

TEST(MediaFixturesTest, StillImagesKeepColourAndAlpha)
{
    MediaFixtures media;
    const QColor opaque(200, 40, 40);
    const QColor clear(0, 0, 0, 0);

    // The first colour fills the left part and the second the right: of 64 columns, x = 5 must be
    // opaque and x = 60 fully transparent.
    QImage png(media.Image("half.png", 64, 32, opaque, clear));
    ASSERT_FALSE(png.isNull());
    EXPECT_TRUE(png.hasAlphaChannel());
    EXPECT_EQ(qAlpha(png.pixel(5, 5)), 255);
    EXPECT_TRUE(Near(png.pixel(5, 5), opaque, 0));
    EXPECT_EQ(qAlpha(png.pixel(60, 5)), 0);

    const QImage jpg(media.Image("plain.jpg", 64, 32, opaque));
    ASSERT_EQ(jpg.size(), QSize(64, 32));
    // JPEG is lossy, hence a tolerance of 8 where the PNG above must match exactly.
    EXPECT_TRUE(Near(jpg.pixel(32, 16), opaque, 8));

    const QString gif = media.Image("half.gif", 64, 32, opaque, clear);
    EXPECT_EQ(FfprobeReader(gif).Video().codec, "gif");
    const QImage gifImage(gif);
    ASSERT_FALSE(gifImage.isNull());
    // So few colours fit a GIF palette unchanged, so an exact match can be asked for here too.
    EXPECT_TRUE(Near(gifImage.pixel(5, 5), opaque, 0));
    EXPECT_EQ(qAlpha(gifImage.pixel(60, 5)), 0);

    FfprobeReader::Options o;
    o.frames = true;
    const QString animated = media.AnimatedGif("anim.gif", 32, 32, {Qt::red, Qt::green, Qt::blue}, 100);
    EXPECT_EQ(FfprobeReader(animated, o).Frames("video").size(), 3);
    // A limit of 10 for three pictures lets a repeated or surplus frame show up in the count.
    const QVector<QImage> frames = MediaDecoder::VideoFrames(animated, 10);
    ASSERT_EQ(frames.size(), 3);
    EXPECT_TRUE(Near(frames[0].pixel(16, 16), Qt::red, 0));
    EXPECT_TRUE(Near(frames[1].pixel(16, 16), Qt::green, 0));
    EXPECT_TRUE(Near(frames[2].pixel(16, 16), Qt::blue, 0));
}

TEST(MediaFixturesTest, FailuresCarryTheToolsOwnMessage)
{
    MediaFixtures media;
    MediaFixtures::VideoParams params;
    params.videoCodec = "no_such_encoder";
    // Caught by hand because EXPECT_THROW would not let the message be read. FAIL() returns from
    // the test, so if the first error does not come, the second case is not run.
    try {
        media.Video("bad.mp4", params);
        FAIL() << "no error for an unknown encoder";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("no_such_encoder"), std::string::npos) << e.what();
    }
    try {
        // FilePath only names a file here; nothing has been made under that name.
        FfprobeReader probe(media.FilePath("missing.mp4"));
        FAIL() << "no error for a missing file";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
    }
}
