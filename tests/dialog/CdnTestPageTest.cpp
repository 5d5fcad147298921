// The push-line page against real peers: the service stand-in hands out the lines, a private
// nginx takes the recorded test stream (the one the build makes beside the program, or one made
// with ffmpeg at test time and written in the stream file's layout), and a port nobody listens on
// stands for a dead line.
#include "dialog/cdn/ccdntestdlg.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "service/ZvActivityOp.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvLogin.h"
#include "tests/service/ServiceFixture.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"

extern "C" {
#include <libavformat/avformat.h>
}

#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <mutex>

namespace {

// The shifts put the low byte first whatever the byte order of the machine, and the cast to
// unsigned keeps a negative value's two's complement bits. 1000 is 0x3E8 and becomes E8 03
// followed by six zero bytes.
QByteArray Int64Le(int64_t v)
{
    // Eight zero bytes are laid out up front, so the loop only overwrites and the field is 8 bytes
    // wide for every value.
    QByteArray out(8, '\0');
    for (int i = 0; i < 8; ++i)
        out[i] = char(uint64_t(v) >> (8 * i));
    return out;
}

// One frame in the stream file's layout: kind, flag, length (4 bytes + 4 zero), time stamp, bytes.
QByteArray FrameRecord(int64_t kind, int64_t flag, int32_t length, int64_t ms, const QByteArray& payload)
{
    // The length goes through uint32_t first, so its upper four bytes stay zero even for a
    // negative one: -1 is written as FF FF FF FF 00 00 00 00, not as eight FF. The frame header is
    // thus 4 x 8 = 32 bytes. The payload is not compared with the length, which lets the tests
    // write cut frames on purpose.
    return Int64Le(kind) + Int64Le(flag) + Int64Le(int64_t(uint32_t(length))) + Int64Le(ms) + payload;
}

// A failed ASSERT leaves only this function, and the calling test goes on. Truncate matters
// because tests write files of different lengths to the same path, and the tail of a longer one
// must not survive.
void WriteFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    ASSERT_EQ(file.write(bytes), bytes.size());
}

// `seconds` of H.264 (key frame every second) and ADTS AAC made by ffmpeg into MPEG-TS (where
// both travel in the framing the test stream holds), demuxed and written as a test stream file.
void MakeTestStream(const QString& folder, int seconds)
{
    const QString ts = folder + "/detect.ts";
    // With 25 pictures a second, "-g 25" gives the key frame every second. "-bf 0" turns B-frames
    // off, so decoding order is also display order and one time stamp per frame is enough for the
    // stream file.
    zvtest::ToolProcess::RunChecked(
        QStringLiteral("ffmpeg"),
        {"-nostdin", "-y", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc2=size=160x120:rate=25", "-f", "lavfi",
         "-i", "sine=frequency=1000:sample_rate=48000", "-t", QString::number(seconds), "-c:v", "libx264", "-preset",
         "ultrafast", "-bf", "0", "-g", "25", "-pix_fmt", "yuv420p", "-c:a", "aac", "-ac", "2", "-f", "mpegts", ts},
        120000);
    struct Frame {
        int64_t kind, flag, ms;
        QByteArray data;
    };
    // Frames are gathered before anything is written, because audio and video have to be put into
    // one time order first.
    std::vector<Frame> frames;
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, ts.toUtf8().constData(), nullptr, nullptr), 0);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    AVPacket* packet = av_packet_alloc();
    // The loop ends on any negative result, at the end of the file as well as on a read error. The
    // packet is one reused buffer: its bytes are copied into the frame before av_packet_unref
    // releases them.
    while (av_read_frame(format, packet) >= 0) {
        const AVStream* stream = format->streams[packet->stream_index];
        const bool audio = stream->codecpar->codec_id == AV_CODEC_ID_AAC;
        // The decoding time is converted from the stream's own time base to milliseconds. MPEG-TS
        // counts in 1/90000 s, so one picture at 25 a second lasts 3600 ticks, which is 40 ms.
        const int64_t ms = av_rescale_q(packet->dts, stream->time_base, AVRational{1, 1000});
        // Kind 2 is the AAC stream and kind 1 everything else, here the video. The flag is
        // inverted against FFmpeg's: 0 marks a key frame and 1 any other.
        frames.push_back({audio ? 2 : 1, (packet->flags & AV_PKT_FLAG_KEY) ? 0 : 1, ms,
                          QByteArray(reinterpret_cast<const char*>(packet->data), packet->size)});
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    avformat_close_input(&format);
    // The sort merges both streams by time. It has to be stable, so that frames with the same
    // millisecond stay in the order the demuxer delivered them.
    std::stable_sort(frames.begin(), frames.end(), [](const Frame& a, const Frame& b) { return a.ms < b.ms; });
    // The file header takes 72 bytes before the first frame. Its content is filler here; only the
    // length has to be right for the frames to be found.
    QByteArray file(72, 'H');
    for (const Frame& f : frames)
        file += FrameRecord(f.kind, f.flag, f.data.size(), f.ms, f.data);
    WriteFile(folder + "/detectfile.h264", file);
}

} // namespace

