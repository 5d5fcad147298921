// The channel strip over the real filter registry: its look by bus, its filter chain, its project
// slot, selection and cut (links, switcher indices and events) and the notices to a guest.
#include "BusEnd.h"
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "PictureTap.h"
#include "SmallProject.h"
#include "core/events/CutControlEvents.h"
#include "core/events/PlayControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPlayerFilter.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZVMessageBoxDlg.h"
#include "tests/support/EventTexts.h"
#include "tests/support/FfmpegStreamer.h"
#include "tests/support/FilterLinks.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/NginxRtmpServer.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVChannel.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

using zvtest::FeedersOf;
using zvtest::NextOf;
using zvtest::WaitFor;

// Clients of nginx that play (rather than publish) a stream.
int Players(const zvtest::NginxRtmpServer& nginx)
{
    // Works on the server's status XML as plain text. A client that publishes carries a
    // <publishing/> tag, so the clients without it are the ones counted. The count spans the whole
    // server, not one stream.
    const QString stat = QString::fromUtf8(nginx.StatXml());
    int players = 0;
    // The lazy .*? ends each match at the nearest </client>. A greedy match would run on to the
    // last one, merge several clients into one and lose count of the players.
    auto clients = QRegularExpression(QStringLiteral("<client>.*?</client>")).globalMatch(stat);
    while (clients.hasNext())
        if (!clients.next().captured().contains(QLatin1String("<publishing/>")))
            ++players;
    return players;
}

// Shared ground for the strip tests. A test that needs links between strips and mixers calls
// BuildGraph first; one that looks at a single strip makes its own ZVChannel instead, so that the
// same channel number isn't registered twice.
class ChannelStrip : public ::testing::Test
{
protected:
    void SetUp() override
    {
        channeltest::UseSmallProject();
        // The configuration is not owned here: it is made once, reached through
        // main_configuration() and outlives the test. That is why the values below are set again
        // for each test.
        if (!main_configuration())
            new ZvMainConfiguration;
        // Channels count from 1, so an index of 0 means that no channel is on the bus.
        main_configuration()->m_iPGMIndex = 0;
        main_configuration()->m_iPVMIndex = 0;
        main_configuration()->m_audioFollowVideo = true;
        // The name shows up in the notices to guests, and one test replaces it, so it has to be
        // put back here.
        ZvJavaGlobal::instance()->SetLoginName(QStringLiteral("director"));
    }
    void TearDown() override
    {
        // The strips go before the bus inputs their players are linked to. Left to the destructor,
        // the order would be the reverse, since m_ends is declared last and would be destroyed
        // first.
        m_strips.clear();
        m_ends.reset();
    }

    // Four strips with their chains, and the two bus inputs.
    void BuildGraph()
    {
        // Strip i lands at position i - 1, which Strip() relies on.
        for (int i = 1; i <= 4; ++i) {
            m_strips.push_back(std::make_unique<ZVChannel>(i));
            m_strips.back()->InitFilterGraph();
        }
        m_ends = std::make_unique<BusEnds>();
    }
    // Gives strip `channel` a file descriptor (a file strip may be selected without a source).
    void MakeFileStrip(int channel)
    {
        // Channels count from 1 and project slots from 0, so channel 2 uses slot 1.
        ZvChannelSlot& slot = ZvProjectModel::Instance()->GetChannels()[channel - 1];
        slot.Type = 2;
        slot.VideoName = QStringLiteral("/nonexistent/clip%1.mp4").arg(channel);
        // The current file has to be in the list too, as the strip finds its current index by
        // looking the name up there.
        slot.VideoList = QStringList{slot.VideoName};
        // Loading only takes over the descriptor. No file is opened, so the path need not exist.
        Strip(channel).LoadFromProject();
    }
    void Link(int channel, const char* bus, int index)
    {
        // Joins the filter player-<channel> to <bus>-<index>: Link(3, "PVM", 5) makes player-3
        // feed PVM-5. It changes links only; the bus indices in the configuration must be set to
        // match by the test.
        ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("player"), channel, QLatin1String(bus), index);
    }
    // Needs BuildGraph. With at(), a channel outside 1 to 4 throws instead of reading past the
    // vector; channel 0 wraps to a huge index and throws as well.
    ZVChannel& Strip(int channel) { return *m_strips.at(size_t(channel - 1)); }
    static void DoubleClick(ZVChannel& strip)
    {
        // Delivered directly and handled before sendEvent returns, with no press before it, so no
        // pending single click is involved.
        QMouseEvent e(QEvent::MouseButtonDblClick, QPointF(10, 10), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&strip, &e);
    }
    // Reads the border colour out of the play widget's style sheet: the text after "solid " up to
    // the next semicolon. In "border:1px solid red;" the word is found at 11, 11 + 6 skips its six
    // characters, and "red" is left.
    static QString Border(ZVChannel& strip)
    {
        const QString sheet = strip.PlayWidget()->styleSheet();
        return sheet.mid(sheet.indexOf(QLatin1String("solid ")) + 6).section(QLatin1Char(';'), 0, 0);
    }

    std::vector<std::unique_ptr<ZVChannel>> m_strips;
    std::unique_ptr<BusEnds> m_ends;
};

