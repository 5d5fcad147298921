// Delayed live on disk from files to a recording: channel 1 on the programme is held 2 s in
// temporary files before the encoder; the operator sends channel 2 out live as the safe picture
// and then restores the delayed programme. The recording is read back with ffprobe and decoded,
// and the frame numbers in its pictures must show the first picture the delay took held while it
// filled, then the programme 2 s after it left the programme bus, channel 2 live in between,
// nothing lost or repeated on the way or across the two switches, and no temporary file left
// behind.
#include "tests/e2e/PacketLog.h"
#include "tests/e2e/ProductionGraph.h"

#include "platform/ZvClock.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

using zve2e::FrameTap;
using zve2e::GraphSettings;
using zve2e::PacketLog;
using zve2e::ProductionGraph;
using zvtest::FfprobeReader;
using zvtest::MediaDecoder;
using zvtest::MediaFixtures;
using zvtest::WaitFor;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 25;
constexpr int kFrameMs = 1000 / kFps;
constexpr int kDelayMs = 2000;
constexpr int kSegmentFrames = 50;  // encoded pictures between two operator actions
constexpr int kWaitMs = 60000;      // generous: the machine may be busy with other tests
constexpr int kMaxStepMs = 1000;    // largest step between two pictures: no stall or restart
const QSize kCheckSize(320, 180);

// The frame number in a raw picture of the graph (BGRA, or planar YUV read from its luma), and
// whether it is the blue picture of channel 2.
struct Seen {
    int code = -1;
    bool blue = false;
    uint32_t clock = 0;      // when it passed
    uint32_t timestamp = 0;  // the frame's own time
};

Seen Look(const CFrameHolder& f)
{
    Seen s;
    s.clock = platform::timeGetTime();
    s.timestamp = f.m_uiTimestamp;
    const int w = f.m_iWidth;
    const int h = f.m_iHeight;
    if (!f.m_pData || w <= 0 || h <= 0)
        return s;
    if (f.m_iPixelFormat == ZV_PIXFMT_BGRA && f.m_iLength >= w * h * 4) {
        const QImage img(f.m_pData, w, h, w * 4, QImage::Format_RGB32);
        s.code = MediaFixtures::ReadFrameCode(img);
        const QRgb c = img.pixel(w / 2, h / 2);
        s.blue = qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) < 100;
    } else if (f.m_iPixelFormat == ZV_PIXFMT_YUV420P && f.m_iLength >= w * h * 3 / 2) {
        const QImage luma(f.m_pData, w, h, w, QImage::Format_Grayscale8);
        s.code = MediaFixtures::ReadFrameCode(luma);
        const uint8_t* u = f.m_pData + w * h;
        s.blue = u[(h / 4) * ((w + 1) / 2) + w / 4] > 160;
    }
    return s;
}

// The pictures that pass a point of the graph, in order (delivering thread).
class PictureLog {
public:
    void Add(const ZvFrameHolder& f)
    {
        if (f->m_iMediaType != ZV_MEDIA_VIDEO)
            return;
        const Seen s = Look(*f);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(s);
    }
    std::vector<Seen> Seen_()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }

private:
    std::mutex m_mutex;
    std::vector<Seen> m_seen;
};

std::vector<int> Codes(const std::vector<Seen>& seen)
{
    std::vector<int> codes;
    for (const Seen& s : seen)
        codes.push_back(s.code);
    return codes;
}

// Where `part` runs, picture for picture, inside `whole`; -1 when it does not.
long FindRun(const std::vector<int>& whole, const std::vector<int>& part)
{
    const auto at = std::search(whole.begin(), whole.end(), part.begin(), part.end());
    return at == whole.end() ? -1 : long(at - whole.begin());
}

// When each frame number first left a player: the clock as it passed (the programme bus player
// keeps the programme mixer's time stamps), or the time stamp the player gave it (a channel's
// player stamps what it sends with the clock).
std::map<int, uint32_t> FirstPassed(const std::vector<Seen>& seen, bool byTimestamp)
{
    std::map<int, uint32_t> first;
    for (const Seen& s : seen)
        first.emplace(s.code, byTimestamp ? s.timestamp : s.clock);
    return first;
}

// The time each picture was due to leave: its own time stamp plus the median of how late the
// pictures seen left behind their stamps.
std::map<int, uint32_t> PlannedDeparture(const std::vector<Seen>& seen)
{
    std::vector<int32_t> lags;
    for (const Seen& s : seen)
        lags.push_back(int32_t(s.clock - s.timestamp));
    if (lags.empty())
        return {};
    std::nth_element(lags.begin(), lags.begin() + lags.size() / 2, lags.end());
    const int32_t lag = lags[lags.size() / 2];
    std::map<int, uint32_t> first;
    for (const Seen& s : seen)
        first.emplace(s.code, s.timestamp + uint32_t(lag));
    return first;
}

QStringList TemporaryFiles(const QString& folder)
{
    return QDir(folder).entryList({QStringLiteral("*.tmp")}, QDir::Files);
}

