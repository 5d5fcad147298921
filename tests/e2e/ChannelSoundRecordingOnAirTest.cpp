// A channel's sound recording holds the channel's sound where the channel played it, end to end in
// the real main window: channel 4 plays a network stream whose publisher (ffmpeg into nginx) sends
// it at half of real time, channel 4 is on the programme, the programme is pushed live to nginx,
// and the channel's sound is recorded ("音频录制" of 通道4) for a minute. The file lasts the time
// recorded; against the push read back from nginx, every piece of the channel's 300 Hz tone in the
// push is in the file within 0.1 s of it, and every piece of tone in the file lies within 0.1 s of
// tone in the push.
#include "core/ZvProjectModel.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "settings/ZVNetFlowInputDlg.h"
#include "tests/e2e/PictureColour.h"
#include "tests/e2e/WindowOnAir.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"
#include "ui/channel/ZVChannel.h"

#include <QAction>
#include <QDir>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <utility>
#include <vector>

namespace {

using zvtest::WaitFor;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kFps = 25;
constexpr int kWaitMs = 30000;
constexpr int kRate = 48000;
constexpr int kWindowMs = 20;  // the sound is looked at in steps of this
constexpr double kToneHz = 300;
constexpr int kReachMs = 100;  // how far a piece of the file may lie from its piece in the push
constexpr double kFaint = 0.01;  // the tone's level (0.5 of full scale) in a window it barely touches

// Counts the sound a filter passes on, in samples per channel.
class SoundCount : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame && frame->m_iMediaType == ZV_MEDIA_AUDIO && frame->m_iAudioChannels > 0)
            samples += frame->m_iLength / (2 * frame->m_iAudioChannels);
        return 0;
    }
    std::atomic<int64_t> samples{0};
};

// A clip of `seconds` with a 300 Hz tone that comes and goes in an uneven pattern (so that one
// stretch of it cannot be taken for another), 160x90 pictures with a key picture every second.
QString PatternedToneClip(const QString& folder, double seconds)
{
    const QString path = folder + QStringLiteral("/pattern.mp4");
    const QString gate = QStringLiteral("volume=enable='lt(mod(t,3.7),1.3)+between(mod(t,3.7),2.1,2.6)"
                                        "+between(mod(t,11.3),5,7.2)':volume=0");
    const zvtest::ToolResult r = zvtest::ToolProcess::Run(
        QStringLiteral("ffmpeg"),
        {"-nostdin", "-v", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x90:rate=25", "-f", "lavfi", "-i",
         QStringLiteral("sine=f=%1:r=48000:samples_per_frame=480,volume=4,%2").arg(kToneHz).arg(gate), "-t",
         QString::number(seconds), "-c:v", "libx264", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2",
         "-b:a", "128k", path});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return path;
}

// The sound of `path` as PCM laid out on its time stamps: where they leave a gap, silence.
QByteArray PcmOnItsTimes(const QString& path)
{
    const zvtest::ToolResult r = zvtest::ToolProcess::Run(
        QStringLiteral("ffmpeg"), {"-nostdin", "-v", "error", "-i", path, "-map", "0:a:0", "-af",
                                   "aresample=async=1:first_pts=0", "-ar", "48000", "-ac", "2", "-f", "s16le", "-"});
    EXPECT_EQ(r.exitCode, 0) << r.err.toStdString();
    return r.out;
}

// Whether the tone sounds, window by window: above `level` (the tone itself is at 0.5 of full
// scale).
std::vector<bool> ToneWindows(const QByteArray& pcm, double level = 0.05)
{
    const int bytes = kRate * kWindowMs / 1000 * 4;
    std::vector<bool> on;
    for (int at = 0; at + bytes <= pcm.size(); at += bytes)
        on.push_back(zvtest::ToneDetector::Amplitude(pcm.mid(at, bytes), 2, 0, kRate, kToneHz) > level);
    return on;
}

// The windows within `reachMs` of one where the tone sounds.
std::vector<bool> Near(const std::vector<bool>& on, int reachMs)
{
    const long reach = reachMs / kWindowMs;
    std::vector<bool> near(on.size(), false);
    for (long i = 0; i < long(on.size()); ++i)
        if (on[size_t(i)])
            for (long j = std::max(0L, i - reach); j <= std::min(long(on.size()) - 1, i + reach); ++j)
                near[size_t(j)] = true;
    return near;
}

// A run of windows where the tone sounds, first and last window, with gaps shorter than 60 ms
// closed (the codec's frames blur the edges of a piece by a window or two).
struct Piece {
    int first;
    int last;
};

