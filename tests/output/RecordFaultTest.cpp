// Recordings that meet a fault: a disk that fills up (the kernel's file-size limit of this
// process) under a live encoder that also feeds a live push to a private nginx. The files are
// read back with ffprobe and decoded with ffmpeg; the notice and the log are the program's own.
#include "RecordTestMedia.h"
#include "ScopedPushProject.h"

#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "encoder/ZvX264EncoderFilter.h"
#include "output/ZvRecOutFilter.h"
#include "output/ZvRtmpOutputFilter.h"
#include "output/ZvRtmpSendThread.h"
#include "tests/support/FfprobeReader.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/PacketSink.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>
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

} // namespace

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
    }
}
