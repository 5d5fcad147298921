// The input filter's fan-out (private audio copies first, shared frames after)
// and the input-source descriptor record.
#include "framework/ZVInputFilter.h"
#include "framework/ZvInputSourceInfo.h"
#include "framework/ZvTotalFilterMap.h"

#include "RecordingFilter.h"
#include "core/ZvLogging.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <future>
#include <thread>

namespace {

using zvtest::ArrivalLog;
using zvtest::RecordingFilter;

ZvFrameHolder MakeFrame(int mediaType)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = mediaType;
    f->m_iAudioChannels = 2;
    f->m_iSampleRate = 48000;
    f->m_iSampleBits = 16;
    f->m_uiTimestamp = 777;
    f->m_llChannel = 2;
    f->AllocData(32);
    for (int i = 0; i < 32; ++i)
        f->m_pData[i] = static_cast<uint8_t>(i);
    return f;
}

TEST(InputFilter, TakesChannelIndexAndKind)
{
    ZVInputFilter f(3, 7);
    EXPECT_EQ(f.GetChannelIndex(), 3);
    EXPECT_EQ(f.GetKind(), 7);
    EXPECT_FALSE(f.IsPrivateCopy());
}

TEST(InputFilter, WithoutNextFiltersAcceptsAndLeavesTheFrameAlone)
{
    ZVInputFilter input(1, 1);
    ZvFrameHolder f = MakeFrame(ZV_MEDIA_AUDIO);
    EXPECT_EQ(input.InputData(f), 0);
    EXPECT_EQ(f.use_count(), 1);
    ZvFrameHolder none;
    EXPECT_EQ(input.InputData(none), 0);
}

TEST(InputFilter, PrivateCopyFiltersGetAudioFirstAsTheirOwnCopies)
{
    ArrivalLog log;
    ZVInputFilter input(1, 1);
    RecordingFilter a(&log), b(&log, true), c(&log), d(&log, true);
    input.AddNext(&a); // shared
    input.AddNext(&b); // private
    input.AddNext(&c); // shared
    input.AddNext(&d); // private

    ZvFrameHolder audio = MakeFrame(ZV_MEDIA_AUDIO);
    ASSERT_EQ(input.InputData(audio), 0);

    ASSERT_EQ(log.arrivals.size(), 4u);
    EXPECT_EQ(log.arrivals[0].first, &b);
    EXPECT_EQ(log.arrivals[1].first, &d);
    EXPECT_EQ(log.arrivals[2].first, &a);
    EXPECT_EQ(log.arrivals[3].first, &c);

    const ZvFrameHolder& copyB = log.arrivals[0].second;
    const ZvFrameHolder& copyD = log.arrivals[1].second;
    EXPECT_EQ(log.arrivals[2].second.get(), audio.get());
    EXPECT_EQ(log.arrivals[3].second.get(), audio.get());
    for (const ZvFrameHolder& copy : {copyB, copyD}) {
        ASSERT_NE(copy.get(), audio.get());
        ASSERT_NE(copy->m_pData, audio->m_pData);
        EXPECT_EQ(copy->m_iLength, audio->m_iLength);
        EXPECT_EQ(copy->m_uiTimestamp, audio->m_uiTimestamp);
        EXPECT_EQ(copy->m_iSampleRate, audio->m_iSampleRate);
        EXPECT_EQ(std::memcmp(copy->m_pData, audio->m_pData, 32), 0);
    }
    EXPECT_NE(copyB.get(), copyD.get());

    // A private copy may be changed freely: the shared frame keeps its bytes.
    std::memset(copyB->m_pData, 0, 32);
    EXPECT_EQ(audio->m_pData[31], 31);
    EXPECT_EQ(copyD->m_pData[31], 31);
}

TEST(InputFilter, PicturesAndPacketsAreSharedWithEveryone)
{
    for (int mediaType : {ZV_MEDIA_VIDEO, ZV_MEDIA_NONE}) {
        ArrivalLog log;
        ZVInputFilter input(1, 1);
        RecordingFilter shared(&log), wantsCopies(&log, true);
        input.AddNext(&shared);
        input.AddNext(&wantsCopies);
        ZvFrameHolder picture = MakeFrame(mediaType);
        input.InputData(picture);
        ASSERT_EQ(log.arrivals.size(), 2u);
        EXPECT_EQ(log.arrivals[0].first, &wantsCopies); // private-copy filters still go first
        EXPECT_EQ(log.arrivals[0].second.get(), picture.get());
        EXPECT_EQ(log.arrivals[1].second.get(), picture.get());
    }
}

// A next filter that holds the delivery inside its InputData until let go.
class HeldFilter : public ZvFilter {
public:
    int InputData(ZvFrameHolder&) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_inside = true;
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_letGo; });
        m_inside = false;
        return 0;
    }
    void WaitUntilInside()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_inside; });
    }
    bool Inside()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_inside;
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_letGo = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_inside = false;
    bool m_letGo = false;
};

