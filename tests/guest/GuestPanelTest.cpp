// The guest-link panel and its rows. The rows follow the presence answers of the stand-in's
// interactive server through every state, and the panel's requests reach it as frames; a guest
// published by ffmpeg is accepted from its row and heard in the guest mix only with the studio
// mic, at the gain of its slider. The mic rows route channels and capture devices by the tags of
// their menu entries, and the panel's sound-card events name only the device its own renderer
// played on.
#include "GuestFixture.h"
#include "PublishingGuest.h"

#include "core/events/OutputEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "core/events/Activity.h"
#include "core/events/DblmRequestKinds.h"
#include "ui/guest/SliderButton.h"
#include "ui/guest/ZVConnectSubWidgetForChannel.h"
#include "ui/guest/ZVConnectSubWidgetForDirectorOrStudio.h"
#include "ui/guest/ZVDBConnectionDlg.h"
#include "guest/ZVDBLXChannel.h"
#include "input/ZvPhysicalAudioDeviceFilter.h"
#include "output/ZvAuidoRendererCategoryFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "tests/support/EventCatch.h"
#include "tests/support/PacketSink.h"
#include "tests/support/PulseAudioServer.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "tests/support/ToneDetector.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QWheelEvent>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <tuple>

using namespace guesttest;

namespace {

using Request = std::tuple<uint64_t, int, int, QString>;

// Every signalDBRequest raised while it lives.
class RequestCatch {
public:
    RequestCatch()
    {
        QObject::connect(EventManager::instance(), &EventManager::signalDBRequest, &m_receiver,
                         [this](uint64_t id, E_DBLM_REQ_TYPE kind, E_DBLM_RTMP_TYPE feed, const QString& text) {
                             m_got << Request{id, kind, feed, text};
                         });
    }
    QList<Request> got() const { return m_got; }
    void clear() { m_got.clear(); }

private:
    // The connection ends with it; it lives on the test's thread, which alone touches m_got.
    QObject m_receiver;
    QList<Request> m_got;
};

QPushButton* Button(QWidget* row, const char* name) { return row->findChild<QPushButton*>(QLatin1String(name)); }

QString ConnectText(QWidget* row) { return Button(row, "m_connectPushButton")->text(); }

// A registered filter that only has to be found and linked.
std::unique_ptr<zvtest::PacketSink> Registered(const QString& prefix, int index)
{
    auto sink = std::make_unique<zvtest::PacketSink>();
    sink->SetName(prefix, index);
    sink->Start();
    return sink;
}

bool Linked(const QString& a, int ia, const QString& b, int ib)
{
    ZvTotalFilterMap* map = ZvTotalFilterMap::GetInstance();
    ZvFilter* from = map->GetFilter(a, ia);
    ZvFilter* to = map->GetFilter(b, ib);
    if (!from || !to)
        return false;
    for (ZvFilter* next : *from->GetNextSnapshot())
        if (next == to)
            return true;
    return false;
}

QList<qint64> Items(const SoundConsoleEvents::ChannelIndexList& list) { return QList<qint64>(list.begin(), list.end()); }

class GuestPanelTest : public GuestFixture {
protected:
    void SetUp() override
    {
        GuestFixture::SetUp();
        ZvJavaGlobal::instance()->SetLoginName(QStringLiteral("小王"));
    }
    // The member list the service stores before it raises signalSetAllApp.
    static void Members(const QList<QPair<quint64, QString>>& members)
    {
        QList<Activity> apps;
        for (const auto& m : members) {
            Activity a;
            a.id = m.first;
            a.name = m.second;
            apps << a;
        }
        ZvJavaGlobal::instance()->SetAllAppList(apps);
        emit EventManager::instance()->signalSetAllApp();
    }
    static QList<QPair<quint64, QString>> Rows(const ZVDBConnectionDlg& panel)
    {
        QList<QPair<quint64, QString>> out;
        for (const auto& entry : panel.GuestRows())
            out << qMakePair(quint64(entry.id), entry.row->GuestName());
        return out;
    }
};

}  // namespace

