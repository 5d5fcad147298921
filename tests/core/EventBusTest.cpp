// The event bus: the payload records are registered under their names, records
// reach receivers in other threads as intact copies, unregistered payloads are
// never queued, and the process-wide instance is created once and goes away at
// exit.
#include "core/EventManager.h"
#include "core/events/ActivityEvents.h"
#include "core/events/CutControlEvents.h"
#include "core/events/CutEffectEvents.h"
#include "core/events/FlySceneEvents.h"
#include "core/events/InputEvents.h"
#include "core/events/LoginEvents.h"
#include "core/events/OutputEvents.h"
#include "core/events/PlayControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "core/events/VersionEvents.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMetaType>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>
#include <vector>

namespace {

// An upper bound for a delivery. The waits end as soon as the record arrives, so the full time is
// spent only when a test is about to fail.
constexpr std::chrono::seconds kDeliveryTimeout{10};

// ---------------------------------------------------------------------------
// Registration

struct RegisteredName {
    // The name must be spelled exactly as it was registered, namespace included, because the
    // lookup goes by text.
    const char* name;
    int size;
};

// Takes the name and the size from one token, so a row cannot pair the name of one record with the
// size of another.
#define ZV_ROW(type) {#type, int(sizeof(type))}
// In the bus constructor's order; CMulitListInfo is registered twice.
const RegisteredName kRegisteredNames[] = {
    ZV_ROW(InputEvents::FileOpen),
    ZV_ROW(InputEvents::FilePlayTime),
    ZV_ROW(InputEvents::FileClose),
    ZV_ROW(InputEvents::FilePause),
    ZV_ROW(InputEvents::FilePlaySpeed),
    ZV_ROW(InputEvents::FileSeek),
    ZV_ROW(InputEvents::FileSeekTimesTamp),
    ZV_ROW(InputEvents::FileNext10Second),
    ZV_ROW(InputEvents::FilePrev10Second),
    ZV_ROW(InputEvents::FileNextOneFrame),
    ZV_ROW(InputEvents::FilePrevOneFrame),
    ZV_ROW(InputEvents::DeviceOpen),
    ZV_ROW(InputEvents::BlackMagicOpen),
    ZV_ROW(InputEvents::DeviceClose),
    ZV_ROW(InputEvents::CChangeSizeInfo),
    ZV_ROW(InputEvents::ImageOpen),
    ZV_ROW(InputEvents::ImageClose),
    ZV_ROW(InputEvents::UrlOperateParam),
    ZV_ROW(InputEvents::VideoDeinterlace),
    ZV_ROW(SoundConsoleEvents::ChangeVolume),
    ZV_ROW(SoundConsoleEvents::SetMixAudio),
    ZV_ROW(SoundConsoleEvents::SetLeftAudioVolume),
    ZV_ROW(SoundConsoleEvents::SetRightAudioVolume),
    ZV_ROW(SoundConsoleEvents::GetAudioVolume),
    ZV_ROW(SoundConsoleEvents::SetAudioCopy),
    ZV_ROW(SoundConsoleEvents::ChannelVolume),
    ZV_ROW(CutEffectEvents::DeleteFilter),
    ZV_ROW(CutEffectEvents::SetLevel),
    ZV_ROW(CutEffectEvents::SetSmallImage),
    ZV_ROW(CutControlEvents::HardCut),
    ZV_ROW(CutControlEvents::AutoCutStart),
    ZV_ROW(CutControlEvents::AutoCutStop),
    ZV_ROW(CutControlEvents::DelayOpen),
    ZV_ROW(CutControlEvents::DelayClose),
    ZV_ROW(CutControlEvents::FrontDelay),
    ZV_ROW(FlySceneEvents::AddTitleFilter),
    ZV_ROW(FlySceneEvents::DeleteTitleFilter),
    ZV_ROW(FlySceneEvents::AddLogoFilter),
    ZV_ROW(FlySceneEvents::DeleteLogoFilter),
    ZV_ROW(OutputEvents::DisplayCardStop),
    ZV_ROW(OutputEvents::SoundCardStart),
    ZV_ROW(OutputEvents::SoundCardStop),
    ZV_ROW(OutputEvents::EncodeStauts),
    ZV_ROW(OutputEvents::MP4EncodeInfo),
    ZV_ROW(OutputEvents::RtmpConnectInfo),
    ZV_ROW(PlayControlEvents::GetControlType),
    ZV_ROW(PlayControlEvents::SetControlType),
    ZV_ROW(PlayControlEvents::PlayControl),
    ZV_ROW(FlySceneEvents::CFontInfo),
    ZV_ROW(VersionEvents::struCheckVersion),
    ZV_ROW(VersionEvents::struDownloadProgress),
    ZV_ROW(LoginEvents::struLogin),
    ZV_ROW(CMulitListInfo),
    ZV_ROW(ActivityEvents::SendActivityInfo),
    ZV_ROW(CMulitListInfo),
    ZV_ROW(CSimpleActivityInfo),
    ZV_ROW(CCreateActivityInfo),
    ZV_ROW(CUpdateActivityInfo),
    ZV_ROW(ActivityEvents::CReadyActivityOutputInfo),
    ZV_ROW(ActivityEvents::CReadyPrivateActivityInfo),
    ZV_ROW(ActivityEvents::CMulitListOutputInfo),
    ZV_ROW(ActivityEvents::CSimpleActivityOutputInfo),
    ZV_ROW(ActivityEvents::CCreateActivityOutputInfo),
    ZV_ROW(ActivityEvents::CUpdateActivityOutputInfo),
    ZV_ROW(InputEvents::ZvRmoteInfo),
    ZV_ROW(InputEvents::ZvAPPConnectInfo),
    ZV_ROW(InputEvents::CLoaclCGInfo),
    ZV_ROW(Activity),
};
#undef ZV_ROW

// Looks each name up in Qt's type registry and checks that it leads to a type of the same name and
// size, then counts the distinct ids to make sure that no two records share one.
TEST(EventBusRegistration, EveryPayloadNameResolvesToItsRecord)
{
    // Asking for the instance creates the bus if there is none yet, and its constructor does the
    // registering. Without this call the lookups below would depend on which tests ran before.
    ASSERT_NE(EventManager::instance(), nullptr);
    ASSERT_EQ(std::size(kRegisteredNames), 68u);

    std::set<int> ids;
    for (const RegisteredName& row : kRegisteredNames) {
        SCOPED_TRACE(row.name);
        const int id = QMetaType::type(row.name);
        // Stops the test at the first unknown name, since the name and size of an unknown type
        // mean nothing.
        ASSERT_NE(id, int(QMetaType::UnknownType));
        // Catches a name that was registered as an alias of some other type: the id would be valid
        // but would report that type's name.
        EXPECT_STREQ(QMetaType::typeName(id), row.name);
        // The size tells a name bound to the wrong record apart.
        EXPECT_EQ(QMetaType::sizeOf(id), row.size);
        // A set, so the repeated CMulitListInfo row adds nothing: registering a name twice must
        // give the same id.
        ids.insert(id);
    }
    // 68 rows less the one repeated name leave 67 ids. Adding a payload means raising this number
    // and the row count above together.
    EXPECT_EQ(ids.size(), 67u);

    // Checked apart from the table by size alone, because the name is an alias and typeName may
    // report the type behind it.
    const int u64 = QMetaType::type("uint64_t");
    ASSERT_NE(u64, int(QMetaType::UnknownType));
    EXPECT_EQ(QMetaType::sizeOf(u64), int(sizeof(uint64_t)));
}

// These names must not resolve after the bus has registered its payloads.
// UnregisteredPayloadIsNeverQueued relies on this for SetAudioBalance: once that type is
// registered anywhere in the process, its signal would be queued and delivered.
TEST(EventBusRegistration, DirectOnlyPayloadsStayUnregistered)
{
    ASSERT_NE(EventManager::instance(), nullptr);
    for (const char* name : {"InputEvents::SelectPgm", "InputEvents::SelectPvm",
                             "InputEvents::FileChange", "SoundConsoleEvents::SetAudioBalance",
                             "FlySceneEvents::AddClockFilter", "FlySceneEvents::DeleteClockFilter",
                             "TimeType", "ActivityEvents::BeginLiveInfo", "E_DBLM_REQ_TYPE",
                             "E_DBLM_RTMP_TYPE"}) {
        EXPECT_EQ(QMetaType::type(name), int(QMetaType::UnknownType)) << name;
    }
}

// ---------------------------------------------------------------------------
// Defaults that receivers act on without the sender setting them

TEST(EventPayloadDefaults, VolumeRecordsLeaveTheSoundUnchanged)
{
    // A sender that fills in only some fields leaves these in force: a factor of 1.0, 100 percent
    // on both sides and no valid-volume mark. Changing a default changes what such a partly filled
    // record asks for.
    const SoundConsoleEvents::ChangeVolume change;
    EXPECT_EQ(change.fVolume, 1.0f);
    EXPECT_FALSE(change.bVolumeValid);
    EXPECT_EQ(change.nLeftPercent, 100);
    EXPECT_EQ(change.nRightPercent, 100);
    EXPECT_EQ(change.nBalanceType, 0);

    const SoundConsoleEvents::ChannelVolume channel;
    EXPECT_EQ(channel.fVolume, 1.0f);
    EXPECT_EQ(channel.nBalance, 100);
    EXPECT_FALSE(channel.bVolumeValid);
    EXPECT_EQ(channel.nBalanceType, 0);

    const SoundConsoleEvents::SetMixAudio mix;
    EXPECT_TRUE(mix.listAdd.isEmpty());
    EXPECT_TRUE(mix.listRemove.isEmpty());
}

TEST(EventPayloadDefaults, PlayControlAddressesNoChannel)
{
    // The indices start at -1 and not 0, so a record nobody has filled in cannot pass for one that
    // means index 0.
    const PlayControlEvents::PlayControl control;
    EXPECT_EQ(control.nChannel, -1);
    EXPECT_EQ(control.nType, -1);
    EXPECT_EQ(control.nIndex, -1);
    EXPECT_TRUE(control.strFile.isEmpty());
    // Playing at rate 1.0 is the default, so a sender that wants a pause has to clear bPlay
    // itself.
    EXPECT_TRUE(control.bPlay);
    EXPECT_FALSE(control.bRepeat);
    EXPECT_EQ(control.dRate, 1.0);
    EXPECT_FALSE(control.bSingle);
    EXPECT_FALSE(control.bList);
    EXPECT_EQ(control.dPosition, 0.0);
    EXPECT_TRUE(control.strPlayList.isEmpty());
}

TEST(EventPayloadDefaults, TransitionAndOverlayRecords)
{
    const CutControlEvents::AutoCutStart cut;
    EXPECT_EQ(cut.nTBarPos, 0);
    EXPECT_FALSE(cut.bTBar);
    EXPECT_FALSE(cut.bStart);
    EXPECT_EQ(cut.nDuration, 0);

    // bShow starts as true while bPGM starts as false, so hiding an overlay takes an explicit
    // assignment.
    const InputEvents::CLoaclCGInfo overlay;
    EXPECT_FALSE(overlay.bPGM);
    EXPECT_TRUE(overlay.bShow);
    EXPECT_EQ(overlay.ptPos, QPoint(0, 0));
    EXPECT_EQ(overlay.ptEndPos, QPoint(0, 0));
    EXPECT_EQ(overlay.strFontName, QStringLiteral("宋体"));
    EXPECT_EQ(overlay.nFontSize, 12);
    EXPECT_EQ(overlay.strFontColor, QStringLiteral("#ffffff"));
    EXPECT_TRUE(overlay.bBold);
    EXPECT_FALSE(overlay.bItalic);
    EXPECT_TRUE(overlay.strPicPath.isEmpty());
    EXPECT_TRUE(overlay.strText.isEmpty());
    EXPECT_EQ(overlay.nClockType, 0);

    // The font record has defaults of its own, Consolas in #FF0000, where the overlay record above
    // uses another font in #ffffff. One cannot stand in for the other.
    const FlySceneEvents::CFontInfo font;
    EXPECT_EQ(font.strFontName, QStringLiteral("Consolas"));
    EXPECT_TRUE(font.bBold);
    EXPECT_FALSE(font.bItalic);
    EXPECT_EQ(font.nFontSize, 12);
    EXPECT_EQ(font.strFontColor, QStringLiteral("#FF0000"));
}

// ---------------------------------------------------------------------------
// Cross-thread delivery

// Every field of a record, for whole-record comparison.
auto fields(const SoundConsoleEvents::ChangeVolume& r)
{
    // std::tie holds references into the record, so the tuple is valid only as long as the record
    // is. Passing a returned temporary straight into EXPECT_EQ works because it lives until the
    // comparison has finished. A field added to the record has to be added here too, or its loss
    // in transit goes unnoticed.
    return std::tie(r.nMixIndex, r.nChannel, r.fVolume, r.bVolumeValid, r.nLeftPercent,
                    r.nRightPercent, r.nBalanceType);
}
auto fields(const SoundConsoleEvents::SetMixAudio& r)
{
    return std::tie(r.nMixIndex, r.listAdd, r.listRemove);
}
auto fields(const PlayControlEvents::PlayControl& r)
{
    return std::tie(r.nChannel, r.nType, r.strFile, r.bPlay, r.bRepeat, r.dRate, r.bSingle,
                    r.bList, r.dPosition, r.nIndex, r.strPlayList);
}
auto fields(const CutControlEvents::AutoCutStart& r)
{
    return std::tie(r.nTBarPos, r.bTBar, r.nDuration, r.nEffectType, r.nEffectIndex, r.fPipX,
                    r.fPipY, r.fPipSize, r.bStart);
}
auto fields(const InputEvents::CLoaclCGInfo& r)
{
    return std::tie(r.nCGType, r.bPGM, r.bShow, r.ptPos, r.ptEndPos, r.nRepeat, r.nDuration,
                    r.nAlignment, r.nCGIndex, r.strFontName, r.nFontSize, r.strFontColor,
                    r.bBold, r.bItalic, r.nWidth, r.nHeight, r.strPicPath, r.strText,
                    r.nClockType, r.bReserved, r.nReserved1, r.nReserved2);
}
auto fields(const InputEvents::ZvRmoteInfo& r)
{
    return std::tie(r.nId, r.strName, r.strWatchUrl);
}
auto fields(const ActivityEvents::CReadyPrivateActivityInfo& r)
{
    // The items are turned into pairs of strings, which compare by value without PushItem needing
    // an operator== of its own. The result owns its strings and does not depend on the record
    // staying alive.
    std::vector<std::pair<QString, QString>> items;
    for (const PushItem& item : r.pushList)
        items.emplace_back(item.name, item.uri);
    return items;
}
auto fields(const ActivityEvents::CReadyActivityOutputInfo& r)
{
    // Reduces an Activity to the four fields that filledActivity() sets, so the list comparison
    // covers exactly what the test put in.
    std::vector<std::tuple<quint64, QString, QString, QString>> items;
    for (const Activity& a : r.activityList)
        items.emplace_back(a.id, a.name, a.urlGroup.pushUrl, a.displayName);
    // make_tuple copies the code and the message, so unlike the std::tie versions this result can
    // outlive the record.
    return std::make_tuple(r.nCode, r.strMsg, items);
}

// Holds what a receiver got and on which thread.
template <typename T>
class Mailbox {
public:
    // Called on the receiver's thread. The value and the thread are stored under one lock, so a
    // reader that sees the value also sees the thread that delivered it. A second delivery
    // overwrites the first.
    void put(const T& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value = value;
        m_thread = QThread::currentThread();
        m_cond.notify_all();
    }
    // Waits on another thread's delivery (no event processing here).
    bool waitFor(std::chrono::seconds timeout)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate looks at the stored value, so a record that arrived before the wait began
        // is found at once and a spurious wake-up does not end the wait. The result is false when
        // the time runs out with nothing delivered.
        return m_cond.wait_for(lock, timeout, [this] { return m_value.has_value(); });
    }
    // For a test that has to keep its own event loop running and therefore polls instead of
    // blocking in waitFor().
    bool hasValue()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_value.has_value();
    }
    T value()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Requires a delivered value, because dereferencing an empty optional is undefined.
        // Callers check waitFor() or hasValue() first.
        return *m_value;
    }
    QThread* thread()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_thread;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::optional<T> m_value;
    // Stays null until the first put().
    QThread* m_thread = nullptr;
};

