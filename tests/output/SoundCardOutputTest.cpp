// The sound-card output against a private PulseAudio server: programme PCM goes through the PCM
// source module and the renderer into the null sink, and is recorded back from its monitor.
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "output/ZvAudioRenderOutput.h"
#include "output/ZvAuidoRendererCategoryFilter.h"
#include "tests/support/HoldGate.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"

#include <QAudioDeviceInfo>
#include <QFile>
#include <QMetaObject>
#include <QPointer>

#include <gtest/gtest.h>

#include <cstring>

namespace {

ZvFrameHolder MakePcm(const QByteArray& bytes)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_iSampleRate = 48000;
    f->m_iAudioChannels = 2;
    f->m_iSampleBits = 16;
    f->AllocData(bytes.size());
    std::memcpy(f->m_pData, bytes.constData(), size_t(bytes.size()));
    return f;
}

void SendStart(const QString& name, int delay)
{
    OutputEvents::SoundCardStart e;
    e.strDeviceName = name;
    e.nDelay = delay;
    emit EventManager::instance()->inputSoundCardStart(e);
}

void SendStop(const QString& name)
{
    OutputEvents::SoundCardStop e;
    e.strDeviceName = name;
    emit EventManager::instance()->inputSoundCardStop(e);
}

// Feeds `seconds` of a tone in frames of 1024 sample frames (4096 bytes).
void FeedTone(ZvFilter& filter, double hz, double seconds)
{
    const QByteArray tone = zvtest::ToneDetector::Sine(hz, 0.5, seconds);
    for (int at = 0; at < tone.size(); at += 4096) {
        ZvFrameHolder frame = MakePcm(tone.mid(at, 4096));
        filter.InputData(frame);
    }
}

char kProgramPath[] = "/opt/zv/ZVCorvanta";

QString LogText(int severity)
{
    ZvFlushLogs();
    QFile file(QString::fromStdString(ZvLogFilePath(severity)));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

TEST(SoundCardOutput, PlaysTheProgrammeToneOnTheNamedDevice)
{
    auto& pulse = zvtest::PulseAudioServer::Shared();
    ZvAuidoRendererCategoryFilter output(pulse.SinkName());
    output.SetName(QStringLiteral("SoundPlay"), 1);
    ASSERT_EQ(output.Start(), 0);

    // Another device's event leaves it alone.
    SendStart(QStringLiteral("some other card"), 40);
    EXPECT_FALSE(output.IsPlaying());
    ZvFrameHolder early = MakePcm(QByteArray(4096, '\1'));
    EXPECT_EQ(output.InputData(early), 0) << "dropped quietly while nothing plays";

    SendStart(pulse.SinkName(), 40);
    ASSERT_TRUE(output.IsPlaying());
    EXPECT_EQ(output.QueueAllowance(), 41);

    pulse.StartRecording();
    // 0.4 s at once: less than the half second the source lets wait, so all of it plays.
    FeedTone(output, 1000, 0.4);
    ASSERT_TRUE(pulse.WaitForRecordedBytes(48000 * 4 * 3 / 2, 20000));
    const QByteArray recorded = pulse.StopRecording();
    const QByteArray tone = zvtest::ToneDetector::TrimSilence(recorded, 2);
    ASSERT_GE(tone.size(), 48000 * 4 / 4) << "at least a quarter second of tone came out";
    EXPECT_GT(zvtest::ToneDetector::Amplitude(tone, 2, 0, 48000, 1000), 0.2);
    EXPECT_LT(zvtest::ToneDetector::Amplitude(tone, 2, 0, 48000, 440), 0.05);

    ZvFrameHolder video = CreateFrameHolder();
    video->m_iMediaType = ZV_MEDIA_VIDEO;
    EXPECT_EQ(output.InputData(video), -1);

    // A second start for the same device builds a new graph that plays too.
    QPointer<ZvAudioRenderOutput> first = output.RenderOutput();
    SendStart(pulse.SinkName(), 40);
    ASSERT_TRUE(output.IsPlaying());
    EXPECT_TRUE(first.isNull()) << "the first graph was torn down";
    pulse.StartRecording();
    FeedTone(output, 1500, 0.4);
    ASSERT_TRUE(pulse.WaitForRecordedBytes(48000 * 4 * 3 / 2, 20000));
    const QByteArray again = zvtest::ToneDetector::TrimSilence(pulse.StopRecording(), 2);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(again, 2, 0, 48000, 1500), 0.2);

    SendStop(QStringLiteral("some other card"));
    EXPECT_TRUE(output.IsPlaying());
    SendStop(pulse.SinkName());
    EXPECT_FALSE(output.IsPlaying());
    EXPECT_EQ(output.QueueAllowance(), 1);
    EXPECT_EQ(output.Stop(), 0);
}

TEST(SoundCardOutput, QueueHoldsAtMostTheDelayPlusTwoFrames)
{
    auto& pulse = zvtest::PulseAudioServer::Shared();
    ZvAuidoRendererCategoryFilter output(pulse.SinkName());
    ASSERT_EQ(output.Start(), 0);
    SendStart(pulse.SinkName(), 2);
    ASSERT_TRUE(output.IsPlaying());

    // Hold the render thread so nothing leaves the queue meanwhile.
    zvtest::HoldGate gate;
    QMetaObject::invokeMethod(output.RenderOutput(), [&gate] { gate.Hold(); }, Qt::QueuedConnection);
    ASSERT_TRUE(gate.WaitUntilHeld());
    std::vector<int> results;
    for (int i = 0; i < 6; ++i) {
        ZvFrameHolder frame = MakePcm(QByteArray(4096, '\0'));
        results.push_back(output.InputData(frame));
    }
    EXPECT_EQ(results, (std::vector<int>{0, 0, 0, 0, -1, -1})) << "accepted while 3 or fewer wait";
    EXPECT_EQ(output.RenderOutput()->Queue().Count(), 4);
    gate.Release();
    EXPECT_TRUE(zvtest::WaitFor([&] { return output.RenderOutput()->Queue().IsEmpty(); }, 10000));
    output.Stop();
}