TEST(GuestRowTest, EachLinkStateShowsItsTextColourAndButtons)
{
    QList<std::tuple<qlonglong, QString, bool>> apps;
    // Connections to the bus end with the test's own objects, also when an assertion ends it early.
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::NotifyApps, &context,
                     [&](qlonglong id, const QString& name, bool on) { apps << std::make_tuple(id, name, on); });
    ZVConnectSubWidgetForChannel row(QStringLiteral("嘉宾一"), 42);
    // A new row is offline and says so at once.
    ASSERT_EQ(apps.size(), 1);
    EXPECT_EQ(apps[0], std::make_tuple(qlonglong(42), QStringLiteral("嘉宾一"), false));
    EXPECT_EQ(row.width(), 85);

    struct Case {
        int state;
        QString text;
        QColor colour;
        bool connectEnabled, micsEnabled, headsetEnabled;
    };
    const Case cases[] = {
        {0, "连接", QColor(0, 255, 0), true, false, false},
        {1, "连接中", QColor(255, 0, 0), true, false, false},
        {2, "断开", QColor(255, 85, 0), true, true, true},
        {3, "离线", QColor(203, 203, 203), false, false, false},
    };
    for (const Case& k : cases) {
        row.SetLinkState(k.state);
        QPushButton* connect = Button(&row, "m_connectPushButton");
        EXPECT_EQ(connect->text(), k.text) << k.state;
        EXPECT_EQ(connect->palette().color(QPalette::ButtonText), k.colour) << k.state;
        EXPECT_EQ(connect->isEnabled(), k.connectEnabled) << k.state;
        for (const char* mic : {"m_directorPushButton", "m_closePushButton", "m_studioPushButton"})
            EXPECT_EQ(Button(&row, mic)->isEnabled(), k.micsEnabled) << k.state << mic;
        EXPECT_EQ(Button(&row, "headsetPushButton")->isEnabled(), k.headsetEnabled) << k.state;
    }
    // Online and offline are announced; requesting and linked are not.
    ASSERT_EQ(apps.size(), 3);
    EXPECT_TRUE(std::get<2>(apps[1]));
    EXPECT_FALSE(std::get<2>(apps[2]));
}

TEST(GuestRowTest, SliderValuesGiveTheGainsWorkedOutByHand)
{
    const std::pair<int, float> cases[] = {{-50, 0.0f}, {-25, 0.5f}, {-1, 0.98f}, {0, 1.0f}, {5, 1.5f}, {20, 3.0f}};
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(ZVConnectSubWidgetForChannel::GainOfSlider(c.first), c.second) << c.first;
}

