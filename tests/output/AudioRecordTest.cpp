// Audio recordings: PCM tones into ZvAACFilter and ZvMp3Filter, the files decoded by ffmpeg.
#include "RecordTestMedia.h"

#include "output/ZvAACFilter.h"
#include "output/ZvAudioRecordPath.h"
#include "output/ZvMp3Filter.h"
#include "platform/ZvClock.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 960;  // 20 ms

ZvAudioEncoderParam Params(int rate = kRate)
{
    ZvAudioEncoderParam a;
    a.SampleRate = rate;
    a.Channels = 2;
    a.Bitrate = 96000;
    return a;
}

// `blocks` blocks of 20 ms of a 1 kHz tone, then `extra` more samples, handed over at once and
// stamped with the times they play at from now on, as a channel's player stamps what it releases.
template <typename Filter>
void FeedTone(Filter& filter, int blocks, int extra = 0, int expected = -2)
{
    const uint32_t now = platform::timeGetTime();
    int64_t sample = 0;
    for (int i = 0; i <= blocks; ++i) {
        const int samples = i < blocks ? kBlock : extra;
        if (samples == 0)
            break;
        ZvFrameHolder pcm = rectest::TonePcm(1000, kRate, 2, sample, samples, now + uint32_t(sample * 1000 / kRate));
        const int result = filter.InputData(pcm);
        if (expected != -2)
            EXPECT_EQ(result, expected);
        sample += samples;
    }
}

TEST(AudioRecordPathTest, NamesCarryTheTimeAndTheChannelOrTheDevice)
{
    const QDateTime when(QDate(2024, 1, 2), QTime(3, 4, 5));
    struct Case {
        const char* what;
        QString folder;
        int index;
        QString name;
        QString extension;
        QString expected;
    };
    const Case cases[] = {
        {"input channel 2 is numbered 3", "/rec/2", 2, "2", ".aac", "/rec/2/20240102030405_3.aac"},
        {"a folder ending in / gets no second one", "/rec/", 0, "1", ".mp3", "/rec/20240102030405_1.mp3"},
        {"the last channel index", "/rec", 12, "dev", ".aac", "/rec/20240102030405_13.aac"},
        {"a device is named after itself", "/rec", 103, "USB Mic", ".aac", "/rec/USB Mic20240102030405.aac"},
        {"from index 13 on", "/rec", 13, "dev", ".mp3", "/rec/dev20240102030405.mp3"},
        {"a device name cannot climb out", "/rec", 103, "../../etc/x", ".aac", "/rec/.._.._etc_x20240102030405.aac"},
        {"nor add folders or lines", "/rec", 103, "a\\b/c\nd", ".aac", "/rec/a_b_c_d20240102030405.aac"},
        {"a Chinese name stays", "/rec", 103, "麦克风 (USB)", ".aac", "/rec/麦克风 (USB)20240102030405.aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = ZvAudioRecordPath::Build(c.folder, c.index, c.name, c.extension, when);
        EXPECT_EQ(path, c.expected);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QDir::cleanPath(c.folder));
    }

    // A name too long for one file name is shortened, never split inside a character.
    const QString path = ZvAudioRecordPath::Build("/rec", 103, QString(300, QChar(0x9EA6)), ".aac", when);
    EXPECT_EQ(QFileInfo(path).absolutePath(), "/rec");
    EXPECT_LE(QFileInfo(path).fileName().toUtf8().size(), 255);
    EXPECT_TRUE(QFileInfo(path).fileName().endsWith("20240102030405.aac"));
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QString(10, QChar(0x9EA6))));
}

TEST(AudioRecordTest, AacRecordingOfADeviceDecodesToTheInputTone)
{
    zvtest::TempFolder root;
    const QString folder = root.FilePath("audio");  // made by the filter
    QString path;
    {
        ZvAACFilter filter(Params(), folder, 103, "Line In/../mix");
        filter.SetName("aacrecord", 103);
        path = filter.GetFilePath();
        ASSERT_TRUE(filter.IsFileOpen());
        ASSERT_EQ(filter.Start(), 0);
        ZvFrameHolder picture = rectest::CodedPicture(64, 48, 1, 1000);
        EXPECT_EQ(filter.InputData(picture), 1);  // not sound: ignored
        FeedTone(filter, 150, 0, 1);               // 3 s
        filter.Stop();
    }  // the file is closed with the filter
    EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(folder).absoluteFilePath());
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith("Line In_.._mix"));
    EXPECT_TRUE(path.endsWith(".aac"));
    EXPECT_EQ(rectest::DecodeErrors(path), QString());
    EXPECT_EQ(zvtest::FfprobeReader(path).Audio().codec, "aac");
    const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);
    // All but the codec's last partial frame.
    EXPECT_NEAR(pcm.size() / 4.0, 3.0 * kRate, 2048);
    const double at1k = zvtest::ToneDetector::Amplitude(pcm, 2, 0, kRate, 1000);
    EXPECT_GT(at1k, 0.2);
    EXPECT_GT(at1k, 20 * zvtest::ToneDetector::Amplitude(pcm, 2, 0, kRate, 440));
}