// Records bus events as lines of text, in the order they are sent, so a test can compare a whole
// sequence at once. Events sent from the test's thread are logged before the call that caused them
// returns. With this object as the context of the connections, they end when it is destroyed.
struct Cuts : QObject {
    Cuts()
    {
        EventManager* bus = EventManager::instance();
        connect(bus, &EventManager::inputSetHardCut, this, [this](const CutControlEvents::HardCut& c) {
            // The channels after pgm and pvw are those the cut replaces, and 0 stands for none.
            // "cut 5 PVM ch2 pgm0 pvw3" puts channel 2 on PVM-5 in place of 3.
            log << QStringLiteral("cut %1 %2 ch%3 pgm%4 pvw%5")
                       .arg(c.nBusIndex)
                       .arg(c.strBusName)
                       .arg(c.nChannel)
                       .arg(c.nPrePgmChannel)
                       .arg(c.nPrePvmChannel);
        });
        connect(bus, &EventManager::inputSetMixAudio, this,
                [this](const SoundConsoleEvents::SetMixAudio& m) { log << zvtest::MixText(m); });
        connect(bus, &EventManager::NotifyReaplace, this, [this] { log << QStringLiteral("take"); });
        connect(bus, &EventManager::signalDBRequest, this,
                [this](uint64_t id, E_DBLM_REQ_TYPE kind, E_DBLM_RTMP_TYPE feed, const QString& text) {
                    // The text must be the last argument. It may hold %1 or %2 of its own, and a
                    // later arg() would fill those in.
                    log << QStringLiteral("guest %1 %2 %3 %4").arg(id).arg(int(kind)).arg(int(feed)).arg(text);
                });
    }
    QStringList log;
};

TEST_F(ChannelStrip, NewStripLooksEmptyAndBuildsItsChainOnce)
{
    ZVChannel strip(3);
    EXPECT_EQ(strip.GetChannelName(), QStringLiteral("通道3"));
    EXPECT_EQ(strip.NameEdit()->text(), QStringLiteral("通道3"));
    EXPECT_EQ(strip.NameEdit()->toolTip(), QStringLiteral("通道3"));
    EXPECT_FALSE(strip.StartButton()->isEnabled());
    EXPECT_FALSE(strip.RecordButton()->isEnabled());
    // isHidden() is asked because isVisible() is false for every child of a strip that was never
    // shown, and so would prove nothing about the button.
    EXPECT_TRUE(strip.RecordButton()->isHidden());
    EXPECT_EQ(Border(strip), QStringLiteral("#000000"));
    EXPECT_EQ(strip.GetSourceType(), -1);
    EXPECT_TRUE(strip.IsSourceEmpty());
    QStringList menu;
    // Separators are written as "-" so that the single string checks the grouping of the entries
    // as well as their order.
    for (QAction* a : strip.SourceMenu()->actions())
        menu << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(menu.join('|'), QStringLiteral("设备输入|-|音视频文件输入|-|图片输入|-|网络流输入|-|输入源配置(&F)|-|"
                                             "重新加载源|-|清空"));

    strip.InitFilterGraph();
    ZVPlayerFilter* player = strip.Player();
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("player-3")), player);
    EXPECT_EQ(NextOf(QStringLiteral("input-3")), QStringList{QStringLiteral("player-3")});
    EXPECT_EQ(strip.SourceInfo().m_pPlayerFilter, player);
    // A second call must keep the same player and must not link it again; a repeated link would
    // show up as a second player-3 in the list.
    strip.InitFilterGraph();
    EXPECT_EQ(strip.Player(), player);
    EXPECT_EQ(NextOf(QStringLiteral("input-3")), QStringList{QStringLiteral("player-3")});
}