TEST_F(GuestPanelTest, MicButtonsMoveTheGuestInAndOutOfTheGuestMixAndSwitchItsFeed)
{
    ZvJavaGlobal::instance()->SetLiveRunning(true);
    ZVConnectSubWidgetForChannel row(QStringLiteral("甲"), 7);
    RequestCatch requests;
    zvtest::EventCatch<SoundConsoleEvents::SetMixAudio> mixes(&EventManager::inputSetMixAudio);
    zvtest::EventCatch<SoundConsoleEvents::ChannelVolume> volumes(&EventManager::InputGuestVolume);
    // The guest's events are its own: a guest id may equal a channel's number.
    zvtest::EventCatch<SoundConsoleEvents::ChannelVolume> channelVolumes(&EventManager::InputChannelVolume);
    QList<qlonglong> channelMonitors;
    QList<QPair<qlonglong, bool>> guestMonitors;
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::signalUpdateChannelAudio, &context,
                     [&](qlonglong id, bool) { channelMonitors << id; });
    QObject::connect(EventManager::instance(), &EventManager::signalUpdateGuestAudio, &context,
                     [&](qlonglong id, bool on) { guestMonitors << qMakePair(id, on); });

    // Not linked: the buttons and the slider raise nothing.
    Button(&row, "m_studioPushButton")->click();
    row.findChild<QSlider*>()->setValue(-25);
    EXPECT_TRUE(requests.got().isEmpty());
    EXPECT_EQ(mixes.count(), 0);
    EXPECT_EQ(volumes.count(), 0);

    // An accepted answer for an offline row links it with the director mic.
    emit EventManager::instance()->signalAppAccpetConnection(InputEvents::ZvAPPConnectInfo{7, true});
    EXPECT_EQ(row.GetLinkState(), 2);
    EXPECT_TRUE(Button(&row, "m_directorPushButton")->isChecked());
    ASSERT_EQ(requests.got().size(), 1);
    EXPECT_EQ(requests.got()[0], (Request{7, 2, 2, QStringLiteral("(甲)连接导播麦")}));

    struct Case {
        const char* button;
        bool added;
        Request request;
    };
    const Case cases[] = {
        {"m_studioPushButton", true, {7, 2, 1, QStringLiteral("(甲)连接演播麦")}},
        {"m_closePushButton", false, {7, 2, 0, QStringLiteral("(甲)关闭连接")}},
        {"m_directorPushButton", false, {7, 2, 2, QStringLiteral("(甲)连接导播麦")}},
    };
    for (const Case& k : cases) {
        requests.clear();
        const int before = mixes.count();
        Button(&row, k.button)->click();
        ASSERT_EQ(mixes.count(), before + 1) << k.button;
        const SoundConsoleEvents::SetMixAudio& mix = mixes.at(before);
        EXPECT_EQ(mix.nMixIndex, 102);
        EXPECT_EQ(Items(mix.listAdd), k.added ? QList<qint64>{7} : QList<qint64>{}) << k.button;
        EXPECT_EQ(Items(mix.listRemove), k.added ? QList<qint64>{} : QList<qint64>{7}) << k.button;
        EXPECT_EQ(requests.got(), QList<Request>{k.request}) << k.button;
    }

    row.findChild<QSlider*>()->setValue(-40);
    ASSERT_EQ(volumes.count(), 1);
    EXPECT_EQ(volumes.at(0).nChannel, 7);
    EXPECT_FLOAT_EQ(volumes.at(0).fVolume, 0.2f);
    EXPECT_TRUE(volumes.at(0).bVolumeValid);

    // The headset turns the guest's own local monitor off and on again.
    Button(&row, "headsetPushButton")->click();
    Button(&row, "headsetPushButton")->click();
    EXPECT_EQ(guestMonitors, (QList<QPair<qlonglong, bool>>{{7, false}, {7, true}}));
    guestMonitors.clear();

    // An answer for another guest is not this row's.
    emit EventManager::instance()->signalAppExit(8);
    EXPECT_EQ(row.GetLinkState(), 2);
    // The guest leaving: offline, local monitor off, no hang-up.
    requests.clear();
    emit EventManager::instance()->signalAppExit(7);
    EXPECT_EQ(row.GetLinkState(), 3);
    EXPECT_EQ(guestMonitors, (QList<QPair<qlonglong, bool>>{{7, true}}));
    EXPECT_TRUE(requests.got().isEmpty());
    EXPECT_EQ(channelVolumes.count(), 0);
    EXPECT_TRUE(channelMonitors.isEmpty());

    // Presence answers count only during a live push.
    ZvJavaGlobal::instance()->SetLiveRunning(false);
    emit EventManager::instance()->signalAppOn(InputEvents::ZvRmoteInfo{7, QStringLiteral("甲"), QString()});
    EXPECT_EQ(row.GetLinkState(), 3);
}