// The pieces of `on` within windows [from, to).
std::vector<Piece> Pieces(const std::vector<bool>& on, int from, int to)
{
    constexpr int kGapWindows = 60 / kWindowMs;
    std::vector<Piece> pieces;
    for (int i = std::max(0, from); i < std::min(to, int(on.size())); ++i) {
        if (!on[size_t(i)])
            continue;
        if (!pieces.empty() && i - pieces.back().last <= kGapWindows)
            pieces.back().last = i;
        else
            pieces.push_back({i, i});
    }
    return pieces;
}

// Whether `near` holds every window from `first` to `last` (out of its range: no).
bool Covers(const std::vector<bool>& near, int first, int last)
{
    for (int i = first; i <= last; ++i)
        if (i < 0 || size_t(i) >= near.size() || !near[size_t(i)])
            return false;
    return true;
}

// How many windows of `file` agree with `push` shifted by `offset` windows.
int Agreement(const std::vector<bool>& file, const std::vector<bool>& push, int offset)
{
    int agree = 0;
    for (size_t i = 0; i < file.size(); ++i) {
        const long j = long(i) + offset;
        if (j >= 0 && size_t(j) < push.size() && file[i] == push[size_t(j)])
            ++agree;
    }
    return agree;
}

class ChannelSoundRecordingOnAirTest : public zvtest::WindowFixture {
protected:
    ChannelSoundRecordingOnAirTest() : WindowFixture(QStringLiteral("ZvChannelSoundRecordingOnAirTest")) {}

    void TearDown() override
    {
        if (m_window)
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_played);
        WindowFixture::TearDown();
    }

    zvtest::MediaFixtures m_media;
    SoundCount m_played;  // what channel 4's player releases
};