TEST(CdnTestStreamTest, FramesAreReadUntilTheFileEndsOrACutFrame)
{
    zvtest::TempFolder folder;
    const QByteArray header(72, 'x');
    // The length is given because the bytes begin with zeros: without it QByteArray would stop at
    // the first one and hold nothing.
    const QByteArray key("\x00\x00\x00\x01\x65", 5);
    const QByteArray a = FrameRecord(1, 0, 5, 1000, key);
    const QByteArray b = FrameRecord(2, 7, 3, 1023, "abc");
    // Each case gives the file's bytes, the number of whole frames expected from them, and whether
    // the 72-byte header is kept. In the negative-length case a whole frame follows the bad one
    // and still does not count, so reading stops there instead of skipping ahead.
    struct Case {
        const char* name;
        QByteArray bytes;
        size_t frames;
        bool headerKept;
    } cases[] = {
        {"two frames", header + a + b, 2, true},
        {"one header announcing 100 bytes, 50 follow", header + FrameRecord(1, 0, 100, 0, QByteArray(50, 'p')), 0, true},
        {"a cut frame after a whole one", header + a + FrameRecord(1, 0, 100, 0, QByteArray(50, 'p')), 1, true},
        {"a negative length ends the reading", header + a + FrameRecord(1, 0, -1, 0, "") + b, 1, true},
        {"a partial frame header", header + a + QByteArray(20, 'z'), 1, true},
        {"shorter than the file header", QByteArray(40, 'x'), 0, false},
    };
    for (const Case& c : cases) {
        const QString path = folder.FilePath("stream.h264");
        WriteFile(path, c.bytes);
        // A new reader for each case keeps an earlier header or frame from showing through, which
        // matters for the 40-byte file, where the first header byte must still be 0.
        DetectFileFrames stream;
        EXPECT_EQ(stream.Load(path), c.frames) << c.name;
        EXPECT_EQ(stream.FileHeader()[0], c.headerKept ? uint8_t('x') : uint8_t(0)) << c.name;
        EXPECT_EQ(stream.Packets().size(), c.frames) << c.name;
    }

    WriteFile(folder.FilePath("stream.h264"), header + a + b);
    DetectFileFrames stream;
    ASSERT_EQ(stream.Load(folder.FilePath("stream.h264")), 2u);
    const auto packets = stream.Packets();
    EXPECT_EQ(packets[0]->kind, 1);
    EXPECT_EQ(packets[0]->frameFlag, 0);
    EXPECT_EQ(packets[0]->size, 5);
    EXPECT_EQ(packets[0]->timestamp, 1000);
    // The bytes are compared over an explicit length, since the payload contains zeros.
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(packets[0]->data), 5), key);
    EXPECT_EQ(packets[1]->kind, 2);
    EXPECT_EQ(packets[1]->frameFlag, 7);
    EXPECT_EQ(packets[1]->timestamp, 1023);
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(packets[1]->data), 3), QByteArray("abc"));

    // The reader still holds two frames at this point, so the zero count and IsEmpty show that a
    // failed load also drops what was loaded before.
    EXPECT_EQ(stream.Load(folder.FilePath("missing.h264")), 0u);
    EXPECT_TRUE(stream.IsEmpty());
}

