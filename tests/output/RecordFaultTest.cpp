// Recordings that meet a fault: a disk that fills up (the kernel's file-size limit of this
// process) under a live encoder that also feeds a live push to a private nginx, and a recorder
// process killed outright in the middle of a recording. The files are read back with ffprobe and
// decoded with ffmpeg; the notice and the log are the program's own.
#include "RecordTestMedia.h"
#include "ScopedPushProject.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "encoder/ZvX264EncoderFilter.h"
#include "output/ZvRecOutFilter.h"
#include "output/ZvRtmpOutputFilter.h"
#include "output/ZvRtmpSendThread.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/PacketSink.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using rectest::ClipOptions;

struct ContainerCase {
    int format;
    const char* extension;
};

// The containers whose recordings are checked against a full disk.
const std::vector<ContainerCase>& FullDiskContainers()
{
    static const std::vector<ContainerCase> cases = {
        {ZvRecOutFilter::kMp4, ".mp4"},
        {ZvRecOutFilter::kFlv, ".flv"},
        {ZvRecOutFilter::kMatroska, ".mkv"},
        {ZvRecOutFilter::kMpegTs, ".ts"},
    };
    return cases;
}

// Operator notices on the event bus, from whichever thread sends them.
class Notices {
public:
    Notices()
    {
        QObject::connect(EventManager::instance(), &EventManager::NotifyMsg, &m_context,
                         [this](const QString& text, int kind) {
                             std::lock_guard<std::mutex> lock(m_mutex);
                             m_texts.append(QStringLiteral("%1:%2").arg(kind).arg(text));
                         }, Qt::DirectConnection);
    }
    QStringList Texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }

private:
    QObject m_context;
    std::mutex m_mutex;
    QStringList m_texts;
};

// Prints "recorded <ms>" (from the first one) for each picture the recorder before it in the
// encoder's list has been handed, on the delivering thread.
class RecordedReporter : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO)
            return 0;
        if (!m_bHaveFirst) {
            m_bHaveFirst = true;
            m_uiFirst = frame->m_uiTimestamp;
        }
        std::printf("recorded %u\n", frame->m_uiTimestamp - m_uiFirst);
        std::fflush(stdout);
        return 0;
    }

private:
    bool m_bHaveFirst = false;
    uint32_t m_uiFirst = 0;
};

} // namespace

// The console's recorder behind a live encoder fed in real time (pictures and sound of the
// recording tests), recording into args[0] in container args[1] until the process is killed.
ZV_CHILD_ENTRY(RecordUntilKilled, args)
{
    if (args.size() < 2)
        return 2;
    const ClipOptions o;
    ZvX264EncoderFilter encoder(rectest::VideoParam(o), rectest::AudioParam(o));
    encoder.SetName("encode-crash", 1);
    if (encoder.Start() != 0)
        return 1;
    ZvRecOutFilter rec(1, rectest::VideoParam(o), rectest::AudioParam(o), args[0], 0, args[1].toInt());
    rec.SetName("mp4", 1);
    if (rec.Start() != 0)
        return 1;
    RecordedReporter reporter;
    encoder.AddNext(&rec);
    encoder.AddNext(&reporter);

    const int blockSamples = o.sampleRate / 50;
    int64_t samples = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int picture = 0;; ++picture) {
        const int64_t pictureMs = int64_t(picture) * 1000 / o.fps;
        std::this_thread::sleep_until(start + std::chrono::milliseconds(pictureMs));
        while (samples * 1000 / o.sampleRate < pictureMs + 200) {
            ZvFrameHolder pcm = rectest::TonePcm(o.toneHz, o.sampleRate, o.channels, samples, blockSamples,
                                                 o.firstTs + uint32_t(samples * 1000 / o.sampleRate));
            encoder.InputData(pcm);
            samples += blockSamples;
        }
        ZvFrameHolder p = rectest::CodedPicture(o.width, o.height, picture, o.firstTs + uint32_t(pictureMs));
        encoder.InputData(p);
    }
}

