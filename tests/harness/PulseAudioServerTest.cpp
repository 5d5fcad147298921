// The private PulseAudio server takes what is played into its null sink and
// gives it back from the sink's monitor: through the PulseAudio tools and
// through Qt Multimedia in this process.
#include "tests/support/MediaFixtures.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QAudioOutput>
#include <QBuffer>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

constexpr int kRate = PulseAudioServer::kRecordRate;
constexpr int kFrameBytes = 2 * PulseAudioServer::kRecordChannels;

// Records while `play` runs, until `seconds` of sound (above silence) came
// back, and returns that sound.
QByteArray RecordSound(PulseAudioServer& pulse, double seconds, const std::function<void()>& play)
{
    pulse.StartRecording();
    play();
    const int wanted = int(seconds * kRate) * kFrameBytes;
    WaitFor([&] { return ToneDetector::TrimSilence(pulse.RecordedPcm(), 2).size() >= wanted; }, 15000, 20);
    return ToneDetector::TrimSilence(pulse.StopRecording(), 2);
}

} // namespace

TEST(PulseAudioServerTest, ToolPlaybackComesBackFromTheMonitor)
{
    PulseAudioServer& pulse = PulseAudioServer::Shared();
    ASSERT_TRUE(pulse.IsRunning());
    EXPECT_EQ(qgetenv("PULSE_SERVER"), pulse.ServerAddress().toLocal8Bit());
    EXPECT_EQ(qgetenv("PULSE_SINK"), pulse.SinkName().toLocal8Bit());

    // A file played with paplay.
    MediaFixtures media;
    const QString wav = media.Tone("tone.wav", 1000, 0.5);
    QByteArray sound = RecordSound(pulse, 0.4, [&] { pulse.Play(wav); });
    ASSERT_GE(sound.size(), int(0.4 * kRate) * kFrameBytes) << pulse.Log().toStdString();
    EXPECT_NEAR(ToneDetector::Amplitude(sound, 2, 0, kRate, 1000), 0.125, 0.02);
    EXPECT_LT(ToneDetector::Amplitude(sound, 2, 0, kRate, 440), 0.01);

    // Raw PCM played with pacat keeps its channels apart: left 1 kHz, right 440 Hz.
    const QByteArray left = ToneDetector::Sine(1000, 0.4, 0.5, kRate, 1);
    const QByteArray right = ToneDetector::Sine(440, 0.2, 0.5, kRate, 1);
    QByteArray stereo;
    for (int i = 0; i + 1 < left.size(); i += 2)
        stereo.append(left.mid(i, 2)).append(right.mid(i, 2));
    sound = RecordSound(pulse, 0.4, [&] { pulse.PlayPcm(stereo); });
    ASSERT_GE(sound.size(), int(0.4 * kRate) * kFrameBytes);
    EXPECT_NEAR(ToneDetector::Amplitude(sound, 2, 0, kRate, 1000), 0.4, 0.04);
    EXPECT_NEAR(ToneDetector::Amplitude(sound, 2, 1, kRate, 440), 0.2, 0.02);
    EXPECT_LT(ToneDetector::Amplitude(sound, 2, 0, kRate, 440), 0.01);
    EXPECT_LT(ToneDetector::Amplitude(sound, 2, 1, kRate, 1000), 0.01);
}

TEST(PulseAudioServerTest, QtAudioOutputPlaysIntoTheNullSink)
{
    PulseAudioServer& pulse = PulseAudioServer::Shared();

    QAudioFormat format;
    format.setSampleRate(kRate);
    format.setChannelCount(2);
    format.setSampleSize(16);
    format.setCodec("audio/pcm");
    format.setByteOrder(QAudioFormat::LittleEndian);
    format.setSampleType(QAudioFormat::SignedInt);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    ASSERT_FALSE(device.isNull());
    ASSERT_TRUE(device.isFormatSupported(format)) << device.deviceName().toStdString();

    QByteArray tone = ToneDetector::Sine(880, 0.3, 0.6, kRate, 2);
    QBuffer source(&tone);
    source.open(QIODevice::ReadOnly);
    QAudioOutput output(device, format);
    const QByteArray sound = RecordSound(pulse, 0.5, [&] { output.start(&source); });
    output.stop();
    ASSERT_GE(sound.size(), int(0.5 * kRate) * kFrameBytes) << "output state " << output.state() << " error "
                                                            << output.error();
    EXPECT_NEAR(ToneDetector::Amplitude(sound, 2, 0, kRate, 880), 0.3, 0.03);
    EXPECT_NEAR(ToneDetector::Amplitude(sound, 2, 1, kRate, 880), 0.3, 0.03);
    EXPECT_LT(ToneDetector::Amplitude(sound, 2, 0, kRate, 1000), 0.02);
}

TEST(PulseAudioServerTest, QtKeepsTheSinkWhenDevicesAreListedWhileTheServerStalls)
{
    // Listing every sound device makes ALSA's PulseAudio hook open and drop a run of connections;
    // a server that gets no processor meanwhile refuses those past its accept queue at once. Qt's
    // own connection was made when the shared server started, so the sink stays listed.
    PulseAudioServer& pulse = PulseAudioServer::Shared();
    pulse.Stall(true);
    const QList<QAudioDeviceInfo> devices = QAudioDeviceInfo::availableDevices(QAudio::AudioOutput);
    pulse.Stall(false);
    QStringList names;
    for (const QAudioDeviceInfo& d : devices)
        names << d.deviceName();
    EXPECT_TRUE(names.contains(pulse.SinkName())) << names.join('|').toStdString();
    EXPECT_EQ(QAudioDeviceInfo::defaultOutputDevice().deviceName().toStdString(), pulse.SinkName().toStdString());
}
