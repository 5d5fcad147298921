// The big-screen multi-view window: its layouts and cell ids, and players attached behind real
// channel players and detached while those players deliver from their own threads.
#include "core/ZvDisplayView.h"
#include "core/ZvProjectModel.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPlayerFilter.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/SyntheticFrames.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZvBigScreenDlg.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

namespace {

ZvDisplayView Cell(int channel, int x, int y, int width, int height)
{
    ZvDisplayView v;
    v.Channel = channel;
    v.X = x;
    v.Y = y;
    v.Width = width;
    v.Height = height;
    return v;
}

void SetCells(const std::vector<ZvDisplayView>& cells)
{
    QList<ZvDisplayView*> list;
    // The list below points into this local vector, so its pointers are good only until SetCells
    // returns. The vector is not resized once the loop has started, which keeps them valid during
    // the call.
    std::vector<ZvDisplayView> copies = cells;
    for (ZvDisplayView& c : copies)
        list << &c;
    ZvProjectModel::Instance()->SetDisplayViews(list);
}

// The ids come in the order of Views(), not sorted. The thirteen-view layout depends on this, as
// its first view is "02" and "00" follows.
QStringList Ids(const ZvBigScreenDlg& dlg)
{
    QStringList ids;
    for (QWidget* v : dlg.Views())
        ids << v->accessibleDescription();
    return ids;
}

class BigScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { zvtest::PulseAudioServer::Shared(); }
    void SetUp() override
    {
        // The model is one instance for the whole process: it is made only when missing and
        // outlives the test, so the cells of an earlier test have to be emptied here.
        if (!ZvProjectModel::Instance())
            ZvProjectModel::SetInstance(new ZvProjectModel);
        SetCells({});
    }
    // A running channel player registered as the channel's "player".
    std::unique_ptr<ZVPlayerFilter> ChannelPlayer(int channel)
    {
        auto p = std::make_unique<ZVPlayerFilter>(channel, nullptr, ZVPlayerFilter::kSystemClockMode);
        p->SetName("player", channel);
        p->Start();
        return p;
    }
    // Names of the filters linked behind f, in link order, read from a snapshot. A null snapshot
    // gives an empty list, the same result as no followers.
    static QStringList NextOf(ZvFilter* f)
    {
        QStringList out;
        if (auto list = f->GetNextSnapshot())
            for (ZvFilter* next : *list)
                out << next->GetName();
        return out;
    }
};

} // namespace

TEST_F(BigScreen, LayoutsHaveTheirViewSizesAndIds)
{
    // A count that is no layout (7) gives no views at all. The sizes are a little under an even
    // split: two views of 957 leave 6 of the 1920 pixels uncovered, four of 478 leave 8.
    const struct {
        int count;
        int views;
        QSize first, last;
        const char* ids;
    } cases[] = {
        {1, 1, {1920, 1080}, {1920, 1080}, "00"},
        {4, 4, {957, 537}, {957, 537}, "00 01 10 11"},
        {10, 10, {957, 536}, {478, 268}, "00 01 10 11 12 13 20 21 22 23"},
        {13, 13, {956, 537}, {478, 268}, "02 00 01 10 11 20 21 22 23 30 31 32 33"},
        {16, 16, {478, 268}, {478, 268}, "00 01 02 03 10 11 12 13 20 21 22 23 30 31 32 33"},
        {7, 0, {}, {}, ""},
    };
    for (const auto& c : cases) {
        ZvBigScreenDlg dlg;
        dlg.SetViewCount(c.count);
        dlg.SetScreenRect(10, 20, 1920, 1080);
        EXPECT_EQ(dlg.size(), QSize(1920, 1080));
        // This has to stop the test on a mismatch, because front() and back() below need a list
        // that is not empty.
        ASSERT_EQ(int(dlg.Views().size()), c.views) << c.count;
        EXPECT_EQ(Ids(dlg).join(' '), QLatin1String(c.ids)) << c.count;
        if (c.views) {
            EXPECT_EQ(dlg.Views().front()->size(), c.first) << c.count;
            EXPECT_EQ(dlg.Views().back()->size(), c.last) << c.count;
        }
    }

    ZvBigScreenDlg bare;
    bare.SetScreenRect(5, 6, 800, 600);
    EXPECT_EQ(bare.pos(), QPoint(5, 6));
    EXPECT_EQ(bare.size(), QSize(800, 600));
    EXPECT_TRUE(bare.Views().empty());
    EXPECT_EQ(bare.layout(), nullptr);
}

