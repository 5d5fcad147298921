// From files to a live push and a recording: two file channels feed the programme bus, one
// shared encoder feeds an RTMP push to nginx and an MP4 recording at once; the operator cuts from
// channel 1 to channel 2 and later dissolves back. What nginx recorded and what the recording
// holds are decoded with ffmpeg and must show the programme the operator made: channel 1, channel
// 2 from the cut on, a dissolve, channel 1 again, the tone following the picture, and one
// continuous time line with sound and picture in step.
#include "tests/e2e/PacketLog.h"
#include "tests/e2e/ProductionGraph.h"

#include "platform/ZvClock.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QImage>
#include <QObject>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <mutex>
#include <vector>

using zve2e::FrameTap;
using zve2e::GraphSettings;
using zve2e::PacketLog;
using zve2e::ProductionGraph;
using zvtest::FfprobeReader;
using zvtest::MediaDecoder;
using zvtest::MediaFixtures;
using zvtest::ToneDetector;
using zvtest::WaitFor;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 25;
constexpr int kFrameMs = 1000 / kFps;
constexpr int kTone1Hz = 500;
constexpr int kTone2Hz = 2000;
constexpr int kDissolveMs = 1000;
constexpr int kSegmentFrames = 40;  // programme pictures between two operator actions
constexpr int kWaitMs = 60000;      // generous: the machine may be busy with other tests
constexpr int kMaxStepMs = 1000;    // largest step between two programme pictures: no stall or restart
const QSize kCheckSize(320, 180);

// The mean colour of the middle of a picture: the green bar of the colour bars, clear of the
// frame number at the top left and the frame code at the bottom.
struct Rgb {
    double r = 0, g = 0, b = 0;
};

Rgb MiddleColour(const QImage& picture)
{
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    Rgb sum;
    int n = 0;
    for (int y = img.height() * 25 / 100; y < img.height() * 55 / 100; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = img.width() * 46 / 100; x < img.width() * 54 / 100; ++x, ++n) {
            sum.r += qRed(line[x]);
            sum.g += qGreen(line[x]);
            sum.b += qBlue(line[x]);
        }
    }
    return {sum.r / n, sum.g / n, sum.b / n};
}

// Where a picture lies between the two channels' pictures: 0 = channel 1, 1 = channel 2.
double ShareOfChannel2(const Rgb& c, const Rgb& one, const Rgb& two)
{
    const double dr = two.r - one.r, dg = two.g - one.g, db = two.b - one.b;
    const double t = ((c.r - one.r) * dr + (c.g - one.g) * dg + (c.b - one.b) * db) / (dr * dr + dg * dg + db * db);
    return std::clamp(t, 0.0, 1.0);
}

enum class Shows { One, Two, Blend };

Shows Classify(double share)
{
    if (share < 0.1)
        return Shows::One;
    if (share > 0.9)
        return Shows::Two;
    return Shows::Blend;
}

// The tone heard in each 10 ms of a stereo 48 kHz PCM: 1, 2 or 0 (neither clearly).
std::vector<int> ToneWindows(const QByteArray& pcm)
{
    constexpr int kWindowBytes = 480 * 4;
    std::vector<int> tones;
    for (int at = 0; at + kWindowBytes <= pcm.size(); at += kWindowBytes) {
        const QByteArray w = pcm.mid(at, kWindowBytes);
        const double a1 = ToneDetector::Amplitude(w, 2, 0, 48000, kTone1Hz);
        const double a2 = ToneDetector::Amplitude(w, 2, 0, 48000, kTone2Hz);
        tones.push_back(a1 > 0.03 && a1 > 4 * a2 ? 1 : a2 > 0.03 && a2 > 4 * a1 ? 2 : 0);
    }
    return tones;
}

// The time (s, from the PCM's first sample) where the tone changes from `from` to `to` for the
// first time at or after `after` seconds: the middle of the gap between the last window of the
// old tone and the first window of the new one. NaN when it does not change.
double ToneChange(const std::vector<int>& tones, int from, int to, double after)
{
    int lastFrom = -1;
    for (int i = std::max(0, int(after * 100)); i < int(tones.size()); ++i) {
        if (tones[i] == from)
            lastFrom = i;
        else if (tones[i] == to && lastFrom >= 0)
            return ((lastFrom + 1) + i) / 2.0 / 100.0;
    }
    return std::nan("");
}

