// A channel's sound recording holds what the programme mix takes of the channel, not whatever the
// channel's player releases: sound released too late to go with its pictures is left out of the
// file as the mix leaves it out of the programme.
#include "tests/mainwindow/OutputsFixture.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/ToolProcess.h"

#include <QDirIterator>

namespace outputstest {
namespace {

constexpr int kRate = 48000;
constexpr int kLateHz = 1000;
constexpr int kTimelyHz = 700;

// The 20 ms windows of `pcm` (48 kHz stereo) where `hz` sounds.
int WindowsWithTone(const QByteArray& pcm, int hz)
{
    const int bytes = kRate / 50 * 4;
    int count = 0;
    for (int at = 0; at + bytes <= pcm.size(); at += bytes)
        count += zvtest::ToneDetector::Amplitude(pcm.mid(at, bytes), 2, 0, kRate, hz) > 0.05;
    return count;
}

TEST_F(OutputsTest, AChannelsSoundRecordingLeavesOutWhatComesTooLateForTheProgramme)
{
    ZVCorvanta& w = Start();
    zvtest::TempFolder media;
    StartSoundRecording(media.FilePath("audio"), "aac");  // channel 2
    ASSERT_TRUE(w.m_bAudioRecording);
    ZvFilter* player = ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("player"), 2);
    ASSERT_NE(player, nullptr);
    // A second of tone as channel 2's player releases it, to what it delivers to: block by block,
    // `lateMs` after each block's time (0: a block ahead of its time, as a player in step does).
    const auto release = [&](int hz, uint32_t from, int lateMs) {
        for (int i = 0; i < 50; ++i) {
            const uint32_t stamp = from + uint32_t(i * 20);
            ASSERT_TRUE(zvtest::WaitFor(
                [&] { return int32_t(platform::timeGetTime() - stamp) >= (lateMs > 0 ? lateMs : -20); }, 30000));
            ZvFrameHolder pcm = zvtest::TonePcm(hz, kRate, 2, i * 960, 960, stamp, 8000);
            pcm->m_llChannel = 2;
            if (auto nexts = player->GetNextSnapshot())
                for (ZvFilter* next : *nexts)
                    next->InputData(pcm);
        }
    };
    const uint32_t start = platform::timeGetTime();
    // Each block released 600 ms after its time: too late for the programme's pictures, which the
    // mix leaves it out of, though soon enough for a file that only fills in silence after a
    // second without sound.
    release(kLateHz, start + 500, 600);
    // Then a second released in time.
    const uint32_t timely = platform::timeGetTime() + 200;
    release(kTimelyHz, timely, 0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return int32_t(platform::timeGetTime() - timely) >= 1500; }, 30000));
    w.StopAudioRecord();

    QString file;
    for (QDirIterator it(media.Path(), QDir::Files, QDirIterator::Subdirectories); it.hasNext();)
        file = it.next();
    ASSERT_FALSE(file.isEmpty());
    const zvtest::ToolResult r = zvtest::ToolProcess::Run(
        QStringLiteral("ffmpeg"),
        {"-nostdin", "-v", "error", "-i", file, "-ar", "48000", "-ac", "2", "-f", "s16le", "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_GE(WindowsWithTone(r.out, kTimelyHz), 40) << "the sound released in time is not in the file";
    EXPECT_EQ(WindowsWithTone(r.out, kLateHz), 0) << "the sound released too late is in the file";
}

} // namespace
} // namespace outputstest
