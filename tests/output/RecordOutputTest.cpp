// Container recordings: real encoder packets into ZvRecOutFilter, the files read back by ffprobe
// and decoded by ffmpeg.
#include "RecordTestMedia.h"

#include "core/EventManager.h"
#include "core/events/OutputEvents.h"
#include "encoder/FaacEncoder.h"
#include "encoder/ZvX264EncoderFilter.h"
#include "output/ZvRecOutFilter.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

namespace {

using rectest::ClipOptions;

constexpr int kClipPictures = 100;  // 4 s at 25 fps, a key picture every 25

const std::vector<ZvFrameHolder>& Clip()
{
    static const std::vector<ZvFrameHolder> clip = rectest::EncodeClip(ClipOptions(), kClipPictures);
    return clip;
}

// Index of the first key picture at or after picture `from` in the clip.
int KeyPictureFrom(int from)
{
    int video = 0;
    for (const ZvFrameHolder& p : Clip()) {
        if (p->m_iMediaType != ZV_MEDIA_VIDEO)
            continue;
        if (video >= from && p->m_bKeyFrame)
            return video;
        ++video;
    }
    return -1;
}

// Index of the first picture after picture 0 that is not a key picture.
int FirstDependentPicture()
{
    int video = 0;
    for (const ZvFrameHolder& p : Clip()) {
        if (p->m_iMediaType != ZV_MEDIA_VIDEO)
            continue;
        if (video > 0 && !p->m_bKeyFrame)
            return video;
        ++video;
    }
    return -1;
}

// Time stamp of picture `index` / of the last sound packet in the clip, ms.
int64_t PictureTs(int index)
{
    int video = 0;
    for (const ZvFrameHolder& p : Clip())
        if (p->m_iMediaType == ZV_MEDIA_VIDEO && video++ == index)
            return p->m_uiTimestamp;
    return -1;
}

int64_t LastSoundTs()
{
    int64_t last = -1;
    for (const ZvFrameHolder& p : Clip())
        if (p->m_iMediaType == ZV_MEDIA_AUDIO)
            last = std::max<int64_t>(last, p->m_uiTimestamp);
    return last;
}

uint64_t ClipBytes()
{
    uint64_t bytes = 0;
    for (const ZvFrameHolder& p : Clip())
        bytes += uint64_t(p->m_iLength);
    return bytes;
}

// Starts the recorder, hands it the packets, waits until it has written all it can and stops it.
void Record(ZvRecOutFilter& rec, const std::vector<ZvFrameHolder>& packets)
{
    ASSERT_EQ(rec.Start(), 0);
    for (ZvFrameHolder p : packets)
        rec.InputData(p);
    ASSERT_TRUE(zvtest::WaitFor([&] { return rec.IsWaitingForPackets(); }, 60000));
    rec.Stop();
}

QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The four-letter types of an MP4 file's top-level boxes, in file order.
QStringList TopLevelBoxes(const QString& path)
{
    const QByteArray data = ReadAll(path);
    QStringList boxes;
    qint64 at = 0;
    while (at + 8 <= data.size()) {
        const auto* p = reinterpret_cast<const uint8_t*>(data.constData() + at);
        quint64 size = (quint64(p[0]) << 24) | (quint64(p[1]) << 16) | (quint64(p[2]) << 8) | p[3];
        if (size == 1 && at + 16 <= data.size()) {
            size = 0;
            for (int i = 8; i < 16; ++i)
                size = (size << 8) | p[i];
        }
        boxes << QString::fromLatin1(data.mid(at + 4, 4));
        if (size < 8)
            break;
        at += qint64(size);
    }
    return boxes;
}

QVector<double> Pts(const QVector<zvtest::FfprobeReader::Packet>& packets)
{
    QVector<double> pts;
    for (const auto& p : packets)
        pts.append(p.pts);
    return pts;
}

// The largest step between consecutive time stamps, and where it ends.
double LargestStep(const QVector<double>& pts, int* at = nullptr)
{
    double largest = 0;
    for (int i = 1; i < pts.size(); ++i) {
        if (pts[i] - pts[i - 1] > largest) {
            largest = pts[i] - pts[i - 1];
            if (at)
                *at = i;
        }
    }
    return largest;
}

ZvRecOutFilter* NewRecorder(const QString& folder, int format = ZvRecOutFilter::kMp4,
                            const ClipOptions& o = ClipOptions())
{
    auto* rec = new ZvRecOutFilter(1, rectest::VideoParam(o), rectest::AudioParam(o), folder, 0, format);
    rec->SetName("mp4", 1);
    return rec;
}

// Records `packets` into one MP4 file, which must decode clean: the times (s) of its sound
// packets and of its pictures.
void RecordOneFile(const std::vector<ZvFrameHolder>& packets, QVector<double>& audio, QVector<double>& video)
{
    zvtest::TempFolder folder;
    std::unique_ptr<ZvRecOutFilter> rec(NewRecorder(folder.Path()));
    Record(*rec, packets);
    const QStringList files = rec->RecordedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(rectest::DecodeErrors(files[0]), QString());
    zvtest::FfprobeReader::Options options;
    options.packets = true;
    zvtest::FfprobeReader probe(files[0], options);
    audio = Pts(probe.Packets("audio"));
    video = Pts(probe.Packets("video"));
}

// ---------------------------------------------------------------------------------------------
// Every container the recorder offers holds a clean, complete recording.
// ---------------------------------------------------------------------------------------------

struct ContainerCase {
    int format;
    const char* extension;
    const char* probedFormat;
};

// Keeps the listed test names free of the case's bytes.
void PrintTo(const ContainerCase& c, std::ostream* os)
{
    *os << c.extension;
}

class RecordContainerTest : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(RecordContainerTest, RecordsPicturesAndSoundInStepAndDecodesClean)
{
    const ContainerCase& c = GetParam();
    zvtest::TempFolder folder;
    std::unique_ptr<ZvRecOutFilter> rec(NewRecorder(folder.Path(), c.format));
    Record(*rec, Clip());