// A cell belongs to the view that holds its centre. In the ten-view layout the cell at (1200, 600)
// of 400 x 200 has its centre at (1400, 700), which is quarter column 3 and quarter row 3. The two
// large views fill the upper half as "00" and "01", so that place is "23".
TEST_F(BigScreen, CellIdsFollowTheCellCentres)
{
    ZvBigScreenDlg dlg;
    dlg.SetScreenRect(0, 0, 1600, 800); // quarters: 400 wide, 200 high
    const struct {
        int count, x, y, w, h;
        const char* id;
    } cases[] = {
        {1, 500, 500, 10, 10, "00"},
        {4, 0, 0, 800, 400, "00"},
        {4, 800, 400, 800, 400, "11"},
        {10, 0, 0, 800, 400, "00"},
        {10, 800, 0, 800, 400, "01"},
        {10, 400, 400, 400, 200, "11"},
        {10, 1200, 600, 400, 200, "23"},
        {10, 200, 400, 400, 200, ""},   // centre x 400: on the quarter boundary
        {13, 800, 0, 800, 400, "02"},   // centre (1200, 200)
        {13, 0, 0, 400, 200, "00"},
        {13, 400, 600, 400, 200, "31"},
        {16, 1200, 600, 400, 200, "33"},
        {16, 400, 200, 400, 200, "11"},
        {5, 0, 0, 10, 10, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(dlg.GetCellId(c.x, c.y, c.w, c.h, c.count), QLatin1String(c.id))
            << c.count << " " << c.x << "," << c.y;
}

TEST_F(BigScreen, AttachesOnePlayerPerCellAndViewAndDetachesCleanly)
{
    auto one = ChannelPlayer(1);
    auto three = ChannelPlayer(3);
    // On a 1920 x 1080 screen the third and fourth cells both have their centre at (480, 810), in
    // the lower left view "10". The second cell lies over "01" but has no channel.
    SetCells({Cell(1, 0, 0, 960, 540), Cell(-1, 960, 0, 960, 540), Cell(3, 0, 540, 960, 540),
              Cell(1, 0, 540, 960, 540), Cell(2, 960, 540, 960, 540)});
    ZvBigScreenDlg dlg;
    dlg.SetViewCount(4);
    dlg.SetScreenRect(0, 0, 1920, 1080);
    ASSERT_EQ(dlg.AttachPlayers(), 0);
    EXPECT_EQ(dlg.CellCount(), 5);
    // Channel -1 gets none; two cells over view "10" both get one; channel 2 has no registered
    // player to hang behind but still gets its view.
    EXPECT_EQ(dlg.PlayerChannels(), (QList<int>{1, 3, 1, 2}));
    EXPECT_EQ(NextOf(one.get()), (QStringList{"player-1", "player-1"}));
    EXPECT_EQ(NextOf(three.get()), QStringList{"player-3"});

    // Pictures of the channel reach the view's player.
    ZvFrameHolder picture = zvtest::BgraFrame(64, 36, 1000);
    picture->m_llChannel = 3;
    three->InputData(picture);
    // PlayerChannels() is 1, 3, 1, 2, so entry 1 is the player of channel 3. The pointer is taken
    // while attached, as DetachPlayers() empties the list. The picture arrives through the channel
    // player's own delivery, hence the wait.
    ZVPlayerFilter* viewPlayer = dlg.Players()[1];
    EXPECT_TRUE(zvtest::WaitFor([&] { return bool(viewPlayer->GetLastFrame()); }, 5000));

    EXPECT_EQ(dlg.DetachPlayers(), 0);
    EXPECT_TRUE(dlg.Players().empty());
    EXPECT_TRUE(dlg.Views().empty());
    EXPECT_TRUE(NextOf(one.get()).isEmpty());
    EXPECT_TRUE(NextOf(three.get()).isEmpty());
    // The view players bore the channel's name: the channels' own entries must survive them.
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("player", 1), one.get());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter("player", 3), three.get());
    one->Stop();
    three->Stop();
}