TEST_F(ChannelStrip, BorderAndSavedRoleFollowTheBuses)
{
    struct Case {
        int pgm, pvw;
        const char* border;
        const char* role;
    };
    // Channel 3 is the one watched. The first row has it on both buses, where preview wins over
    // programme. In the last row it is on neither, and saving must leave the stored role as it
    // was.
    const Case cases[] = {
        {3, 3, "green", "PVM"}, {3, 1, "red", "PGM"}, {1, 3, "green", "PVM"}, {1, 2, "#000000", "old"},
    };
    ZVChannel strip(3);
    for (const Case& c : cases) {
        // Put back before each row, or the last row would find the "PVM" saved by the row before
        // it and not "old".
        ZvProjectModel::Instance()->GetChannels()[2].ConnectionType = QStringLiteral("old");
        main_configuration()->m_iPGMIndex = c.pgm;
        main_configuration()->m_iPVMIndex = c.pvw;
        // Changing the indices repaints nothing by itself; the strip redraws its border on this
        // signal.
        emit EventManager::instance()->UpdateChannelStatus();
        EXPECT_EQ(Border(strip), QLatin1String(c.border)) << c.pgm << "/" << c.pvw;
        strip.SaveToProject();
        EXPECT_EQ(ZvProjectModel::Instance()->GetChannels()[2].ConnectionType, QLatin1String(c.role));
    }
}