    const QStringList files = rec->RecordedFiles();
    ASSERT_EQ(files.size(), 1);
    const QFileInfo info(files[0]);
    EXPECT_EQ(info.absolutePath(), QFileInfo(folder.Path()).absoluteFilePath());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}-1\\%1$").arg(c.extension)).match(info.fileName()).hasMatch())
        << info.fileName().toStdString();
    EXPECT_EQ(rectest::DecodeErrors(files[0]), QString());

    zvtest::FfprobeReader::Options options;
    options.packets = true;
    zvtest::FfprobeReader probe(files[0], options);
    EXPECT_TRUE(probe.FormatName().contains(QLatin1String(c.probedFormat))) << probe.FormatName().toStdString();
    EXPECT_EQ(probe.Video().codec, "h264");
    EXPECT_EQ(probe.Video().width, 320);
    EXPECT_EQ(probe.Video().height, 240);
    EXPECT_EQ(probe.Audio().codec, "aac");
    EXPECT_EQ(probe.Audio().sampleRate, 48000);
    EXPECT_EQ(probe.Audio().channels, 2);

    const auto video = probe.Packets("video");
    const auto audio = probe.Packets("audio");
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(audio.isEmpty());
    EXPECT_TRUE(video[0].key);
    EXPECT_EQ(video.size(), rec->WrittenVideoPackets());
    EXPECT_GE(video.size(), kClipPictures - 3);
    // Sound and picture cover the same time.
    EXPECT_NEAR(audio.first().pts, video.first().pts, 0.05);
    EXPECT_NEAR(audio.last().pts, video.last().pts, 0.1);

    // Stopped cleanly, the file says exactly how long it plays.
    EXPECT_NEAR(probe.Duration(), video.size() / 25.0, 0.045);

    const QVector<int> codes = rectest::FrameCodes(files[0]);
    EXPECT_TRUE(rectest::Consecutive(codes));
    EXPECT_EQ(codes.value(0), 0);
    EXPECT_EQ(codes.size(), video.size());

    if (c.format == ZvRecOutFilter::kMp4) {
        // Fragmented: the movie header first, one fragment per key picture, the index last.
        const QStringList boxes = TopLevelBoxes(files[0]);
        ASSERT_GE(boxes.size(), 4);
        EXPECT_EQ(boxes.mid(0, 2), (QStringList{"ftyp", "moov"}));
        EXPECT_EQ(boxes.last(), "mfra");
        const int keys = int(std::count_if(video.begin(), video.end(), [](const auto& p) { return p.key; }));
        EXPECT_EQ(boxes.count("moof"), keys);
        EXPECT_EQ(boxes.count("mdat"), keys);
        EXPECT_EQ(boxes.count("moov"), 1);
    }