// A receiver object living in a QThread of its own, as channel players do.
class ThreadedReceiver {
public:
    ThreadedReceiver()
    {
        // An object can be moved only from the thread it lives in, so this happens in the
        // constructor on the creating thread. From then on, calls that Qt queues for m_context run
        // in m_thread.
        m_context->moveToThread(&m_thread);
        // m_context has no parent and is not deleted by the destructor. Qt still handles deferred
        // deletions once a thread's finished signal has gone out, so the object is deleted on its
        // own thread.
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
        // Started last, when the context object has been moved and its clean-up is connected.
        m_thread.start();
    }
    ~ThreadedReceiver()
    {
        // quit() merely asks the event loop to end. The wait() after it is required, because
        // destroying a QThread that is still running aborts the program.
        m_thread.quit();
        m_thread.wait();
    }
    QObject* context() const { return m_context; }
    QThread* thread() { return &m_thread; }

private:
    QThread m_thread;
    QObject* m_context = new QObject;
};

// Emits `sent` on the main thread to a receiver in another thread; the emitter's
// record is overwritten right after the emit, so only a copy can arrive intact.
template <typename T>
T deliverToWorkerThread(void (EventManager::*signal)(const T&), const T& sent)
{
    // The receiver's context object lives in another thread, so Qt's automatic connection type
    // turns the emit into a queued call that carries a copy of the record. The function waits for
    // that copy, checks the thread it came in on and returns it for comparison with what was sent.
    EventManager* bus = EventManager::instance();
    ThreadedReceiver receiver;
    Mailbox<T> box;
    const QMetaObject::Connection connection = QObject::connect(
        bus, signal, receiver.context(), [&box](const T& value) { box.put(value); });
    {
        T local = sent;
        // Calls the signal through the member pointer. Queuing copies the argument during this
        // call, so the overwrite on the next line cannot reach the receiver's copy, whereas a kept
        // reference would show a default record.
        emit(bus->*signal)(local);
        local = T();
    }
    const bool delivered = box.waitFor(kDeliveryTimeout);
    // The lambda refers to box, a local of this function, so the connection is cut before the
    // function returns on either path.
    QObject::disconnect(connection);
    EXPECT_TRUE(delivered);
    // The failure is already recorded above; returning a default record avoids reading an empty
    // box.
    if (!delivered)
        return T();
    // Arrival on the receiver's own thread shows that the call was queued and did not run directly
    // inside the emit.
    EXPECT_EQ(box.thread(), receiver.thread());
    return box.value();
}