TEST_F(ChannelStrip, ProjectSlotRoundTrip)
{
    ZVChannel strip(2);
    // A reference into the project, so what SaveToProject writes further down can be read through
    // it.
    ZvChannelSlot& slot = ZvProjectModel::Instance()->GetChannels()[1];
    slot.Type = 3;
    slot.VideoName = QStringLiteral("rtmp://host/live/key");
    // A stream slot (type 3) makes the load return true and leaves the strip without a source,
    // while a file slot below returns false.
    EXPECT_TRUE(strip.LoadFromProject());
    EXPECT_EQ(strip.GetSourceType(), -1);
    EXPECT_TRUE(strip.PlayList().isEmpty());

    PlayControlEvents::SetControlType announced;
    QList<QString> announcedList;
    int lists = 0;
    // Declared after the variables the lambda captures, so it is destroyed first and the
    // connection is gone before they are.
    QObject guard;
    QObject::connect(EventManager::instance(), &EventManager::UpdatePlayList, &guard,
                     [&](qlonglong channel, const QList<QString>& list, const PlayControlEvents::SetControlType& t) {
                         ++lists;
                         EXPECT_EQ(channel, 2);
                         announcedList = list;
                         announced = t;
                     });
    slot.Type = 2;
    // The empty entry is dropped on loading, and the current index counts in the shortened list:
    // b.mp4 is at 2 in the slot but at 1 in the strip.
    slot.VideoList = QStringList{QStringLiteral("/m/a.mp4"), QString(), QStringLiteral("/m/b.mp4")};
    slot.VideoName = QStringLiteral("/m/b.mp4");
    slot.AudioName = QStringLiteral("mic");
    EXPECT_FALSE(strip.LoadFromProject());
    EXPECT_EQ(strip.PlayList(), (QList<QString>{QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.mp4")}));
    EXPECT_EQ(strip.CurrentIndex(), 1);
    EXPECT_EQ(lists, 1);
    EXPECT_EQ(announcedList, strip.PlayList());
    EXPECT_EQ(announced.strName, QStringLiteral("/m/b.mp4"));
    EXPECT_EQ(announced.nSourceType, 2);

    // Wipes the slot, so that what is checked after saving can only have come from the strip.
    slot = ZvChannelSlot();
    strip.SaveToProject();
    EXPECT_EQ(slot.Id, 2);
    EXPECT_EQ(slot.Type, 2);
    EXPECT_EQ(slot.VideoList, (QStringList{QStringLiteral("/m/a.mp4"), QStringLiteral("/m/b.mp4")}));
    // The audio list was not set on the way in; saving fills it with the same files as the video
    // list.
    EXPECT_EQ(slot.AudioList, slot.VideoList);
    EXPECT_EQ(slot.VideoName, QStringLiteral("/m/b.mp4"));
    EXPECT_EQ(slot.AudioName, QStringLiteral("mic"));
}

TEST_F(ChannelStrip, EmptyNameComesBackAsTheChannelName)
{
    ZVChannel strip(4);
    QSignalSpy names(EventManager::instance(), &EventManager::NotifyNameChange);
    strip.NameEdit()->setText(QString());
    strip.finishEditChannelNameSlot();
    EXPECT_EQ(strip.NameEdit()->text(), QStringLiteral("通道4"));
    // An assertion that ends the test, because at(0) below needs an entry.
    ASSERT_EQ(names.count(), 1);
    EXPECT_EQ(names.at(0).at(1).toString(), QStringLiteral("通道4"));
    strip.NameEdit()->setText(QStringLiteral("机位"));
    strip.finishEditChannelNameSlot();
    EXPECT_EQ(strip.GetChannelName(), QStringLiteral("机位"));
}

TEST_F(ChannelStrip, ClickAndDoubleClickRelinkTheBuses)
{
    BuildGraph();
    for (int i = 1; i <= 4; ++i)
        MakeFileStrip(i);
    // Channel 1 on programme, 3 on preview (its player feeds both mixers).
    main_configuration()->m_iPGMIndex = 1;
    main_configuration()->m_iPVMIndex = 3;
    // The links are laid by hand to agree with the indices set above, because setting an index
    // moves no link.
    Link(1, "PGM", 0);
    Link(3, "PGM", 0);
    Link(3, "PVM", 5);
    Cuts cuts;

    Strip(2).slotsMouseClick();
    EXPECT_EQ(cuts.log, QStringList{QStringLiteral("cut 5 PVM ch2 pgm0 pvw3")});
    // Channel 3 leaves both mixers and channel 2 joins both. Channel 1 stays on PGM-0 as the
    // programme, hence the feeders 1 and 2 there.
    EXPECT_EQ(FeedersOf(QStringLiteral("PVM-5")), QStringLiteral("2"));
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("1,2"));
    EXPECT_EQ(main_configuration()->m_iPVMIndex.load(), 2);
    EXPECT_EQ(Border(Strip(2)), QStringLiteral("green"));
    EXPECT_EQ(Border(Strip(1)), QStringLiteral("red"));
    EXPECT_EQ(Border(Strip(3)), QStringLiteral("#000000"));

    // Clicks on the buses' own channels do nothing.
    cuts.log.clear();
    Strip(1).slotsMouseClick();
    Strip(2).slotsMouseClick();
    EXPECT_TRUE(cuts.log.isEmpty());

    // Double click on idle 4: programme, audio follows, the preview's player stays on PGM-0.
    DoubleClick(Strip(4));
    // The cut is sent before the mix change. Channel 4 is named after the plus, and the list after
    // the minus holds all four channels, the new one included.
    EXPECT_EQ(cuts.log, (QStringList{QStringLiteral("cut 0 PGM ch4 pgm1 pvw0"), QStringLiteral("mix0 +4 -1,2,3,4")}));
    // Channel 4 takes the place of 1, while 2 stays because it is still on preview.
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("2,4"));
    EXPECT_EQ(FeedersOf(QStringLiteral("PVM-5")), QStringLiteral("2"));
    EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), 4);
    EXPECT_TRUE(Strip(4).IsPlaying());

    // Double click on the preview channel asks for a take and changes no link; on PGM nothing.
    cuts.log.clear();
    DoubleClick(Strip(2));
    DoubleClick(Strip(4));
    EXPECT_EQ(cuts.log, QStringList{QStringLiteral("take")});
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("2,4"));

    // Without audio follow no mix change is sent.
    main_configuration()->m_audioFollowVideo = false;
    cuts.log.clear();
    DoubleClick(Strip(1));
    // The programme channel replaced is 4: the take asked for above was only announced and did not
    // move the buses.
    EXPECT_EQ(cuts.log, QStringList{QStringLiteral("cut 0 PGM ch1 pgm4 pvw0")});
}

TEST_F(ChannelStrip, EmptyStripIgnoresClicks)
{
    BuildGraph();
    // Programme is given to channel 1, so strip 2 is neither on a bus nor stopped by being one;
    // its missing source is what makes the clicks void.
    main_configuration()->m_iPGMIndex = 1;
    Cuts cuts;
    Strip(2).slotsMouseClick();
    DoubleClick(Strip(2));
    EXPECT_TRUE(cuts.log.isEmpty());
    EXPECT_EQ(main_configuration()->m_iPVMIndex.load(), 0);
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QString());
}