TEST(DelayedLiveTest, TheProgrammeIsRecordedTwoSecondsLateWithTheSafeChannelInBetween)
{
    MediaFixtures media;
    MediaFixtures::VideoParams params;
    params.width = kWidth;
    params.height = kHeight;
    params.fps = kFps;
    params.seconds = 30;
    params.gop = kFps;
    params.toneHz = 500;
    const QString file1 = media.Video(QStringLiteral("channel1.mp4"), params);
    params.toneHz = 2000;
    const QString file2 = media.Video(QStringLiteral("channel2.mp4"), params.Solid(QColor(30, 60, 220)));
    zvtest::TempFolder recordings(QStringLiteral("zv-e2e-delay-rec"));
    zvtest::TempFolder delayFolder(QStringLiteral("zv-e2e-delay"));

    PictureLog programme;  // what leaves the programme bus player
    PictureLog safe;       // what channel 2's player sends
    PictureLog delayed;    // what reaches the encoder
    PacketLog packets;
    FrameTap programmeTap([&](const ZvFrameHolder& f) { programme.Add(f); });
    FrameTap safeTap([&](const ZvFrameHolder& f) { safe.Add(f); });
    FrameTap delayedTap([&](const ZvFrameHolder& f) { delayed.Add(f); });
    FrameTap encoderTap([&](const ZvFrameHolder& f) { packets.Add(f); });

    GraphSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = kFps;
    settings.videoBitRate = 1500000;
    ProductionGraph graph(settings);
    graph.AddFileChannel(1, file1);
    graph.AddFileChannel(2, file2);
    graph.SetRoles(1, 2);
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    registry->AddFilterNext(QStringLiteral("player"), 0, &programmeTap);
    registry->AddFilterNext(QStringLiteral("player"), 2, &safeTap);
    graph.StartSources();
    // The programme has been on air for a while when the operator switches delayed live on.
    ASSERT_TRUE(WaitFor([&] { return programme.Seen_().size() >= size_t(kSegmentFrames); }, kWaitMs));

    // Delayed live on disk, then the recording (its encoder takes the delayed programme).
    ZVDelayFilter* delay = graph.StartDelay(ZVDelayFilter::kDiskStorage, kDelayMs, delayFolder.Path());
    ASSERT_TRUE(delay);
    registry->AddFilterNext(QStringLiteral("input"), 6, &delayedTap);
    graph.AddEncoderTap(&encoderTap);
    ZvRecOutFilter* recording = graph.StartRecording(recordings.Path());
    graph.ConnectEncoder();

    // The recording starts while the delay fills: it holds the first picture the delay took until
    // the delayed programme comes.
    ASSERT_TRUE(WaitFor([&] { return delay->IsDelayReached(); }, kWaitMs));
    const size_t filled = packets.Count();
    ASSERT_TRUE(WaitFor([&] { return packets.Count() >= filled + size_t(kSegmentFrames); }, kWaitMs));
    EXPECT_FALSE(delay->IsUndelayed());
    EXPECT_GE(TemporaryFiles(delayFolder.Path()).size(), 2) << "pictures and sound are held in files";

    graph.SendSafeChannel(2);
    size_t mark = packets.Count();
    ASSERT_TRUE(WaitFor([&] { return packets.Count() >= mark + kSegmentFrames; }, kWaitMs));
    graph.RestoreDelayedProgramme();
    mark = packets.Count();
    ASSERT_TRUE(WaitFor([&] { return packets.Count() >= mark + kSegmentFrames; }, kWaitMs));

    const QStringList files = [&] {
        EXPECT_TRUE(graph.StopOutputs()) << "the shared encoder did not hand on what it was fed";
        return recording->RecordedFiles();
    }();
    graph.StopDelay();
    EXPECT_TRUE(TemporaryFiles(delayFolder.Path()).isEmpty()) << "the temporary files go with the delay";
    graph.Shutdown();
    ASSERT_EQ(files.size(), 1);

    // What the recording holds.
    FfprobeReader::Options o;
    o.packets = true;
    const FfprobeReader probe(files.front(), o);
    EXPECT_EQ(probe.Video().codec, "h264");
    EXPECT_EQ(probe.Video().width, kWidth);
    EXPECT_EQ(probe.Video().height, kHeight);
    EXPECT_EQ(probe.Audio().codec, "aac");
    std::vector<double> pts;
    for (const auto& packet : probe.Packets(QStringLiteral("video")))
        pts.push_back(packet.pts);
    std::sort(pts.begin(), pts.end());
    std::vector<int> codes;
    std::vector<bool> blue;
    for (const QImage& picture : MediaDecoder::VideoFrames(files.front(), 100000, kCheckSize)) {
        codes.push_back(MediaFixtures::ReadFrameCode(picture));
        const QRgb c = picture.pixel(kCheckSize.width() / 2, kCheckSize.height() / 2);
        blue.push_back(qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) < 100);
    }
    const size_t n = codes.size();
    const std::vector<uint32_t> encoded = packets.Video();
    ASSERT_EQ(pts.size(), n) << "every picture in the file decodes";
    ASSERT_LE(n, encoded.size()) << "the file holds no picture the encoder did not make";
    ASSERT_GE(n, size_t(3 * kSegmentFrames - 5));

    // One time line, as the encoder stamped it (nothing lost between encoder and file), going
    // forward without a repeat or a stall, also at the two switches.
    for (size_t k = 1; k < n; ++k) {
        const double step = (pts[k] - pts[k - 1]) * 1000.0;
        EXPECT_GT(step, 0) << "picture " << k;
        EXPECT_LT(step, kMaxStepMs) << "picture " << k;
        EXPECT_NEAR((pts[k] - pts[0]) * 1000.0, double(int32_t(encoded[k] - encoded[0])), kFrameMs / 2 + 1)
            << "picture " << k;
    }

    // While the delay filled, the first picture it took stood in for the programme (the first of
    // the delayed programme shows it once more).
    size_t k = 0;
    while (k + 1 < n && codes[k + 1] == codes[0] && !blue[k])
        ++k;
    EXPECT_GE(k, size_t(kDelayMs / kFrameMs / 2)) << "the recording started half way through the fill, or earlier";
    EXPECT_LE(k, size_t(kDelayMs / kFrameMs)) << "the fill lasts no longer than the delay";
    const size_t standIns = k;
    // Three stretches: the delayed programme, channel 2, the delayed programme again.
    std::vector<int> first;
    std::vector<int> second;
    std::vector<int> third;
    while (k < n && !blue[k])
        first.push_back(codes[k++]);
    while (k < n && blue[k])
        second.push_back(codes[k++]);
    while (k < n && !blue[k])
        third.push_back(codes[k++]);
    EXPECT_EQ(k, n) << "nothing after the programme came back";
    ASSERT_GE(first.size(), size_t(kSegmentFrames * 3 / 4));
    ASSERT_GE(second.size(), size_t(kSegmentFrames * 3 / 4));
    ASSERT_GE(third.size(), size_t(kSegmentFrames * 3 / 4));
    for (const auto* run : {&first, &second, &third})
        for (int code : *run)
            ASSERT_GE(code, 0) << "every picture carries its frame number";

    // Each stretch is, picture for picture, what left the programme bus (or channel 2's player):
    // the delay lost, repeated and reordered nothing.
    const std::vector<Seen> programmeSeen = programme.Seen_();
    const std::vector<Seen> safeSeen = safe.Seen_();
    const long firstAt = FindRun(Codes(programmeSeen), first);
    const long secondAt = FindRun(Codes(safeSeen), second);
    const long thirdAt = FindRun(Codes(programmeSeen), third);
    EXPECT_GE(firstAt, 0) << "the first stretch is the programme as it left the bus";
    EXPECT_GE(secondAt, 0) << "the safe stretch is channel 2 as its player sent it";
    EXPECT_GE(thirdAt, 0) << "the last stretch is the programme as it left the bus";
    EXPECT_GT(thirdAt, firstAt + long(first.size())) << "the programme of the safe period is not sent late";
    // The recording also holds every picture the delay let out, from the first one encoded.
    std::vector<int> delayedCodes = Codes(delayed.Seen_());
    std::vector<int> recorded = codes;
    EXPECT_GE(FindRun(delayedCodes, recorded), 0) << "the encoder took every picture the delay let out";

    // The offset: a programme picture is in the file 2 s after it left the programme bus player
    // (never earlier; a busy machine may let one out a little late), a safe picture with the time
    // channel 2's player sent it. File times are put on the clock by the first packet's time stamp.
    // The delay keeps the programme's time line: it lets a picture out 2 s after its own time
    // stamp, as the player meant to send it. So when a picture left is read as its stamp plus the
    // player's usual lag behind its stamps (the median), not as the clock when the tap saw it: a
    // picture the loaded player sent 100 ms late is still out on the time line, 2 s after it was
    // due, and that is no delay cut short.
    const std::map<int, uint32_t> programmeLeft = PlannedDeparture(programmeSeen);
    const std::map<int, uint32_t> safeLeft = FirstPassed(safeSeen, true);
    std::vector<double> programmeOffsets;
    for (size_t p = standIns; p < n; ++p) {
        const double fileClock = double(encoded[0]) + (pts[p] - pts[0]) * 1000.0;
        const auto& left = blue[p] ? safeLeft : programmeLeft;
        const auto it = left.find(codes[p]);
        ASSERT_NE(it, left.end()) << "picture " << p;
        const double offset = fileClock - double(it->second);
        if (blue[p]) {
            EXPECT_NEAR(offset, 0, 1) << "safe picture " << p << " is live";
        } else {
            EXPECT_GE(offset, kDelayMs - 2 * kFrameMs) << "programme picture " << p;
            EXPECT_LE(offset, kDelayMs + 400) << "programme picture " << p;
            programmeOffsets.push_back(offset);
        }
    }
    std::sort(programmeOffsets.begin(), programmeOffsets.end());
    const double median = programmeOffsets[programmeOffsets.size() / 2];
    EXPECT_NEAR(median, kDelayMs, kFrameMs);
    RecordProperty("programme_offset_ms_median", int(median));
}

} // namespace