TEST(CdnTestStreamTest, ScoreTextAndRunLength)
{
    // A score is cut to its whole part, not rounded: 123.9 shows as 123 and 0.7 as 0. The negative
    // rate stands for a line not tested yet and shows the text for that, while 0.0 is a real
    // score.
    const struct {
        double rate;
        const char* text;
    } scores[] = {{123.9, "123"}, {-1.0, "未测试"}, {0.0, "0"}, {10000.0, "10000"}, {0.7, "0"}};
    for (const auto& s : scores)
        EXPECT_EQ(CCDNTestDlg::ScoreText(s.rate), QString::fromUtf8(s.text)) << s.rate;
    // An odd length goes up to the next even one, and the result is kept within 2 to 30: 17 gives
    // 18, 29 gives 30, 31 and 500 give 30, and 0, 1 and -4 give 2.
    const struct {
        int asked, run;
    } lengths[] = {{16, 16}, {0, 2}, {-4, 2}, {1, 2}, {17, 18}, {29, 30}, {30, 30}, {31, 30}, {500, 30}};
    for (const auto& l : lengths)
        EXPECT_EQ(CCDNTestDlg::RunSeconds(l.asked), l.run) << l.asked;
}

// Each test starts logged in, with a running nginx and a cleared stop flag. The line list lives in
// a singleton that outlasts the test, so TearDown has to empty it.
class CdnTestPageTest : public servicetest::ServiceFixture {
protected:
    void SetUp() override
    {
        ServiceFixture::SetUp();
        // A configuration is made only when none is published; an existing one is used as it is
        // and not owned by the fixture.
        if (!main_configuration())
            m_configuration = std::make_unique<ZvMainConfiguration>();
        main_configuration()->m_cdnTestStop = false;
        AskForLogin("abc", "pw-abc-1");
        ZvLogin login;
        // If the login fails, the rest of SetUp and the test body are skipped, but TearDown still
        // runs. It copes with that, as resetting an empty m_op does nothing.
        ASSERT_EQ(login.Login(), 0);
        m_op = std::make_unique<ZvActivityOp>();
        m_nginx.Start();
    }
    void TearDown() override
    {
        // The op goes first, so it no longer exists when the list is emptied and the base fixture
        // is taken down. The inner block then gives the mutex back before ServiceFixture::TearDown
        // runs.
        m_op.reset();
        {
            ZvJavaGlobal* s = ZvJavaGlobal::instance();
            std::lock_guard<std::mutex> lock(s->cdnListMutex);
            s->cdnList.clear();
        }
        main_configuration()->m_cdnTestStop = false;
        ServiceFixture::TearDown();
    }

    // The lines the service offers, fetched as after a login; returns when the page shows them.
    void OfferLines(CCDNTestDlg& page, const QList<zvstandin::StandInCdnLine>& lines)
    {
        // The service must hold the new lines before the signal asks for them. The wait below
        // looks only at the number of rows, so a second call on the same page needs a list of
        // another length, as with 2 and then 3 lines in the first page test.
        standIn.Service().SetCdnLines(QStringLiteral("192.0.2.7"), lines);
        emit EventManager::instance()->inputCDNTest();
        ASSERT_TRUE(zvtest::WaitFor([&] { return page.m_pCDNList->rowCount() == lines.size(); }, 10000));
    }
    QString NginxLine(const QString& stream) const { return m_nginx.RtmpUrl("live", stream); }
    static QString DeadLine()
    {
        return QStringLiteral("rtmp://127.0.0.1:%1/live/dead").arg(zvtest::LoopbackPort::Pick());
    }
    // Column 0 holds the line's name and column 1 its score.
    static QString Score(const CCDNTestDlg& page, int row) { return page.m_pCDNList->item(row, 1)->text(); }
    // Returns a copy taken under the lock, so a test can examine the results at leisure without
    // holding the mutex.
    static QList<PushCdnInfo> Lines()
    {
        ZvJavaGlobal* s = ZvJavaGlobal::instance();
        std::lock_guard<std::mutex> lock(s->cdnListMutex);
        return s->cdnList;
    }
    // Waiting on both conditions covers the end of the run and the page's return to idle, when the
    // button offers to start a test again.
    static bool RunEnded(const CCDNTestDlg& page)
    {
        return page.IsFinished() && page.m_pTestCDNBTN->text() == QStringLiteral("开始测速");
    }