    const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(files[0]);
    EXPECT_GT(pcm.size(), 48000 * 4 * 3);
    const double at1k = zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000);
    EXPECT_GT(at1k, 0.15);
    EXPECT_GT(at1k, 10 * zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 440));
}

// Stop comes while the writer is still behind (the whole clip handed over at once, Stop straight
// after, as on a machine too busy for the writer to keep up): the file still holds every picture
// handed over before it, in order, and the sound up to the last of them.
TEST_P(RecordContainerTest, StopWritesEverythingHandedOverBeforeIt)
{
    const ContainerCase& c = GetParam();
    zvtest::TempFolder folder;
    std::unique_ptr<ZvRecOutFilter> rec(NewRecorder(folder.Path(), c.format));
    ASSERT_EQ(rec->Start(), 0);
    for (ZvFrameHolder p : Clip())
        rec->InputData(p);
    rec->Stop();

    const QStringList files = rec->RecordedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(rectest::DecodeErrors(files[0]), QString());
    EXPECT_EQ(rec->WrittenVideoPackets(), kClipPictures);
    const QVector<int> codes = rectest::FrameCodes(files[0]);
    EXPECT_EQ(codes.size(), kClipPictures);
    EXPECT_TRUE(rectest::Consecutive(codes));
    EXPECT_EQ(codes.value(0), 0);
    zvtest::FfprobeReader::Options options;
    options.packets = true;
    zvtest::FfprobeReader probe(files[0], options);
    const auto audio = probe.Packets("audio");
    const auto video = probe.Packets("video");
    ASSERT_FALSE(audio.isEmpty());
    ASSERT_FALSE(video.isEmpty());
    EXPECT_NEAR(audio.last().pts, video.last().pts, 0.1) << "the sound ends with the pictures";
}

INSTANTIATE_TEST_SUITE_P(Record, RecordContainerTest,
                         ::testing::Values(ContainerCase{ZvRecOutFilter::kMp4, ".mp4", "mp4"},
                                           ContainerCase{ZvRecOutFilter::kFlv, ".flv", "flv"},
                                           ContainerCase{ZvRecOutFilter::kMatroska, ".mkv", "matroska"},
                                           ContainerCase{ZvRecOutFilter::kMpegTs, ".ts", "mpegts"}),
                         [](const ::testing::TestParamInfo<ContainerCase>& info) {
                             return std::string(info.param.extension + 1);
                         });

// ---------------------------------------------------------------------------------------------
// The recording runs behind a live encoder filter and announces itself.
// ---------------------------------------------------------------------------------------------

TEST(RecordOutputTest, RecordsBehindALiveEncoderAndAnnouncesTheRecording)
{
    zvtest::TempFolder folder;
    const ClipOptions o;
    ZvX264EncoderFilter encoder(rectest::VideoParam(o), rectest::AudioParam(o));
    zvtest::PacketSink pacer;
    encoder.SetName("encode-recordlive", 1);
    ASSERT_EQ(encoder.Start(), 0);

    QObject receiver;
    QVector<OutputEvents::MP4EncodeInfo> announced;
    QObject::connect(EventManager::instance(), &EventManager::inputMP4EncodeInfo, &receiver,
                     [&](const OutputEvents::MP4EncodeInfo& info) { announced.append(info); });

    ZvRecOutFilter rec(3, rectest::VideoParam(o), rectest::AudioParam(o), folder.Path(), 2, ZvRecOutFilter::kMp4);
    rec.SetName("mp4", 3);
    ASSERT_EQ(rec.Start(), 0);
    ASSERT_EQ(announced.size(), 1);
    EXPECT_EQ(announced[0].index, 2);
    EXPECT_EQ(announced[0].width, 320);
    EXPECT_EQ(announced[0].height, 240);
    EXPECT_EQ(announced[0].path, folder.Path());

    encoder.AddNext(&rec);  // the recorder first: once the pacer has a packet, so has the recorder
    encoder.AddNext(&pacer);
    rectest::EncoderFeeder(encoder, pacer, o).FeedUntil(75);
    ASSERT_TRUE(zvtest::WaitFor([&] { return rec.IsWaitingForPackets(); }, 60000));
    encoder.RemoveNext(&rec);
    rec.Stop();
    encoder.Stop();

    const QStringList files = rec.RecordedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(rectest::DecodeErrors(files[0]), QString());
    const QVector<int> codes = rectest::FrameCodes(files[0]);
    EXPECT_TRUE(rectest::Consecutive(codes));
    EXPECT_EQ(codes.value(0), 0);
    EXPECT_GE(codes.size(), 72);
    const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(files[0]);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.15);
}