TEST_F(GuestPanelTest, RowsFollowTheMemberListAndTheOnlineQueryIsAskedOnce)
{
    ZvJavaGlobal::instance()->SetToken(QStringLiteral("t"));
    ZVDBConnectionDlg panel;
    RequestCatch requests;
    Members({{1, "一"}, {2, "二"}, {3, "三"}});
    EXPECT_EQ(Rows(panel), (QList<QPair<quint64, QString>>{{1, "一"}, {2, "二"}, {3, "三"}}));
    EXPECT_EQ(requests.got(), QList<Request>{Request(0, 5, 0, QString())});
    for (const auto& entry : panel.GuestRows())
        EXPECT_EQ(entry.row->GetLinkState(), 3);
    // The mic rows stay first.
    auto* layout = panel.findChild<QWidget*>("scrollAreaWidgetContents")->layout();
    EXPECT_EQ(layout->itemAt(0)->widget(), panel.DirectorRow());
    EXPECT_EQ(layout->itemAt(1)->widget(), panel.StudioRow());
    EXPECT_EQ(layout->count(), 5);

    // The same list again adds nothing and asks nothing; a new name adds a row for the same id,
    // and a pair listed twice in one list gets two rows.
    requests.clear();
    Members({{1, "一"}, {2, "二"}, {3, "三"}});
    EXPECT_EQ(panel.GuestRows().size(), 3u);
    Members({{2, "贰"}, {4, "四"}, {4, "四"}});
    EXPECT_EQ(Rows(panel), (QList<QPair<quint64, QString>>{
                               {1, "一"}, {2, "二"}, {3, "三"}, {2, "贰"}, {4, "四"}, {4, "四"}}));
    EXPECT_TRUE(requests.got().isEmpty());
}

TEST_F(GuestPanelTest, CloseAndCutHangUpTheRightGuestsAndLeaveTheRightStates)
{
    ZvJavaGlobal::instance()->SetToken(QStringLiteral("t"));
    struct Case {
        bool cut;
        QList<uint64_t> hungUp;
        QList<int> after;
    };
    const Case cases[] = {
        {false, {1, 2, 3, 4}, {3, 3, 3, 3}},
        {true, {2, 3}, {0, 0, 0, 3}},
    };
    for (const Case& k : cases) {
        ZVDBConnectionDlg panel;
        Members({{1, "一"}, {2, "二"}, {3, "三"}, {4, "四"}});
        const std::deque<ZVDBConnectionDlg::GuestRowEntry> rows = panel.GuestRows();
        for (int i = 0; i < 4; ++i)
            rows[size_t(i)].row->SetLinkState(i);
        RequestCatch requests;
        Notices notices;
        int closeAll = 0;
        {
            QObject context;
            QObject::connect(EventManager::instance(), &EventManager::UrlCloseAll, &context, [&] { ++closeAll; });
            k.cut ? panel.CutAllLinks() : panel.CloseAllLinks();
        }
        QList<uint64_t> hungUp;
        for (const Request& r : requests.got()) {
            EXPECT_EQ(std::get<1>(r), 3);
            EXPECT_EQ(std::get<3>(r), QStringLiteral("小王请求断开连线"));
            hungUp << std::get<0>(r);
        }
        EXPECT_EQ(hungUp, k.hungUp) << k.cut;
        QList<int> after;
        for (const auto& entry : rows)
            after << entry.row->GetLinkState();
        EXPECT_EQ(after, k.after) << k.cut;
        EXPECT_EQ(closeAll, 1);
        EXPECT_EQ(notices.Texts().contains(QStringLiteral("紧急挂断全部连线")), k.cut);
    }
}