TEST(RecordFaultTest, ARecorderKilledMidwayLeavesFilesThatPlayInEveryContainer)
{
    struct Run {
        ContainerCase container;
        zvtest::TempFolder folder;
        zvtest::ChildProcess process;
        QByteArray output;
        int recordedMs = -1;
    };
    std::vector<std::unique_ptr<Run>> runs;
    for (const ContainerCase& c : FullDiskContainers()) {
        runs.push_back(std::make_unique<Run>());
        runs.back()->container = c;
        zvtest::ChildEntry::Start(runs.back()->process, "RecordUntilKilled",
                                  {runs.back()->folder.Path(), QString::number(c.format)});
    }
    // Ten seconds into the recordings, as far as each recorder has been handed pictures.
    auto progress = [](Run& run) {
        run.output += run.process.readAllStandardOutput();
        const int end = run.output.lastIndexOf('\n');
        const int from = run.output.lastIndexOf("recorded ", end);
        if (from >= 0 && end > from)
            run.recordedMs = run.output.mid(from + 9, end - from - 9).trimmed().toInt();
        return run.recordedMs;
    };
    ASSERT_TRUE(zvtest::WaitFor([&] {
        return std::all_of(runs.begin(), runs.end(), [&](const auto& run) { return progress(*run) >= 10000; });
    }, 120000)) << "the recorders did not get ten seconds of pictures";
    for (auto& run : runs) {
        run->process.kill();  // SIGKILL: no trailer, no flush, no destructor
        ASSERT_TRUE(run->process.WaitForExit(10000));
        EXPECT_EQ(run->process.exitStatus(), QProcess::CrashExit);
        progress(*run);
    }

    for (auto& run : runs) {
        SCOPED_TRACE(run->container.extension);
        const QStringList files = QDir(run->folder.Path()).entryList({QStringLiteral("*") + run->container.extension}, QDir::Files);
        ASSERT_EQ(files.size(), 1);
        const QString file = run->folder.FilePath(files[0]);
        EXPECT_EQ(rectest::DecodeErrors(file), QString());
        zvtest::FfprobeReader::Options options;
        options.packets = true;
        zvtest::FfprobeReader probe(file, options);
        EXPECT_EQ(probe.Video().codec, "h264");
        EXPECT_EQ(probe.Audio().codec, "aac");
        const auto video = probe.Packets("video");
        ASSERT_FALSE(video.isEmpty());
        EXPECT_TRUE(video[0].key);
        const double recorded = run->recordedMs / 1000.0;
        const double played = video.last().pts - video.first().pts + 0.04;
        if (run->container.format == ZvRecOutFilter::kMp4) {
            // Lost: at most the fragment under way (one key interval) and what was still queued.
            EXPECT_NEAR(probe.Duration(), recorded, 2.5);
            EXPECT_NEAR(played, recorded, 2.5);
        } else {
            EXPECT_GT(played, recorded - 6.0);  // Matroska keeps up to 5 s in its open cluster
            EXPECT_LE(played, recorded + 0.1);
        }
        const QVector<int> codes = rectest::FrameCodes(file);
        EXPECT_TRUE(rectest::Consecutive(codes));
        EXPECT_EQ(codes.value(0), 0);
    }
}

