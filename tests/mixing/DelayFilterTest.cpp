// The delay filter: the programme held in memory or on disk until its span reaches the delay,
// then released frame-exact against the clock (audio paced, pictures following it), the safe
// channel passed on live instead, the YUV420P copies it keeps, its temporary files, and a disk
// that cannot take the programme.
#include "mixing/ZVDelayFilter.h"

#include "core/ZvLogging.h"
#include "platform/ZvClock.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/mixing/FrameSink.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

using mixtest::FrameSink;

namespace {

constexpr int kAudioMs = 20;     // one audio block
constexpr int kPictureMs = 40;   // one picture
constexpr int kAudioBytes = 3840; // 20 ms of 48 kHz stereo 16-bit
constexpr int kW = 16;
constexpr int kH = 8;

// Frames carry a serial number in their first four bytes, so the sink can tell which came out.
void PutSerial(CFrameHolder& f, uint32_t serial) { std::memcpy(f.m_pData, &serial, 4); }
uint32_t Serial(const std::vector<uint8_t>& bytes)
{
    uint32_t s = 0;
    if (bytes.size() >= 4)
        std::memcpy(&s, bytes.data(), 4);
    return s;
}

ZvFrameHolder Audio(int64_t channel, uint32_t ts, uint32_t serial)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_llChannel = channel;
    f->m_uiTimestamp = ts;
    f->m_iAudioChannels = 2;
    f->m_iSampleRate = 48000;
    f->m_iSampleBits = 16;
    f->AllocData(kAudioBytes);
    PutSerial(*f, serial);
    return f;
}

// A YUV420P picture (copied byte for byte by the filter).
ZvFrameHolder Yuv(int64_t channel, uint32_t ts, uint32_t serial, int w = kW, int h = kH)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_llChannel = channel;
    f->m_uiTimestamp = ts;
    f->m_iWidth = w;
    f->m_iHeight = h;
    f->m_iPictureKind = ZV_PICTURE_YUV;
    f->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    f->AllocData(ZVDelayFilter::YUV420PSize(w, h));
    for (int i = 0; i < f->m_iLength; ++i)
        f->m_pData[i] = uint8_t(i * 3 + serial);
    PutSerial(*f, serial);
    return f;
}

struct Out {
    int mediaType;
    uint32_t serial;
    uint32_t stamp;   // the frame's timestamp as it arrived
    int64_t channel;
    size_t bytes;
    bool silent;      // every byte zero
};

class DelayFilterTest : public ::testing::Test {
protected:
    void Make(int storage, int delayMs, const QString& folder = QString(), int64_t fileLimit = int64_t(1) << 30)
    {
        delay = std::make_unique<ZVDelayFilter>(14, storage, delayMs, folder, 1280, 720, 48000, 2,
                                                ZVDelayFilter::Release::Manual, fileLimit);
        delay->SetName(QStringLiteral("Delay"), 6);
        ASSERT_EQ(delay->Start(), 0);
        delay->AddNext(&sink);
    }
    void TearDown() override
    {
        if (delay)
            delay->Stop();
        delay.reset();
    }
    void Feed(ZvFrameHolder f)
    {
        held.push_back(f); // the programme player's other filters still hold what they got
        delay->InputData(f);
    }
    // Plays `ms` milliseconds of live programme from channel `channel`: an audio block every
    // 20 ms and a picture every 40 ms stamped with the clock, one release step every millisecond
    // (none while `released` is false: the release thread is held up).
    void Play(int ms, int64_t channel = 0, bool released = true)
    {
        for (int k = 0; k < ms; ++k) {
            const uint32_t now = platform::timeGetTime();
            const uint32_t t = now - origin;
            if (t % kAudioMs == 0)
                Feed(Audio(channel, now, t));
            if (t % kPictureMs == 0)
                Feed(Yuv(channel, now, t));
            if (released)
                delay->SyncAudioTime();
            clock.Advance(1);
        }
    }
    std::vector<Out> Taken()
    {
        std::vector<Out> out;
        for (const auto& a : sink.Take())
            out.push_back({a.frame->m_iMediaType, Serial(a.bytes), a.timestamp, a.channel, a.bytes.size(),
                           std::all_of(a.bytes.begin(), a.bytes.end(), [](uint8_t b) { return b == 0; })});
        return out;
    }

    uint32_t origin = 1000;
    platform::ManualClock clock{origin};
    platform::ScopedTestClock useClock{&clock};
    FrameSink sink;
    std::unique_ptr<ZVDelayFilter> delay;
    std::vector<ZvFrameHolder> held;
};