// A sound writer as the recording's owner sees it: the filter fed, the owner's tick, the stop
// that gives the file (the writer is gone then, the file closed).
struct SoundWriter {
    std::function<ZvFilter&()> filter;
    std::function<void()> tick;
    std::function<QString()> stop;
};

// The two sound writers, each made and started in a folder of its own below `root`.
std::vector<std::pair<const char*, std::function<SoundWriter()>>> SoundWriters(const zvtest::TempFolder& root)
{
    auto aac = std::make_shared<std::unique_ptr<ZvAACFilter>>();
    auto mp3 = std::make_shared<std::unique_ptr<ZvMp3Filter>>();
    return {
        {"aac",
         [&root, aac] {
             *aac = std::make_unique<ZvAACFilter>(Params(), root.FilePath("aac"), 1, "1");
             (*aac)->Start();
             return SoundWriter{[aac]() -> ZvFilter& { return **aac; }, [aac] { (*aac)->WriteSilenceWhileAway(); },
                                [aac] {
                                    (*aac)->Stop();
                                    const QString path = (*aac)->GetFilePath();
                                    aac->reset();  // closes the file
                                    return path;
                                }};
         }},
        {"mp3",
         [&root, mp3] {
             *mp3 = std::make_unique<ZvMp3Filter>(Params(), root.FilePath("mp3"), 1, "1", true);
             (*mp3)->Start();
             return SoundWriter{[mp3]() -> ZvFilter& { return **mp3; }, [mp3] { (*mp3)->WriteSilenceWhileAway(); },
                                [mp3] {
                                    (*mp3)->Stop();
                                    const QString path = (*mp3)->GetFilePath();
                                    mp3->reset();
                                    return path;
                                }};
         }},
    };
}

// The tone with loud noise over it: sound that costs the encoder as much as music does.
ZvFrameHolder DensePcm(int64_t first, uint32_t timestamp)
{
    ZvFrameHolder pcm = rectest::TonePcm(1000, kRate, 2, first, kBlock, timestamp);
    uint32_t seed = uint32_t(first) * 2654435761u + 1;
    for (int32_t at = 0; at + 2 <= pcm->m_iLength; at += 2) {
        int16_t sample;
        std::memcpy(&sample, pcm->m_pData + at, 2);
        seed = seed * 1103515245u + 12345u;
        sample = int16_t(sample / 2 + (int((seed >> 16) & 0x7fff) - 16384) / 2);
        std::memcpy(pcm->m_pData + at, &sample, 2);
    }
    return pcm;
}

// Plays steps into a sound writer on a test clock, each block stamped with the clock as it comes,
// as a channel's player stamps what it releases. "sound N" plays N ms of tone in 20-ms blocks as
// the clock goes on ("dense N" of the tone with noise); "away N" lets N ms pass with nothing; "late N" is a release N ms late: the
// clock moves on N ms, the block due then and the next one come at once, and the clock moves on
// to the one after; "held N" lets N ms pass, then hands over those N ms at once, all stamped with
// the moment they come; "burst N" is the same with each block stamped with its own time (a
// deliverer that stamps by its sample count and was held up: its blocks come late, their stamps
// say when they played); "tick" is the owner's periodic call.
void Play(SoundWriter& writer, platform::ManualClock& clock, const std::vector<std::pair<QString, int>>& steps)
{
    int64_t sample = 0;
    bool dense = false;
    // `ms` of sound, the blocks stamped from `stamp` on, or each with the clock when it is 0.
    auto deliver = [&](int ms, uint32_t stamp = 0) {
        for (int i = 0; i < ms / 20; ++i, sample += kBlock) {
            const uint32_t at = stamp != 0 ? stamp + uint32_t(i * 20) : platform::timeGetTime();
            ZvFrameHolder pcm =
                dense ? DensePcm(sample, at) : rectest::TonePcm(1000, kRate, 2, sample, kBlock, at);
            writer.filter().InputData(pcm);
        }
    };
    for (const auto& [step, ms] : steps) {
        if (step == "sound" || step == "dense") {
            dense = step == "dense";
            for (int i = 0; i < ms / 20; ++i) {
                deliver(20);
                clock.Advance(20);
            }
        } else if (step == "late") {
            clock.Advance(uint64_t(ms));
            deliver(40);
            clock.Advance(uint64_t(40 - ms));
        } else if (step == "held") {
            clock.Advance(uint64_t(ms));
            deliver(ms);
        } else if (step == "burst") {
            const uint32_t from = platform::timeGetTime();
            clock.Advance(uint64_t(ms));
            deliver(ms, from);
        } else if (step == "away") {
            clock.Advance(uint64_t(ms));
        } else {
            writer.tick();
        }
    }
}