    // Empty when a configuration existed before the test. As a member it is destroyed after
    // TearDown, which still uses main_configuration().
    std::unique_ptr<ZvMainConfiguration> m_configuration;
    std::unique_ptr<ZvActivityOp> m_op;
    zvtest::NginxRtmpServer m_nginx;
};

TEST_F(CdnTestPageTest, LinesFillTheTableAndTheFirstIsChosenOnce)
{
    CCDNTestDlg page;
    // The spy is connected before the lines are offered, because the first list already triggers
    // the request it counts.
    QSignalSpy ready(EventManager::instance(), &EventManager::inputReadyActivityList);
    OfferLines(page, {{QStringLiteral("线路A"), NginxLine("a")}, {QStringLiteral("线路B"), NginxLine("b")}});
    EXPECT_EQ(page.m_pCDNList->item(0, 0)->text(), QStringLiteral("线路A"));
    EXPECT_EQ(page.m_pCDNList->item(1, 0)->text(), QStringLiteral("线路B"));
    EXPECT_EQ(Score(page, 0), QStringLiteral("未测试"));
    EXPECT_EQ(Score(page, 1), QStringLiteral("未测试"));
    EXPECT_EQ(page.m_pLastCDNNameLable->text(), QStringLiteral("192.0.2.7"));
    EXPECT_TRUE(page.m_pButtonGroup->button(0)->isChecked());
    EXPECT_EQ(ZvJavaGlobal::instance()->GetCdnName(), QStringLiteral("线路A"));
    EXPECT_EQ(ready.count(), 1);

    // With a line chosen, a new list checks that line and asks for nothing.
    ZvJavaGlobal::instance()->SetCdnName(QStringLiteral("线路C"));
    // The chosen name is second in this list, so button 1 must be checked and not the first row.
    // The count stays at 1 because the choice itself did not change.
    OfferLines(page, {{QStringLiteral("线路B"), NginxLine("b")}, {QStringLiteral("线路C"), NginxLine("c")},
                      {QStringLiteral("线路D"), NginxLine("d")}});
    EXPECT_TRUE(page.m_pButtonGroup->button(1)->isChecked());
    EXPECT_FALSE(page.m_pButtonGroup->button(0)->isChecked());
    EXPECT_EQ(ready.count(), 1);

    // An empty list leaves the rows shown.
    {
        // The block ends the lock before the signal is sent. A std::mutex cannot be taken twice by
        // one thread, so a slot called directly from the emit could otherwise block on it.
        ZvJavaGlobal* s = ZvJavaGlobal::instance();
        std::lock_guard<std::mutex> lock(s->cdnListMutex);
        s->cdnList.clear();
    }
    emit EventManager::instance()->inputShowCDNName();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.m_pCDNList->rowCount(), 3);

    // The operator's click chooses the row, also when it is checked already.
    for (int i = 0; i < 2; ++i) {
        // The second click meets a button that is already checked and so toggles nothing. The
        // count going from 2 to 3 shows that the page reacts to the click and not to a change of
        // state.
        qobject_cast<QRadioButton*>(page.m_pButtonGroup->button(2))->click();
        EXPECT_EQ(ZvJavaGlobal::instance()->GetCdnName(), QStringLiteral("线路D"));
        EXPECT_EQ(ready.count(), 2 + i);
    }
}