// Every frame leaves exactly the delay after it was stamped, in memory and on disk, also across
// the wrap of the 32-bit clock; the frames that leave carry the time they were due, and frames still
// shared upstream are not re-stamped in place.
TEST_F(DelayFilterTest, ReleasesEveryFrameExactlyTheDelayLater)
{
    zvtest::TempFolder folder(QStringLiteral("zv-delay"));
    struct Case {
        const char* what;
        int storage;
        uint32_t start;
    } cases[] = {
        {"memory", 0, 1000},
        {"disk", ZVDelayFilter::kDiskStorage, 1000},
        {"memory across the clock's wrap", 0, 0xFFFFFF00u},
        {"disk across the clock's wrap", ZVDelayFilter::kDiskStorage, 0xFFFFFF00u},
    };
    constexpr int kDelay = 200;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        origin = c.start;
        clock.Set(c.start);
        held.clear();
        Make(c.storage, kDelay, folder.Path());

        Play(kDelay);
        for (const Out& o : Taken())
            EXPECT_EQ(uint32_t(o.stamp - origin) % 20, 0u) << "only what stands in for the programme goes out "
                                                             "before the span reaches the delay, stamped as it";
        EXPECT_FALSE(delay->IsDelayReached());
        Play(600);
        EXPECT_TRUE(delay->IsDelayReached());

        const std::vector<Out> out = Taken();
        int audio = 0;
        int pictures = 0;
        uint32_t expectedAudio = 0;
        uint32_t expectedPicture = 0;
        for (const Out& o : out) {
            // The serial is the time (from the origin) the frame was stamped with.
            EXPECT_EQ(uint32_t(o.stamp - origin), o.serial + kDelay) << "frame " << o.serial;
            if (o.mediaType == ZV_MEDIA_AUDIO) {
                EXPECT_EQ(o.serial, expectedAudio) << "audio in order, none lost";
                expectedAudio += kAudioMs;
                EXPECT_EQ(o.channel, 0);
                ++audio;
            } else {
                EXPECT_EQ(o.serial, expectedPicture) << "pictures in order, none lost";
                expectedPicture += kPictureMs;
                EXPECT_EQ(o.channel, ZVDelayFilter::kDelayChannel);
                ++pictures;
            }
        }
        EXPECT_EQ(audio, 600 / kAudioMs);
        EXPECT_EQ(pictures, 600 / kPictureMs);
        for (const ZvFrameHolder& f : held)
            EXPECT_EQ(uint32_t(f->m_uiTimestamp - origin), Serial({f->m_pData, f->m_pData + 4}))
                << "a frame still shared upstream was re-stamped";
        // About the delay stays queued (less the frame waiting in the release step): 200 ms of
        // audio and 5 pictures.
        EXPECT_NEAR(delay->QueuedAudioFrames(), kDelay / kAudioMs, 1);
        EXPECT_NEAR(delay->QueuedVideoFrames(), kDelay / kPictureMs, 1);
        delay->Stop();
        EXPECT_EQ(QDir(folder.Path()).entryList(QDir::Files).size(), 0) << "the files go with the delay";
        delay.reset();
    }
}