// What one file holds, read back for the checks.
struct Programme {
    std::vector<double> share;     // per picture, in order
    std::vector<int> code;         // per picture: the source's frame number (-1: not readable)
    std::vector<double> videoPts;  // s
    std::vector<double> audioPts;  // s, per audio packet
    double audioStart = 0;         // s: the time of the first decoded sample
    std::vector<int> tones;        // per 10 ms from audioStart
    // Pictures at the start made before channel 1's first picture came: the programme never
    // waits for a source, it is black until then.
    size_t leadingBlack = 0;
};

bool IsBlack(const Rgb& c)
{
    return c.r < 16 && c.g < 16 && c.b < 16;
}

Programme ReadProgramme(const QString& path, const Rgb& one, const Rgb& two)
{
    Programme p;
    FfprobeReader::Options o;
    o.packets = true;
    const FfprobeReader probe(path, o);
    EXPECT_EQ(probe.Video().codec, "h264") << path.toStdString();
    EXPECT_EQ(probe.Video().width, kWidth) << path.toStdString();
    EXPECT_EQ(probe.Video().height, kHeight) << path.toStdString();
    EXPECT_EQ(probe.Audio().codec, "aac") << path.toStdString();
    for (const auto& packet : probe.Packets(QStringLiteral("video")))
        p.videoPts.push_back(packet.pts);
    std::sort(p.videoPts.begin(), p.videoPts.end());  // no B pictures: the same as decoding order
    for (const auto& packet : probe.Packets(QStringLiteral("audio")))
        p.audioPts.push_back(packet.pts);
    p.audioStart = p.audioPts.empty() ? 0 : p.audioPts.front();
    for (const QImage& picture : MediaDecoder::VideoFrames(path, 100000, kCheckSize)) {
        const Rgb colour = MiddleColour(picture);
        if (p.share.size() == p.leadingBlack && IsBlack(colour))
            ++p.leadingBlack;
        p.share.push_back(ShareOfChannel2(colour, one, two));
        p.code.push_back(MediaFixtures::ReadFrameCode(picture));
    }
    p.tones = ToneWindows(MediaDecoder::AudioPcm(path));
    return p;
}

// The operator's actions, in the programme's own time (the encoder's picture time stamps, ms).
struct Actions {
    uint32_t cutBefore = 0;  // the clock just before and just after the cut
    uint32_t cutAfter = 0;
    uint32_t dissolveStart = 0;
    uint32_t dissolveEnd = 0;  // the stamp of the first programme picture after the dissolve
};

// Clock readings compared across the 32-bit wrap.
bool Earlier(uint32_t a, uint32_t b)
{
    return int32_t(a - b) < 0;
}

// Each stretch of pictures from one channel shows that channel live: the source's frame numbers
// go forward at the pace of the programme's own time, never back and never ahead of it.
//
// On a busy machine a channel's pictures may reach the programme late and bunched (a file's
// decoder is slow to start while its sound runs from the start; a thread is held up): the
// programme shows at each of its ticks the newest picture it has, so it holds the last one while
// none comes and then goes on with the picture of its own time, leaving out those whose time has
// passed. Showing them late instead would put the picture behind its sound. So a step may be
// larger after a hold, but never larger than the programme time since the held picture first
// showed (plus the tolerance of a step without a hold).
void CheckLivePictures(const Programme& p, const std::vector<uint32_t>& encoded)
{
    size_t begin = p.leadingBlack;
    while (begin < p.share.size()) {
        const Shows shows = Classify(p.share[begin]);
        size_t end = begin + 1;
        while (end < p.share.size() && Classify(p.share[end]) == shows)
            ++end;
        if (shows != Shows::Blend && end - begin >= size_t(kSegmentFrames / 4)) {
            // The first picture of a stretch may still be the last one of a channel's old slot.
            const size_t first = begin + 1;
            const size_t last = end - 1;
            for (size_t k = first; k <= last; ++k) {
                ASSERT_GE(p.code[k], 0) << "picture " << k << " carries its frame number";
                if (k > first) {
                    EXPECT_GE(p.code[k], p.code[k - 1]) << "picture " << k;
                    size_t held = k - 1; // where the previous frame number first showed
                    while (held > first && p.code[held - 1] == p.code[k - 1])
                        --held;
                    const int ticks = int(std::lround(double(int32_t(encoded[k] - encoded[held])) / kFrameMs));
                    EXPECT_LE(p.code[k], p.code[held] + ticks + 2)
                        << "picture " << k << " steps further than the programme's time since picture " << held;
                }
            }
            const double elapsedFrames = double(int32_t(encoded[last] - encoded[first])) / kFrameMs;
            EXPECT_NEAR(p.code[last] - p.code[first], elapsedFrames, 3.0)
                << "pictures " << first << " to " << last << " play in real time";
        }
        begin = end;
    }
}

