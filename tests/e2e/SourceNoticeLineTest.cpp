// The notice line of the real main window and what a channel strip tells there about its source.
// Channel 4 of the window is given, from its strip's menu, a network address where nothing
// listens; the line says the stream cannot connect and is being retried. That holds only while
// the channel keeps the stream: once the strip has another source (a clip, a picture, a stream
// that plays) or none, the line no longer shows it, and nothing brings it back; a reload of the
// same stream leaves it, since the stream still cannot connect. The same for a file that does not
// open.
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "settings/ZVNetFlowInputDlg.h"
#include "tests/e2e/PictureColour.h"
#include "tests/e2e/WindowOnAir.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/LoopbackPort.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/WaitFor.h"
#include "tests/support/WindowFixture.h"
#include "ui/channel/ZVChannel.h"

#include <QAction>
#include <QFile>
#include <QLabel>
#include <QMenu>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

namespace {

using zvtest::WaitFor;

constexpr int kWidth = 320;
constexpr int kHeight = 180;
constexpr int kWaitMs = 30000;

// Counts the pictures a channel's player passes on.
class PictureCount : public ZvFilter
{
public:
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame && frame->m_iMediaType == ZV_MEDIA_VIDEO && frame->m_iWidth > 2)
            ++pictures;
        return 0;
    }
    std::atomic<int> pictures{0};
};

class SourceNoticeLineTest : public zvtest::WindowFixture
{
protected:
    SourceNoticeLineTest() : WindowFixture(QStringLiteral("ZvSourceNoticeLineTest")) {}

    void TearDown() override
    {
        if (m_window)
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&m_pictures);
        WindowFixture::TearDown();
    }

public:
    // Runs entry `n` of the strip's source menu.
    void Menu(int n)
    {
        m_strip->SourceMenu()->findChild<QAction*>(QStringLiteral("sourceAction%1").arg(n))->trigger();
    }
    void GiveFile(int entry, const QString& path)
    {
        zvtest::AnswerFileDialog(path);
        Menu(entry);
    }
    void GiveAddress(const QString& url)
    {
        zvtest::DialogAnswerer<ZVNetFlowInputDlg> address([&](ZVNetFlowInputDlg* d) {
            d->SetUrl(url);
            d->m_pSureButton->click();
        });
        Menu(3);
        EXPECT_EQ(address.Count(), 1);
    }
    // Waits until the strip's new source has passed pictures on.
    bool PicturesFlow()
    {
        const int before = m_pictures.pictures;
        return WaitFor([&] { return m_pictures.pictures > before + 10; }, kWaitMs);
    }

    zvtest::MediaFixtures m_media;
    ZVChannel* m_strip = nullptr;
    PictureCount m_pictures;
};

TEST_F(SourceNoticeLineTest, ANoticeAboutAChannelsSourceGoesOnceTheChannelHasAnotherSource)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    const QStringList files = zve2e::SolidColourFiles(m_media, kWidth, kHeight);
    zvtest::FfmpegStreamer publisher;
    const QString live = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam4"));
    publisher.Start(files.at(1), live);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam4"), kWaitMs));
    const QString picture = m_media.Image(QStringLiteral("still.png"), kWidth, kHeight, QColor(30, 200, 30));
    const QString nobody = QStringLiteral("rtmp://127.0.0.1:%1/live/gone").arg(zvtest::LoopbackPort::Pick());
    const QString broken = m_media.FilePath(QStringLiteral("broken.mp4"));
    {
        QFile file(broken);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("no media at all");
    }

    OpenWindow(zve2e::SolidChannelsProject(files, kWidth, kHeight, 25), QStringLiteral("notices.xml"), kWidth, kHeight,
               25);
    m_strip = m_window->m_listChannels.at(3);
    ASSERT_TRUE(m_strip->IsSourceEmpty());
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("player"), 4, &m_pictures);
    const QLabel* line = m_window->ui.m_pbNotifyMsg;

    using T = SourceNoticeLineTest;
    const auto stream = [&](T& t) { t.GiveAddress(nobody); };
    const auto brokenFile = [&](T& t) { t.GiveFile(1, broken); };
    const QString failing = QStringLiteral("通道4：网络流无法连接，正在重试：");
    const QString unopened = QStringLiteral("通道4：文件无法打开：broken.mp4");
    const struct Row {
        const char* what;
        std::function<void(T&)> start; // gives the source the notice is about
        QString notice;
        std::function<void(T&)> act;
        // What shows that the strip's new state is in force (the old stream retired and stopped
        // included): from then on a notice about the old source would have come.
        std::function<bool(T&)> settled;
        bool stands;
    } rows[] = {
        {"a stream, then a clip that plays", stream, failing, [&](T& t) { t.GiveFile(1, files.at(0)); },
         [](T& t) { return t.PicturesFlow(); }, false},
        {"a stream, then a picture", stream, failing, [&](T& t) { t.GiveFile(2, picture); },
         [](T& t) { return t.PicturesFlow(); }, false},
        {"a stream, then a stream that plays", stream, failing, [&](T& t) { t.GiveAddress(live); },
         [](T& t) { return t.PicturesFlow(); }, false},
        {"a stream, then no source (cleared)", stream, failing, [](T& t) { t.Menu(6); },
         [](T& t) { return t.m_strip->IsSourceEmpty(); }, false},
        {"a stream, then the same stream reloaded", stream, failing, [](T& t) { t.Menu(5); },
         [](T& t) { return !t.m_strip->IsSourceEmpty(); }, true},
        {"a file that does not open, then a clip that plays", brokenFile, unopened,
         [&](T& t) { t.GiveFile(1, files.at(0)); }, [](T& t) { return t.PicturesFlow(); }, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        row.start(*this);
        ASSERT_TRUE(WaitFor([&] { return line->text().startsWith(row.notice); }, kWaitMs)) << line->text().toStdString();
        row.act(*this);
        ASSERT_TRUE(row.settled(*this));
        ASSERT_TRUE(WaitFor([&] { return m_strip->RetiredSourceCount() == 0; }, kWaitMs));
        EXPECT_EQ(line->text().startsWith(row.notice), row.stands) << line->text().toStdString();
    }
}

} // namespace