TEST_F(GuestPanelTest, SoundCardEventsNameOnlyTheDeviceThePanelPlayedOn)
{
    ZvAudioMixFilter guestMix(48000, 2, 16, 1024);
    guestMix.SetName(QStringLiteral("mixapp"), 102);
    guestMix.Start();
    zvtest::EventCatch<OutputEvents::SoundCardStop> stops(&EventManager::inputSoundCardStop);
    zvtest::EventCatch<OutputEvents::SoundCardStart> starts(&EventManager::inputSoundCardStart);
    auto stopNames = [&] {
        QStringList names;
        for (int i = 0; i < stops.count(); ++i)
            names << stops.at(i).strDeviceName;
        return names;
    };
    {
        ZVDBConnectionDlg panel;
        panel.SetSoundCard(QString());
        EXPECT_EQ(starts.count(), 0);
        EXPECT_EQ(panel.MonitorRenderer(), nullptr);

        // The first device is recorded, so replacing it stops that device and no other.
        panel.SetSoundCard(QStringLiteral("card-a"));
        panel.SetSoundCard(QStringLiteral("card-b"));
        EXPECT_EQ(stopNames(), QStringList{"card-a"});
        ASSERT_NE(panel.MonitorRenderer(), nullptr);
        EXPECT_EQ(panel.MonitorRenderer()->RendererName(), QStringLiteral("card-b"));
        ASSERT_EQ(guestMix.GetNextSnapshot()->size(), 1u);
        EXPECT_EQ(guestMix.GetNextSnapshot()->front(), panel.MonitorRenderer());
        ASSERT_EQ(starts.count(), 2);
        EXPECT_EQ(starts.at(1).strDeviceName, QStringLiteral("card-b"));

        // Teardown stops card-b once; afterwards the panel names no device, so a programme output
        // later put on card-b is never closed by this panel.
        panel.CloseAllLinks();
        EXPECT_EQ(stopNames(), (QStringList{"card-a", "card-b"}));
        EXPECT_EQ(panel.MonitorRenderer(), nullptr);
        EXPECT_TRUE(guestMix.GetNextSnapshot()->empty());
        panel.CutAllLinks();
        panel.CloseAllLinks();
        EXPECT_EQ(stopNames(), (QStringList{"card-a", "card-b"}));
        panel.SetSoundCard(QStringLiteral("card-c"));
    }
    // The destructor takes its renderer down too.
    EXPECT_EQ(stopNames(), (QStringList{"card-a", "card-b", "card-c"}));
    EXPECT_TRUE(guestMix.GetNextSnapshot()->empty());
    guestMix.Stop();
}