// A sound recording places each block where it was played, on the clock since its start: the
// time nothing was played is silence in the file, however short (a source slower than real time)
// or long (a source away, written while the owner's tick finds it away, or at the stop); a
// release that runs a little late and catches up is not padded; blocks that come late at once
// but say by their stamps that they played in time are whole in the file, where they played,
// with no silence before them (a writer that placed blocks by when they came would leave the time
// they were held up silent and drop most of them as played twice over).
TEST(AudioRecordTest, TheTimeNothingWasPlayedIsSilenceInTheFile)
{
    platform::ManualClock clock(500000);
    platform::ScopedTestClock useClock(&clock);
    zvtest::TempFolder root;
    struct Case {
        const char* name;
        std::vector<std::pair<QString, int>> steps;
        double seconds;                                 // the file's length
        std::vector<std::pair<double, double>> silent;  // where it is silent: (start, length)
    };
    const Case cases[] = {
        {"away 5 s, then back", {{"sound", 2000}, {"away", 5000}, {"sound", 2000}}, 9.0, {{2.0, 5.0}}},
        {"away 5 s, written by the ticks while it lasts",
         {{"sound", 2000}, {"away", 1500}, {"tick", 0}, {"away", 1500}, {"tick", 0}, {"away", 2000}, {"sound", 2000}},
         9.0,
         {{2.0, 5.0}}},
        {"away at the stop", {{"sound", 2000}, {"away", 3000}}, 5.0, {{2.0, 3.0}}},
        {"away at the start", {{"away", 3000}, {"sound", 2000}}, 5.0, {{0.0, 3.0}}},
        {"slower than real time: short absences",
         {{"sound", 1000}, {"away", 600}, {"sound", 1000}, {"away", 600}, {"sound", 1000}, {"away", 400}},
         4.6,
         {{1.0, 0.6}, {2.6, 0.6}, {4.2, 0.4}}},
        {"held up 0.8 s, then handed over at once", {{"sound", 2000}, {"held", 800}, {"sound", 1200}}, 4.0,
         {{2.02, 0.78}}},
        {"released late and caught up", {{"sound", 1000}, {"late", 40}, {"sound", 1000}}, 2.04, {}},
        {"held up 0.8 s, then handed over at once with their own times",
         {{"sound", 2000}, {"burst", 800}, {"sound", 1200}},
         4.0,
         {}},
        {"away 0.6 s, then held up 0.8 s with their own times",
         {{"sound", 1000}, {"away", 600}, {"burst", 800}, {"sound", 1000}},
         3.4,
         {{1.0, 0.6}}},
        {"a short tick while sound comes", {{"sound", 1000}, {"tick", 0}, {"sound", 1000}}, 2.0, {}},
    };
    for (const auto& [format, make] : SoundWriters(root)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + ": " + c.name);
            SoundWriter writer = make();
            Play(writer, clock, c.steps);
            const QString path = writer.stop();
            EXPECT_EQ(rectest::DecodeErrors(path), QString());
            const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);
            EXPECT_NEAR(pcm.size() / 4.0 / kRate, c.seconds, 0.05);
            const auto silent = zvtest::ToneDetector::SilentRuns(pcm, 2, kRate * 3 / 10);
            EXPECT_EQ(size_t(silent.size()), c.silent.size());
            for (int i = 0; i < silent.size() && size_t(silent.size()) == c.silent.size(); ++i) {
                EXPECT_NEAR(double(silent[i].first) / kRate, c.silent[i].first, 0.06) << i;
                EXPECT_NEAR(double(silent[i].second) / kRate, c.silent[i].second, 0.06) << i;
            }
            QFile::remove(path);  // the next row may name its file in the same second
        }
    }
}