TEST_F(CdnTestPageTest, TheNginxLineScoresAsWorkingAndTheDeadPortAsFailed)
{
    // The stream the build makes beside the program.
    ASSERT_TRUE(QFile::copy(QCoreApplication::applicationDirPath() + "/detectfile.h264",
                            folder.FilePath("detectfile.h264")));
    // The stream file must be in place before the page is built, as its frames are counted right
    // after construction.
    CCDNTestDlg page;
    ASSERT_GT(page.TestStream().Count(), 775u);  // a 30-s run pushes 775 frames
    EXPECT_EQ(page.TestStream().Packets().front()->frameFlag, 0);
    page.SetTestDuration(2);
    OfferLines(page, {{QStringLiteral("本地"), NginxLine("cdn1")}, {QStringLiteral("断线"), DeadLine()}});
    // Connected only now, the spy counts just the updates of the run itself: one for each of the
    // two lines.
    QSignalSpy rates(EventManager::instance(), &EventManager::inputUpdateCDNRate);

    // click() returns after the page's handler has run, so the button text and the first row can
    // be checked without waiting.
    page.m_pTestCDNBTN->click();
    EXPECT_EQ(page.m_pTestCDNBTN->text(), QStringLiteral("停止测速"));
    EXPECT_EQ(Score(page, 0), QStringLiteral("测试中.."));
    ASSERT_TRUE(m_nginx.WaitForPublishing("live", "cdn1", 10000));
    // The run holds no lock on the line list while it pushes.
    {
        // If the run kept the mutex while pushing, this lock would wait for it and IsRunning could
        // already be false afterwards.
        ZvJavaGlobal* s = ZvJavaGlobal::instance();
        std::lock_guard<std::mutex> lock(s->cdnListMutex);
        EXPECT_TRUE(page.IsRunning());
    }
    ASSERT_TRUE(zvtest::WaitFor([&] { return RunEnded(page); }, 30000));

    const QList<PushCdnInfo> lines = Lines();
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines[0].testResult, 0);
    EXPECT_GE(lines[0].rate, 0.0);
    // One 2-s slot; a line that took frames scores below 10000, a failed one 10000. How close to 0
    // it comes depends on the machine's load, not on the line (the exact scoring is checked on a
    // manual clock with the speed test itself).
    EXPECT_LT(lines[0].rate, 10000.0);
    // The line that cannot be reached has its own result code, -5, and the failing score of 10000.
    EXPECT_EQ(lines[1].testResult, -5);
    EXPECT_EQ(lines[1].rate, 10000.0);
    EXPECT_EQ(Score(page, 0), QString::number(int(lines[0].rate)));
    EXPECT_EQ(Score(page, 1), QStringLiteral("10000"));
    EXPECT_EQ(rates.count(), 2);
    EXPECT_FALSE(m_nginx.RecordedFiles().isEmpty());
}

TEST_F(CdnTestPageTest, StoppingMidRunReturnsAtOnceAndKeepsThePreviousScores)
{
    // Twelve seconds of stream are enough for a 30-s run here, because the test breaks the run off
    // as soon as nginx sees the first line.
    MakeTestStream(folder.Path(), 12);
    CCDNTestDlg page;
    page.SetTestDuration(30);  // a whole line would take 31 s
    OfferLines(page, {{QStringLiteral("一"), NginxLine("s1")}, {QStringLiteral("二"), NginxLine("s2")},
                      {QStringLiteral("三"), NginxLine("s3")}});
    {
        // The scores are set directly in the list, as if from an earlier run. The table must show
        // them afterwards as 77, the whole part of 77.5.
        ZvJavaGlobal* s = ZvJavaGlobal::instance();
        std::lock_guard<std::mutex> lock(s->cdnListMutex);
        for (PushCdnInfo& line : s->cdnList)
            line.rate = 77.5;
    }
    page.m_pTestCDNBTN->click();
    ASSERT_TRUE(m_nginx.WaitForPublishing("live", "s1", 10000));
    // The same button stops a run in progress. The 10 s allowed below are far less than one line's
    // 31 s, so passing means the push was cut short.
    page.m_pTestCDNBTN->click();
    ASSERT_TRUE(zvtest::WaitFor([&] { return RunEnded(page); }, 10000));

    // All three lines get -100, including the two whose turn never came, and none loses its
    // earlier score.
    for (const PushCdnInfo& line : Lines()) {
        EXPECT_EQ(line.testResult, -100) << line.cdnName.toStdString();
        EXPECT_EQ(line.rate, 77.5) << line.cdnName.toStdString();
    }
    for (int row = 0; row < 3; ++row)
        EXPECT_EQ(Score(page, row), QStringLiteral("77")) << row;
    EXPECT_TRUE(m_nginx.WaitForIdle("live", "s1", 10000));
    EXPECT_FALSE(m_nginx.IsPublishing("live", "s2"));
}