// Escape and the menu entry only emit the closing signal. The window stays visible after both, so
// hiding or destroying it is left to whoever listens.
TEST_F(BigScreen, EscapeAndQuitOnlyAskTheOwner)
{
    ZvBigScreenDlg dlg;
    dlg.show();
    QSignalSpy close(&dlg, &ZvBigScreenDlg::sinalclosedlg);
    QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(&dlg, &esc);
    EXPECT_EQ(close.count(), 1);
    EXPECT_TRUE(dlg.isVisible());

    QStringList entries;
    // The context menu event returns only after the menu has closed, so the answer is queued
    // beforehand and runs in the menu's own event loop. trigger() does not close a popup, hence
    // the explicit close().
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* a : menu->actions())
            entries << a->text();
        menu->actions().front()->trigger();
        menu->close();
    });
    QContextMenuEvent context(QContextMenuEvent::Mouse, QPoint(5, 5));
    QApplication::sendEvent(&dlg, &context);
    EXPECT_EQ(entries, QStringList{"退出"});
    EXPECT_EQ(close.count(), 2);
    EXPECT_TRUE(dlg.isVisible());
}

// Channel players keep delivering pictures and sound from their pacing threads while the window
// attaches and detaches in every layout; a ThreadSanitizer build runs this too.
TEST_F(BigScreen, AttachAndDetachWhileChannelsDeliver)
{
    auto one = ChannelPlayer(1);
    auto two = ChannelPlayer(2);
    std::atomic<bool> stop{false};
    std::thread feeder([&] {
        uint32_t ts = 0;
        while (!stop.load()) {
            for (ZVPlayerFilter* p : {one.get(), two.get()}) {
                ZvFrameHolder picture = zvtest::BgraFrame(32, 18, ts);
                picture->m_llChannel = p->ChannelIndex();
                p->InputData(picture);
                // At 48000 samples a second one millisecond is 48 samples, so 960 samples last 20
                // ms, the step of ts. With ts = 40 the tone starts at sample 1920, right where the
                // block before it ended.
                ZvFrameHolder sound = zvtest::TonePcm(440, 48000, 2, int64_t(ts) * 48, 960, ts, 0.1);
                sound->m_llChannel = p->ChannelIndex();
                p->InputData(sound);
            }
            ts += 20;
            std::this_thread::sleep_for(std::chrono::milliseconds(20)); // a live source's pace
        }
    });
    SetCells({Cell(1, 0, 0, 400, 200), Cell(2, 400, 0, 400, 200), Cell(1, 0, 200, 400, 200),
              Cell(2, 400, 200, 400, 200)});
    int attached = 0;
    for (int round = 0; round < 3; ++round) {
        for (int count : {1, 4, 10, 13, 16}) {
            ZvBigScreenDlg dlg;
            dlg.SetViewCount(count);
            dlg.SetScreenRect(0, 0, 800, 400);
            ASSERT_EQ(dlg.AttachPlayers(), 0);
            attached += int(dlg.Players().size());
            QApplication::processEvents();
            // This pause is shorter than the feeder's 20 ms, so the deliveries can fall at
            // different points of attaching and detaching from one window to the next.
            std::this_thread::sleep_for(std::chrono::milliseconds(15));
            EXPECT_EQ(dlg.DetachPlayers(), 0);
            EXPECT_TRUE(NextOf(one.get()).isEmpty());
        }
    }
    // Three rounds of five layouts make 15 windows, so this asks for more than one player per
    // window on average. Without it the loop could pass with nothing attached.
    EXPECT_GT(attached, 15);
    // The feeder holds plain pointers to both players, so it is joined before they are stopped and
    // destroyed.
    stop = true;
    feeder.join();
    one->Stop();
    two->Stop();
}