// Checks one file against the encoder's packets and the operator's actions.
void CheckProgramme(const char* what, const Programme& p, const std::vector<uint32_t>& encoded,
                    const Actions& actions)
{
    SCOPED_TRACE(what);
    const size_t n = p.share.size();

    ASSERT_EQ(p.videoPts.size(), n) << "every picture in the file decodes";
    ASSERT_GE(n, size_t(3 * kSegmentFrames));
    ASSERT_LE(n, encoded.size()) << "the file holds no picture the encoder did not make";

    // One time line: the file's picture times are the encoder's time stamps from the first key
    // packet on (the file starts with it), so nothing was lost, repeated or re-timed on the way.
    // A container that counts in whole frames rounds each time to its frame.
    for (size_t k = 1; k < n; ++k) {
        const double step = p.videoPts[k] - p.videoPts[k - 1];
        EXPECT_GT(step, 0) << "picture " << k;
        // A busy machine may delay the programme clock, but the programme never stalls.
        EXPECT_LT(step, kMaxStepMs / 1000.0) << "picture " << k;
        const double fileMs = (p.videoPts[k] - p.videoPts[0]) * 1000.0;
        const double encodedMs = double(int32_t(encoded[k] - encoded[0]));
        EXPECT_NEAR(fileMs, encodedMs, kFrameMs / 2 + 1) << "picture " << k;
    }
    // Sound runs without a gap from start to end (the programme mix starts before the first
    // picture, so the sound may start earlier).
    for (size_t k = 1; k < p.audioPts.size(); ++k)
        EXPECT_NEAR(p.audioPts[k] - p.audioPts[k - 1], 1024.0 / 48000.0, 0.002) << "audio packet " << k;
    EXPECT_LE(p.audioStart, p.videoPts.front() + kFrameMs / 1000.0);

    // The pictures: channel 1 until the cut, channel 2 from the cut on (a picture made while the
    // cut was being made may still show channel 1), then the dissolve back, then channel 1.
    EXPECT_LE(p.leadingBlack, size_t(kFps)) << "channel 1's first picture comes within a second";
    size_t k = p.leadingBlack;
    while (k < n && Earlier(encoded[k], actions.cutBefore)) {
        EXPECT_EQ(Classify(p.share[k]), Shows::One) << "picture " << k << " before the cut";
        ++k;
    }
    ASSERT_GE(k, size_t(kSegmentFrames / 2));
    while (k < n && !Earlier(actions.cutAfter, encoded[k]) && Classify(p.share[k]) == Shows::One)
        ++k;  // made while the cut was being made
    size_t lateOnes = 0;
    while (k < n && Classify(p.share[k]) == Shows::One) {
        ++lateOnes;
        ++k;
    }
    EXPECT_LE(lateOnes, 1u) << "channel 2 is on the programme within one picture of the cut";
    ASSERT_LT(k, n);
    const size_t cutAt = k;
    EXPECT_FALSE(Earlier(encoded[cutAt], actions.cutBefore));
    while (k < n && Earlier(encoded[k], actions.dissolveStart)) {
        EXPECT_EQ(Classify(p.share[k]), Shows::Two) << "picture " << k << " between the cut and the dissolve";
        ++k;
    }
    ASSERT_GE(k - cutAt, size_t(kSegmentFrames / 2));
    while (k < n && Classify(p.share[k]) == Shows::Two)
        ++k;
    const size_t blendAt = k;
    double previous = 1.0;
    while (k < n && Classify(p.share[k]) == Shows::Blend) {
        EXPECT_LE(p.share[k], previous + 0.05) << "the dissolve moves towards channel 1, picture " << k;
        previous = p.share[k];
        ++k;
    }
    const size_t blendFrames = k - blendAt;
    const size_t dissolveFrames = kDissolveMs / kFrameMs;
    EXPECT_GE(blendFrames, dissolveFrames * 6 / 10) << "the dissolve is drawn over its duration";
    EXPECT_LE(blendFrames, dissolveFrames + 2);
    // The picture that ends the dissolve is not sent: the buses are exchanged between the last
    // picture drawn with the dissolve (its last ones hardly differ from channel 1) and the next
    // one, and channel 1's own picture takes that slot, the first the programme mixer announces.
    const auto end = std::find(encoded.begin(), encoded.end(), actions.dissolveEnd);
    ASSERT_NE(end, encoded.end()) << "the first picture after the dissolve was encoded";
    const size_t backAt = size_t(end - encoded.begin());
    ASSERT_LT(backAt, n);
    ASSERT_GE(backAt, k);
    ASSERT_LT(backAt, k + 5) << "the dissolve ends within a few pictures of its last blended one";
    EXPECT_NEAR(p.videoPts[backAt] - p.videoPts[backAt - 1], kFrameMs / 1000.0, 0.0015)
        << "channel 1 comes in the slot after the last picture drawn with the dissolve";
    size_t ones = 0;
    for (; k < n; ++k) {
        EXPECT_EQ(Classify(p.share[k]), Shows::One) << "picture " << k << " after the dissolve";
        ++ones;
    }
    EXPECT_GE(ones, size_t(kSegmentFrames / 2));

    CheckLivePictures(p, encoded);

    // The tone follows the picture: it changes where the picture changes, within one picture.
    const double videoCut = p.videoPts[cutAt] - p.audioStart;
    const double audioCut = ToneChange(p.tones, 1, 2, 0.0);
    ASSERT_FALSE(std::isnan(audioCut)) << "the tone of channel 2 follows the cut";
    EXPECT_NEAR(audioCut, videoCut, kFrameMs / 1000.0) << "sound and picture switch together at the cut";
    const double lastDrawn = p.videoPts[backAt - 1] - p.audioStart;
    const double firstAfter = p.videoPts[backAt] - p.audioStart;
    const double audioBack = ToneChange(p.tones, 2, 1, audioCut);
    ASSERT_FALSE(std::isnan(audioBack)) << "the tone of channel 1 follows the dissolve";
    EXPECT_GE(audioBack, lastDrawn - kFrameMs / 1000.0) << "the sound switches when the dissolve ends";
    // The mix hears a channel kMixDelayMs after its sound was released, the picture's hold is up
    // to a frame, and the switch reaches the mix over the event bus.
    EXPECT_LE(audioBack, firstAfter + (kFrameMs + ZvAudioMixFilter::kMixDelayMs) / 1000.0)
        << "the sound switches when the dissolve ends";
}