TEST_F(ChannelStrip, PressWaitsForADoubleClick)
{
    BuildGraph();
    MakeFileStrip(2);
    main_configuration()->m_iPGMIndex = 1;
    Cuts cuts;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&Strip(2), &press);
    EXPECT_TRUE(cuts.log.isEmpty());
    DoubleClick(Strip(2));
    // Only the cuts are compared, since audio follow is on and the double click logs a mix change
    // as well.
    EXPECT_EQ(cuts.log.filter(QStringLiteral("cut")), QStringList{QStringLiteral("cut 0 PGM ch2 pgm1 pvw0")});

    // A lone press is a single click once the double-click time has passed. Strip 3's press comes
    // after strip 2's, so by the time its click is made any single click left over from strip 2's
    // press would have been made too.
    MakeFileStrip(3);
    QApplication::sendEvent(&Strip(3), &press);
    // No event loop has run since the press, so the delayed click cannot have been made yet.
    EXPECT_TRUE(cuts.log.filter(QStringLiteral("ch3")).isEmpty());
    ASSERT_TRUE(WaitFor([&] { return !cuts.log.filter(QStringLiteral("ch3")).isEmpty(); }, 10000));
    // The pvw0 in the second cut shows that preview was still free, so strip 2's press did not
    // also count as a single click.
    EXPECT_EQ(cuts.log.filter(QStringLiteral("cut")),
              (QStringList{QStringLiteral("cut 0 PGM ch2 pgm1 pvw0"), QStringLiteral("cut 5 PVM ch3 pgm0 pvw0")}));
}

TEST_F(ChannelStrip, FreeBusForAnOpeningChannel)
{
    BuildGraph();
    Cuts cuts;
    // With both buses free, programme is filled first. The strips have no source here, which this
    // call does not ask for, unlike the clicks.
    Strip(2).AssignFreeBus();
    EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), 2);
    // Here the mix change comes before the cut, the other way round from a double click, and
    // nothing follows the minus.
    EXPECT_EQ(cuts.log, (QStringList{QStringLiteral("mix0 +2 -"), QStringLiteral("cut 0 PGM ch2 pgm0 pvw0")}));
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("2"));
    // A channel already on programme must not take preview too. If it did, strip 3 would find no
    // free bus below.
    Strip(2).AssignFreeBus();
    cuts.log.clear();
    Strip(3).AssignFreeBus();
    EXPECT_EQ(main_configuration()->m_iPVMIndex.load(), 3);
    EXPECT_EQ(cuts.log, QStringList{QStringLiteral("cut 5 PVM ch3 pgm0 pvw0")});
    // The preview channel feeds PGM-0 as well as PVM-5, just as after a click.
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("2,3"));
    EXPECT_EQ(FeedersOf(QStringLiteral("PVM-5")), QStringLiteral("3"));
    cuts.log.clear();
    Strip(4).AssignFreeBus();
    EXPECT_TRUE(cuts.log.isEmpty());
    EXPECT_EQ(FeedersOf(QStringLiteral("PGM-0")), QStringLiteral("2,3"));
}

TEST_F(ChannelStrip, GuestNoticesByPlace)
{
    // A login name from the service with placeholders of its own stays as written.
    ZvJavaGlobal::instance()->SetLoginName(QStringLiteral("王%2导%1"));
    ZVChannel strip(2);
    Cuts cuts;
    strip.NotifyGuestOnChannel(true);
    EXPECT_TRUE(cuts.log.isEmpty()) << "no guest, no notice";
    strip.SetRemoteGuest(true, 77);
    struct Case {
        int pgm, pvw;
        bool joined;
        const char* text;
    };
    // Channel 2 is the one watched. When it is on both buses the notice names PVW, the same
    // precedence as the border has. On neither, the notice names the channel number.
    const Case cases[] = {
        {0, 0, true, "您已经被（王%2导%1）加入通道2，等待播出"},
        {2, 0, true, "您已经被（王%2导%1）加入PGM，正在播出"},
        {2, 2, true, "您已经被（王%2导%1）加入PVW，等待播出"},
        {0, 0, false, "您已从通道2移出，等待加入"},
        {2, 1, false, "您已从PGM移出，等待加入"},
        {1, 2, false, "您已从PVW移出，等待加入"},
    };
    for (const Case& c : cases) {
        cuts.log.clear();
        main_configuration()->m_iPGMIndex = c.pgm;
        main_configuration()->m_iPVMIndex = c.pvw;
        strip.NotifyGuestOnChannel(c.joined);
        // Joined with + and not with arg(), because the expected text holds %1 and %2 that must
        // stay as they are.
        EXPECT_EQ(cuts.log, QStringList{QStringLiteral("guest 77 4 0 ") + QString::fromUtf8(c.text)});
    }
}