// The file says the length it decodes to (ffprobe's duration against a full decode), whatever
// happened while it recorded: the source away in the middle (an outage, a reload of the channel)
// or at the start, the stop (the button, the low-drive guard) after a long silence, a disk that
// filled (the file cut back to its last whole write). A file of sound alone has no length of its
// own in every format: it is read from its size and the rate of its first second.
TEST(AudioRecordTest, TheFileSaysTheLengthItDecodesTo)
{
    platform::ManualClock clock(500000);
    platform::ScopedTestClock useClock(&clock);
    zvtest::TempFolder root;
    struct Case {
        const char* name;
        std::vector<std::pair<QString, int>> steps;
        uint64_t diskBytes;  // 0: room enough
    };
    const Case cases[] = {
        {"away in the middle", {{"sound", 2000}, {"away", 20000}, {"sound", 1000}}, 0},
        {"away at the start", {{"away", 10000}, {"sound", 2000}}, 0},
        {"stopped after a long silence", {{"sound", 2000}, {"away", 20000}}, 0},
        {"stopped while it sounded", {{"sound", 5000}}, 0},
        {"loud sound begins within the first second", {{"away", 800}, {"dense", 3000}}, 0},
        {"loud sound after a silence", {{"sound", 2000}, {"away", 3000}, {"dense", 3000}}, 0},
        {"the disk filled in a silence", {{"sound", 2000}, {"away", 1500}, {"tick", 0}, {"away", 40000}, {"tick", 0}},
         40 * 1024},
    };
    for (const auto& [format, make] : SoundWriters(root)) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(format) + ": " + c.name);
            QString path;
            {
                std::unique_ptr<zvtest::FileSizeLimit> disk;
                if (c.diskBytes > 0)
                    disk = std::make_unique<zvtest::FileSizeLimit>(c.diskBytes);
                SoundWriter writer = make();
                Play(writer, clock, c.steps);
                path = writer.stop();  // the writer has written all it could
            }
            ASSERT_TRUE(QFileInfo::exists(path));
            EXPECT_EQ(rectest::DecodeErrors(path), QString());
            const double decoded = zvtest::MediaDecoder::AudioPcm(path).size() / 4.0 / kRate;
            EXPECT_GT(decoded, 1.0);
            if (c.diskBytes > 0)
                EXPECT_LT(decoded, 40.0) << "the disk did not fill";
            EXPECT_NEAR(zvtest::FfprobeReader(path).Duration(), decoded, 0.1);
            QFile::remove(path);  // the next row may name its file in the same second
        }
    }
}

// A disk that stands still (the file is a pipe nobody reads yet, so its writes wait once the pipe
// is full) holds up the writer, never the thread that delivers the sound (a channel's player, a
// capture device): twenty seconds of sound are all taken while the file takes nothing, and are
// written once the disk goes on.
TEST(AudioRecordTest, TheThreadThatDeliversNeverWaitsForTheDisk)
{
    zvtest::TempFolder root;
    for (const auto& [format, make] : SoundWriters(root)) {
        SCOPED_TRACE(format);
        // The names the file can take in the next seconds are pipes, each with its reader open.
        const QString folder = root.FilePath(format);
        ASSERT_TRUE(QDir().mkpath(folder));
        const QDateTime now = QDateTime::currentDateTime();
        std::vector<std::pair<QString, int>> pipes;
        for (int second = 0; second < 3; ++second) {
            const QString path = ZvAudioRecordPath::Build(folder, 1, "1", QStringLiteral(".") + format,
                                                          now.addSecs(second));
            ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
            pipes.emplace_back(path, ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK));
            ASSERT_GE(pipes.back().second, 0);
        }
        SoundWriter writer = make();
        std::atomic<int> delivered{0};
        std::thread player([&] {
            const uint32_t start = platform::timeGetTime();
            for (int i = 0; i < 1000; ++i) {
                ZvFrameHolder pcm = DensePcm(int64_t(i) * kBlock, start + uint32_t(i * 20));
                writer.filter().InputData(pcm);
                ++delivered;
            }
        });
        EXPECT_TRUE(zvtest::WaitFor([&] { return delivered == 1000; }, 30000))
            << "the delivering thread waits for the disk after " << delivered << " blocks";

        // The disk goes on: everything is read from the pipes until the writer closes the file.
        std::atomic<int64_t> read{0};
        std::thread disk([&] {
            for (const auto& [path, fd] : pipes) {
                ::fcntl(fd, F_SETFL, 0);
                char buffer[65536];
                for (ssize_t n; (n = ::read(fd, buffer, sizeof buffer)) != 0;) {
                    if (n > 0)
                        read += n;
                    else if (errno != EINTR && errno != EAGAIN)
                        break;
                }
            }
        });
        player.join();
        writer.stop();
        disk.join();
        for (const auto& [path, fd] : pipes)
            ::close(fd);
        EXPECT_GT(read.load(), 20 * 96000 / 8 * 9 / 10) << "the twenty seconds were not written";
    }
}