TEST(InputFilter, AnUnlinkReturnsOnlyOnceTheDeliveryInProgressHasLeftTheFilterTakenOut)
{
    // A channel deletes its recording writer right after unlinking it while its source goes on
    // delivering from its own thread: the unlink must not return while that delivery is still
    // inside the writer. Each way out: one filter removed, the list cleared, and the writer
    // unlinked from every filter through the registry (which looks at the lists as it goes).
    enum class Way { Remove, Clear, Registry };
    for (Way way : {Way::Remove, Way::Clear, Way::Registry}) {
        SCOPED_TRACE(static_cast<int>(way));
        const bool clear = way == Way::Clear;
        ZVInputFilter input(0x51, 1);
        input.SetName("input", 0x51);
        input.Start();
        HeldFilter writer;
        RecordingFilter player;
        input.AddNext(&player);
        input.AddNext(&writer);
        std::thread source([&] {
            ZvFrameHolder f = MakeFrame(ZV_MEDIA_AUDIO);
            input.InputData(f);
        });
        writer.WaitUntilInside();

        std::future<bool> unlink = std::async(std::launch::async, [&] {
            if (way == Way::Clear)
                input.ClearNext();
            else if (way == Way::Remove)
                input.RemoveNext(&writer);
            else
                ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&writer);
            return writer.Inside();  // what the owner would find before deleting the writer
        });
        // Held inside the writer, the delivery keeps the unlink waiting however long it lasts.
        EXPECT_EQ(unlink.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout);
        writer.LetGo();
        EXPECT_FALSE(unlink.get()) << "the unlink returned with the delivery still inside";
        source.join();
        EXPECT_EQ(player.Count(), 1);
        EXPECT_EQ(input.GetNextSnapshot()->size(), clear ? 0u : 1u);
        input.Stop();
    }
}

// A relay held inside its delivery until let go, which then hands the frame on (as the delay
// does, slow on a busy machine).
class HeldRelayFilter : public HeldFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        HeldFilter::InputData(frame);
        DeliverToNext(frame);
        return 0;
    }
};

TEST(InputFilter, AnOutputMovedUpTheChainWhileAFrameIsOnItsWayGetsItOnce)
{
    // Delayed live switched off: the encoders move from after the delay to the programme bus
    // player before it, linked to the one first and unlinked from the other after. A frame that
    // was inside the delay as they moved went neither way: the player's pass had begun without
    // them, the delay's began after they had gone.
    zvtest::SnapshotRelayFilter player;
    HeldRelayFilter delay;
    RecordingFilter encoder;
    player.AddNext(&delay);
    delay.AddNext(&encoder);
    std::thread delivering([&] {
        ZvFrameHolder f = MakeFrame(ZV_MEDIA_VIDEO);
        player.InputData(f);
    });
    delay.WaitUntilInside();
    player.AddNext(&encoder);
    delay.RemoveNext(&encoder);
    delay.LetGo();
    delivering.join();
    EXPECT_EQ(encoder.Count(), 1) << "the frame on its way as the output moved";

    // From then on each frame comes once, through the player alone.
    ZvFrameHolder next = MakeFrame(ZV_MEDIA_VIDEO);
    next->m_uiTimestamp = 778;
    player.InputData(next);
    EXPECT_EQ(encoder.Count(), 2);
    EXPECT_EQ(encoder.Misordered(), 0);
}

// Runs `work` on a thread of its own; a run that does not end within a minute is a hang, which
// ends the test program loudly rather than leaving it waiting for good.
void MustReturn(const char* what, const std::function<void()>& work)
{
    std::future<void> run = std::async(std::launch::async, work);
    if (run.wait_for(std::chrono::seconds(60)) != std::future_status::ready) {
        std::fprintf(stderr, "%s hangs\n", what);
        std::abort();
    }
    run.get();
}

// A next filter held inside its delivery until let go, which then calls into the registry (as a
// writer that names itself or looks a filter up would).
class RegistryCallerFilter : public HeldFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        HeldFilter::InputData(frame);
        m_found = ZvTotalFilterMap::GetInstance()->GetFilter("input", 0x52) != nullptr;
        return 0;
    }
    bool Found() const { return m_found.load(); }

private:
    std::atomic<bool> m_found{false};
};

// A next filter that unlinks filters from the input filter delivering to it, from inside that
// delivery (itself and the one after it).
class SelfUnlinkingFilter : public ZvFilter {
public:
    SelfUnlinkingFilter(ZvFilter& input, ZvFilter& after) : m_input(input), m_after(after) {}
    int InputData(ZvFrameHolder&) override
    {
        ++m_count;
        m_input.RemoveNext(&m_after);
        m_input.RemoveNext(this);
        return 0;
    }
    int Count() const { return m_count.load(); }

private:
    ZvFilter& m_input;
    ZvFilter& m_after;
    std::atomic<int> m_count{0};
};