TEST_F(ChannelStrip, DestroyedWhilePlayingStopsEverySource)
{
    zvtest::MediaFixtures media;
    zvtest::MediaFixtures::VideoParams params;
    params.seconds = 5;
    const QString clip = media.Video("clip.mp4", params);
    // The first two rounds destroy the strip while it plays; the last closes the source first.
    // Each round reuses channel 1, so the filter names must be free again after the one before.
    for (int round = 0; round < 3; ++round) {
        auto strip = std::make_unique<ZVChannel>(1);
        strip->InitFilterGraph();
        ZvChannelSlot& slot = ZvProjectModel::Instance()->GetChannels()[0];
        slot.Type = 2;
        slot.VideoName = clip;
        slot.VideoList = QStringList{clip};
        ASSERT_FALSE(strip->LoadFromProject());
        // Loading only filled in the descriptor; this call opens the file and starts playing.
        strip->SlotsReloadSource();
        EXPECT_FALSE(strip->IsSourceEmpty());
        EXPECT_EQ(strip->CurrentIndex(), 0);
        EXPECT_TRUE(strip->IsPlaying());
        PictureTap tap;
        ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("player"), 1, &tap);
        // Waits for more than three pictures, so the source is really delivering when the strip is
        // taken down.
        EXPECT_TRUE(WaitFor([&] { return tap.pictures.load() > 3; }, 10000)) << "round " << round;
        // The tap is a local of this round and must be out of the chain before it is destroyed.
        ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("player"), 1, &tap);
        if (round == 2) {
            // Closing forgets the descriptor and leaves the strip empty.
            strip->SlotsCloseSource();
            EXPECT_TRUE(strip->IsSourceEmpty());
            EXPECT_EQ(strip->GetSourceType(), -1);
        }
        strip.reset();
        EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("player-1")), nullptr);
        EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("input-1")), nullptr);
    }
}