// ---------------------------------------------------------------------------------------------
// A recording begins at a key picture.
// ---------------------------------------------------------------------------------------------

TEST(RecordOutputTest, JoiningMidwayStartsAtTheNextKeyPictureWithTheSoundFromThere)
{
    zvtest::TempFolder folder;
    std::unique_ptr<ZvRecOutFilter> rec(NewRecorder(folder.Path()));
    const int start = FirstDependentPicture();
    const int key = KeyPictureFrom(start);
    ASSERT_GT(start, 0);
    ASSERT_GT(key, start);
    Record(*rec, rectest::FromVideo(Clip(), start));  // pictures start .. key - 1 cannot start a file

    const QStringList files = rec->RecordedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(rectest::DecodeErrors(files[0]), QString());
    const QVector<int> codes = rectest::FrameCodes(files[0]);
    EXPECT_EQ(codes.value(0), key);
    EXPECT_TRUE(rectest::Consecutive(codes));

    zvtest::FfprobeReader::Options options;
    options.packets = true;
    zvtest::FfprobeReader probe(files[0], options);
    const auto video = probe.Packets("video");
    const auto audio = probe.Packets("audio");
    ASSERT_FALSE(video.isEmpty());
    ASSERT_FALSE(audio.isEmpty());
    EXPECT_TRUE(video[0].key);
    // No sound from before the key picture (one AAC frame may start just ahead of it).
    EXPECT_NEAR(audio.first().pts, video.first().pts, 0.045);
    EXPECT_NEAR(audio.last().pts - audio.first().pts, (LastSoundTs() - PictureTs(key)) / 1000.0, 0.05);
}

// ---------------------------------------------------------------------------------------------
// Files are split at key pictures once full.
// ---------------------------------------------------------------------------------------------

TEST(RecordOutputTest, SplitsAtAKeyPictureOnceTheFileIsFull)
{
    zvtest::TempFolder folder;
    std::unique_ptr<ZvRecOutFilter> rec(NewRecorder(folder.Path()));
    const uint64_t splitSize = ClipBytes() * 2 / 7;  // about a second of the clip
    rec->SetSplitSizeForTesting(splitSize);
    Record(*rec, Clip());

    const QStringList files = rec->RecordedFiles();
    ASSERT_GE(files.size(), 2);
    QVector<int> allCodes;
    for (int i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].toStdString());
        EXPECT_TRUE(QFileInfo(files[i]).fileName().endsWith(QStringLiteral("-%1.mp4").arg(i + 1)));
        if (i + 1 < files.size()) {
            EXPECT_GE(uint64_t(QFileInfo(files[i]).size()), splitSize);
        }
        EXPECT_EQ(rectest::DecodeErrors(files[i]), QString());
        zvtest::FfprobeReader::Options options;
        options.packets = true;
        zvtest::FfprobeReader probe(files[i], options);
        const auto video = probe.Packets("video");
        ASSERT_FALSE(video.isEmpty());
        EXPECT_TRUE(video[0].key);
        EXPECT_LT(probe.Video().startTime, 0.1);  // each file's time starts near 0
        EXPECT_LT(probe.Audio().startTime, 0.1);
        const QVector<int> codes = rectest::FrameCodes(files[i]);
        EXPECT_EQ(KeyPictureFrom(codes.value(0)), codes.value(0));
        allCodes += codes;
    }
    // Nothing lost or repeated at the splits.
    EXPECT_TRUE(rectest::Consecutive(allCodes));
    EXPECT_EQ(allCodes.value(0), 0);
    EXPECT_EQ(allCodes.size(), rec->WrittenVideoPackets());
}