TEST(RecordFaultTest, AFullDiskEndsEachRecordingWithANoticeWhileThePushGoesOn)
{
    zvtest::ProgramLog log;
    rtmptest::ScopedPushProject project("enc1", 320, 240);
    zvtest::NginxRtmpServer nginx;  // started before the limit: its recording is not limited
    nginx.Start();
    zvtest::TempFolder folder;
    Notices notices;

    ClipOptions o;
    o.bitRate = 800000;
    ZvX264EncoderFilter encoder(rectest::VideoParam(o), rectest::AudioParam(o));
    encoder.SetName("encode-fulldisk", 1);
    ASSERT_EQ(encoder.Start(), 0);
    std::vector<std::unique_ptr<ZvRecOutFilter>> recorders;
    for (const ContainerCase& c : FullDiskContainers()) {
        const int index = int(recorders.size()) + 1;
        recorders.push_back(std::make_unique<ZvRecOutFilter>(index, rectest::VideoParam(o), rectest::AudioParam(o),
                                                             folder.Path(), index - 1, c.format));
        recorders.back()->SetName("mp4", index);
        ASSERT_EQ(recorders.back()->Start(), 0);
        encoder.AddNext(recorders.back().get());
    }
    ZvRtmpOutputFilter push(1, nginx.RtmpUrl("live", "fulldisk"), "enc1", "", "", "");
    ASSERT_EQ(push.Start(), 0);
    encoder.AddNext(&push);
    zvtest::PacketSink pacer;
    encoder.AddNext(&pacer);
    rectest::EncoderFeeder feeder(encoder, pacer, o);

    constexpr uint64_t kLimit = 128 * 1024;
    int fed = 0;
    {
        zvtest::FileSizeLimit full(kLimit);
        auto anyWriting = [&] {
            return std::any_of(recorders.begin(), recorders.end(), [](const auto& r) { return r->IsWriting(); });
        };
        while (anyWriting() && fed < 25 * 120) {
            fed += 25;
            feeder.FeedUntil(fed);
        }
        ASSERT_TRUE(zvtest::WaitFor([&] { return !anyWriting(); }, 30000)) << "a recording never filled the disk";
    }
    // The push and the encoder go on: two more seconds reach the server.
    const int atFailure = fed;
    feeder.FeedUntil(fed + 50);
    ASSERT_TRUE(zvtest::WaitFor([&] { return push.VideoQueueSize() == 0; }, 30000));
    encoder.RemoveNext(&push);
    push.Stop();
    for (auto& r : recorders) {
        encoder.RemoveNext(r.get());
        r->Stop();
    }
    encoder.Stop();
    ASSERT_TRUE(nginx.WaitForIdle("live", "fulldisk", 10000));

    const QStringList pushed = nginx.RecordedFiles("live");
    ASSERT_EQ(pushed.size(), 1);
    EXPECT_EQ(rectest::DecodeErrors(pushed[0]), QString());
    const QVector<int> pushedCodes = rectest::FrameCodes(pushed[0]);
    ASSERT_FALSE(pushedCodes.isEmpty());
    EXPECT_GE(*std::max_element(pushedCodes.begin(), pushedCodes.end()), atFailure + 25);

    // Each recording stopped by itself, said so, and plays up to where the disk was full.
    const QStringList told = notices.Texts();
    const QString warnings = log.Text(ZV_LOG_WARNING);
    for (size_t i = 0; i < recorders.size(); ++i) {
        const ZvRecOutFilter& rec = *recorders[i];
        SCOPED_TRACE(FullDiskContainers()[i].extension);
        const QStringList files = rec.RecordedFiles();
        ASSERT_EQ(files.size(), 1);
        const QString& file = files[0];
        EXPECT_TRUE(file.endsWith(FullDiskContainers()[i].extension));
        EXPECT_FALSE(rec.FailureText().isEmpty());
        EXPECT_EQ(std::count_if(told.begin(), told.end(), [&](const QString& t) { return t.startsWith("0:") && t.contains(file); }), 1)
            << told.join('\n').toStdString();
        EXPECT_TRUE(warnings.contains(QStringLiteral("recording %1 stopped: writing %2 failed: %3")
                                          .arg(rec.GetName(), file, rec.FailureText())))
            << warnings.toStdString();

        EXPECT_LE(uint64_t(QFileInfo(file).size()), kLimit);
        EXPECT_EQ(rectest::DecodeErrors(file), QString());
        zvtest::FfprobeReader probe(file);
        EXPECT_EQ(probe.Video().codec, "h264");
        EXPECT_EQ(probe.Audio().codec, "aac");
        const QVector<int> codes = rectest::FrameCodes(file);
        EXPECT_TRUE(rectest::Consecutive(codes));
        EXPECT_EQ(codes.value(0), 0);
        EXPECT_GE(codes.size(), 25);  // at least a second was recorded before the disk was full
        EXPECT_LE(codes.size(), rec.WrittenVideoPackets());
        // The file says how long it plays; Matroska says so only in its end, which a full disk
        // leaves out (ffprobe reads no length).
        if (FullDiskContainers()[i].format != ZvRecOutFilter::kMatroska)
            EXPECT_NEAR(probe.Duration(), codes.size() / 25.0, 0.1) << "the file does not say how long it plays";
        // It plays up to the failure: lost is at most what the muxer still held, the fragment or
        // cluster under way (one key-picture interval, 25 pictures) and a few interleaved ones.
        EXPECT_GE(codes.size(), rec.WrittenVideoPackets() - 25 - 5);
    }
}