TEST(InputFilter, UnlinksThatWouldWaitForThemselvesReturn)
{
    // A next filter that calls the registry while the registry unlinks it: the unlink waits for
    // the delivery after letting the registry go, so the delivery's call gets through.
    {
        ZVInputFilter input(0x52, 1);
        input.SetName("input", 0x52);
        input.Start();
        RegistryCallerFilter writer;
        input.AddNext(&writer);
        std::thread source([&] {
            ZvFrameHolder f = MakeFrame(ZV_MEDIA_AUDIO);
            input.InputData(f);
        });
        writer.WaitUntilInside();
        MustReturn("an unlink of a filter that calls the registry", [&] {
            std::future<void> unlink =
                std::async(std::launch::async, [&] { ZvTotalFilterMap::GetInstance()->UnlinkFromAll(&writer); });
            EXPECT_EQ(unlink.wait_for(std::chrono::milliseconds(200)), std::future_status::timeout)
                << "the unlink did not wait for the delivery inside the filter";
            writer.LetGo();
            unlink.get();
            source.join();
        });
        EXPECT_TRUE(writer.Found());
        EXPECT_TRUE(input.GetNextSnapshot()->empty());
        input.Stop();
    }
    // Unlinks made from inside a delivery of the same input filter, of the filter delivered to
    // and of the one after it: the delivery goes on without them and never waits for itself.
    {
        ZVInputFilter input(0x53, 1);
        RecordingFilter before, after;
        SelfUnlinkingFilter unlinker(input, after);
        input.AddNext(&before);
        input.AddNext(&unlinker);
        input.AddNext(&after);
        MustReturn("an unlink from inside a delivery", [&] {
            ZvFrameHolder f = MakeFrame(ZV_MEDIA_VIDEO);
            input.InputData(f);
            input.InputData(f);
        });
        EXPECT_EQ(before.Count(), 2);
        EXPECT_EQ(unlinker.Count(), 1);
        EXPECT_EQ(after.Count(), 0) << "the filter unlinked during the delivery still got its frame";
        EXPECT_EQ(*input.GetNextSnapshot(), ZvFilterList{&before});
    }
}

TEST(InputFilter, AnUnlinkKeptWaitingByADeliverySaysSoInTheLog)
{
    zvtest::ProgramLog log;
    ZVInputFilter input(0x54, 1);
    input.SetName("input", 0x54);
    HeldFilter writer;
    writer.SetName("aac", 4);
    input.AddNext(&writer);
    std::thread source([&] {
        ZvFrameHolder f = MakeFrame(ZV_MEDIA_AUDIO);
        input.InputData(f);
    });
    writer.WaitUntilInside();
    std::thread unlink([&] { input.RemoveNext(&writer); });
    const QString line = QStringLiteral("unlinking aac-4 from input-54 has waited");
    EXPECT_TRUE(zvtest::WaitFor([&] { return log.Text(ZV_LOG_WARNING).contains(line); }, 60000));
    writer.LetGo();
    unlink.join();
    source.join();
}

TEST(InputSourceInfo, DefaultsAndIndependentCopies)
{
    ZvInputSourceInfo info;
    EXPECT_EQ(info.m_pPlayerFilter, nullptr);
    EXPECT_EQ(info.m_pInputFilter, nullptr);
    EXPECT_EQ(info.m_iSourceType, -1);
    EXPECT_EQ(info.m_iBufferMs, 1500);
    EXPECT_EQ(info.m_iBufferMode, 1);
    EXPECT_DOUBLE_EQ(info.m_dPlayRate, 1.0);
    for (const QString* s : {&info.m_strPath, &info.m_strVideoFormat, &info.m_strAudioDevice,
                             &info.m_strCaptureOption, &info.m_strDeckLinkDevice,
                             &info.m_strDeckLinkMode, &info.m_strRecordPath})
        EXPECT_TRUE(s->isEmpty());
    EXPECT_EQ(info.m_iWidth, 0);
    EXPECT_EQ(info.m_iHeight, 0);
    EXPECT_EQ(info.m_iFrameRate, 0);
    EXPECT_FALSE(info.m_bDeinterlace);
    EXPECT_FALSE(info.m_bRecord);
    EXPECT_FALSE(info.m_bRemoteGuest);
    EXPECT_EQ(info.m_llGuestId, 0);

    ZVInputFilter input(2, 1);
    info.m_pInputFilter = &input;
    info.m_iSourceType = ZV_SOURCE_FILE;
    info.m_strPath = QStringLiteral("/media/片头.mp4");
    info.m_strCaptureOption = QStringLiteral("自动");
    ZvInputSourceInfo copy;
    copy = info;
    ZvInputSourceInfo constructed(info);
    info.m_strPath[0] = QLatin1Char('X');
    info.m_strCaptureOption.clear();
    for (const ZvInputSourceInfo* c : {&copy, &constructed}) {
        EXPECT_EQ(c->m_strPath, QStringLiteral("/media/片头.mp4"));
        EXPECT_EQ(c->m_strCaptureOption, QStringLiteral("自动"));
        EXPECT_EQ(c->m_pInputFilter, &input);
        EXPECT_EQ(c->m_iSourceType, ZV_SOURCE_FILE);
    }
}

} // namespace