TEST(AudioRecordTest, AacFramesAreDroppedWhileTheCodecCannotOpen)
{
    zvtest::TempFolder folder;
    QString path;
    {
        ZvAACFilter filter(Params(12345), folder.Path(), 1, "2");  // no AAC rate
        path = filter.GetFilePath();
        EXPECT_TRUE(path.endsWith("_2.aac"));
        ASSERT_EQ(filter.Start(), 0);
        FeedTone(filter, 5, 0, 1);  // taken; the writer tries each one, and fails again
        filter.Stop();
    }
    EXPECT_TRUE(QFileInfo::exists(path));
    EXPECT_EQ(QFileInfo(path).size(), 0);
}

TEST(AudioRecordTest, Mp3RecordingOfAChannelDecodesToTheInputToneUpToTheLastWholeFrame)
{
    zvtest::TempFolder root;
    const QString folder = root.FilePath("2");
    ZvMp3Filter filter(Params(), folder, 2, "2", true);
    filter.SetName("mp3record", 2);
    EXPECT_TRUE(filter.IsPrivateCopy());
    const QString path = filter.GetFilePath();
    EXPECT_TRUE(QFileInfo(path).fileName().endsWith("_3.mp3"));
    ASSERT_EQ(filter.Start(), 0);
    const int frames = 125;                    // of 1152 samples: exactly 3 s
    FeedTone(filter, frames * 1152 / kBlock, 700);  // and 700 samples more
    ASSERT_TRUE(zvtest::WaitFor([&] { return filter.QueuedFrames() == 0; }, 30000));
    filter.Stop();
    EXPECT_FALSE(filter.IsRecording());

    EXPECT_EQ(rectest::DecodeErrors(path), QString());
    const auto audio = zvtest::FfprobeReader(path).Audio();
    EXPECT_EQ(audio.codec, "mp3");
    EXPECT_EQ(audio.sampleRate, kRate);
    EXPECT_EQ(audio.channels, 2);
    const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);
    // The drain brings every whole frame; the 700 samples short of a frame stay out.
    EXPECT_NEAR(pcm.size() / 4.0, frames * 1152.0, 1152);
    EXPECT_LT(pcm.size() / 4, frames * 1152 + 700);
    const double at1k = zvtest::ToneDetector::Amplitude(pcm, 2, 0, kRate, 1000);
    EXPECT_GT(at1k, 0.2);
    EXPECT_GT(at1k, 20 * zvtest::ToneDetector::Amplitude(pcm, 2, 0, kRate, 440));
}

TEST(AudioRecordTest, Mp3RecordingStoppedAtOnceStillHoldsEverythingDeliveredBeforeTheStop)
{
    // The operator stops the recording while the worker is still setting up or behind: nothing
    // delivered before the stop is lost.
    zvtest::TempFolder root;
    ZvMp3Filter filter(Params(), root.FilePath("2"), 2, "2", true);
    ASSERT_EQ(filter.Start(), 0);
    const int frames = 50; // of 1152 samples
    FeedTone(filter, frames * 1152 / kBlock);
    filter.Stop();
    const QString path = filter.GetFilePath();
    EXPECT_EQ(rectest::DecodeErrors(path), QString());
    const QByteArray pcm = zvtest::MediaDecoder::AudioPcm(path);
    EXPECT_NEAR(pcm.size() / 4.0, frames * 1152.0, 1152);
}

TEST(AudioRecordTest, Mp3RecordingThatCannotStartTakesNoFrames)
{
    zvtest::TempFolder root;
    ZvMp3Filter filter(Params(), root.FilePath("missing/parent"), 1, "1", true);  // one level only
    ASSERT_EQ(filter.Start(), 0);
    ASSERT_TRUE(zvtest::WaitFor([&] { return !filter.IsRecording(); }, 30000));
    FeedTone(filter, 10);
    EXPECT_EQ(filter.QueuedFrames(), 0);
    filter.Stop();
    EXPECT_FALSE(QFileInfo::exists(filter.GetFilePath()));
}

} // namespace