Activity filledActivity(quint64 id, const QString& name)
{
    Activity a;
    a.id = id;
    a.name = name;
    // For id 1001 the push URL ends in /live/1001, and the display name is the given name followed
    // by "-1001". The name must not contain a marker such as %1, because the second arg() below
    // would fill it in.
    a.urlGroup.pushUrl = QStringLiteral("rtmp://127.0.0.1/live/%1").arg(id);
    a.displayName = QStringLiteral("%1-%2").arg(name).arg(id);
    return a;
}

// Sends one filled record through each of seven signals and compares the fields with the original.
// The values are mostly unlike the defaults, for example 0.25 against 1.0 for the volume, so a
// record that was rebuilt instead of copied would be noticed.
TEST(EventBusDelivery, RecordsReachAReceiverInAnotherThreadIntact)
{
    SoundConsoleEvents::ChangeVolume volume;
    volume.nMixIndex = 102;
    volume.nChannel = 3;
    volume.fVolume = 0.25f;
    volume.bVolumeValid = true;
    volume.nLeftPercent = 40;
    volume.nRightPercent = 70;
    volume.nBalanceType = 2;
    EXPECT_EQ(fields(deliverToWorkerThread(&EventManager::inputChangeVolume, volume)),
              fields(volume));

    SoundConsoleEvents::SetMixAudio mix;
    mix.nMixIndex = 0;
    // Lists of different length, two entries and one, show a mix-up of the add and remove lists.
    mix.listAdd.append(1);
    mix.listAdd.append(4);
    mix.listRemove.append(2);
    EXPECT_EQ(fields(deliverToWorkerThread(&EventManager::inputSetMixAudio, mix)), fields(mix));

    PlayControlEvents::PlayControl control;
    control.nChannel = 3;
    control.nType = 9;
    // The path contains non-ASCII characters, and it returns as the second playlist entry below,
    // so the string on its own and inside a list are both covered.
    control.strFile = QStringLiteral("/媒体/片头.mp4");
    control.bPlay = false;
    control.bRepeat = true;
    control.dRate = 2.0;
    control.bSingle = true;
    control.bList = true;
    control.dPosition = 0.5;
    control.nIndex = 1;
    control.strPlayList = {QStringLiteral("/a.mp4"), QStringLiteral("/媒体/片头.mp4")};
    EXPECT_EQ(fields(deliverToWorkerThread(&EventManager::signalChannelPlayStatus, control)),
              fields(control));

    CutControlEvents::AutoCutStart cut;
    cut.nTBarPos = 37;
    cut.bTBar = true;
    cut.nDuration = 1500;
    cut.nEffectType = 4;
    cut.nEffectIndex = -1;
    cut.fPipX = 0.1f;
    cut.fPipY = 0.2f;
    cut.fPipSize = 0.3f;
    cut.bStart = true;
    EXPECT_EQ(fields(deliverToWorkerThread(&EventManager::inputAutoCutStart, cut)), fields(cut));

    InputEvents::CLoaclCGInfo overlay;
    overlay.nCGType = 1;
    overlay.bPGM = true;
    overlay.bShow = false;
    overlay.ptPos = QPoint(10, 20);
    // Negative values appear here and in nDuration and nAlignment, so a lost sign would be seen.
    overlay.ptEndPos = QPoint(-300, 20);
    overlay.nRepeat = 2;
    overlay.nDuration = -8;
    overlay.nAlignment = -1;
    overlay.nCGIndex = 4;
    overlay.strFontName = QStringLiteral("微软雅黑");
    overlay.nFontSize = 30;
    overlay.strFontColor = QStringLiteral("#00ff00");
    overlay.bBold = false;
    overlay.bItalic = true;
    overlay.nWidth = 640;
    overlay.nHeight = 48;
    overlay.strPicPath = QStringLiteral("/logo.png");
    overlay.strText = QStringLiteral("欢迎收看");
    overlay.nClockType = 2;
    overlay.bReserved = true;
    overlay.nReserved1 = 5;
    overlay.nReserved2 = 6;
    EXPECT_EQ(fields(deliverToWorkerThread(&EventManager::InputLocalCGInfo, overlay)),
              fields(overlay));

    ActivityEvents::CReadyActivityOutputInfo ready;
    ready.nCode = 0;
    ready.strMsg = QStringLiteral("ok");
    // Two entries with different ids and names, so a changed order or a dropped element breaks the
    // comparison.
    ready.activityList = {filledActivity(1001, QStringLiteral("测试活动")),
                          filledActivity(1002, QStringLiteral("second"))};
    EXPECT_EQ(fields(deliverToWorkerThread(&EventManager::outputReadyActivityList, ready)),
              fields(ready));

    ActivityEvents::CReadyPrivateActivityInfo pushes;
    pushes.pushList = {PushItem{QStringLiteral("主线路"), QStringLiteral("rtmp://127.0.0.1/a")},
                       PushItem{QStringLiteral("backup"), QStringLiteral("rtmp://127.0.0.1/b")}};
    EXPECT_EQ(
        fields(deliverToWorkerThread(&EventManager::outputReadyPrivateActivityList, pushes)),
        fields(pushes));
}