// ---------------------------------------------------------------------------------------------
// Jumps of the video time stamps.
// ---------------------------------------------------------------------------------------------

TEST(RecordOutputTest, VideoTimeJumpsKeepTheSoundInStep)
{
    const double aacFrame = 1024.0 / 48000;
    struct Case {
        const char* name;
        int64_t step;         // video time stamp step at picture 50 (normally 40 ms)
        double soundShift;    // expected shift of the sound in the file, s
        double pictureGap;    // expected largest picture step in the file, s (< 0: not checked)
    };
    // Both the pictures and the sound from picture 50 on are stamped step - 40 ms later: the
    // sound moves with its own stamps, whatever the step.
    const Case cases[] = {
        {"a step of 2000 ms", 2000, 1.960, 2.000},
        {"a step of 2001 ms", 2001, 1.961, 2.001},
        {"a step back of 3000 ms continues the file", -3000, 0.0, 0.04},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QVector<double> audio, video;
        ASSERT_NO_FATAL_FAILURE(RecordOneFile(rectest::Restamp(Clip(), 50, c.step - 40), audio, video));
        int audioAt = 0;
        EXPECT_NEAR(LargestStep(audio, &audioAt) - aacFrame, c.soundShift, 0.03);
        if (c.pictureGap > 0) {
            int videoAt = 0;
            EXPECT_NEAR(LargestStep(video, &videoAt), c.pictureGap, 0.002);
            EXPECT_GE(video.size(), kClipPictures - 3);
            // After the jump picture and sound start together again.
            if (c.soundShift > 0) {
                EXPECT_NEAR(audio.value(audioAt), video.value(videoAt), 0.05);
            }
        }
    }
}

// Sound lost before the encoder (a busy machine, blocks a cut cleared): the encoder's sound stamps
// move on past the loss while the pictures keep their cadence. The recording follows the stamps,
// as the push does, leaving a gap in its sound; counting the samples on from before the loss set
// every later sound early by what was lost, for the rest of the file.
TEST(RecordOutputTest, SoundLostBeforeTheEncoderLeavesAGapAndTheLaterSoundInStep)
{
    const double aacFrame = 1024.0 / 48000;
    const int64_t lostFrom = PictureTs(50);
    constexpr int64_t kLostMs = 300;
    std::vector<ZvFrameHolder> packets;
    std::vector<int64_t> soundStamps;
    for (const ZvFrameHolder& p : Clip()) {
        const int64_t ts = p->m_uiTimestamp;
        if (p->m_iMediaType == ZV_MEDIA_AUDIO) {
            if (ts >= lostFrom && ts < lostFrom + kLostMs)
                continue;
            soundStamps.push_back(ts);
        }
        packets.push_back(p);
    }
    QVector<double> audio, video;
    ASSERT_NO_FATAL_FAILURE(RecordOneFile(packets, audio, video));
    ASSERT_FALSE(video.isEmpty());
    ASSERT_GE(audio.size(), int(soundStamps.size()) - 5);
    EXPECT_NEAR(LargestStep(audio) - aacFrame, kLostMs / 1000.0, 0.025) << "the gap of the lost sound";
    // Every sound packet sits where its stamp says against the first picture, before and after.
    for (int j = 0; j < audio.size() && j < int(soundStamps.size()); ++j) {
        const double stamped = double(soundStamps[size_t(j)] - PictureTs(0)) / 1000.0;
        ASSERT_NEAR(audio[j] - video.first(), stamped, 0.003) << "sound packet " << j;
    }
}

// ---------------------------------------------------------------------------------------------
// File names: the next free one, never an existing file.
// ---------------------------------------------------------------------------------------------