TEST_F(GuestPanelTest, MicRowsRouteChannelsAndDevicesByTheTagsOfTheirEntries)
{
    auto player2 = Registered(QStringLiteral("player"), 2);
    auto player3 = Registered(QStringLiteral("player"), 3);
    auto mixdb = Registered(QStringLiteral("mixdb"), 100);
    auto mixzb = Registered(QStringLiteral("mixzb"), 101);
    auto zbplay = Registered(QStringLiteral("zbaudioplay"), 101);
    ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("mixzb"), 101, QStringLiteral("zbaudioplay"), 101);
    zvtest::EventCatch<SoundConsoleEvents::SetMixAudio> mixes(&EventManager::inputSetMixAudio);

    // A PulseAudio null sink's monitor is a capture device the row can open.
    zvtest::PulseAudioServer::Shared();
    ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
    ZVConnectSubWidgetForDirectorOrStudio director(QStringLiteral("导播麦"), 100);
    QMenu* menu = director.SourceMenu();
    director.addEnableSelectedAudio(menu);
    // "选择音频", the devices, then four channels, each tagged.
    const QList<QAction*> actions = menu->actions();
    ASSERT_GE(actions.size(), 6);
    const QVariantList deviceTag = actions[1]->data().toList();
    ASSERT_EQ(deviceTag.size(), 2);
    EXPECT_EQ(deviceTag[0].toInt(), int(ZVConnectSubWidgetForDirectorOrStudio::kSourceDevice));
    EXPECT_EQ(deviceTag[1].toString(), actions[1]->text());
    EXPECT_EQ(actions.first()->text(), QStringLiteral("选择音频"));
    EXPECT_EQ(actions.last()->text(), QStringLiteral("通道4"));
    QAction* channel2 = actions[actions.size() - 3];
    QAction* channel3 = actions[actions.size() - 2];
    ASSERT_EQ(channel2->text(), QStringLiteral("通道2"));

    director.SlotIndexChannelAudio(channel2);
    ASSERT_EQ(mixes.count(), 2);
    EXPECT_EQ(Items(mixes.at(0).listRemove), QList<qint64>{-1});
    EXPECT_TRUE(mixes.at(0).listAdd.isEmpty());
    EXPECT_EQ(Items(mixes.at(1).listAdd), QList<qint64>{2});
    EXPECT_EQ(mixes.at(1).nMixIndex, 100);
    EXPECT_TRUE(Linked("player", 2, "mixdb", 100));
    EXPECT_EQ(director.SourceIndex(), 2);

    // A device whose name begins like a channel entry is still a device: the entry's tag decides.
    QAction device(QStringLiteral("通道9 USB"), nullptr);
    device.setData(QVariantList{int(ZVConnectSubWidgetForDirectorOrStudio::kSourceDevice), deviceTag[1]});
    director.SlotIndexChannelAudio(&device);
    EXPECT_FALSE(Linked("player", 2, "mixdb", 100));
    ASSERT_NE(director.CaptureFilter(), nullptr);
    EXPECT_TRUE(Linked("input", 100, "mixdb", 100));
    ASSERT_EQ(mixes.count(), 4);
    EXPECT_EQ(Items(mixes.at(3).listAdd), QList<qint64>{100});
    EXPECT_EQ(Items(mixes.at(3).listRemove), QList<qint64>{2});
    EXPECT_EQ(director.SourceIndex(), 100);
    EXPECT_EQ(director.SourceText(), QStringLiteral("通道9 USB"));

    // A channel after the device leaves the capture filter open but unlinked.
    ZvPhysicalAudioDeviceFilter* capture = director.CaptureFilter();
    director.SlotIndexChannelAudio(channel3);
    EXPECT_EQ(director.CaptureFilter(), capture);
    EXPECT_FALSE(Linked("input", 100, "mixdb", 100));
    EXPECT_TRUE(Linked("player", 3, "mixdb", 100));
    EXPECT_EQ(Items(mixes.at(5).listRemove), QList<qint64>{100});

    // Resetting the director row also cuts the studio mix's monitor link; the index is kept.
    director.SlotIndexChannelAudio(actions.first());
    EXPECT_FALSE(Linked("player", 3, "mixdb", 100));
    EXPECT_FALSE(Linked("mixzb", 101, "zbaudioplay", 101));
    EXPECT_EQ(director.SourceIndex(), 3);
    EXPECT_EQ(mixes.count(), 6);

    // The slider sets the row's own channel in its mix.
    zvtest::EventCatch<SoundConsoleEvents::ChangeVolume> volumes(&EventManager::inputChangeVolume);
    director.findChild<QSlider*>()->setValue(-50);
    ASSERT_EQ(volumes.count(), 1);
    EXPECT_EQ(volumes.at(0).nMixIndex, 100);
    EXPECT_EQ(volumes.at(0).nChannel, 100);
    EXPECT_FLOAT_EQ(volumes.at(0).fVolume, 0.0f);
    for (auto* f : {player2.get(), player3.get(), mixdb.get(), mixzb.get(), zbplay.get()})
        f->Stop();
}

