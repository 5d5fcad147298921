// The live-activity record: defaults every parser starts from, independent
// copies, assignment of the fields no reply fills, and queued delivery over the
// event bus with every field intact.
#include "core/events/Activity.h"

#include "core/EventManager.h"
#include "core/events/ActivityEvents.h"

#include <QObject>
#include <QThread>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <tuple>

namespace {

// std::tie yields references, not copies, so the result is valid only while the group passed in
// lives. A temporary is fine inside one EXPECT_EQ, since it lasts until that comparison is done.
auto fields(const ActivityUrlGroup& u)
{
    return std::tie(u.pushUrl, u.hlsUrl, u.hdlUrl, u.recordUrl, u.playUrl, u.iframeUrl,
                    u.rtmpUrl);
}

// Both sides of a comparison go through this one list, so a field left out here is ignored by
// every test that relies on it. Add new Activity fields here, in fullActivity() and in the default
// test.
auto fields(const Activity& a)
{
    return std::tuple_cat(std::tie(a.id, a.userId, a.name, a.startTime, a.endTime,
                                   a.recordExpire),
                          fields(a.urlGroup),
                          std::tie(a.isLive, a.showLiveLogo, a.hasMultiList, a.liveEndTick,
                                   a.state, a.liveCheckExempt, a.displayName,
                                   a.interactEnable));
}

// Every field set to a value that differs from its default.
Activity fullActivity()
{
    Activity a;
    // Above the signed 64-bit maximum (9223372036854775807), and not exactly representable as a
    // double, which would round it to 18446744073709551616. A detour through either type would
    // therefore show.
    a.id = 18446744073709551000ull;
    a.userId = 77;
    a.name = QStringLiteral("春季发布会");
    // The three times differ from each other and exceed 32 bits (4294967295), so a swapped or
    // truncated one fails the comparison.
    a.startTime = 1715750000000ull;
    a.endTime = 1715753600000ull;
    a.recordExpire = 1716009200000ull;
    a.urlGroup.pushUrl = QStringLiteral("rtmp://127.0.0.1/live/push");
    a.urlGroup.hlsUrl = QStringLiteral("http://127.0.0.1/hls/a.m3u8");
    a.urlGroup.hdlUrl = QStringLiteral("http://127.0.0.1/hdl/a.flv");
    a.urlGroup.recordUrl = QStringLiteral("http://127.0.0.1/rec/a.m3u8");
    a.urlGroup.playUrl = QStringLiteral("http://127.0.0.1/play/a");
    a.urlGroup.iframeUrl = QStringLiteral("http://127.0.0.1/embed/a");
    a.urlGroup.rtmpUrl = QStringLiteral("rtmp://127.0.0.1/live/a");
    a.isLive = 1;
    a.showLiveLogo = 1;
    a.hasMultiList = 1;
    a.liveEndTick = -5;
    a.state = -2;
    a.liveCheckExempt = true;
    a.displayName = QStringLiteral("春季发布会-1234");
    a.interactEnable = 1;
    return a;
}

TEST(Activity, DefaultIsNoActivity)
{
    // A const object without an initializer compiles only if its type supplies the defaults
    // itself, through a constructor or member initializers.
    const Activity a;
    EXPECT_EQ(a.id, 0u);
    EXPECT_EQ(a.userId, 0u);
    EXPECT_TRUE(a.name.isEmpty());
    EXPECT_EQ(a.startTime, 0u);
    EXPECT_EQ(a.endTime, 0u);
    EXPECT_EQ(a.recordExpire, 0u);
    // This shows only that the nested group equals a fresh one; the loop below pins each address
    // to empty.
    EXPECT_EQ(fields(a.urlGroup), fields(ActivityUrlGroup()));
    for (const QString& url : {a.urlGroup.pushUrl, a.urlGroup.hlsUrl, a.urlGroup.hdlUrl,
                               a.urlGroup.recordUrl, a.urlGroup.playUrl, a.urlGroup.iframeUrl,
                               a.urlGroup.rtmpUrl})
        EXPECT_TRUE(url.isEmpty());
    EXPECT_EQ(a.isLive, 0);
    EXPECT_EQ(a.showLiveLogo, 0);
    EXPECT_EQ(a.hasMultiList, 0);
    EXPECT_EQ(a.liveEndTick, 0);
    EXPECT_EQ(a.state, 0);
    EXPECT_FALSE(a.liveCheckExempt);
    EXPECT_TRUE(a.displayName.isEmpty());
    EXPECT_EQ(a.interactEnable, 0);
}

TEST(Activity, CopiesAreIndependentAndComplete)
{
    const Activity original = fullActivity();

    Activity copy(original);
    EXPECT_EQ(fields(copy), fields(original));
    copy.urlGroup.pushUrl = QStringLiteral("rtmp://127.0.0.1/live/other");
    // append() edits in place. QString shares its buffer between copies and detaches on write, so
    // the original must keep its text.
    copy.name.append(QStringLiteral("-改"));
    EXPECT_EQ(original.urlGroup.pushUrl, QStringLiteral("rtmp://127.0.0.1/live/push"));
    EXPECT_EQ(original.name, QStringLiteral("春季发布会"));

    // Assignment over a record that already holds other values carries the fields
    // no reply fills (userId, liveCheckExempt) and the built displayName too.
    Activity assigned;
    assigned.name = QStringLiteral("old");
    assigned.liveCheckExempt = false;
    assigned = original;
    EXPECT_EQ(fields(assigned), fields(original));
    EXPECT_EQ(assigned.userId, 77u);
    EXPECT_TRUE(assigned.liveCheckExempt);
    EXPECT_EQ(assigned.displayName, QStringLiteral("春季发布会-1234"));
}

// Receives on an object living in its own QThread. Connect to context() first, then start():
// the thread's start orders the connection (made here) before the thread's first read of it,
// in a way ThreadSanitizer sees, which Qt's own event queue is not.
template <typename T>
class ThreadedMailbox {
public:
    ThreadedMailbox()
    {
        // Has to run while the context still belongs to the constructing thread, because an object
        // can only be pushed away from its current thread.
        m_context->moveToThread(&m_thread);
        // Deferred deletions still run after the thread's event loop ends, so the context is
        // destroyed on the thread it lives in.
        QObject::connect(&m_thread, &QThread::finished, m_context, &QObject::deleteLater);
    }
    void start() { m_thread.start(); }
    ~ThreadedMailbox()
    {
        // Waiting for the thread to end keeps the mutex and value alive for a put() still in
        // progress; destroying a running QThread aborts the program.
        m_thread.quit();
        m_thread.wait();
    }
    QObject* context() const { return m_context; }
    void put(const T& value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_value = value;
        // Recorded at delivery, since a direct call would run put() on the emitting thread and
        // leave this false.
        m_onReceiverThread = QThread::currentThread() == &m_thread;
        m_cond.notify_all();
    }
    std::optional<T> wait()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The predicate covers a value that arrived before the wait began as well as spurious
        // wakeups. After ten seconds without one, the result is empty.
        m_cond.wait_for(lock, std::chrono::seconds(10), [this] { return m_value.has_value(); });
        return m_value;
    }
    bool onReceiverThread()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_onReceiverThread;
    }