TEST(RecordOutputTest, CreateNextFileTakesTheNextFreeName)
{
    struct Case {
        const char* name;
        QStringList existing;   // files (or, with a leading '@', dangling links) made first
        int counter;
        QString expected;       // file name, empty: no file
        int counterAfter;
    };
    const Case cases[] = {
        {"a free name", {}, 1, "20240102030405-1.mp4", 2},
        {"the recorder's own next number", {}, 4, "20240102030405-4.mp4", 5},
        {"taken by another recorder", {"20240102030405-1.mp4"}, 1, "20240102030405-2.mp4", 3},
        {"several taken", {"20240102030405-1.mp4", "20240102030405-2.mp4"}, 1, "20240102030405-3.mp4", 4},
        {"a dangling link is taken too", {"@20240102030405-1.mp4"}, 1, "20240102030405-2.mp4", 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempFolder folder;
        for (const QString& name : c.existing) {
            if (name.startsWith('@')) {
                ASSERT_TRUE(QFile::link(folder.FilePath("gone"), folder.FilePath(name.mid(1))));
            } else {
                QFile f(folder.FilePath(name));
                ASSERT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("keep");
            }
        }
        int counter = c.counter;
        const QString path = ZvRecOutFilter::CreateNextFile(folder.Path(), "20240102030405", ".mp4", counter);
        EXPECT_EQ(path, folder.Path() + "/" + c.expected);
        EXPECT_EQ(counter, c.counterAfter);
        for (const QString& name : c.existing) {
            if (!name.startsWith('@'))
                EXPECT_EQ(ReadAll(folder.FilePath(name)), QByteArray("keep"));
        }
    }

    int counter = 1;
    EXPECT_EQ(ZvRecOutFilter::CreateNextFile("/nonexistent-folder/x", "20240102030405", ".mp4", counter), QString());
}

TEST(RecordOutputTest, RecordersStartedInTheSameSecondNeverOverwriteEachOther)
{
    zvtest::TempFolder folder;
    // Files another recorder made this second and the next ones.
    QStringList others;
    const QDateTime now = QDateTime::currentDateTime();
    for (int s = 0; s < 4; ++s) {
        const QString path = folder.FilePath(now.addSecs(s).toString("yyyyMMddHHmmss") + "-1.mp4");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("another recording");
        others << path;
    }

    const auto packets = rectest::FromVideo(Clip(), 0);
    const std::vector<ZvFrameHolder> head(packets.begin(), packets.begin() + packets.size() / 2);
    QStringList ours;
    for (int run = 0; run < 2; ++run) {
        std::unique_ptr<ZvRecOutFilter> rec(NewRecorder(folder.Path()));
        Record(*rec, head);
        ASSERT_EQ(rec->RecordedFiles().size(), 1);
        ours << rec->RecordedFiles();
    }
    EXPECT_NE(ours[0], ours[1]);
    for (const QString& path : ours) {
        EXPECT_FALSE(others.contains(path));
        EXPECT_EQ(rectest::DecodeErrors(path), QString());
    }
    for (const QString& path : others)
        EXPECT_EQ(ReadAll(path), QByteArray("another recording"));
}

// ---------------------------------------------------------------------------------------------
// ADTS frames of any size are read back whole.
// ---------------------------------------------------------------------------------------------

TEST(RecordOutputTest, LargeAacFramesAreRecordedWhole)
{
    // Six channels of noise at a high rate: many ADTS frames beyond 2048 bytes.
    ClipOptions o;
    o.channels = 6;
    o.audioBitRate = 1600000;
    FaacEncoder aac;
    ASSERT_TRUE(aac.open(o.sampleRate, o.channels, o.audioBitRate));
    std::mt19937 random(3);
    std::vector<int16_t> noise(size_t(1024) * o.channels);
    EncodedAudioFrameList frames;
    for (int block = 0; block < 4 * 48000 / 1024; ++block) {
        for (auto& s : noise)
            s = int16_t(int(random() % 40000) - 20000);
        aac.encode(reinterpret_cast<const uint8_t*>(noise.data()), int32_t(noise.size() * 2), frames);
    }
    int large = 0;
    for (const auto& f : frames)
        large += f->length >= 2048;
    ASSERT_GT(large, 20);

    // The clip's pictures, each followed by the sound due by it, as the encoder filter sends.
    std::vector<ZvFrameHolder> packets;
    auto next = frames.begin();
    int64_t unit = 0;
    int fed = 0;
    for (const ZvFrameHolder& p : Clip()) {
        if (p->m_iMediaType != ZV_MEDIA_VIDEO)
            continue;
        packets.push_back(p);
        for (; next != frames.end(); ++next, ++unit) {
            const uint32_t ts = o.firstTs + uint32_t(unit * 1024 * 1000 / o.sampleRate);
            if (ts > p->m_uiTimestamp)
                break;
            ZvFrameHolder a = CreateFrameHolder();
            a->m_iMediaType = ZV_MEDIA_AUDIO;
            a->m_uiTimestamp = ts;
            a->m_iAudioChannels = 2;
            a->m_iSampleRate = o.sampleRate;
            a->AllocData((*next)->length);
            memcpy(a->m_pData, (*next)->data, size_t((*next)->length));
            packets.push_back(a);
            ++fed;
        }
    }

    zvtest::TempFolder folder;
    std::unique_ptr<ZvRecOutFilter> rec(NewRecorder(folder.Path(), ZvRecOutFilter::kMp4, o));
    Record(*rec, packets);
    EXPECT_GE(rec->WrittenAudioPackets(), fed - 2);
    EXPECT_GE(rec->WrittenVideoPackets(), kClipPictures - 3);
    const QStringList files = rec->RecordedFiles();
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(rectest::DecodeErrors(files[0]), QString());
    EXPECT_EQ(zvtest::FfprobeReader(files[0]).Audio().channels, 6);
}

// ---------------------------------------------------------------------------------------------
// Stream modes and containers that cannot be made.
// ---------------------------------------------------------------------------------------------

TEST(RecordOutputTest, StreamsFollowTheParameters)
{
    struct Case {
        const char* name;
        int width;
        int sampleRate;
        int format;
        int startResult;
        int mode;
        bool video;
        bool audio;
    };
    const Case cases[] = {
        {"audio and video", 320, 48000, ZvRecOutFilter::kMp4, 0, ZvRecOutFilter::kAudioVideo, true, true},
        {"no sample rate: video only", 320, 0, ZvRecOutFilter::kMp4, 0, ZvRecOutFilter::kVideoOnly, true, false},
        {"no width: audio only", 0, 48000, ZvRecOutFilter::kMatroska, 0, ZvRecOutFilter::kAudioOnly, false, true},
        {"neither", 0, 0, ZvRecOutFilter::kMp4, -1, ZvRecOutFilter::kNothing, false, false},
        {"unknown container", 320, 48000, 9, -1, ZvRecOutFilter::kAudioVideo, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zvtest::TempFolder folder;
        ClipOptions o;
        o.width = c.width;
        o.sampleRate = c.sampleRate;
        ZvRecOutFilter rec(1, rectest::VideoParam(o), rectest::AudioParam(o), folder.Path(), 0, c.format);
        rec.SetName("mp4", 1);
        EXPECT_EQ(rec.GetStreamMode(), c.mode);
        if (c.startResult != 0) {
            EXPECT_EQ(rec.Start(), c.startResult);
            EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
            continue;
        }
        Record(rec, Clip());
        const QStringList files = rec.RecordedFiles();
        ASSERT_EQ(files.size(), 1);
        EXPECT_EQ(rectest::DecodeErrors(files[0]), QString());
        zvtest::FfprobeReader probe(files[0]);
        EXPECT_EQ(probe.Video().Exists(), c.video);
        EXPECT_EQ(probe.Audio().Exists(), c.audio);
        if (c.video) {
            EXPECT_TRUE(rectest::Consecutive(rectest::FrameCodes(files[0])));
        }
        if (c.audio) {
            const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(files[0]);
            EXPECT_GT(pcm.size(), 48000 * 4 * 3);
            EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.15);
        }
    }
}

TEST(RecordOutputTest, AStoppedRecorderTakesNoMorePacketsAndLeavesNoEmptyFile)
{
    zvtest::TempFolder folder;
    std::unique_ptr<ZvRecOutFilter> rec(NewRecorder(folder.Path()));
    ASSERT_EQ(rec->Start(), 0);
    EXPECT_EQ(rec->Start(), -1);  // a recorder is started once
    rec->Stop();                  // before any key picture: nothing was recorded
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files | QDir::NoDotAndDotDot).isEmpty());
    for (ZvFrameHolder p : Clip())
        EXPECT_EQ(rec->InputData(p), 0);
    EXPECT_FALSE(rec->IsWriting());
    EXPECT_EQ(rec->WrittenVideoPackets(), 0);
}

} // namespace
