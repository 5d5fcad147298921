// Capture from a sound device: the monitor of a private PulseAudio server's null
// sink, into which the test plays a tone, a device that fails while it is captured,
// and the names of the sound outputs.
#include "CaptureFixtures.h"
#include "FrameRecorder.h"

#include "framework/ZvTotalFilterMap.h"
#include "input/ZvDShowAudioDiscovery.h"
#include "input/ZvPhysicalAudioDeviceFilter.h"
#include "output/ZvAACFilter.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <iterator>
#include <thread>

using zvtest::Arrival;
using zvtest::FrameRecorder;

namespace {

QByteArray SoundOf(const std::vector<Arrival>& all)
{
    QByteArray pcm;
    for (const Arrival& a : all)
        pcm.append(reinterpret_cast<const char*>(a.frame->m_pData), a.frame->m_iLength);
    return pcm;
}

// The null sink's module taken out of the server (its monitor and every capture of it go with it)
// and loaded again as it was.
void ReloadTheSink(const zvtest::PulseAudioServer& pulse)
{
    const QProcessEnvironment env = pulse.ClientEnvironment();
    const zvtest::ToolResult modules = zvtest::ToolProcess::RunChecked(
        QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("modules")}, 20000, env);
    for (const QString& line : QString::fromUtf8(modules.out).split(QLatin1Char('\n'))) {
        if (line.contains(QStringLiteral("sink_name=") + pulse.SinkName()))
            zvtest::ToolProcess::RunChecked(QStringLiteral("pactl"),
                                            {QStringLiteral("unload-module"), line.section(QLatin1Char('\t'), 0, 0)},
                                            20000, env);
    }
    zvtest::ToolProcess::RunChecked(
        QStringLiteral("pactl"),
        {QStringLiteral("load-module"), QStringLiteral("module-null-sink"), QStringLiteral("sink_name=") + pulse.SinkName(),
         QStringLiteral("rate=%1").arg(zvtest::PulseAudioServer::kRecordRate),
         QStringLiteral("channels=%1").arg(zvtest::PulseAudioServer::kRecordChannels)},
        20000, env);
}

class SoundDeviceCaptureTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { zvtest::PulseAudioServer::Shared(); }
};

TEST_F(SoundDeviceCaptureTest, DeliversTheToneInTheSinkAsFortyEightKilohertzStereo)
{
    zvtest::PulseAudioServer& pulse = zvtest::PulseAudioServer::Shared();
    ZvPhysicalAudioDeviceFilter mic(103, capturetest::kSinkMonitor, 7);
    EXPECT_EQ(mic.Option(), 0) << "the option is kept only for an [IN] device";
    mic.SetName("mixapp", 103);
    FrameRecorder recorder;
    mic.AddNext(&recorder);
    ASSERT_EQ(mic.Start(), 0);
    ASSERT_TRUE(mic.IsRunning());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("mixapp", 103), &mic) << "registered once it captures";
    EXPECT_EQ(mic.SampleRate(), 48000);
    EXPECT_EQ(mic.Channels(), 2);
    EXPECT_EQ(mic.SampleBits(), 16);

    pulse.PlayPcm(zvtest::ToneDetector::Sine(1000, 0.5, 1.0));
    ASSERT_TRUE(recorder.WaitUntil([](const std::vector<Arrival>& all) {
        return zvtest::ToneDetector::TrimSilence(SoundOf(all), 2).size() >= 48000 * 4 * 9 / 10;
    }));
    mic.Stop();
    EXPECT_FALSE(mic.IsRunning());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("mixapp", 103), nullptr);

    const std::vector<Arrival> blocks = recorder.All();
    for (const Arrival& a : blocks) {
        ASSERT_EQ(a.frame->m_iMediaType, ZV_MEDIA_AUDIO);
        ASSERT_EQ(a.frame->m_iSampleRate, 48000);
        ASSERT_EQ(a.frame->m_iAudioChannels, 2);
        ASSERT_EQ(a.frame->m_iSampleBits, 16);
        ASSERT_EQ(a.frame->m_llChannel, 103);
        ASSERT_EQ(a.frame->m_iLength % 4, 0);
        ASSERT_LE(a.frame->m_iLength, 4458 * 2) << "blocks of about 23 ms";
    }
    const QByteArray heard = zvtest::ToneDetector::TrimSilence(SoundOf(blocks), 2);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(heard, 2, 0, 48000, 1000), 0.35);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(heard, 2, 1, 48000, 1000), 0.35);
    EXPECT_LT(zvtest::ToneDetector::Amplitude(heard, 2, 0, 48000, 440), 0.02);

    // Nothing arrives once it has stopped, whatever plays.
    pulse.PlayPcm(zvtest::ToneDetector::Sine(1000, 0.5, 0.2));
    EXPECT_EQ(recorder.All().size(), blocks.size());
    mic.Stop(); // a second stop does nothing
}