TEST(RecordFaultTest, ADiskThatFillsAfterASplitLeavesTheEarlierFileWholeAndTheNextPlayable)
{
    zvtest::TempFolder folder;
    Notices notices;

    ClipOptions o;
    o.bitRate = 800000;
    ZvX264EncoderFilter encoder(rectest::VideoParam(o), rectest::AudioParam(o));
    encoder.SetName("encode-split-full", 1);
    ASSERT_EQ(encoder.Start(), 0);
    constexpr uint64_t kSplit = 64 * 1024;
    std::vector<std::unique_ptr<ZvRecOutFilter>> recorders;
    for (const ContainerCase& c : FullDiskContainers()) {
        const int index = int(recorders.size()) + 1;
        recorders.push_back(std::make_unique<ZvRecOutFilter>(index, rectest::VideoParam(o), rectest::AudioParam(o),
                                                             folder.Path(), index - 1, c.format));
        recorders.back()->SetName("mp4", index);
        recorders.back()->SetSplitSizeForTesting(kSplit);
        ASSERT_EQ(recorders.back()->Start(), 0);
        encoder.AddNext(recorders.back().get());
    }
    zvtest::PacketSink pacer;
    encoder.AddNext(&pacer);
    rectest::EncoderFeeder feeder(encoder, pacer, o);

    // Every recording has closed its first file and opened a second when the disk fills up.
    int fed = 0;
    auto allSplit = [&] {
        return std::all_of(recorders.begin(), recorders.end(), [](const auto& r) { return r->RecordedFiles().size() >= 2; });
    };
    while (!allSplit() && fed < 25 * 60) {
        fed += 5;
        feeder.FeedUntil(fed);
    }
    ASSERT_TRUE(allSplit()) << "the recordings never split";
    {
        zvtest::FileSizeLimit full(32 * 1024);  // below the first files: only the second ones are cut
        auto anyWriting = [&] {
            return std::any_of(recorders.begin(), recorders.end(), [](const auto& r) { return r->IsWriting(); });
        };
        while (anyWriting() && fed < 25 * 120) {
            fed += 25;
            feeder.FeedUntil(fed);
        }
        ASSERT_TRUE(zvtest::WaitFor([&] { return !anyWriting(); }, 30000)) << "a recording never filled the disk";
    }
    for (auto& r : recorders) {
        encoder.RemoveNext(r.get());
        r->Stop();
    }
    encoder.Stop();

    const QStringList told = notices.Texts();
    for (size_t i = 0; i < recorders.size(); ++i) {
        const ZvRecOutFilter& rec = *recorders[i];
        SCOPED_TRACE(FullDiskContainers()[i].extension);
        const QStringList files = rec.RecordedFiles();
        ASSERT_EQ(files.size(), 2);
        EXPECT_FALSE(rec.FailureText().isEmpty());
        // The notice names the file that could not be written, not the one before it.
        EXPECT_EQ(std::count_if(told.begin(), told.end(), [&](const QString& t) { return t.contains(files[1]); }), 1);
        EXPECT_EQ(std::count_if(told.begin(), told.end(), [&](const QString& t) { return t.contains(files[0]); }), 0);

        // The first file is whole: it plays from its key picture to the end with its exact duration.
        EXPECT_GE(uint64_t(QFileInfo(files[0]).size()), kSplit);
        EXPECT_EQ(rectest::DecodeErrors(files[0]), QString());
        const QVector<int> first = rectest::FrameCodes(files[0]);
        EXPECT_TRUE(rectest::Consecutive(first));
        EXPECT_EQ(first.value(0), 0);
        EXPECT_NEAR(zvtest::FfprobeReader(files[0]).Duration(), first.size() / 25.0, 0.045);

        // The second goes on from there and plays up to the failure.
        EXPECT_EQ(rectest::DecodeErrors(files[1]), QString());
        const QVector<int> second = rectest::FrameCodes(files[1]);
        ASSERT_FALSE(second.isEmpty());
        EXPECT_EQ(second.value(0), first.size());
        EXPECT_TRUE(rectest::Consecutive(second));
        EXPECT_GE(first.size() + second.size(), rec.WrittenVideoPackets() - 25 - 5);
    }
}