TEST_F(ChannelSoundRecordingOnAirTest, ASourceSlowerThanRealTimeIsRecordedWhereItPlayed)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QString clip = PatternedToneClip(m_media.Folder(), 45);
    const QString source = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("ch4"));
    zvtest::FfmpegStreamer publisher;
    zvtest::FfmpegStreamer::Options slow;
    slow.readRate = 0.5;
    publisher.Start(clip, source, slow);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("ch4"), kWaitMs));

    ZVCorvanta& w = OpenWindow(zve2e::SolidChannelsProject(zve2e::SolidColourFiles(m_media, kWidth, kHeight), kWidth,
                                                           kHeight, kFps),
                               QStringLiteral("slow.xml"), kWidth, kHeight, kFps);
    ZVChannel* four = w.m_listChannels.at(3);
    {
        zvtest::DialogAnswerer<ZVNetFlowInputDlg> address([&](ZVNetFlowInputDlg* d) {
            d->SetUrl(source);
            d->m_pSureButton->click();
        });
        four->SourceMenu()->findChild<QAction*>(QStringLiteral("sourceAction3"))->trigger();
        ASSERT_EQ(address.Count(), 1);
    }
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("player"), 4, &m_played);
    ASSERT_TRUE(WaitFor([&] { return m_played.samples >= kRate; }, kWaitMs)) << "channel 4 plays no sound";
    w.CutPGM(3);
    ASSERT_TRUE(zve2e::StartUserDefinedPush(w, QStringLiteral("慢"), nginx.RtmpUrl(QStringLiteral("live"),
                                                                                 QStringLiteral("pgm"))));
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("pgm"), kWaitMs));

    zvtest::TempFolder folder;
    {
        QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
        ZvProjectModel::Instance()->GetMedia().SetAudioRecordPath(folder.Path());
        ZvProjectModel::Instance()->GetMedia().SetAudioRecordFormat(QStringLiteral("mp3"));
    }
    w.ui.m_selectAudioRecordPushButton->setText(QStringLiteral("通道4"));
    w.ui.m_selectAudioRecordPushButton->setToolTip(QStringLiteral("通道4"));
    QElapsedTimer withClicks;
    withClicks.start();
    w.ui.m_pStartAudioRecordingPushButton->click();
    ASSERT_TRUE(w.m_bAudioRecording);
    // A minute of the channel at half of real time.
    QElapsedTimer recording;
    recording.start();
    EXPECT_TRUE(WaitFor([&] { return recording.elapsed() >= 60000; }, 90000));
    const double least = recording.elapsed() / 1000.0;
    w.ui.m_pStartAudioRecordingPushButton->click();
    const double most = withClicks.elapsed() / 1000.0;
    ASSERT_FALSE(w.m_bAudioRecording);
    w.ui.m_pStartLiveButton->click();
    ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), QStringLiteral("pgm"), kWaitMs));

    const QStringList files = QDir(folder.FilePath("4")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QByteArray filePcm = PcmOnItsTimes(folder.FilePath("4/" + files[0]));
    const std::vector<bool> file = ToneWindows(filePcm);
    QString pushed;
    for (const QString& f : nginx.RecordedFiles(QStringLiteral("live")))
        if (QFileInfo(f).fileName().startsWith(QStringLiteral("pgm")))
            pushed = f;
    ASSERT_FALSE(pushed.isEmpty());
    const QByteArray pushPcm = PcmOnItsTimes(pushed);
    const std::vector<bool> push = ToneWindows(pushPcm);
    const int windowsPerSecond = 1000 / kWindowMs;
    // The file lasts the time recorded (the clicks themselves take time on a busy machine).
    const double seconds = double(file.size()) / windowsPerSecond;
    EXPECT_GT(seconds, least - 0.5) << "the file is shorter than the time recorded";
    EXPECT_LT(seconds, most + 0.5) << "the file is longer than the time recorded";
    ASSERT_GT(push.size(), size_t(55 * windowsPerSecond));
    const size_t sounding = size_t(std::count(file.begin(), file.end(), true));
    ASSERT_GT(sounding, file.size() / 10) << "the file holds little of the tone";

    // The recording began just after the push (whose first moments may be missing from the
    // server's copy): one offset places the file in the push as a whole. It is found to a quarter
    // of a window (the file's windows start up to 15 ms into it), so that a short piece, which
    // a window straddling its edge may or may not count, is counted alike in both.
    int shift = 0;
    int skip = 0;
    int best = -1;
    for (int skipMs = 0; skipMs < kWindowMs; skipMs += kWindowMs / 4) {
        const std::vector<bool> windows = ToneWindows(filePcm.mid(kRate * skipMs / 1000 * 4));
        for (int offset = -3 * windowsPerSecond; offset <= 5 * windowsPerSecond; ++offset) {
            const int agree = Agreement(windows, push, offset);
            if (agree > best) {
                best = agree;
                shift = offset;
                skip = skipMs;
            }
        }
    }
    const QByteArray alignedPcm = filePcm.mid(kRate * skip / 1000 * 4);
    const std::vector<bool> aligned = ToneWindows(alignedPcm);
    // A piece is the tone clearly there; what stands against it is the tone not there at all: a
    // crumb of a few milliseconds, heard faintly in a window of one and clearly in the other's,
    // is in both.
    const std::vector<bool> fileNear = Near(ToneWindows(alignedPcm, kFaint), kReachMs);
    const std::vector<bool> pushNear = Near(ToneWindows(pushPcm, kFaint), kReachMs);
    // Both ways, piece by piece: every piece of the channel's sound in the push is in the file
    // within 0.1 s of where the push has it, and every piece of the file lies within 0.1 s of
    // sound in the push. The channel comes in pieces at half of real time and the programme mix
    // drops what it delivers too late to go with its pictures: the file holds what the mix took,
    // where it took it, not what the channel's player released.
    const int recorded = int(least * windowsPerSecond);  // windows of the push the file must cover
    const int from = std::max(0, -shift);
    const int to = std::min({recorded, int(aligned.size()), int(push.size()) - shift});
    const std::vector<Piece> pushPieces = Pieces(push, from + shift, to + shift);
    const std::vector<Piece> filePieces = Pieces(aligned, from, to);
    ASSERT_GT(pushPieces.size(), size_t(20)) << "the push holds little of the channel's tone";
    ASSERT_GT(filePieces.size(), size_t(20)) << "the file holds little of the channel's tone";
    int missing = 0;
    double missingSeconds = 0;
    for (const Piece& p : pushPieces) {
        const bool found = Covers(fileNear, p.first - shift, p.last - shift);
        missing += !found;
        missingSeconds += found ? 0 : double(p.last - p.first + 1) * kWindowMs / 1000;
    }
    int strays = 0;
    double straySeconds = 0;
    for (const Piece& p : filePieces) {
        const bool placed = Covers(pushNear, p.first + shift, p.last + shift);
        strays += !placed;
        straySeconds += placed ? 0 : double(p.last - p.first + 1) * kWindowMs / 1000;
    }
    // The figures of the run, failed or not: how near the limits a busy machine came.
    std::printf("file %.2f s (recorded %.2f to %.2f s), push %.2f s, offset %d windows + %d ms, "
                "%d of %zu pieces of the push missing (%.2f s), %d of %zu pieces of the file astray (%.2f s)\n",
                seconds, least, most, double(push.size()) / windowsPerSecond, shift, skip, missing,
                pushPieces.size(), missingSeconds, strays, filePieces.size(), straySeconds);
    EXPECT_EQ(missing, 0) << missing << " of " << pushPieces.size() << " pieces of the channel's sound in the push ("
                          << missingSeconds << " s) are not in the file within 0.1 s";
    EXPECT_EQ(strays, 0) << strays << " of " << filePieces.size() << " pieces of the file (" << straySeconds
                         << " s) lie more than 0.1 s from the channel's sound in the push";
}

} // namespace