TEST(SliderButtonTest, ClicksAndWheelStepsSetThePosition)
{
    SliderButton slider{QString(), QString(), QString()};
    slider.setFixedWidth(100);
    slider.resize(100, 24);
    auto press = [&](int x, Qt::MouseButton button) {
        QMouseEvent e(QEvent::MouseButtonPress, QPointF(x, 10), button, button, Qt::NoModifier);
        QApplication::sendEvent(&slider, &e);
        return slider.CurrentPosition();
    };
    EXPECT_EQ(press(75, Qt::LeftButton), SliderButton::kRight);
    EXPECT_EQ(slider.LeftLabel()->text(), QStringLiteral("导播麦"));
    EXPECT_EQ(press(50, Qt::RightButton), SliderButton::kRight);
    EXPECT_EQ(press(30, Qt::LeftButton), SliderButton::kLeft);
    EXPECT_EQ(slider.RightLabel()->text(), QStringLiteral("演播麦"));
    EXPECT_EQ(press(40, Qt::LeftButton), SliderButton::kMiddle);
    EXPECT_EQ(press(30, Qt::LeftButton), SliderButton::kLeft);
    EXPECT_EQ(press(70, Qt::LeftButton), SliderButton::kMiddle);

    auto wheel = [&](QPoint delta) {
        QWheelEvent e(QPointF(50, 10), QPointF(50, 10), QPoint(), delta, Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
        QApplication::sendEvent(&slider, &e);
        return slider.CurrentPosition();
    };
    press(10, Qt::LeftButton);
    EXPECT_EQ(wheel({0, 120}), SliderButton::kMiddle);
    EXPECT_EQ(wheel({0, 120}), SliderButton::kRight);
    EXPECT_EQ(wheel({0, 120}), SliderButton::kRight);
    // A purely horizontal step counts as down.
    EXPECT_EQ(wheel({120, 0}), SliderButton::kMiddle);
    EXPECT_EQ(wheel({0, -120}), SliderButton::kLeft);
    EXPECT_EQ(wheel({0, -120}), SliderButton::kLeft);
}

// The whole path with real peers: ffmpeg publishes a guest (a picture and a 1 kHz tone) to nginx,
// the stand-in's interactive server lists it, and the operator links it from the panel.
TEST_F(GuestPanelTest, AGuestIsAcceptedFromThePanelAndHeardWithTheStudioMicAtItsSliderGain)
{
    PublishingGuest guest;
    ASSERT_TRUE(guest.WaitForPublishing()) << guest.Log().toStdString();

    ZVDBLXChannel channel(FastTiming());
    zvtest::PacketSink heard;
    channel.GuestMix()->AddNext(&heard);
    channel.GuestMix()->SlotsAGC(ZVDBLXChannel::kGuestMixIndex, false);
    ZVDBConnectionDlg panel;
    LogIn();
    ASSERT_TRUE(zvtest::WaitFor([&] { return channel.Interact()->IsLoggedIn(); }, 10000));
    ZvJavaGlobal::instance()->SetLiveRunning(true);
    ZvJavaGlobal::instance()->SetLoginName(QStringLiteral("小王"));
    interact.GuestOnline({7, QStringLiteral("嘉宾一"), guest.Url(), true});
    interact.GuestOnline({8, QStringLiteral("嘉宾二"), "rtmp://127.0.0.1:1/live/none", false});

    // The member list makes the rows; the online query brings the two online guests' rows online.
    Members({{7, "嘉宾一"}, {8, "嘉宾二"}, {9, "嘉宾三"}});
    ZVConnectSubWidgetForChannel* row7 = panel.FindGuestRow(7);
    ZVConnectSubWidgetForChannel* row8 = panel.FindGuestRow(8);
    ZVConnectSubWidgetForChannel* row9 = panel.FindGuestRow(9);
    ASSERT_TRUE(row7 && row8 && row9);
    ASSERT_TRUE(interact.WaitForMessages(5, 1));
    ASSERT_TRUE(zvtest::WaitFor([&] { return row7->GetLinkState() == 0 && row8->GetLinkState() == 0; }, 10000));
    EXPECT_EQ(row9->GetLinkState(), 3);
    EXPECT_EQ(ConnectText(row7), QStringLiteral("连接"));

    // A guest that refuses goes back to online idle.
    Button(row8, "m_connectPushButton")->click();
    EXPECT_EQ(row8->GetLinkState(), 1);
    EXPECT_EQ(ConnectText(row8), QStringLiteral("连接中"));
    ASSERT_TRUE(zvtest::WaitFor([&] { return row8->GetLinkState() == 0; }, 10000));

    // The guest that accepts is linked with the director mic: the console asked for feed 2.
    Button(row7, "m_connectPushButton")->click();
    ASSERT_TRUE(zvtest::WaitFor([&] { return row7->GetLinkState() == 2; }, 10000));
    EXPECT_EQ(ConnectText(row7), QStringLiteral("断开"));
    ASSERT_TRUE(zvtest::WaitFor([&] { return channel.HasLink(7); }, 10000));
    auto requestsTo = [&](quint64 id) {
        QList<QJsonObject> out;
        for (const zvstandin::InteractReceived& r : interact.Received(1)) {
            const QJsonObject o = Json(r.body);
            if (o.value("liveId").toString() == QString::number(id))
                out << o;
        }
        return out;
    };
    ASSERT_TRUE(zvtest::WaitFor([&] { return requestsTo(7).size() == 2; }, 10000));
    EXPECT_EQ(requestsTo(7)[0].value("type").toString(), "1");
    EXPECT_EQ(Json(requestsTo(7)[0].value("data").toString().toUtf8()).value("msg").toString(),
              QStringLiteral("小王请求连线"));
    EXPECT_EQ(requestsTo(7)[1].value("type").toString(), "2");
    EXPECT_EQ(Json(requestsTo(7)[1].value("data").toString().toUtf8()).value("rtmptype").toString(), "2");

    // With the director mic the guest is not in the guest mix; with the studio mic it is heard.
    auto tone = [&](double seconds) {
        const size_t before = heard.Packets().size();
        EXPECT_TRUE(heard.WaitForPackets(before + size_t(seconds * 48000 / 1024) + 2, 20000));
        const std::vector<ZvFrameHolder> packets = heard.Packets();
        QByteArray pcm;
        for (size_t i = before; i < packets.size(); ++i)
            if (packets[i] && packets[i]->m_pData)
                pcm.append(reinterpret_cast<const char*>(packets[i]->m_pData), packets[i]->m_iLength);
        return zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000);
    };
    ASSERT_TRUE(zvtest::WaitFor([&] { return channel.DeliveredFrames(7) > 0; }, 15000));
    EXPECT_LT(tone(1.0), 0.005);
    Button(row7, "m_studioPushButton")->click();
    ASSERT_TRUE(zvtest::WaitFor([&] { return requestsTo(7).size() == 3; }, 10000));
    EXPECT_EQ(Json(requestsTo(7)[2].value("data").toString().toUtf8()).value("rtmptype").toString(), "1");
    // The mix's queue still holds what came before a change: measure until the change is heard.
    auto settled = [&](const std::function<bool(double)>& heardIt) {
        double level = tone(0.5);
        for (int i = 0; i < 20 && !heardIt(level); ++i)
            level = tone(0.5);
        return level;
    };
    EXPECT_GT(settled([](double level) { return level > 0.03; }), 0.03);
    // Slider at its bottom: gain 0, the guest falls silent in the mix; back at 0 it is heard again.
    row7->findChild<QSlider*>()->setValue(-50);
    EXPECT_LT(settled([](double level) { return level < 0.003; }), 0.003);
    row7->findChild<QSlider*>()->setValue(0);
    EXPECT_GT(settled([](double level) { return level > 0.03; }), 0.03);

    // The emergency hang-up: only the linked guest is asked to hang up, and its row is idle again.
    const int hangUpsBefore = interact.Received(1).size();
    panel.CutAllLinks();
    ASSERT_TRUE(interact.WaitForMessages(1, hangUpsBefore + 1));
    EXPECT_EQ(requestsTo(7).last().value("type").toString(), "3");
    EXPECT_EQ(row7->GetLinkState(), 0);
    EXPECT_EQ(row8->GetLinkState(), 0);
    EXPECT_FALSE(channel.HasLink(7));

    // The guest going offline turns its row grey.
    interact.GuestOffline(8);
    ASSERT_TRUE(zvtest::WaitFor([&] { return row8->GetLinkState() == 3; }, 10000));
    EXPECT_EQ(ConnectText(row8), QStringLiteral("离线"));
    channel.GuestMix()->RemoveNext(&heard);
    ZvJavaGlobal::instance()->SetLiveRunning(false);
}