private:
    QThread m_thread;
    // Has no parent, because Qt refuses to move a child object to another thread.
    QObject* m_context = new QObject;
    std::mutex m_mutex;
    std::condition_variable m_cond;
    std::optional<T> m_value;
    bool m_onReceiverThread = false;
};

TEST(Activity, QueuedUpdateArrivesWithEveryField)
{
    EventManager* bus = EventManager::instance();
    ThreadedMailbox<Activity> box;
    const auto connection = QObject::connect(bus, &EventManager::inputUpdateActivityInfo,
                                             box.context(),
                                             [&box](const Activity& a) { box.put(a); });
    box.start();
    {
        Activity sent = fullActivity();
        emit bus->inputUpdateActivityInfo(sent);
        // Wiping the record right after the emit means the queued call must carry its own copy.
        sent = Activity();
    }
    const std::optional<Activity> got = box.wait();
    // Comes before the ASSERT, which returns from the test on failure and would skip it; the
    // handler refers to the local box.
    QObject::disconnect(connection);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(box.onReceiverThread());
    EXPECT_EQ(fields(*got), fields(fullActivity()));
}

TEST(Activity, QueuedLiveStartCarriesTheActivity)
{
    EventManager* bus = EventManager::instance();
    ThreadedMailbox<ActivityEvents::SendActivityInfo> box;
    const auto connection = QObject::connect(
        bus, &EventManager::inputSendActivity, box.context(),
        [&box](const ActivityEvents::SendActivityInfo& info) { box.put(info); });
    box.start();
    {
        // The sent event is destroyed at the end of this block, before the wait, so delivery
        // cannot depend on it.
        ActivityEvents::SendActivityInfo sent;
        sent.bStart = true;
        sent.activity = fullActivity();
        emit bus->inputSendActivity(sent);
    }
    const auto got = box.wait();
    QObject::disconnect(connection);
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(box.onReceiverThread());
    EXPECT_TRUE(got->bStart);
    EXPECT_EQ(fields(got->activity), fields(fullActivity()));
}

}  // namespace