TEST(EndToEndTest, CutAndDissolveReachThePushAndTheRecordingInStep)
{
    MediaFixtures media;
    MediaFixtures::VideoParams params;
    params.width = kWidth;
    params.height = kHeight;
    params.fps = kFps;
    params.seconds = 12;
    params.gop = kFps;
    params.toneHz = kTone1Hz;
    const QString file1 = media.Video(QStringLiteral("channel1.mp4"), params);
    params.toneHz = kTone2Hz;
    const QString file2 = media.Video(QStringLiteral("channel2.mp4"), params.Solid(QColor(30, 60, 220)));
    const Rgb one = MiddleColour(MediaDecoder::VideoFrame(file1, 0, kCheckSize));
    const Rgb two = MiddleColour(MediaDecoder::VideoFrame(file2, 0, kCheckSize));

    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::TempFolder recordings(QStringLiteral("zv-e2e"));

    PacketLog packets;
    FrameTap encoderTap([&packets](const ZvFrameHolder& packet) { packets.Add(packet); });
    GraphSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = kFps;
    settings.videoBitRate = 1500000;
    ProductionGraph graph(settings);
    graph.AddFileChannel(1, file1);
    graph.AddFileChannel(2, file2);
    graph.SetRoles(1, 2);

    graph.AddEncoderTap(&encoderTap);
    ZvRecOutFilter* recording = graph.StartRecording(recordings.Path());
    graph.StartPush(nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("e2e")));
    graph.ConnectEncoder();
    graph.StartSources();
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("e2e"), kWaitMs));

    Actions actions;
    ASSERT_TRUE(WaitFor([&] { return packets.Count() >= size_t(kSegmentFrames); }, kWaitMs));
    actions.cutBefore = platform::timeGetTime();
    graph.CutToProgramme(2);
    actions.cutAfter = platform::timeGetTime();
    EXPECT_EQ(graph.Config()->m_iPGMIndex.load(), 2);
    EXPECT_EQ(graph.Config()->m_iPVMIndex.load(), 1);

    const size_t afterCut = packets.Count();
    ASSERT_TRUE(WaitFor([&] { return packets.Count() >= afterCut + kSegmentFrames; }, kWaitMs));
    std::atomic<bool> ended{false};
    std::atomic<uint32_t> dissolveEnd{0};
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::InputAutoCutEnd, &context, [&] { ended = true; });
    QObject::connect(graph.ProgrammeMixer(), &ZVPGMFilter::ProgrammePictureChanged, &context,
                     [&](qint64 channel, quint32 at) {
                         if (channel == 1)
                             dissolveEnd = at;
                     },
                     Qt::DirectConnection);
    actions.dissolveStart = platform::timeGetTime();
    graph.AutoCut(kDissolveMs, 4, 3);  // cross-fade
    ASSERT_TRUE(WaitFor([&] { return ended.load(); }, kWaitMs)) << "the programme mixer ends the dissolve";
    EXPECT_EQ(graph.Config()->m_iPGMIndex.load(), 1);
    EXPECT_EQ(graph.Config()->m_iPVMIndex.load(), 2);
    actions.dissolveEnd = dissolveEnd.load();
    const size_t afterDissolve = packets.Count();
    ASSERT_TRUE(WaitFor([&] { return packets.Count() >= afterDissolve + kSegmentFrames; }, kWaitMs));

    const QStringList files = [&] {
        EXPECT_TRUE(graph.StopOutputs()) << "the shared encoder did not hand on what it was fed";
        return recording->RecordedFiles();
    }();
    ASSERT_TRUE(nginx.WaitForIdle(QStringLiteral("live"), QStringLiteral("e2e"), kWaitMs));
    graph.Shutdown();
    ASSERT_EQ(files.size(), 1);
    const QStringList pushed = nginx.RecordedFiles(QStringLiteral("live"));
    ASSERT_EQ(pushed.size(), 1);

    const std::vector<uint32_t> encoded = packets.Video();
    CheckProgramme("recording", ReadProgramme(files.front(), one, two), encoded, actions);
    CheckProgramme("live push", ReadProgramme(pushed.front(), one, two), encoded, actions);
}