TEST_F(ChannelStrip, SourceMenuEntriesReloadAndClear)
{
    ZVChannel strip(2);
    strip.InitFilterGraph();
    QList<QAction*> entries;
    for (QAction* a : strip.SourceMenu()->actions())
        if (!a->isSeparator())
            entries << a;
    // Ends the test on a mismatch, because the entries are picked by position below: 5 is reload
    // and 6 is clear.
    ASSERT_EQ(entries.size(), 7);
    for (QAction* a : entries)
        EXPECT_TRUE(a->isEnabled()) << a->text().toStdString();
    QAction* reload = entries.at(5);
    QAction* clear = entries.at(6);
    QSignalSpy recordStops(&strip, &ZVChannel::signalStopAudioRecord);
    QSignalSpy ddr(EventManager::instance(), &EventManager::NotifyDDR);

    // Reload on an empty strip opens nothing. A reload keeps the channel's source: the sound
    // recording of the channel is left to go on.
    reload->trigger();
    EXPECT_TRUE(strip.IsSourceEmpty());
    EXPECT_EQ(recordStops.count(), 0);

    // A file channel: reload opens it, clear forgets source, playlist and levels.
    ZvChannelSlot& slot = ZvProjectModel::Instance()->GetChannels()[1];
    slot.Type = 2;
    slot.VideoName = QStringLiteral("/nonexistent/a.mp4");
    slot.VideoList = QStringList{slot.VideoName};
    ASSERT_FALSE(strip.LoadFromProject());
    reload->trigger();
    // A path that does not exist still counts as a source once reload has set it; empty means that
    // none is set.
    EXPECT_FALSE(strip.IsSourceEmpty());
    EXPECT_EQ(strip.CurrentIndex(), 0);
    EXPECT_EQ(recordStops.count(), 0);
    // The button follows through the event loop, so it has to be waited for and not read at once.
    EXPECT_TRUE(QTest::qWaitFor([&] { return strip.StartButton()->isEnabled(); }));
    // Level and time are set by hand to values other than zero, so that their reset by clearing
    // can be seen.
    strip.LeftLevel()->setValue(50);
    strip.TimeLabel()->setText(QStringLiteral("00:01:02"));

    // On the programme channel clearing asks first; "No" keeps everything.
    main_configuration()->m_iPGMIndex = 2;
    {
        // The answerer has to exist before the trigger, which does not return until the question
        // is answered.
        zvtest::MessageBoxAnswerer boxes({QStringLiteral("No")});
        clear->trigger();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("是否清空PGM通道？")});
    }
    EXPECT_FALSE(strip.IsSourceEmpty());
    EXPECT_EQ(strip.PlayList().size(), 1);

    // Both spies start afresh, so that the counts below belong to the confirmed clearing alone.
    ddr.clear();
    recordStops.clear();
    {
        zvtest::MessageBoxAnswerer boxes({QStringLiteral("Yes")});
        clear->trigger();
        EXPECT_EQ(boxes.Texts().size(), 1);
    }
    EXPECT_TRUE(strip.IsSourceEmpty());
    EXPECT_EQ(strip.GetSourceType(), -1);
    EXPECT_TRUE(strip.PlayList().isEmpty());
    EXPECT_EQ(strip.CurrentIndex(), -1);
    EXPECT_EQ(strip.TimeLabel()->text(), QStringLiteral("00:00:00"));
    EXPECT_EQ(strip.LeftLevel()->value(), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !strip.StartButton()->isEnabled(); }));
    ASSERT_EQ(recordStops.count(), 1);
    // The arguments are the channel number and false.
    EXPECT_EQ(recordStops.at(0), (QVariantList{2, false}));
    ASSERT_FALSE(ddr.isEmpty());
    EXPECT_EQ(ddr.last().at(2).toInt(), 1) << "the clip player hears that the channel was cleared";

    // Not on programme: no question.
    main_configuration()->m_iPGMIndex = 1;
    zvtest::MessageBoxAnswerer boxes;
    clear->trigger();
    EXPECT_TRUE(boxes.Texts().isEmpty());
}

TEST_F(ChannelStrip, NetworkSourcesAreStoppedOffTheGuiThreadAndAtDestruction)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::MediaFixtures media;
    zvtest::MediaFixtures::VideoParams params;
    params.seconds = 4;
    zvtest::FfmpegStreamer push;
    push.Start(media.Video("clip.mp4", params), nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam")));
    // The strip plays this stream, so it must be on the server before the strip tries to open it.
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam"), 15000)) << push.Log().toStdString();

    ZvInputSourceInfo stream;
    stream.m_iSourceType = ZV_SOURCE_URL;
    stream.m_strPath = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam"));
    auto strip = std::make_unique<ZVChannel>(1);
    strip->InitFilterGraph();
    // Set directly, because LoadFromProject does not take a stream over from its slot.
    strip->SetSourceInfoForTesting(stream);
    strip->SlotsReloadSource();
    ASSERT_TRUE(zvtest::WaitFor([&] { return Players(nginx) == 1; }, 15000)) << nginx.StatXml().toStdString();

    // Closing hands the source to the retire thread, which stops it: its connection ends.
    strip->SlotsCloseSource();
    EXPECT_TRUE(strip->IsSourceEmpty());
    // Both are needed: the strip's queue must be empty, and the server must have seen the
    // connection go.
    EXPECT_TRUE(zvtest::WaitFor([&] { return strip->RetiredSourceCount() == 0 && Players(nginx) == 0; }, 10000));

    // Two sources queued (a reload retires the open one, then a close) and the strip destroyed
    // at once: the destructor stops what is still queued.
    strip->SetSourceInfoForTesting(stream);
    strip->SlotsReloadSource();
    ASSERT_TRUE(zvtest::WaitFor([&] { return Players(nginx) == 1; }, 15000));
    strip->SlotsReloadSource();
    strip->SlotsCloseSource();
    // At least one and not exactly two, since the retire thread may have finished the first source
    // already.
    EXPECT_GE(strip->RetiredSourceCount(), 1);
    strip.reset();
    EXPECT_TRUE(zvtest::WaitFor([&] { return Players(nginx) == 0; }, 5000)) << nginx.StatXml().toStdString();
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("player-1")), nullptr);
}

} // namespace