TEST_F(CdnTestPageTest, AStreamWithoutFramesFailsEveryLineWithoutConnecting)
{
    // No stream file beside the program; then one that holds only a cut frame.
    for (const bool cutFile : {false, true}) {
        if (cutFile)
            WriteFile(folder.FilePath("detectfile.h264"),
                      QByteArray(72, 'H') + FrameRecord(1, 0, 100, 0, QByteArray(50, 'p')));
        // The page is built after the file is written and destroyed at the end of each pass, so
        // the first page does not react to the second pass's signals.
        CCDNTestDlg page;
        ASSERT_TRUE(page.TestStream().IsEmpty());
        page.SetTestDuration(2);
        OfferLines(page, {{QStringLiteral("本地"), NginxLine("empty")}});
        page.m_pTestCDNBTN->click();
        ASSERT_TRUE(zvtest::WaitFor([&] { return RunEnded(page); }, 10000)) << cutFile;
        const QList<PushCdnInfo> lines = Lines();
        ASSERT_EQ(lines.size(), 1);
        // The code -3 tells a stream without frames apart from a dead line's -5, though both score
        // 10000.
        EXPECT_EQ(lines[0].testResult, -3) << cutFile;
        EXPECT_EQ(lines[0].rate, 10000.0) << cutFile;
        EXPECT_EQ(Score(page, 0), QStringLiteral("10000")) << cutFile;
    }
    EXPECT_TRUE(m_nginx.RecordedFiles().isEmpty());
}

TEST_F(CdnTestPageTest, ClosingOrDestroyingThePageDuringARunJoinsTheWorker)
{
    MakeTestStream(folder.Path(), 12);
    {
        CCDNTestDlg page;
        page.SetTestDuration(30);
        OfferLines(page, {{QStringLiteral("本地"), NginxLine("c1")}});
        page.show();
        page.m_pTestCDNBTN->click();
        ASSERT_TRUE(m_nginx.WaitForPublishing("live", "c1", 10000));
        page.close();
        // Nothing waits between close() and these checks, so close() itself must end the worker,
        // release the frames, and lower the stop flag again.
        EXPECT_TRUE(page.IsFinished());
        EXPECT_FALSE(page.IsRunning());
        EXPECT_TRUE(page.TestStream().IsEmpty());
        EXPECT_FALSE(main_configuration()->m_cdnTestStop.load());
        EXPECT_EQ(Lines().at(0).testResult, -100);
        // Closed, it no longer follows the bus.
        ZvJavaGlobal::instance()->SetCdnName(QString());
        emit EventManager::instance()->inputShowCDNName();
        QCoreApplication::processEvents();
        // A page still listening would choose the first line when no name is set, as in the first
        // page test. The name staying empty shows that this one is disconnected.
        EXPECT_TRUE(ZvJavaGlobal::instance()->GetCdnName().isEmpty());
    }
    ASSERT_TRUE(m_nginx.WaitForIdle("live", "c1", 10000));
    {
        auto page = std::make_unique<CCDNTestDlg>();
        page->SetTestDuration(30);
        OfferLines(*page, {{QStringLiteral("本地"), NginxLine("c2")}});
        page->m_pTestCDNBTN->click();
        ASSERT_TRUE(m_nginx.WaitForPublishing("live", "c2", 10000));
        // This page is neither shown nor closed, so its destructor alone has to end the run. nginx
        // going idle within 10 s of a 30-s run proves it.
        page.reset();
    }
    EXPECT_TRUE(m_nginx.WaitForIdle("live", "c2", 10000));
}

TEST_F(CdnTestPageTest, WithoutLinesTheButtonOnlyTellsTheOperator)
{
    // A usable stream rules out the lack of frames as the reason for refusing, which leaves only
    // the empty line list.
    MakeTestStream(folder.Path(), 1);
    CCDNTestDlg page;
    // The answerer has to exist before the click, since a modal message box would hold up click()
    // until somebody answers it. The comparison with a one-entry list also checks that only one
    // box appeared.
    zvtest::MessageBoxAnswerer boxes;
    page.m_pTestCDNBTN->click();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("CDN设置未更新，请联系客服进行处理!!")});
    EXPECT_EQ(page.m_pTestCDNBTN->text(), QStringLiteral("开始测速"));
    EXPECT_TRUE(page.IsFinished());
    EXPECT_FALSE(page.IsRunning());
}