// The sound system fails the capture's reads (here: its device is taken away and put back; on a
// busy machine a sound server that fell behind fails a read the same way): the capture opens the
// device again and delivers what is played into it afterwards.
TEST_F(SoundDeviceCaptureTest, ACaptureWhoseReadsFailDeliversAgainOnceTheDeviceOpens)
{
    zvtest::PulseAudioServer& pulse = zvtest::PulseAudioServer::Shared();
    ZvPhysicalAudioDeviceFilter mic(105, capturetest::kSinkMonitor, 0);
    mic.SetName("mixapp", 105);
    FrameRecorder recorder;
    mic.AddNext(&recorder);
    ASSERT_EQ(mic.Start(), 0);
    ASSERT_TRUE(mic.IsRunning());
    ASSERT_TRUE(recorder.WaitUntil([](const std::vector<Arrival>& all) { return all.size() >= 5; }))
        << "the capture never delivered";

    ReloadTheSink(pulse);
    recorder.SetPhase(1);
    // Delivering again: the sink's (silent) sound comes from the device opened anew.
    ASSERT_TRUE(recorder.WaitUntil([](const std::vector<Arrival>& all) { return all.back().phase == 1; }))
        << "the capture stopped for good";
    pulse.PlayPcm(zvtest::ToneDetector::Sine(1000, 0.5, 1.0));
    ASSERT_TRUE(recorder.WaitUntil([](const std::vector<Arrival>& all) {
        std::vector<Arrival> after;
        std::copy_if(all.begin(), all.end(), std::back_inserter(after), [](const Arrival& a) { return a.phase == 1; });
        return zvtest::ToneDetector::TrimSilence(SoundOf(after), 2).size() >= 48000 * 4 * 9 / 10;
    })) << "the tone played after the device came back was not captured";
    EXPECT_TRUE(mic.IsRunning());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("mixapp", 105), &mic);
    const QByteArray heard = zvtest::ToneDetector::TrimSilence(SoundOf(recorder.Of(ZV_MEDIA_AUDIO, 1)), 2);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(heard, 2, 0, 48000, 1000), 0.35);
    mic.Stop();
}

// Holds the capture's reading thread once, for `stallMs`, at the `atBlock`th block that carries
// sound: what a busy machine does to it. The device keeps capturing meanwhile, and what it held
// comes in a burst afterwards.
class ReadingThreadStall : public ZvFilter {
public:
    ReadingThreadStall(int atBlock, int stallMs) : m_atBlock(atBlock), m_stallMs(stallMs) {}
    int InputData(ZvFrameHolder& frame) override
    {
        const QByteArray pcm(reinterpret_cast<const char*>(frame->m_pData), frame->m_iLength);
        if (zvtest::ToneDetector::Rms(pcm, 2, 0) <= 0.1) {
            toneOver = stalled.load();  // quiet again after the stall: the tone has all come
            return 0;
        }
        if (++m_soundBlocks == m_atBlock) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_stallMs));
            stalled = true;
        }
        return 0;
    }
    std::atomic<bool> stalled{false};
    std::atomic<bool> toneOver{false};

private:
    const int m_atBlock;
    const int m_stallMs;
    int m_soundBlocks = 0;
};

// The device's sound recorded while the capture's reading thread is held half a second in the
// middle of a two-second tone: the burst that follows is recorded where it was played, so the
// file holds the tone whole, two seconds without a gap.
TEST_F(SoundDeviceCaptureTest, ARecordingKeepsTheSoundOfABurstAfterTheReadingThreadWaited)
{
    zvtest::PulseAudioServer& pulse = zvtest::PulseAudioServer::Shared();
    zvtest::TempFolder folder;
    ZvPhysicalAudioDeviceFilter mic(106, capturetest::kSinkMonitor, 0);
    mic.SetName("input", 106);
    ReadingThreadStall stall(30, 500);
    ZvAudioEncoderParam params;
    params.SampleRate = 48000;
    params.Channels = 2;
    params.Bitrate = 128000;
    ZvAACFilter writer(params, folder.Path(), 106, QStringLiteral("monitor"));
    mic.AddNext(&stall);
    mic.AddNext(&writer);
    writer.Start();
    ASSERT_EQ(mic.Start(), 0);
    ASSERT_TRUE(mic.IsRunning());

    pulse.PlayPcm(zvtest::ToneDetector::Sine(1000, 0.5, 2.0));
    EXPECT_TRUE(zvtest::WaitFor([&] { return stall.toneOver.load(); }, 10000)) << "the tone never came whole";
    mic.Stop();
    writer.Stop();

    const QStringList files = QDir(folder.Path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QByteArray tone = zvtest::ToneDetector::TrimSilence(
        zvtest::MediaDecoder::AudioPcm(folder.FilePath(files[0])), 2, 0.05);
    EXPECT_NEAR(tone.size() / 4.0 / 48000, 2.0, 0.1) << "the tone does not last its two seconds";
    EXPECT_EQ(zvtest::ToneDetector::SilentRuns(tone, 2, 48, 0.05).size(), 0) << "the tone has a gap";
}

TEST_F(SoundDeviceCaptureTest, ADeviceThatIsNotThereLeavesTheFilterSilentAndUnregistered)
{
    for (const char* name : {"monitor of null output", "No Such Microphone", ""}) {
        SCOPED_TRACE(name);
        ZvPhysicalAudioDeviceFilter mic(100, name, 0);
        mic.SetName("dbaudio", 100);
        EXPECT_EQ(mic.Start(), 0);
        EXPECT_FALSE(mic.IsRunning());
        EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("dbaudio", 100), nullptr);
        EXPECT_EQ(mic.Stop(), 0);
    }
    ZvPhysicalAudioDeviceFilter lineIn(101, "Line [IN] 2", 5);
    EXPECT_EQ(lineIn.Option(), 5);
}

TEST_F(SoundDeviceCaptureTest, SoundOutputsAreListedByTheNamesTheyOpenWith)
{
    QStringList names{"left over"};
    ASSERT_EQ(ZvDShowAudioDiscovery::GetInstance()->GetAudioRendererNames(names), 0);
    EXPECT_TRUE(names.contains(zvtest::PulseAudioServer::Shared().SinkName())) << names.join(", ").toStdString();
    EXPECT_FALSE(names.contains("left over")) << "the caller's list is replaced";
    EXPECT_EQ(ZvDShowAudioDiscovery::Instance(), ZvDShowAudioDiscovery::GetInstance());
}

} // namespace