// While the delay fills, each programme frame it takes is stood in for at once, stamped as it
// came: a picture by the first picture taken, the sound by silence -- over exactly the delay's
// worth of samples, the last block cut short -- so the outputs behind the delay keep the
// programme's cadence and go on without a step into the delayed programme (here 210 ms, not a
// whole number of 20 ms blocks). Nothing stands in while a safe channel goes out.
TEST_F(DelayFilterTest, WhileItFillsEachProgrammeFrameIsStoodInForByTheFirstPictureAndSilence)
{
    zvtest::TempFolder folder(QStringLiteral("zv-delay"));
    constexpr int kDelay = 210;
    struct Case {
        const char* what;
        int storage;
        int32_t source;
    } cases[] = {
        {"memory", 0, 0},
        {"disk", ZVDelayFilter::kDiskStorage, 0},
        {"memory, safe channel 2 out", 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(origin);
        held.clear();
        Make(c.storage, kDelay, folder.Path());
        delay->SetSource(c.source);
        Play(240);
        EXPECT_FALSE(delay->IsDelayReached()) << "pictures are stood in for up to the one of 240 ms";
        Play(1);
        EXPECT_TRUE(delay->IsDelayReached());
        const std::vector<Out> out = Taken();
        if (c.source != 0) {
            EXPECT_TRUE(out.empty());
            delay->Stop();
            delay.reset();
            continue;
        }
        uint32_t nextStamp[2] = {0, 0};  // of sound, of pictures
        int64_t silence = 0;             // samples per channel
        bool released[2] = {false, false};
        for (const Out& o : out) {
            const int kind = o.mediaType == ZV_MEDIA_AUDIO ? 0 : 1;
            const uint32_t stamp = o.stamp - origin;
            if (!released[kind] && stamp >= uint32_t(kDelay)) {
                released[kind] = true;
                EXPECT_EQ(stamp, uint32_t(kDelay)) << (kind ? "pictures" : "sound") << " go on from the delay";
                EXPECT_EQ(o.serial, 0u) << "with the first frame taken";
            }
            if (released[kind])
                continue;
            EXPECT_EQ(stamp, nextStamp[kind]) << (kind ? "picture " : "sound ") << stamp;
            nextStamp[kind] = stamp + (kind ? kPictureMs : kAudioMs);
            if (kind) {
                EXPECT_EQ(o.serial, 0u) << "the first picture, held: picture " << stamp;
                EXPECT_EQ(o.channel, ZVDelayFilter::kDelayChannel);
            } else {
                EXPECT_TRUE(o.silent) << "sound " << stamp;
                EXPECT_EQ(o.channel, 0);
                silence += int64_t(o.bytes) / 4;
            }
        }
        EXPECT_EQ(nextStamp[1], 240u) << "pictures stood in for: 0 to 200 ms";
        EXPECT_EQ(nextStamp[0], 220u) << "sound stood in for: 0 to 200 ms";
        EXPECT_EQ(silence, kDelay * 48) << "the delay's worth of silence, the last block cut short";
        EXPECT_TRUE(released[0] && released[1]);
        for (const ZvFrameHolder& f : held)
            EXPECT_EQ(uint32_t(f->m_uiTimestamp - origin), Serial({f->m_pData, f->m_pData + 4}))
                << "a frame still shared upstream was re-stamped";
        delay->Stop();
        delay.reset();
    }
}

// A release held up by a busy machine lets the overdue frames go one step after another; each
// still leaves stamped with the time it was due, the delay after its own stamp, so the encoders
// get the sound sample by sample and the pictures a frame apart, never a bunch of release times.
TEST_F(DelayFilterTest, FramesAStallHeldUpLeaveStampedWithTheTimesTheyWereDue)
{
    zvtest::TempFolder folder(QStringLiteral("zv-delay"));
    constexpr int kDelay = 200;
    for (const int storage : {0, ZVDelayFilter::kDiskStorage}) {
        SCOPED_TRACE(storage == 0 ? "memory" : "disk");
        clock.Set(origin);
        held.clear();
        Make(storage, kDelay, folder.Path());
        Play(kDelay);
        Taken();  // what stood in while the delay filled
        Play(200);
        for (const int stallMs : {120, 400, 250}) {
            Play(stallMs, 0, false);
            Play(300);
        }
        const std::vector<Out> out = Taken();
        ASSERT_GT(out.size(), size_t(1200 / kPictureMs));
        uint32_t expected[2] = {0, 0};  // the next serial of audio, of pictures
        for (const Out& o : out) {
            const bool audio = o.mediaType == ZV_MEDIA_AUDIO;
            EXPECT_EQ(o.serial, expected[audio ? 0 : 1]) << (audio ? "audio" : "pictures") << " in order, none lost";
            expected[audio ? 0 : 1] = o.serial + (audio ? kAudioMs : kPictureMs);
            EXPECT_EQ(uint32_t(o.stamp - origin), o.serial + kDelay) << "frame " << o.serial;
        }
        delay->Stop();
        delay.reset();
    }
}

// The programme may reach the delay late, by a lag that changes (a busy machine holds the programme
// bus player up, which then lets what was due go at once): the release runs on the delay's own
// clock from the programme's first sound, so frames leave a varying while after their stamps, but
// every frame leaves stamped its own time plus the delay, whenever it left: the outputs keep the
// programme's cadence and its sound and pictures in step.
TEST_F(DelayFilterTest, EveryFrameLeavesStampedItsOwnTimePlusTheDelayHoweverLateItCame)
{
    constexpr int kDelay = 200;
    constexpr int kMs = 3000;
    struct Case {
        const char* what;
        int (*lag)(int stamp);  // ms from the frame's stamp to its arrival
        int farthest;           // the most a frame leaves away from its stamp plus the delay, at least
    } cases[] = {
        {"on time", [](int) { return 0; }, 0},
        {"150 ms late throughout", [](int) { return 150; }, 150},
        {"held up 400 ms each second, then all at once",
         [](int stamp) { return stamp % 1000 < 400 ? 400 - stamp % 1000 : 0; }, 150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(origin);
        held.clear();
        Make(0, kDelay);
        // The programme stamps its frames from 20 ms on (no frame carries serial 0), each kind in
        // order, and they arrive `lag` after their stamps.
        struct Arrival {
            int at;
            int stamp;
            bool audio;
        };
        std::vector<Arrival> arrivals;
        for (int stamp = 20; stamp < kMs; stamp += kAudioMs)
            arrivals.push_back({stamp + c.lag(stamp), stamp, true});
        for (int stamp = 40; stamp < kMs; stamp += kPictureMs)
            arrivals.push_back({stamp + c.lag(stamp), stamp, false});
        std::stable_sort(arrivals.begin(), arrivals.end(),
                         [](const Arrival& a, const Arrival& b) { return a.at < b.at; });
        size_t next = 0;
        bool reached = false;
        uint32_t expected[2] = {20, 40};  // the next serial of audio, of pictures
        int left = 0;
        int farthest = 0;
        for (int t = 0; t < kMs + 500; ++t) {
            for (; next < arrivals.size() && arrivals[next].at <= t; ++next) {
                const Arrival& a = arrivals[next];
                const uint32_t stamp = origin + uint32_t(a.stamp);
                Feed(a.audio ? Audio(0, stamp, uint32_t(a.stamp)) : Yuv(0, stamp, uint32_t(a.stamp)));
            }
            if (!reached) {
                reached = delay->IsDelayReached();
                Taken();  // what stood in while the delay filled
            }
            delay->SyncAudioTime();
            for (const Out& o : Taken()) {
                const int kind = o.mediaType == ZV_MEDIA_AUDIO ? 0 : 1;
                EXPECT_EQ(o.serial, expected[kind]) << (kind ? "pictures" : "sound") << " in order, none lost";
                expected[kind] = o.serial + (kind ? kPictureMs : kAudioMs);
                EXPECT_EQ(int(o.stamp - origin), int(o.serial) + kDelay)
                    << (kind ? "picture " : "sound ") << o.serial << " left at " << t;
                farthest = std::max(farthest, std::abs(t - (int(o.serial) + kDelay)));
                ++left;
            }
            clock.Advance(1);
        }
        EXPECT_TRUE(reached);
        EXPECT_GE(left, (kMs - 500) / kAudioMs + (kMs - 500) / kPictureMs);
        EXPECT_GE(farthest, c.farthest) << "frames left when they were due, stamped as they left";
        delay->Stop();
        delay.reset();
    }
}

// The release thread gets its first step a while after the programme reached the delay (a busy
// machine): it lets the frames overdue by then go at once and from then on holds the delay and no
// more, so outputs moved back to the programme when the delay stops take it up where the delayed
// programme ended (within the block a release step waits for).
TEST_F(DelayFilterTest, AReleaseThatStartsLateCatchesUpToHoldExactlyTheDelay)
{
    constexpr int kDelay = 200;
    Make(0, kDelay);
    Play(kDelay + 1, 0, false);
    ASSERT_TRUE(delay->IsDelayReached());
    Play(60, 0, false);  // no release step yet
    Play(400);
    uint32_t lastSound = 0;
    for (const Out& o : Taken())
        if (o.mediaType == ZV_MEDIA_AUDIO)
            lastSound = o.stamp - origin;
    const uint32_t t = platform::timeGetTime() - 1 - origin;  // Play's last step
    const uint32_t newestIn = t - t % kAudioMs;
    // A step finds a block due the millisecond after the block the delay later came.
    EXPECT_EQ(lastSound, newestIn - kAudioMs) << "the sound out is a block short of the newest sound in";
    EXPECT_EQ(delay->QueuedAudioFrames(), kDelay / kAudioMs) << "the delay is held, and no more";
}

// When the delay stops, the outputs move back to the programme. A release held up (a busy
// machine) would leave them a hole between the last delayed frame and the programme: the delay
// first lets out at once everything the newest programme sound taken has made due, so its
// output ends where the programme goes on.
TEST_F(DelayFilterTest, CatchingUpLetsOutEverythingDueByTheNewestProgrammeTaken)
{
    zvtest::TempFolder folder(QStringLiteral("zv-delay"));
    constexpr int kDelay = 200;
    for (const int storage : {0, ZVDelayFilter::kDiskStorage}) {
        SCOPED_TRACE(storage == 0 ? "memory" : "disk");
        clock.Set(origin);
        held.clear();
        Make(storage, kDelay, folder.Path());
        Play(kDelay + 300);
        Play(100, 0, false);  // the release is held up
        // The newest picture is taken before the sound of its time, as a player may hand them on.
        const uint32_t t = platform::timeGetTime() - origin;
        ASSERT_EQ(t % kPictureMs, 0u);
        Feed(Yuv(0, origin + t, t));
        delay->CatchUp();
        uint32_t last[2] = {0, 0};  // stamps of the last sound and picture out
        for (const Out& o : Taken())
            last[o.mediaType == ZV_MEDIA_AUDIO ? 0 : 1] = o.stamp - origin;
        EXPECT_EQ(last[0], t - kAudioMs) << "the sound out reaches the newest sound taken";
        EXPECT_EQ(last[1], t) << "the pictures out reach the newest picture taken";
        // Until the outputs have moved back to the programme, what the programme bus player hands
        // on goes out at once with its own stamps, on from there: none of it is held back.
        Feed(Audio(0, origin + t, t));
        clock.Advance(1);
        Play(200);
        for (const Out& o : Taken()) {
            uint32_t& previous = last[o.mediaType == ZV_MEDIA_AUDIO ? 0 : 1];
            EXPECT_EQ(o.stamp - origin, previous + (o.mediaType == ZV_MEDIA_AUDIO ? kAudioMs : kPictureMs));
            EXPECT_EQ(o.serial, o.stamp - origin) << "what went out after the catch-up is still delayed";
            previous = o.stamp - origin;
        }
        EXPECT_GE(last[1], t + 200 - kPictureMs);
        delay->Stop();
        delay.reset();
    }
}

// The programme bus player may stand still for a while on a busy machine, or hand on sound without
// pictures (the programme mixer held up), and then hand on at once what fell due meanwhile. The
// delay's release runs on its own clock, but never lets out more than the programme it has taken:
// so when delayed live is switched off during or after such a stand, the delayed sound and
// pictures end exactly where the programme goes on. The sound the outputs get then neither
// overlaps (an encoder counts its samples: sound handed on twice for a moment puts every later
// beep that much after its flash, for good) nor has a hole, also with a delay that is not a whole
// number of sound blocks, and no picture is moved or lost.
TEST_F(DelayFilterTest, SwitchedOffAfterTheProgrammeStoodStillTheOutputGoesOnWithoutOverlapOrHole)
{
    struct Case {
        const char* what;
        int delayMs;
        int standMs;  // the programme stands still this long before the switch, the release runs on
        bool soundGoesOn;  // only its pictures stand still
    } cases[] = {
        {"a delay of whole blocks", 200, 0, false},
        {"a delay of 10.5 blocks", 210, 0, false},
        {"the programme stood still 300 ms", 200, 300, false},
        {"a delay of 10.5 blocks, the programme stood still 300 ms", 210, 300, false},
        {"the programme stood still longer than the delay", 200, 450, false},
        {"the programme's pictures stood still 300 ms, its sound went on", 200, 300, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(origin);
        held.clear();
        Make(0, c.delayMs);
        Play(c.delayMs + 400);
        int64_t next[2] = {-1, -1};  // where the next sound, the next picture must be stamped
        // The sound goes on sample by sample; each picture comes a picture's time after the one
        // before or, where the delayed pictures end (the delay need not be whole pictures), less
        // than two: none squeezed in, none lost.
        auto check = [&next, this](const Out& o) {
            const uint32_t stamp = o.stamp - origin;
            if (o.mediaType == ZV_MEDIA_AUDIO) {
                if (next[0] >= 0) {
                    EXPECT_EQ(int64_t(stamp), next[0]) << "sound " << o.serial;
                }
                next[0] = int64_t(stamp) + int64_t(o.bytes) / (4 * 48);
                return;
            }
            if (next[1] >= 0) {
                EXPECT_GE(int64_t(stamp), next[1]) << "picture " << o.serial;
                EXPECT_LT(int64_t(stamp), next[1] + kPictureMs) << "picture " << o.serial;
            }
            next[1] = int64_t(stamp) + kPictureMs;
        };
        for (const Out& o : Taken())
            if (o.stamp - origin >= uint32_t(c.delayMs + 100))  // the delayed programme, filled
                check(o);
        // The programme bus player stands still; the release steps go on.
        const uint32_t stood = platform::timeGetTime() - origin;
        for (uint32_t t = stood; t < stood + uint32_t(c.standMs); ++t) {
            if (c.soundGoesOn && t % kAudioMs == 0)
                Feed(Audio(0, origin + t, t));
            delay->SyncAudioTime();
            clock.Advance(1);
        }
        delay->CatchUp();
        // The programme comes on: what fell due while it stood still at once, then in time.
        for (uint32_t t = stood; t < stood + uint32_t(c.standMs); ++t) {
            if (!c.soundGoesOn && t % kAudioMs == 0)
                Feed(Audio(0, origin + t, t));
            if (t % kPictureMs == 0)
                Feed(Yuv(0, origin + t, t));
        }
        Play(200);
        int switched = 0;  // frames out with the programme's own stamps
        for (const Out& o : Taken()) {
            check(o);
            switched += o.stamp - origin == o.serial;
        }
        const uint32_t end = stood + uint32_t(c.standMs) + 200;
        EXPECT_EQ(next[0], int64_t((end + kAudioMs - 1) / kAudioMs * kAudioMs))
            << "the sound reaches the programme's end";
        EXPECT_GT(switched, 0);
        delay->Stop();
        delay.reset();
    }
}

TEST_F(DelayFilterTest, MemoryModeLogsOnceWhenTheDelayIsReachedAndDiskModeKeepsItsFilesInTheFolder)
{
    zvtest::ProgramLog log;
    Make(0, 5000);
    Play(5000);
    Taken();  // what stood in while the delay filled
    EXPECT_EQ(log.Count(QStringLiteral("Dealy "), ZV_LOG_WARNING), 0);
    Play(2000);
    // Reached with the picture of 5000 ms, the first not stood in for.
    EXPECT_EQ(log.Count(QStringLiteral("Dealy video size    is:126"), ZV_LOG_WARNING), 1);
    EXPECT_EQ(log.Count(QStringLiteral("Dealy "), ZV_LOG_WARNING), 1);
    const std::vector<Out> out = Taken();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.front().serial, 0u) << "output starts with the oldest frame";
    delay->Stop();

    // Disk mode, with a relative folder in the program folder: the pictures and the audio each
    // have a file there while the delay runs, a leftover of an earlier run is swept at the start,
    // and nothing stays after the stop.
    const QString cache = QDir(log.ProgramFolder()).filePath(QStringLiteral("delay"));
    ASSERT_TRUE(QDir().mkpath(cache));
    QFile leftover(QDir(cache).filePath(QStringLiteral("42_1_6.tmp")));
    ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
    leftover.close();
    Make(ZVDelayFilter::kDiskStorage, 400, QStringLiteral("delay"));
    EXPECT_EQ(delay->Folder(), cache);
    EXPECT_FALSE(QFile::exists(leftover.fileName()));
    Play(1000);
    const QStringList files = QDir(cache).entryList(QDir::Files);
    EXPECT_EQ(files.size(), 2) << files.join(' ').toStdString();
    EXPECT_EQ(files.filter(QStringLiteral("_1_6.tmp")).size(), 1);
    EXPECT_EQ(files.filter(QStringLiteral("_2_0.tmp")).size(), 1);
    EXPECT_FALSE(Taken().empty());
    EXPECT_EQ(log.Count(QStringLiteral("Dealy "), ZV_LOG_WARNING), 1) << "disk mode logs no line of its own";
    delay->Stop();
    EXPECT_TRUE(QDir(cache).entryList(QDir::Files).isEmpty());
}

TEST_F(DelayFilterTest, LateAudioIsLoggedAndStillReleasedAndPicturesWaitForTheAudio)
{
    zvtest::ProgramLog log;
    // A delay of whole pictures: it is reached with the picture stamped the delay after the first.
    Make(0, 120);
    Play(200);
    Taken();
    // The release thread is held up for 700 ms while the programme comes on.
    Play(700, 0, false);
    for (int k = 0; k < 10; ++k)
        delay->SyncAudioTime();
    int audio = 0;
    for (const Out& o : Taken())
        audio += o.mediaType == ZV_MEDIA_AUDIO;
    EXPECT_EQ(audio, 10) << "late audio goes out, one block a step";
    EXPECT_GE(log.Count(QStringLiteral("delete auido frame and the index is:6"), ZV_LOG_WARNING), 1);

    // The release has caught up; then the programme's pictures come on without their sound for a
    // while. A picture waits for the sound of its time, whatever the clock says, and follows it
    // as soon as it has gone out.
    Play(1000);
    Taken();
    const uint32_t from = platform::timeGetTime() - origin;
    for (uint32_t t = from; t < from + 400; ++t) {
        if (t % kPictureMs == 0)
            Feed(Yuv(0, origin + t, t));
        delay->SyncAudioTime();
        clock.Advance(1);
    }
    for (const Out& o : Taken())
        EXPECT_LT(o.serial, from) << (o.mediaType == ZV_MEDIA_AUDIO ? "sound " : "picture ") << o.serial
                                  << " went out before the sound of its time came";
    for (uint32_t t = from; t < from + 400; t += kAudioMs)
        Feed(Audio(0, origin + t, t));
    for (int k = 0; k < 40; ++k)
        delay->SyncAudioTime();
    int64_t sound = -1;
    int pictures = 0;
    for (const Out& o : Taken()) {
        if (o.mediaType == ZV_MEDIA_AUDIO) {
            sound = o.serial;
            continue;
        }
        ++pictures;
        EXPECT_GE(sound, int64_t(o.serial)) << "picture " << o.serial << " goes out after the sound of its time";
    }
    EXPECT_GE(pictures, (400 - 120) / kPictureMs) << "the pictures follow the sound that reached them";
}

// What goes out for each source channel while the programme keeps filling the queues.
TEST_F(DelayFilterTest, SourceChannelChoosesWhatGoesOut)
{
    struct Case {
        const char* what;
        int32_t source;
        bool programmeOut;
        bool channel2Out;
    } cases[] = {
        {"the delayed programme", 0, true, false},
        {"safe channel 2", 2, false, true},
        {"nothing", -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(origin);
        Make(0, 100);
        delay->SetSource(c.source);
        EXPECT_EQ(delay->Source(), c.source);
        // Channel 2 live and channel 3 (not chosen) beside the programme.
        for (int k = 0; k < 400; ++k) {
            const uint32_t now = platform::timeGetTime();
            if (k % kPictureMs == 0) {
                Feed(Yuv(2, now, 100000 + k));
                Feed(Yuv(3, now, 200000 + k));
            }
            if (k % kAudioMs == 0)
                Feed(Audio(2, now, 100000 + k));
            Play(1);
        }
        int programme = 0;
        int channel2 = 0;
        for (const Out& o : Taken()) {
            ASSERT_LT(o.serial, 200000u) << "channel 3 is never passed";
            if (o.serial >= 100000) {
                ++channel2;
                // At once, as a copy: audio keeps its channel, pictures become the delay's own.
                EXPECT_EQ(uint32_t(o.stamp - origin), o.serial - 100000);
                EXPECT_EQ(o.channel, o.mediaType == ZV_MEDIA_AUDIO ? 2 : ZVDelayFilter::kDelayChannel);
            } else {
                ++programme;
            }
        }
        EXPECT_EQ(programme > 0, c.programmeOut);
        EXPECT_EQ(channel2, c.channel2Out ? 400 / kAudioMs + 400 / kPictureMs : 0);
        // The queues are emptied at the release pace whatever goes out.
        EXPECT_NEAR(delay->QueuedAudioFrames(), 100 / kAudioMs, 1);
        delay->Stop();
        delay.reset();
    }
}

TEST_F(DelayFilterTest, RestoringTheProgrammeAfterASafeChannelLosesAndRepeatsNothing)
{
    zvtest::TempFolder folder(QStringLiteral("zv-delay"));
    Make(ZVDelayFilter::kDiskStorage, 200, folder.Path());
    Play(200);
    Taken();  // what stood in while the delay filled
    Play(800);
    delay->SetSource(2);
    Play(400);
    delay->SetSource(0);
    Play(400);
    std::vector<uint32_t> pictures;
    std::vector<uint32_t> stamps;
    for (const Out& o : Taken())
        if (o.mediaType == ZV_MEDIA_VIDEO) {
            pictures.push_back(o.serial);
            stamps.push_back(o.stamp - origin);
        }
    // The programme of the safe period is dropped at release; before and after it every picture
    // leaves once, in order, 200 ms late.
    ASSERT_FALSE(pictures.empty());
    for (size_t k = 1; k < pictures.size(); ++k) {
        const uint32_t step = pictures[k] - pictures[k - 1];
        EXPECT_TRUE(step == kPictureMs || (stamps[k - 1] < 1400 && stamps[k] >= 1400 && step == 440))
            << "picture " << pictures[k] << " after " << pictures[k - 1];
        EXPECT_EQ(stamps[k], pictures[k] + 200u);
    }
    EXPECT_EQ(pictures.front(), 0u);
    EXPECT_EQ(pictures.back(), 1560u);
}

// A safe channel's frames keep their own stamps, which may run ahead of the delayed programme's
// (here by 100 ms). When the programme comes back its first frames are due before the last safe
// frame's stamp: they still leave, stamped just after it, so the stamps of each kind only go
// forward and an encoder, which takes only later stamps, loses none of them.
TEST_F(DelayFilterTest, TheProgrammeBackAfterASafeChannelAheadOfItGoesOnAfterItsLastStamp)
{
    constexpr int kDelay = 200;
    constexpr uint32_t kSafeAhead = 100;
    constexpr uint32_t kSafeSerials = 100000;  // channel 2's frames are told apart by their serials
    Make(0, kDelay);
    Play(1000);
    delay->SetSource(2);
    for (int k = 0; k < 400; ++k) {  // the programme goes on into the delay; channel 2 goes out
        const uint32_t now = platform::timeGetTime();
        const uint32_t t = now - origin;
        if (t % kAudioMs == 0) {
            Feed(Audio(0, now, t));
            Feed(Audio(2, now + kSafeAhead, kSafeSerials + t));
        }
        if (t % kPictureMs == 0) {
            Feed(Yuv(0, now, t));
            Feed(Yuv(2, now + kSafeAhead, kSafeSerials + t));
        }
        delay->SyncAudioTime();
        clock.Advance(1);
    }
    delay->SetSource(0);
    Play(400);

    int64_t last[2] = {-1, -1};  // the last stamp of audio, of pictures
    std::vector<uint32_t> back;  // the programme's pictures after the safe channel
    bool safeSeen = false;
    for (const Out& o : Taken()) {
        const int kind = o.mediaType == ZV_MEDIA_AUDIO ? 0 : 1;
        if (last[kind] >= 0)
            EXPECT_GT(int32_t(o.stamp - uint32_t(last[kind])), 0)
                << (kind ? "picture " : "sound ") << o.serial;
        last[kind] = o.stamp;
        const bool safe = o.serial >= kSafeSerials;
        safeSeen = safeSeen || safe;
        if (kind == 1 && !safe && safeSeen)
            back.push_back(o.serial);
    }
    // Every picture due after the switch back leaves, in order: the first one due at 1400 ms.
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.front(), 1400u - kDelay);
    for (size_t k = 1; k < back.size(); ++k)
        EXPECT_EQ(back[k] - back[k - 1], uint32_t(kPictureMs)) << "picture " << back[k];
}

TEST_F(DelayFilterTest, KeepsPicturesAsPackedYUV420PAndUnreadablePicturesAsBlack)
{
    Make(0, 100);
    // An RGB32 picture of 1280 x 720 becomes 1,382,400 bytes; white stays white.
    ZvFrameHolder white = mixtest::Solid(1280, 720, {255, 255, 255, 255});
    std::vector<uint8_t> yuv(size_t(ZVDelayFilter::YUV420PSize(1280, 720)));
    EXPECT_EQ(yuv.size(), 1382400u);
    EXPECT_TRUE(delay->ConvertToYUV420P(*white, yuv.data()));
    EXPECT_NEAR(yuv[0], 235, 1);
    EXPECT_NEAR(yuv[1280 * 720], 128, 1);
    EXPECT_NEAR(yuv.back(), 128, 1);

    // A YUV420P picture is copied byte for byte.
    ZvFrameHolder same = Yuv(0, 0, 5, 64, 36);
    std::vector<uint8_t> copy(size_t(same->m_iLength));
    EXPECT_TRUE(delay->ConvertToYUV420P(*same, copy.data()));
    EXPECT_EQ(copy, std::vector<uint8_t>(same->m_pData, same->m_pData + same->m_iLength));

    // Odd sizes keep whole chroma rows and columns (the layout the encoders read).
    EXPECT_EQ(ZVDelayFilter::YUV420PSize(5, 3), 15 + 2 * 3 * 2);
    ZvFrameHolder odd = mixtest::Solid(5, 3, {0, 0, 255, 255});
    std::vector<uint8_t> small(27, 0);
    EXPECT_TRUE(delay->ConvertToYUV420P(*odd, small.data()));
    EXPECT_NEAR(small[15], 90, 2) << "U of pure red starts after 15 luma samples";
    EXPECT_NEAR(small[15 + 6], 240, 2) << "V of pure red starts after 3 x 2 U samples";

    // A picture the filter cannot read -- an unknown format, too little data -- is black, never
    // left as it was.
    struct Case {
        const char* what;
        int32_t format;
        int32_t length;
    } cases[] = {
        {"unknown format", ZV_PIXFMT_DEFAULT, 64 * 36 * 4},
        {"BGRA with too little data", ZV_PIXFMT_BGRA, 64 * 36 * 4 - 1},
        {"YUV420P with too little data", ZV_PIXFMT_YUV420P, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZvFrameHolder bad = mixtest::Solid(64, 36, {255, 255, 255, 255});
        bad->m_iPixelFormat = c.format;
        bad->m_iLength = c.length;
        std::vector<uint8_t> out(size_t(ZVDelayFilter::YUV420PSize(64, 36)), 0xAB);
        EXPECT_FALSE(delay->ConvertToYUV420P(*bad, out.data()));
        EXPECT_EQ(std::count(out.begin(), out.begin() + 64 * 36, uint8_t(16)), 64 * 36);
        EXPECT_EQ(std::count(out.begin() + 64 * 36, out.end(), uint8_t(128)), 64 * 36 / 2);
    }
}

TEST_F(DelayFilterTest, ADiskThatCannotTakeTheProgrammeStopsTheDelayAndTheProgrammeGoesOnUndelayed)
{
    zvtest::ProgramLog log;
    zvtest::TempFolder folder(QStringLiteral("zv-delay"));
    Make(ZVDelayFilter::kDiskStorage, 200, folder.Path());
    Play(500);
    ASSERT_FALSE(Taken().empty());
    {
        // The disk is full: files cannot grow beyond what they hold now.
        zvtest::FileSizeLimit full(4096);
        Play(100);
    }
    EXPECT_TRUE(delay->IsUndelayed());
    EXPECT_EQ(log.Count(QStringLiteral("delayed live stopped"), ZV_LOG_ERROR), 1);
    EXPECT_EQ(delay->QueuedBytes(), 0);
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files).isEmpty()) << "what was held is dropped with its files";

    Taken();
    Play(200);
    const std::vector<Out> out = Taken();
    EXPECT_EQ(out.size(), size_t(200 / kAudioMs + 200 / kPictureMs));
    for (const Out& o : out) {
        EXPECT_GE(o.serial, 600u);
        EXPECT_EQ(uint32_t(o.stamp - origin), o.serial) << "at once, with its own time";
    }
    // A safe channel still replaces it.
    delay->SetSource(2);
    Play(200);
    EXPECT_TRUE(Taken().empty());
}

TEST(DelayFilterThread, ReleasesOnItsOwnThreadAndStopsCleanly)
{
    zvtest::TempFolder folder(QStringLiteral("zv-delay"));
    FrameSink sink;
    ZVDelayFilter delay(14, ZVDelayFilter::kDiskStorage, 100, folder.Path(), 16, 8, 48000, 2);
    delay.SetName(QStringLiteral("Delay"), 6);
    ASSERT_EQ(delay.Start(), 0);
    delay.AddNext(&sink);
    const uint32_t start = platform::timeGetTime();
    for (uint32_t k = 0; k <= 10; ++k) {
        ZvFrameHolder a = Audio(0, start + 20 * k, k);
        delay.InputData(a);
    }
    EXPECT_TRUE(zvtest::WaitFor([&] { return sink.Count() >= 6; }, 10000));
    delay.Stop();
    EXPECT_TRUE(QDir(folder.Path()).entryList(QDir::Files).isEmpty());
}

} // namespace