// The reverse direction: a plain std::thread emits and the main thread receives. Qt picks direct
// or queued delivery by comparing the emitting thread with the receiver's, so this call is queued
// even though the emitter has no event loop of its own.
TEST(EventBusDelivery, WorkerEmitReachesMainThreadReceiverAfterRecordIsGone)
{
    EventManager* bus = EventManager::instance();
    // Created on the test's thread and therefore lives there, which is what sends the call back to
    // this thread.
    QObject mainReceiver;
    Mailbox<InputEvents::ZvRmoteInfo> box;
    const auto connection = QObject::connect(
        bus, &EventManager::signalAppOn, &mainReceiver,
        [&box](const InputEvents::ZvRmoteInfo& info) { box.put(info); });

    InputEvents::ZvRmoteInfo expected;
    // Bits are set in both halves of the id. Cut to 32 bits it would become 1, and the comparison
    // at the end would fail.
    expected.nId = 0xFFFFFFFF00000001ull;
    expected.strName = QStringLiteral("嘉宾一");
    expected.strWatchUrl = QStringLiteral("http://127.0.0.1/live/guest1.flv");

    // expected is captured by value, so the worker fills its record from a private copy and the
    // original stays untouched for the comparison.
    std::thread worker([bus, expected] {
        InputEvents::ZvRmoteInfo local = expected;
        emit bus->signalAppOn(local);
        local = InputEvents::ZvRmoteInfo();
    });
    worker.join();  // the emitter and its record are gone before delivery

    const QDeadlineTimer deadline{std::chrono::milliseconds(kDeliveryTimeout)};
    // The delivery needs this thread's event loop, so the loop processes events and looks at the
    // box in between. Blocking in waitFor() would stop the very thread that has to run the queued
    // call.
    while (!box.hasValue() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    QObject::disconnect(connection);

    ASSERT_TRUE(box.hasValue());
    EXPECT_EQ(box.thread(), QThread::currentThread());
    EXPECT_EQ(fields(box.value()), fields(expected));
}

TEST(EventBusDelivery, Uint64ArgumentCrossesThreads)
{
    EventManager* bus = EventManager::instance();
    ThreadedReceiver receiver;
    // The signal carries uint64_t while the box holds quint64; the lambda converts between the
    // two, which keeps the value since both are 64 bits wide.
    Mailbox<quint64> box;
    const auto connection = QObject::connect(bus, &EventManager::signalAppExit,
                                             receiver.context(),
                                             [&box](uint64_t id) { box.put(id); });
    // The top bit is set along with some low ones. Cut to 32 bits, the value would arrive as
    // 0x123.
    emit bus->signalAppExit(uint64_t(0x8000000000000123ull));
    ASSERT_TRUE(box.waitFor(kDeliveryTimeout));
    QObject::disconnect(connection);
    EXPECT_EQ(box.value(), 0x8000000000000123ull);
    EXPECT_EQ(box.thread(), receiver.thread());
}

// Qt refuses to queue an unregistered payload: the warning names the type and the
// receiver is never called. A later registered signal on the same connection path
// proves the refused one is not merely late.
QStringList g_capturedWarnings;
// Filled in by the test with the handler that was active before, so it can be put back afterwards.
QtMessageHandler g_previousHandler = nullptr;
// Collects warnings for the test and does not pass them on; other messages go to the previous
// handler. The null check covers a message that arrives after the handler is installed but before
// its predecessor has been stored.
void captureWarnings(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (type == QtWarningMsg)
        g_capturedWarnings << text;
    else if (g_previousHandler)
        g_previousHandler(type, context, text);
}

TEST(EventBusDelivery, UnregisteredPayloadIsNeverQueued)
{
    EventManager* bus = EventManager::instance();
    ThreadedReceiver receiver;
    // Atomic because a wrongly delivered call would count it up on the receiver's thread while
    // this thread reads it.
    std::atomic<int> balanceCalls{0};
    Mailbox<bool> marker;
    const auto balance = QObject::connect(
        bus, &EventManager::inputSetAudioBalance, receiver.context(),
        [&balanceCalls](const SoundConsoleEvents::SetAudioBalance&) { ++balanceCalls; });
    // Uses the same receiver object as the refused signal. Qt runs the calls queued for one object
    // in the order they were posted, so once the marker has arrived, an earlier balance call would
    // have run already.
    const auto after = QObject::connect(bus, &EventManager::inputCDNTest, receiver.context(),
                                        [&marker] { marker.put(true); });

    g_capturedWarnings.clear();
    // The warning is raised during the emit itself, on this thread, so the handler is needed for
    // that one line only and is put back before the marker is sent.
    g_previousHandler = qInstallMessageHandler(captureWarnings);
    emit bus->inputSetAudioBalance(SoundConsoleEvents::SetAudioBalance());
    qInstallMessageHandler(g_previousHandler);
    emit bus->inputCDNTest();

    ASSERT_TRUE(marker.waitFor(kDeliveryTimeout));
    QObject::disconnect(balance);
    QObject::disconnect(after);
    // Read after the marker has arrived; any earlier, a count of zero might just mean that the
    // call was still on its way.
    EXPECT_EQ(balanceCalls.load(), 0);
    EXPECT_TRUE(g_capturedWarnings.join('\n').contains("SoundConsoleEvents::SetAudioBalance"))
        << g_capturedWarnings.join('\n').toStdString();
}

// ---------------------------------------------------------------------------
// The process-wide instance. These run in a freshly started copy of the test
// program, where the bus does not exist yet.

TEST(EventBusInstanceDeathTest, RacingFirstCallsGetTheSameBus)
{
    // "threadsafe" starts the program anew for the child. With "fast" the child would be a fork of
    // this process and would inherit a bus made by earlier tests, so there would be no first call
    // left to race for.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (EventManager::isDestroyed())
                std::_Exit(2);
            constexpr int kThreads = 8;
            std::atomic<int> ready{0};
            std::atomic<bool> go{false};
            std::vector<EventManager*> seen(kThreads, nullptr);
            std::vector<std::thread> threads;
            for (int i = 0; i < kThreads; ++i) {
                // The index is captured by value because the loop variable changes while threads
                // are starting. Each thread writes its own slot of a vector that already has its
                // full size, so the slots need no lock.
                threads.emplace_back([&, i] {
                    // Counts the thread in and holds it until go is set. The main thread sets go
                    // once all eight have reported, so the calls to instance() start as close
                    // together as possible.
                    ++ready;
                    while (!go.load())
                        std::this_thread::yield();
                    seen[i] = EventManager::instance();
                });
            }
            while (ready.load() < kThreads)
                std::this_thread::yield();
            go = true;
            for (std::thread& t : threads)
                t.join();
            bool same = seen[0] != nullptr;
            for (EventManager* p : seen)
                same = same && p == seen[0];
            std::_Exit(same && EventManager::instance() == seen[0] ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// A media worker's first notice may be what makes the bus: it still belongs to the application's
// thread, so a lambda connected without a receiver (whose calls go to the bus's thread) is called.
TEST(EventBusInstanceDeathTest, ABusFirstAskedForByAWorkerBelongsToTheApplicationsThread)
{
    // The child exits with 0 only if the lambda was called and the bus lives in the application's
    // thread. A bus tied to the worker that made it would have its calls queued for a thread that
    // has already ended; heard would then stay false until the deadline, and the exit code would
    // be 1.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            if (EventManager::isDestroyed())
                std::_Exit(2);
            EventManager* bus = nullptr;
            std::thread([&] { bus = EventManager::instance(); }).join();
            bool heard = false;
            QObject::connect(bus, &EventManager::NotifyMsg, [&](const QString&, int) { heard = true; });
            std::thread([&] { emit bus->NotifyMsg(QStringLiteral("written"), 0); }).join();
            QDeadlineTimer deadline(std::chrono::milliseconds(kDeliveryTimeout).count());
            while (!heard && !deadline.hasExpired())
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            std::_Exit(heard && bus->thread() == QCoreApplication::instance()->thread() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
}

// Runs as an exit handler in the child process and turns what it finds into the exit code: 0 when
// the bus is gone, 3 when it can still be reached.
void checkBusGoneAtExit()
{
    // Registered before the bus existed, so it runs after the bus was destroyed.
    const bool gone = EventManager::isDestroyed() && EventManager::instance() == nullptr;
    // _Exit ends the process at once with this code. Calling exit() again from inside an exit
    // handler is undefined.
    std::_Exit(gone ? 0 : 3);
}

TEST(EventBusInstanceDeathTest, BusIsGoneOnceProcessExitHasBegun)
{
    // The order of steps in the child is the point of the test: the handler is registered first,
    // then the bus is created, then exit() begins. Exit handlers and the destructors of static
    // objects run in reverse order, so the handler's turn comes after that of the bus. Code 4
    // means that the bus was missing before the exit had begun.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit(checkBusGoneAtExit);
            if (EventManager::instance() == nullptr || EventManager::isDestroyed())
                std::_Exit(4);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

}  // namespace