// The programme picture's middle row, as the programme mixer sends it (its send thread).
class RowLog {
public:
    void Add(const ZvFrameHolder& picture)
    {
        if (picture->m_iMediaType != ZV_MEDIA_VIDEO || !picture->m_pData)
            return;
        const int y = picture->m_iHeight / 2;
        const uint8_t* row = picture->m_pData + size_t(y) * size_t(picture->m_iWidth) * 4;
        std::vector<int> side(size_t(picture->m_iWidth));
        for (int x = 0; x < picture->m_iWidth; ++x) {
            const int b = row[4 * x], r = row[4 * x + 2];
            side[size_t(x)] = b > r + 60 ? 2 : r > b + 60 ? 1 : 0; // channel 2 blue, channel 1 red
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_rows.push_back(std::move(side));
    }
    std::vector<std::vector<int>> Take()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<std::vector<int>> rows;
        rows.swap(m_rows);
        return rows;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_rows.size();
    }

private:
    std::mutex m_mutex;
    std::vector<std::vector<int>> m_rows;
};

// Where a row changes from channel 2 to channel 1: the first column of channel 1 when every
// column before it shows channel 2 and every column from it channel 1; -1 when the row is not
// split that way.
int SplitColumn(const std::vector<int>& row)
{
    size_t k = 0;
    while (k < row.size() && row[k] == 2)
        ++k;
    const size_t split = k;
    while (k < row.size() && row[k] == 1)
        ++k;
    return k == row.size() ? int(split) : -1;
}