TEST(SoundCardOutput, MissingModuleOrDeviceFailsOnlyThisOutputWithItsLogLines)
{
    auto& pulse = zvtest::PulseAudioServer::Shared();
    zvtest::TempFolder folder;
    SetExeDirectoryForTesting(folder.Path().toStdString());
    char* argv[] = {kProgramPath, nullptr};
    InitLogging(1, argv);

    {
        // The program folder has no module: nothing is loaded from anywhere else.
        ZvAuidoRendererCategoryFilter output(pulse.SinkName());
        ASSERT_EQ(output.Start(), 0);
        SendStart(pulse.SinkName(), 4);
        EXPECT_FALSE(output.IsPlaying());
        output.Stop();
    }
    EXPECT_TRUE(LogText(ZV_LOG_WARNING).contains(QStringLiteral("m_iDsDllHandle LoadLibraryW error 126")));
    EXPECT_TRUE(LogText(ZV_LOG_ERROR).contains(QStringLiteral("setSourceFilter failed!")));

    // With the module back, a device name that matches no device fails at the renderer.
    SetExeDirectoryForTesting(std::string());
    InitLogging(1, argv);
    {
        ZvAuidoRendererCategoryFilter output(QStringLiteral("no such card"));
        ASSERT_EQ(output.Start(), 0);
        SendStart(QStringLiteral("no such card"), 4);
        EXPECT_FALSE(output.IsPlaying());
        ZvFrameHolder frame = MakePcm(QByteArray(4096, '\0'));
        EXPECT_EQ(output.InputData(frame), 0);
        output.Stop();
    }
    EXPECT_TRUE(LogText(ZV_LOG_ERROR).contains(QStringLiteral("setNullRenderer failed!")));
}

// A card that is unloaded from the sound server while it plays: the server moves the sound to
// another card instead of failing it. The output must stop, say so once and leave no sound behind.
TEST(SoundCardOutput, CardRemovedWhilePlayingStopsTheSoundAndIsToldOnce)
{
    auto& pulse = zvtest::PulseAudioServer::Shared();
    // A program folder of its own, with the module, so that its log holds only this test's lines.
    zvtest::TempFolder folder;
    ASSERT_TRUE(QFile::copy(ZvAudioRenderOutput::SourceModulePath(),
                            folder.FilePath(QLatin1String(kPcmSourceModuleFileName))));
    SetExeDirectoryForTesting(folder.Path().toStdString());
    char* argv[] = {kProgramPath, nullptr};
    InitLogging(1, argv);
    const QString card = QStringLiteral("zv_lost_sink");
    const QString module = QString::fromUtf8(
        zvtest::ToolProcess::RunChecked(QStringLiteral("pactl"),
                                        {QStringLiteral("load-module"), QStringLiteral("module-null-sink"),
                                         QStringLiteral("sink_name=") + card},
                                        20000, pulse.ClientEnvironment())
            .out).trimmed();
    auto streams = [&] {
        const zvtest::ToolResult r = zvtest::ToolProcess::RunChecked(
            QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")},
            20000, pulse.ClientEnvironment());
        return QString::fromUtf8(r.out).split(QLatin1Char('\n'), Qt::SkipEmptyParts).size();
    };
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            for (const QAudioDeviceInfo& d : QAudioDeviceInfo::availableDevices(QAudio::AudioOutput))
                if (d.deviceName() == card) return true;
            return false;
        },
        10000, 100))
        << "the new card is not listed";
    const int streamsBefore = streams();

    ZvAuidoRendererCategoryFilter output(card);
    int told = 0;
    QObject::connect(&output, &ZvAuidoRendererCategoryFilter::signalDeviceLost, [&] { ++told; });
    ASSERT_EQ(output.Start(), 0);
    SendStart(card, 40);
    ASSERT_TRUE(output.IsPlaying());
    FeedTone(output, 1000, 0.4);
    ASSERT_TRUE(zvtest::WaitFor([&] { return streams() == streamsBefore + 1; }, 10000, 100)) << "nothing plays";
    EXPECT_FALSE(output.DeviceLost());

    zvtest::ToolProcess::RunChecked(QStringLiteral("pactl"), {QStringLiteral("unload-module"), module}, 20000,
                                    pulse.ClientEnvironment());
    ASSERT_TRUE(zvtest::WaitFor([&] { return told > 0; }, 10000)) << "the loss is not noticed";
    EXPECT_TRUE(output.DeviceLost());
    EXPECT_TRUE(zvtest::WaitFor([&] { return streams() == streamsBefore; }, 10000, 100))
        << "the sound goes on on the card it was moved to";
    // Frames that still come are taken quietly until the owner stops the output.
    FeedTone(output, 1000, 0.2);
    EXPECT_EQ(output.Stop(), 0);
    EXPECT_FALSE(output.DeviceLost());
    EXPECT_EQ(told, 1);
    EXPECT_EQ(LogText(ZV_LOG_WARNING).count(QStringLiteral("the sound output device zv_lost_sink went away")), 1);
    SetExeDirectoryForTesting(std::string());
    InitLogging(1, argv);
}

} // namespace