TEST(EndToEndTest, AWipeSplitsTheProgrammeBetweenTwoChannelsAsItsVariantSays)
{
    MediaFixtures media;
    MediaFixtures::VideoParams params;
    params.width = kWidth;
    params.height = kHeight;
    params.fps = kFps;
    params.seconds = 10;
    params.toneHz = kTone1Hz;
    const QString red = media.Video(QStringLiteral("red.mp4"), params.Solid(QColor(220, 30, 30)));
    params.toneHz = kTone2Hz;
    const QString blue = media.Video(QStringLiteral("blue.mp4"), params.Solid(QColor(30, 30, 220)));

    // Outlive the graph that delivers to them.
    RowLog rows;
    FrameTap programmeTap([&rows](const ZvFrameHolder& picture) { rows.Add(picture); });
    std::atomic<int> previewBusPictures{0};
    FrameTap previewTap([&previewBusPictures](const ZvFrameHolder& picture) {
        if (picture->m_iMediaType == ZV_MEDIA_VIDEO && picture->m_llChannel == 5)
            ++previewBusPictures;
    });
    GraphSettings settings;
    settings.width = kWidth;
    settings.height = kHeight;
    settings.fps = kFps;
    ProductionGraph graph(settings);
    graph.AddFileChannel(1, red);
    graph.AddFileChannel(2, blue);
    graph.SetRoles(1, 2);
    graph.ProgrammeMixer()->AddNext(&programmeTap);
    graph.PreviewHost()->Player()->AddNext(&previewTap);
    graph.StartSources();

    // Both buses run: the programme shows channel 1, the preview bus carries channel 2.
    ASSERT_TRUE(WaitFor([&] { return rows.Count() >= 10 && previewBusPictures.load() >= 10; }, kWaitMs));
    // The programme is black until channel 1's first picture comes (it never waits for a source).
    const std::vector<std::vector<int>> before = rows.Take();
    size_t first = 0;
    while (first < before.size() && std::all_of(before[first].begin(), before[first].end(), [](int c) { return c == 0; }))
        ++first;
    ASSERT_LT(first, before.size()) << "channel 1's first picture";
    for (size_t k = first; k < before.size(); ++k)
        ASSERT_EQ(SplitColumn(before[k]), 0) << "channel 1 alone before the wipe";

    // A wipe from the left edge (wipe variant 1): channel 2 is uncovered from the left.
    std::atomic<bool> ended{false};
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::InputAutoCutEnd, &context, [&] { ended = true; });
    graph.AutoCut(2000, 3, 1);
    ASSERT_TRUE(WaitFor([&] { return ended.load(); }, kWaitMs)) << "the programme mixer ends the wipe";
    EXPECT_EQ(graph.Config()->m_iPGMIndex.load(), 2);
    EXPECT_EQ(graph.Config()->m_iPVMIndex.load(), 1);
    const std::vector<std::vector<int>> during = rows.Take();

    int previous = 0;
    int middle = 0; // pictures grabbed with the split well inside the picture
    for (size_t k = 0; k < during.size(); ++k) {
        const int split = SplitColumn(during[k]);
        ASSERT_GE(split, 0) << "picture " << k << " is channel 2 on the left, channel 1 on the right";
        EXPECT_GE(split, previous) << "the wipe moves to the right, picture " << k;
        previous = split;
        if (split > kWidth / 5 && split < kWidth * 4 / 5)
            ++middle;
    }
    EXPECT_GE(middle, 10) << "the wipe is drawn over its duration";

    // After the wipe the programme is channel 2.
    ASSERT_TRUE(WaitFor([&] { return rows.Count() >= 10; }, kWaitMs));
    for (const auto& row : rows.Take())
        EXPECT_EQ(SplitColumn(row), kWidth) << "channel 2 alone after the wipe";
    graph.Shutdown();
}

} // namespace
