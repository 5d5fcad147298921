#include "mixing/ZVPlayerFilter.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "platform/ZvClock.h"
#include "player/ZvAudioPlayerFilter.h"
#include "player/ZvMediaAudioPlayer.h"

#include "tests/support/PulseAudioServer.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

// A next filter that records what arrives: the handle, the clock at arrival and the bytes as
// they were at that moment.
class Sink : public ZvFilter {
public:
    struct Arrival {
        ZvFrameHolder frame;
        uint64_t at;
        std::vector<uint8_t> bytes;
        uint32_t timestamp;
        int64_t channel;
    };
    int InputData(ZvFrameHolder& frame) override
    {
        Arrival a{frame, platform::GetTickCount64(), {}, frame->m_uiTimestamp, frame->m_llChannel};
        if (frame->m_pData)
            a.bytes.assign(frame->m_pData, frame->m_pData + frame->m_iLength);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_arrivals.push_back(std::move(a));
        return 0;
    }
    std::vector<Arrival> Take(int mediaType = 0)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Arrival> out, rest;
        for (Arrival& a : m_arrivals)
            (mediaType == 0 || a.frame->m_iMediaType == mediaType ? out : rest).push_back(std::move(a));
        m_arrivals = std::move(rest);
        return out;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_arrivals.size();
    }

private:
    std::mutex m_mutex;
    std::vector<Arrival> m_arrivals;
};

ZvFrameHolder Audio(uint32_t ts, const std::vector<int16_t>& samples = std::vector<int16_t>(8, 1000))
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_uiTimestamp = ts;
    f->m_llChannel = 1;
    f->m_iAudioChannels = 2;
    f->m_iSampleRate = 48000;
    f->m_iSampleBits = 16;
    f->AllocData(int32_t(samples.size() * 2));
    for (size_t i = 0; i < samples.size(); ++i) {
        f->m_pData[2 * i] = uint8_t(uint16_t(samples[i]) & 0xff);
        f->m_pData[2 * i + 1] = uint8_t(uint16_t(samples[i]) >> 8);
    }
    return f;
}

ZvFrameHolder Picture(uint32_t ts, int64_t channel = 1, uint8_t fill = 0x80)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_uiTimestamp = ts;
    f->m_llChannel = channel;
    f->m_iWidth = 4;
    f->m_iHeight = 2;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->AllocData(32);
    memset(f->m_pData, fill, 32);
    return f;
}

std::vector<int16_t> Samples(const std::vector<uint8_t>& bytes)
{
    std::vector<int16_t> out(bytes.size() / 2);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = int16_t(uint16_t(bytes[2 * i]) | uint16_t(bytes[2 * i + 1]) << 8);
    return out;
}

std::vector<uint8_t> Bytes(const ZvFrameHolder& f)
{
    return std::vector<uint8_t>(f->m_pData, f->m_pData + f->m_iLength);
}

bool AllZero(const std::vector<uint8_t>& bytes)
{
    for (uint8_t b : bytes)
        if (b)
            return false;
    return !bytes.empty();
}

// Frames that carry their own stamp in their bytes, as the player restamps what it hands on.
ZvFrameHolder StampedSound(uint32_t ts)
{
    return Audio(ts, {int16_t(ts & 0x7fff), int16_t(ts >> 15), 0, 0});
}

ZvFrameHolder StampedPicture(uint32_t ts)
{
    ZvFrameHolder f = Picture(ts);
    memcpy(f->m_pData, &ts, sizeof ts);
    return f;
}

// The stamp a frame was made with, read from its bytes.
uint32_t StampOf(const Sink::Arrival& a)
{
    if (a.frame->m_iMediaType == ZV_MEDIA_VIDEO) {
        uint32_t ts;
        memcpy(&ts, a.bytes.data(), sizeof ts);
        return ts;
    }
    const std::vector<int16_t> samples = Samples(a.bytes);
    return uint32_t(samples[0]) | uint32_t(samples[1]) << 15;
}

// Records the player's event-bus reports (emitted on the stepping thread: direct delivery).
struct BusReports {
    BusReports()
    {
        EventManager* bus = EventManager::instance();
        QObject::connect(bus, &EventManager::NotifyChannelVol, &context,
                         [this](qlonglong ch, double l, double r) { levels.push_back({double(ch), l, r}); },
                         Qt::DirectConnection);
        QObject::connect(bus, &EventManager::NotifyReloadUrl, &context, [this](qlonglong ch) { reloads.push_back(ch); },
                         Qt::DirectConnection);
        QObject::connect(bus, &EventManager::inputPlayProcess, &context,
                         [this](qlonglong ch, qlonglong pos, qlonglong dur) { progress.push_back({ch, pos, dur}); },
                         Qt::DirectConnection);
        QObject::connect(bus, &EventManager::NotifyMixAudioClearData, &context,
                         [this](qlonglong mix, qlonglong ch) { clears.push_back({mix, ch}); }, Qt::DirectConnection);
    }
    QObject context;
    std::vector<std::vector<double>> levels;
    std::vector<qlonglong> reloads;
    std::vector<std::vector<qlonglong>> progress;
    std::vector<std::vector<qlonglong>> clears;
};

constexpr uint64_t kStart = 100000;

class PlayerFilterTest : public ::testing::Test {
protected:
    // Players feed their monitors; keep that sound on a private server.
    static void SetUpTestSuite() { zvtest::PulseAudioServer::Shared(); }

    std::unique_ptr<ZVPlayerFilter> Make(int64_t channel, int mode, QWidget* preview = nullptr)
    {
        auto p = std::make_unique<ZVPlayerFilter>(channel, preview, mode, ZVPlayerFilter::Pacing::Manual);
        p->AddNext(&sink);
        return p;
    }
    // Steps at every millisecond from now up to `ms` later.
    void RunFor(ZVPlayerFilter& p, uint64_t ms)
    {
        for (uint64_t i = 0; i <= ms; ++i) {
            if (i)
                clock.Advance(1);
            p.PacingStep();
        }
    }
    void Feed(ZVPlayerFilter& p, ZvFrameHolder f) { p.InputData(f); }

    platform::ManualClock clock{kStart};
    platform::ScopedTestClock scope{&clock};
    Sink sink;
};

} // namespace

TEST_F(PlayerFilterTest, QueuesByMediaTypeChannelAndBusDepth)
{
    for (int64_t channel : {6, 8, 9, 1, 0, 5}) {
        auto p = Make(channel, 1);
        Feed(*p, Audio(0));
        EXPECT_EQ(p->GetQueuedCount(), (channel == 6 || channel == 8 || channel == 9) ? 0 : 1) << channel;
    }

    // System clock (the preview and other buses): mixer pictures never wait more than two deep.
    auto p = Make(5, 1);
    Feed(*p, Picture(0, 5));
    Feed(*p, Picture(40, 5));
    Feed(*p, Picture(80, 5));  // a third mixer picture is dropped
    Feed(*p, Picture(80, 0));
    EXPECT_EQ(p->GetQueuedCount(), 2);
    Feed(*p, Picture(80, 3));  // channel pictures always queue
    EXPECT_EQ(p->GetQueuedCount(), 3);
    EXPECT_EQ(p->GetVideoQueueSpan(), 80u);
    ZvFrameHolder other = CreateFrameHolder();
    Feed(*p, other);
    Feed(*p, ZvFrameHolder());
    EXPECT_EQ(p->GetQueuedCount(), 3);

    // Audio clock (the programme bus): every picture waits for its sound, which may come in
    // bursts, and the pacing lets a picture go without it once the sound is too late; only while
    // no pacing step runs do they pile up, to the limit of that.
    auto q = Make(0, 0);
    for (uint32_t ts = 0; ts <= 2000; ts += 40)
        Feed(*q, Picture(ts, 0));
    EXPECT_EQ(q->GetQueuedCount(), 26);  // 0 .. 1000 ms
    EXPECT_EQ(q->GetVideoQueueSpan(), uint32_t(ZVPlayerFilter::kMaxPictureWaitMs));
}

TEST_F(PlayerFilterTest, AudioClockModeSendsThePicturesItsSoundIsLateForWithoutIt)
{
    // The programme bus player gets a picture every 40 ms; its sound stops coming for two seconds
    // (the mix held up on a busy machine) and then comes all at once. Every picture must reach
    // the outputs, in order: each waits for its sound no longer than it takes half a second of
    // later pictures to come, and the sound that comes late goes on after them.
    auto p = Make(0, 0);
    std::vector<uint32_t> pictures;
    auto take = [&] {
        for (const Sink::Arrival& a : sink.Take())
            if (a.frame->m_iMediaType == ZV_MEDIA_VIDEO)
                pictures.push_back(a.timestamp);
    };
    Feed(*p, Audio(0));
    for (uint32_t ms = 0; ms <= 3000; ms += 40) {
        Feed(*p, Picture(ms, 0));
        if (ms < 200 || ms >= 2200)
            Feed(*p, Audio(ms));
        if (ms == 2200)
            for (uint32_t late = 240; late < 2200; late += 40)
                Feed(*p, Audio(late));
        RunFor(*p, 40);
        take();
        if (ms >= 1000 && ms < 2200) {
            ASSERT_FALSE(pictures.empty());
            EXPECT_LE(ms - pictures.back(), uint32_t(ZVPlayerFilter::kLateAudioMs) + 40) << "picture waits at " << ms;
        }
    }
    RunFor(*p, 200);
    take();
    ASSERT_FALSE(pictures.empty());
    EXPECT_EQ(pictures.size(), 3000u / 40 + 1) << "pictures lost while the sound was late";
    for (size_t i = 0; i < pictures.size(); ++i)
        EXPECT_EQ(pictures[i], 40u * i);
}

TEST_F(PlayerFilterTest, MixerPicturesKeepFlowingAfterTheFirstOneWasExaminedLate)
{
    // The programme mixer sends a picture every 40 ms stamped when composed to a view's player on
    // the system clock, with sound of the same clock readings. The player's first step comes
    // 200 ms after the first picture: what the mixer sent meanwhile beyond two pictures is lost
    // (80..200). After that the player keeps up: every later picture and sound frame must go on,
    // one picture behind the mixer (released 40 ms after it was stamped) and the sound with it.
    auto p = Make(7, 2);
    std::vector<uint32_t> pictures, sounds;
    std::vector<uint64_t> pictureAt, soundAt;
    for (uint32_t ms = 0; ms <= 1200; ++ms) {
        if (ms % 40 == 0) {
            Feed(*p, Picture(uint32_t(kStart) + ms, 0, uint8_t(ms / 40)));
            Feed(*p, Audio(uint32_t(kStart) + ms));
        }
        if (ms >= 200)
            p->PacingStep();
        for (const Sink::Arrival& a : sink.Take()) {
            const bool picture = a.frame->m_iMediaType == ZV_MEDIA_VIDEO;
            (picture ? pictures : sounds).push_back(picture ? a.bytes[0] * 40u : uint32_t(sounds.size()) * 40u);
            (picture ? pictureAt : soundAt).push_back(a.at - kStart);
        }
        clock.Advance(1);
    }
    std::vector<uint32_t> expected = {0, 40};
    for (uint32_t ms = 240; ms <= 1160; ms += 40)
        expected.push_back(ms);
    EXPECT_EQ(pictures, expected);
    ASSERT_EQ(pictureAt.size(), expected.size());
    for (size_t i = 2; i < expected.size(); ++i)
        EXPECT_EQ(pictureAt[i], expected[i] + 40) << "picture stamped " << expected[i];
    // Sound frames are never refused; the one stamped 1000 ms goes with the picture stamped 1000.
    ASSERT_GE(soundAt.size(), 26u);
    EXPECT_EQ(sounds[25], 1000u);
    EXPECT_EQ(soundAt[25], 1040u);
}

TEST_F(PlayerFilterTest, PreviewMixerPicturesGoOnAsTheyComeWithTheirStamps)
{
    // The preview bus player: the preview mixer stamps each picture with its tick, and the
    // programme mixer chooses the incoming picture of a transition by that stamp. Its first picture
    // examined 30 ms late must not hold every later one 30 ms: each goes on at its first step,
    // stamped as the mixer stamped it.
    auto p = Make(5, 1);
    std::vector<uint32_t> stamps;
    std::vector<uint64_t> at;
    for (uint32_t ms = 0; ms <= 400; ++ms) {
        if (ms % 40 == 0)
            Feed(*p, Picture(uint32_t(kStart) + ms, 5));
        if (ms >= 30)
            p->PacingStep();
        for (const Sink::Arrival& a : sink.Take())
            if (a.frame->m_iMediaType == ZV_MEDIA_VIDEO) {
                stamps.push_back(a.timestamp - uint32_t(kStart));
                at.push_back(a.at - kStart);
            }
        clock.Advance(1);
    }
    ASSERT_EQ(stamps.size(), 11u);
    for (size_t i = 0; i < stamps.size(); ++i) {
        EXPECT_EQ(stamps[i], 40u * i);
        EXPECT_EQ(at[i], i == 0 ? 30u : 40u * i) << "picture stamped " << 40 * i;
    }
}

TEST_F(PlayerFilterTest, ReleasesFramesWhenDueAtTheSpeedGiven)
{
    struct Case {
        int mode;
        int mediaType;
        double speed;
        std::vector<uint64_t> due;  // ms after the first frame was examined
    } cases[] = {
        {1, ZV_MEDIA_AUDIO, 1.0, {0, 21, 42}},
        {1, ZV_MEDIA_AUDIO, 2.0, {0, 10, 21}},
        {1, ZV_MEDIA_AUDIO, 0.5, {0, 42, 84}},
        {0, ZV_MEDIA_AUDIO, 2.0, {0, 10, 21}},
        {1, ZV_MEDIA_VIDEO, 2.0, {0, 10, 21}},
        {1, ZV_MEDIA_AUDIO, 0.0, {0, 21, 42}},  // no usable speed: normal speed
    };
    for (const Case& c : cases) {
        clock.Set(kStart);
        auto p = Make(3, c.mode);
        p->SetSpeed(c.speed);
        for (uint32_t offset : {0u, 21u, 42u})
            Feed(*p, c.mediaType == ZV_MEDIA_AUDIO ? Audio(5000 + offset) : Picture(5000 + offset));
        RunFor(*p, 120);
        std::vector<Sink::Arrival> got = sink.Take();
        ASSERT_EQ(got.size(), 3u) << c.mode << " " << c.speed;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(got[i].at - kStart, c.due[i]) << "mode " << c.mode << " speed " << c.speed << " frame " << i;
    }
}

TEST_F(PlayerFilterTest, SoundAndPicturesOfOneSourceShareATimeLine)
{
    // The first sound frame (stamped 5000) is released at once; the first two pictures arrive
    // later, with a second sound frame stamped 5200. Pictures that come later than the sound's
    // clock says (they take longer to decode) move the clock for both, so the sound waits for
    // them; pictures that come early wait for the sound's clock. Unless the two are not one time
    // line (first stamps more than 3 s apart): then the pictures start a clock of their own.
    // One picture goes per step.
    struct Case {
        int64_t pictureOffset;  // first picture's stamp minus the first sound stamp
        uint64_t arrivesAfter;  // ms after the sound was released
        uint64_t first, second; // release of the two pictures, ms after the first sound's
        uint64_t sound;         // release of the second sound frame
    } cases[] = {
        {0, 180, 180, 220, 380},    // late: the sound waits for the pictures
        {400, 180, 400, 440, 200},  // early: due when the sound's clock reaches them
        {-40, 100, 100, 140, 340},  // late
        {5000, 180, 180, 220, 200}, // not one time line
        {-3500, 50, 50, 90, 200},
    };
    for (const Case& c : cases) {
        clock.Set(kStart);
        auto p = Make(3, 1);
        Feed(*p, Audio(5000));
        p->PacingStep();
        ASSERT_EQ(sink.Take().size(), 1u);
        Feed(*p, Audio(5200));
        RunFor(*p, c.arrivesAfter - 1);
        clock.Advance(1);
        Feed(*p, Picture(uint32_t(5000 + c.pictureOffset)));
        Feed(*p, Picture(uint32_t(5000 + c.pictureOffset + 40)));
        RunFor(*p, 1000);
        std::vector<Sink::Arrival> got = sink.Take(ZV_MEDIA_VIDEO);
        ASSERT_EQ(got.size(), 2u) << c.pictureOffset;
        EXPECT_EQ(got[0].at - kStart, c.first) << "picture at " << c.pictureOffset;
        EXPECT_EQ(got[1].at - kStart, c.second) << "picture at " << c.pictureOffset + 40;
        got = sink.Take(ZV_MEDIA_AUDIO);
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].at - kStart, c.sound) << "sound, picture at " << c.pictureOffset;
    }
}

TEST_F(PlayerFilterTest, StaysExactToTheMillisecondOverHoursAndAcrossTheClockWrap)
{
    struct Case {
        uint64_t clockStart;
        uint32_t firstTs, laterTs;
        double speed;
        uint64_t delay;
    } cases[] = {
        {kStart, 0, 18000001u, 1.0, 18000001u},              // five hours in
        {kStart, 1000, 1000 + 20000001u, 1.0, 20000001u},
        {0xFFFFFFF0ull, 0xFFFFFFF0u, 0x10u, 1.0, 0x20u},     // clock and stamps wrap
        {0xFFFFFFF0ull, 0xFFFFFFF0u, 0x10u, 2.0, 0x10u},
    };
    for (const Case& c : cases) {
        clock.Set(c.clockStart);
        auto p = Make(1, 1);
        p->SetSpeed(c.speed);
        Feed(*p, Audio(c.firstTs));
        p->PacingStep();
        ASSERT_EQ(sink.Take().size(), 1u);
        Feed(*p, Audio(c.laterTs));
        clock.Set(c.clockStart + c.delay - 1);
        p->PacingStep();
        EXPECT_EQ(sink.Count(), 0u) << "released a millisecond early, delay " << c.delay;
        clock.Set(c.clockStart + c.delay);
        p->PacingStep();
        EXPECT_EQ(sink.Take().size(), 1u) << "delay " << c.delay;
    }
}

TEST_F(PlayerFilterTest, OneStepReleasesAtMostOneAudioFrame)
{
    auto p = Make(1, 1);
    Feed(*p, Audio(0));
    p->PacingStep();
    EXPECT_EQ(sink.Take().size(), 1u);
    for (uint32_t ts : {1u, 2u, 3u})
        Feed(*p, Audio(ts));
    clock.Advance(10);  // all three overdue
    p->PacingStep();
    EXPECT_EQ(sink.Take().size(), 1u);
    p->PacingStep();
    p->PacingStep();
    EXPECT_EQ(sink.Take().size(), 2u);
}

TEST_F(PlayerFilterTest, AudioClockModeReleasesPicturesTheAudioHasReached)
{
    auto p = Make(0, 0);
    Feed(*p, Picture(1000, 0));
    RunFor(*p, 50);
    EXPECT_EQ(sink.Count(), 0u) << "no picture goes before any audio";

    Feed(*p, Audio(1000));
    p->PacingStep();
    std::vector<Sink::Arrival> got = sink.Take();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].frame->m_iMediaType, ZV_MEDIA_AUDIO);
    EXPECT_EQ(got[1].frame->m_iMediaType, ZV_MEDIA_VIDEO);
    EXPECT_EQ(got[1].timestamp, 1000u) << "pictures keep their stamps in this mode";

    Feed(*p, Picture(1020, 0));
    Feed(*p, Picture(1040, 0));
    Feed(*p, Audio(1040));
    RunFor(*p, 39);
    EXPECT_EQ(sink.Count(), 0u) << "the pictures wait for the audio";
    EXPECT_EQ(p->GetLastFrame()->m_uiTimestamp, 1020u);
    clock.Advance(1);
    p->PacingStep();
    got = sink.Take();
    ASSERT_EQ(got.size(), 3u) << "one step: the audio frame and both pictures it reached";
    EXPECT_EQ(got[1].timestamp, 1020u);
    EXPECT_EQ(got[2].timestamp, 1040u);
    p->PacingStep();
    EXPECT_FALSE(p->GetLastFrame()) << "nothing queued: no last picture in this mode";
}

TEST_F(PlayerFilterTest, AppliesVolumeAndBalanceFromTheConsoleToItsOwnCopy)
{
    struct Case {
        bool volumeValid;
        float volume;
        int left, right;
        std::vector<int16_t> in, out;
    } cases[] = {
        {true, 0.5f, 100, 100, {1000, -1000, 3001, -3001}, {500, -500, 1500, -1500}},
        {false, 1.0f, 0, 100, {1000, 2000, -1000, -2000}, {0, 2000, 0, -2000}},
        {false, 1.0f, 100, 50, {1000, 2000}, {1000, 1000}},
        {true, 1.0f, 100, 100, {1234, -4321}, {1234, -4321}},
        {true, 0.0f, 100, 100, {1234, -4321}, {0, 0}},
    };
    for (const Case& c : cases) {
        auto p = Make(2, 1);
        SoundConsoleEvents::ChannelVolume ev;
        ev.nChannel = 2;
        ev.bVolumeValid = c.volumeValid;
        ev.fVolume = c.volume;
        emit EventManager::instance()->InputChannelVolume(ev);
        ev.bVolumeValid = false;
        ev.nBalanceType = 2;
        ev.nBalance = c.left;
        emit EventManager::instance()->InputChannelVolume(ev);
        ev.nBalanceType = 1;
        ev.nBalance = c.right;
        emit EventManager::instance()->InputChannelVolume(ev);
        ev.nChannel = 3;  // another channel's settings change nothing here
        ev.bVolumeValid = true;
        ev.fVolume = 0.1f;
        emit EventManager::instance()->InputChannelVolume(ev);

        ZvFrameHolder frame = Audio(0, c.in);
        const std::vector<uint8_t> before = Bytes(frame);
        Feed(*p, frame);
        p->PacingStep();
        std::vector<Sink::Arrival> got = sink.Take();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(Samples(got[0].bytes), c.out) << c.volume << " L" << c.left << " R" << c.right;
        EXPECT_EQ(Bytes(frame), before) << "the source's frame was changed";
    }
}

TEST_F(PlayerFilterTest, LimiterClipsToFullScaleAndLetsTheGainRecover)
{
    auto p = Make(1, 1);
    ZvFrameHolder frame = Audio(0, {20000, 10000, 15000, -15000, 100});
    p->ChangeAudioVolue(frame, 2.0f, 100, 100);
    const std::vector<int16_t> out = Samples(Bytes(frame));

    double g = 32767.0 / 40000.0;  // the first sample clips and sets the gain
    EXPECT_EQ(out[0], 32767);
    g += (1 - g) / 32;
    EXPECT_EQ(out[1], int16_t(10000 * 2.0 * g));
    g += (1 - g) / 32;
    EXPECT_EQ(out[2], int16_t(15000 * 2.0 * g));
    g += (1 - g) / 32;
    EXPECT_EQ(out[3], int16_t(-15000 * 2.0 * g));
    g += (1 - g) / 32;
    EXPECT_EQ(out[4], int16_t(100 * 2.0 * g));

    ZvFrameHolder negative = Audio(0, {-30000, -30000});
    p->ChangeAudioVolue(negative, 2.0f, 100, 100);
    const std::vector<int16_t> neg = Samples(Bytes(negative));
    EXPECT_EQ(neg[0], -32768);
    const double g1 = -32768.0 / -60000.0 + (1 + 32768.0 / -60000.0) / 32;
    EXPECT_EQ(neg[1], int16_t(-30000 * 2.0 * g1));
}

TEST_F(PlayerFilterTest, ReportsPeakLevelsOfSignedLittleEndianSamplesEveryTwentiethFrame)
{
    BusReports reports;
    // Left peaks at -16384 (bytes 00 c0), right at 8192; read high byte first these would
    // look like 0.003 and 0.5.
    const std::vector<int16_t> samples = {-16384, 8192, 100, -200, 300, 4096};
    struct Case {
        int mode;
        bool showLevels;
        std::vector<std::vector<double>> expected;
    } cases[] = {
        {1, true, {{2, 0.5, 0.25}, {2, 0.5, 0.25}}},
        {0, true, {{2, 0.5, 0.25}, {2, 0.5, 0.25}}},
        {1, false, {{2, 0, 0}, {2, 0, 0}}},
        {2, true, {}},
    };
    for (const Case& c : cases) {
        auto p = Make(2, c.mode);
        emit EventManager::instance()->NotifySlider(c.showLevels);
        for (uint32_t i = 0; i < 45; ++i)
            Feed(*p, Audio(i * 10, samples));
        RunFor(*p, 45 * 10);
        EXPECT_EQ(sink.Take().size(), 45u);
        EXPECT_EQ(reports.levels, c.expected) << "mode " << c.mode << " show " << c.showLevels;
        reports.levels.clear();
    }
}

TEST_F(PlayerFilterTest, DropsLateAudioOnlyWhenAskedAndAsksForAReloadAfterALongRun)
{
    BusReports reports;
    auto p = Make(1, 1);
    p->SetDropLateAudio(true);
    Feed(*p, Audio(1000));
    Feed(*p, Picture(1000));
    p->PacingStep();
    ASSERT_EQ(sink.Take().size(), 2u);

    // The stream comes 600 ms late: its time line moves that much later (sound and pictures
    // alike), and the channel plays on from it instead of dropping it.
    clock.Advance(600);
    Feed(*p, Audio(1000));
    Feed(*p, Picture(1040));
    Feed(*p, Audio(1040));
    p->PacingStep();
    EXPECT_EQ(sink.Take(ZV_MEDIA_AUDIO).size(), 1u) << "late sound dropped instead of played on from";
    EXPECT_TRUE(sink.Take(ZV_MEDIA_VIDEO).empty()) << "the picture did not move with the sound";
    clock.Advance(39);
    p->PacingStep();
    EXPECT_TRUE(sink.Take().empty());
    clock.Advance(1);
    p->PacingStep();
    p->PacingStep();
    EXPECT_EQ(sink.Take().size(), 2u) << "the next sound and picture are due on the moved time line";

    // Late again soon after: the stream stays late. It is dropped, and a long run of drops asks
    // for a reload.
    clock.Advance(600);  // everything stamped near 1000 is now more than 500 ms late
    for (int i = 0; i < 200; ++i)
        Feed(*p, Audio(1001));
    for (int i = 0; i < 200; ++i)
        p->PacingStep();
    EXPECT_EQ(p->GetQueuedCount(), 0);
    EXPECT_EQ(sink.Count(), 0u);
    EXPECT_TRUE(reports.reloads.empty()) << "200 drops in a row are not yet a stall";
    Feed(*p, Audio(1001));
    p->PacingStep();
    EXPECT_EQ(reports.reloads, std::vector<qlonglong>{1}) << "the 201st drop asks for a reload";

    // The count starts again; a released frame resets it too.
    for (int i = 0; i < 150; ++i)
        Feed(*p, Audio(1001));
    Feed(*p, Audio(1600));  // on time
    for (int i = 0; i < 150; ++i)
        Feed(*p, Audio(1001));
    for (int i = 0; i < 301; ++i)
        p->PacingStep();
    EXPECT_EQ(sink.Take().size(), 1u);
    EXPECT_EQ(reports.reloads.size(), 1u);

    // Without the flag, and always in audio-clock mode, late audio is released.
    for (int mode : {1, 0}) {
        auto q = Make(4, mode);
        Feed(*q, Audio(1000));
        q->PacingStep();
        clock.Advance(600);
        Feed(*q, Audio(1001));
        q->PacingStep();
        EXPECT_EQ(sink.Take().size(), 2u) << mode;
    }
}

// A network channel whose stream came late plays on from it, its time line moved later (above);
// once the stream comes in time again, what came meanwhile waits in the player, and that much is
// skipped, so the channel plays as near to live as before instead of staying behind for good.
// The player keeps what it held before: the buffer of a stream it buffers itself stays.
TEST_F(PlayerFilterTest, WhatACatchUpOfLateSoundMovedLaterIsSkippedOnceItHasCome)
{
    struct Case {
        const char* what;
        uint32_t bufferMs;  // how long before its time each frame comes
        bool playerHeld;    // the player's thread stands still, else the stream does
    } cases[] = {
        {"a stream its source paces, the player held up", 0, true},
        {"a stream the player buffers, the player held up", 1000, true},
        {"a stream its source paces, stalled and sent in a burst", 0, false},
        {"a stream the player buffers, stalled and sent in a burst", 1000, false},
    };
    auto sound = StampedSound;
    auto picture = StampedPicture;
    auto stampOf = StampOf;
    constexpr uint64_t kStallFrom = 3000, kStallTo = 5000, kEnd = 9000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(kStart);
        auto p = Make(1, 1);
        p->SetDropLateAudio(true);
        // Stamped from 0, sound every 20 ms and pictures every 40 ms, each `bufferMs` before its
        // time (the first second's at once, as a source that buffered it hands it on), the player
        // taking its time line from the first: a frame is on time when it leaves at its stamp.
        uint32_t next = 0;
        for (uint64_t t = 0; t <= kEnd; ++t) {
            const bool stalled = !c.playerHeld && t >= kStallFrom && t < kStallTo;
            for (; next <= t + c.bufferMs && !stalled; next += 20) {
                Feed(*p, sound(next));
                if (next % 40 == 0)
                    Feed(*p, picture(next));
            }
            const bool held = c.playerHeld && t >= kStallFrom && t < kStallTo;
            if (!held) {
                while (p->PacingStep() == 0) {
                }
            }
            clock.Advance(1);
        }
        // Two seconds after the stall, every frame leaves on time again.
        int counted = 0;
        for (const Sink::Arrival& a : sink.Take()) {
            if (a.at - kStart < kStallTo + 2000)
                continue;
            ++counted;
            const int64_t late = int64_t(a.at - kStart) - int64_t(stampOf(a));
            ASSERT_LE(std::abs(late), 1) << (a.frame->m_iMediaType == ZV_MEDIA_AUDIO ? "sound" : "picture")
                                         << " stamped " << stampOf(a) << " left at " << a.at - kStart;
        }
        EXPECT_GE(counted, 2000 / 20 + 2000 / 40);
    }
}

// Pictures whose decoding falls behind their sound (a channel's first seconds on a busy machine)
// move the time line later, so the sound waits for them and the two leave together instead of
// the pictures going out up to 300 ms behind; a live stream takes that back once its pictures come
// in time again. A player held up with both kinds behind moves nothing.
TEST_F(PlayerFilterTest, SoundWaitsForPicturesThatFallBehindIt)
{
    struct Case {
        const char* what;
        bool live;          // late sound dropped: what the line moved later is owed to live
        bool picturesLate;  // pictures fall behind, else the player is held up for 300 ms
    } cases[] = {
        {"a file's pictures fall behind and catch up", false, true},
        {"a live stream's pictures fall behind and catch up", true, true},
        {"the player held up", false, false},
    };
    // Sound every 20 ms and pictures every 40 ms, stamped from 0, sent at their time; late pictures
    // fall behind from 0.5 s to 300 ms at 2.5 s and come in time again at 5 s (in a burst).
    constexpr uint64_t kHeldFrom = 3000, kHeldTo = 3300, kBackAt = 5000, kEnd = 8000;
    auto lateness = [](uint32_t ts) -> uint32_t {
        if (ts < 500 || ts >= kBackAt)
            return 0;
        return ts < 2500 ? (ts - 500) * 300 / 2000 : 300;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clock.Set(kStart);
        auto p = Make(1, 1);
        p->SetDropLateAudio(c.live);
        uint32_t nextSound = 0, nextPicture = 0;
        for (uint64_t t = 0; t <= kEnd; ++t) {
            for (; nextSound <= t; nextSound += 20)
                Feed(*p, StampedSound(nextSound));
            for (; nextPicture + (c.picturesLate ? lateness(nextPicture) : 0) <= t; nextPicture += 40)
                Feed(*p, StampedPicture(nextPicture));
            if (c.picturesLate || t < kHeldFrom || t >= kHeldTo) {
                while (p->PacingStep() == 0) {
                }
            }
            clock.Advance(1);
        }
        std::map<uint32_t, uint64_t> soundLeft;  // stamp -> when it left
        std::vector<Sink::Arrival> pictures;
        for (Sink::Arrival& a : sink.Take()) {
            if (a.frame->m_iMediaType == ZV_MEDIA_AUDIO)
                soundLeft[StampOf(a)] = a.at - kStart;
            else
                pictures.push_back(std::move(a));
        }
        // Each picture leaves with the sound of its time, give or take kLatePictureMs: those whose
        // sound had left before the line moved (two pictures, 6 ms further behind each) leave as
        // far behind it as they come.
        int paired = 0;
        for (const Sink::Arrival& a : pictures) {
            const auto sound = soundLeft.find(StampOf(a));
            if (sound == soundLeft.end())
                continue;
            ++paired;
            const int64_t apart = int64_t(a.at - kStart) - int64_t(sound->second);
            ASSERT_LE(std::abs(apart), ZVPlayerFilter::kLatePictureMs + 13)
                << "picture stamped " << StampOf(a) << " left " << apart << " ms after its sound";
        }
        EXPECT_GE(paired, int(kEnd / 40) - 300 / 40 - 2);
        // A file loses no sound; a live stream skips what it owed, once, when its pictures are back.
        // (A file's last 300 ms still wait at the end.)
        size_t missing = 0;
        for (uint32_t stamp = 0; stamp <= kEnd - 500; stamp += 20)
            missing += soundLeft.count(stamp) ? 0 : 1;
        EXPECT_LE(missing, c.live ? 300u / 20 + 1 : 0u);
        // Two seconds after the player was held up, or a live stream's pictures came back, every
        // frame leaves at its time again.
        if (!c.picturesLate || c.live) {
            const uint64_t from = (c.picturesLate ? kBackAt : kHeldTo) + 2000;
            for (const auto& [stamp, left] : soundLeft) {
                if (left >= from)
                    ASSERT_LE(std::abs(int64_t(left) - int64_t(stamp)), 1) << "sound stamped " << stamp;
            }
        }
    }
}

TEST_F(PlayerFilterTest, BlackScreenAndOutputSilenceActPerModeOnFreshFrames)
{
    struct Case {
        int mode;
        bool black, silence;
        bool audioZeroed, pictureZeroed;
    } cases[] = {
        {0, true, false, true, false},
        {1, true, false, false, true},
        {0, false, true, true, false},
        {1, false, true, true, false},
        {1, false, false, false, false},
    };
    for (const Case& c : cases) {
        QWidget preview;
        preview.resize(32, 16);
        auto p = Make(0, c.mode, &preview);
        p->SetBlackScreen(c.black);
        p->SetOutputSilence(c.silence);
        EXPECT_EQ(p->IsBlackScreen(), c.black);
        EXPECT_EQ(p->IsOutputSilenced(), c.silence);
        // Stamped on the console's clock, as the programme's frames are (black screen goes on for
        // the sound stamped from the moment it is switched at).
        ZvFrameHolder audio = Audio(uint32_t(kStart), {1000, 2000, 3000, 4000});
        ZvFrameHolder picture = Picture(uint32_t(kStart), 1, 0x55);
        const std::vector<uint8_t> audioBefore = Bytes(audio), pictureBefore = Bytes(picture);
        Feed(*p, audio);
        Feed(*p, picture);
        p->PacingStep();

        std::vector<Sink::Arrival> a = sink.Take(ZV_MEDIA_AUDIO), v = sink.Take(ZV_MEDIA_VIDEO);
        ASSERT_EQ(a.size(), 1u);
        ASSERT_EQ(v.size(), 1u);
        EXPECT_EQ(a[0].bytes.size(), audioBefore.size());
        EXPECT_EQ(AllZero(a[0].bytes), c.audioZeroed) << "mode " << c.mode;
        if (!c.audioZeroed) {
            EXPECT_EQ(a[0].bytes, audioBefore);
        }
        EXPECT_EQ(v[0].bytes.size(), pictureBefore.size());
        EXPECT_EQ(AllZero(v[0].bytes), c.pictureZeroed) << "mode " << c.mode;
        // Frames already handed on stay as they were.
        EXPECT_EQ(Bytes(audio), audioBefore);
        EXPECT_EQ(Bytes(picture), pictureBefore);
        EXPECT_EQ(Bytes(a[0].frame), a[0].bytes);
        EXPECT_EQ(Bytes(v[0].frame), v[0].bytes);
        // The preview shows the real picture (the audio-clock mode keeps no last picture once
        // its queue is empty).
        if (c.mode != 0) {
            ASSERT_TRUE(p->GetLastFrame());
            EXPECT_EQ(Bytes(p->GetLastFrame()), pictureBefore);
        }
    }
}

// On the programme bus the mixer blacks the pictures stamped from the moment black screen is
// switched at, and the player releases the sound of a moment later than the mixer composes its
// picture -- up to half a second later when the mix is held up on a busy machine. The player
// silences the sound stamped from that moment on, and lets it play again from the moment black
// screen goes off: never the sound of pictures already sent in colour, never sound over black.
TEST_F(PlayerFilterTest, AudioClockModeSilencesTheSoundStampedFromTheMomentBlackScreenIsSwitchedAt)
{
    auto p = Make(0, 0);
    std::vector<std::pair<uint32_t, bool>> heard;  // stamp from the start, silent
    auto take = [&] {
        for (const Sink::Arrival& a : sink.Take(ZV_MEDIA_AUDIO))
            heard.push_back({a.timestamp - uint32_t(kStart), AllZero(a.bytes)});
    };
    // The mix's sound of 0 .. 980 ms is held up and comes at 500 ms; black screen goes on then.
    clock.Set(kStart + 500);
    for (uint32_t ms = 0; ms < 1000; ms += 20)
        Feed(*p, Audio(uint32_t(kStart) + ms));
    p->SetBlackScreen(true);
    RunFor(*p, 700);
    take();
    // Then its sound of 1000 .. 1980 ms comes late again, and black screen goes off at 1500 ms.
    clock.Set(kStart + 1500);
    for (uint32_t ms = 1000; ms < 2000; ms += 20)
        Feed(*p, Audio(uint32_t(kStart) + ms));
    p->SetBlackScreen(false);
    RunFor(*p, 1000);
    take();
    ASSERT_EQ(heard.size(), 100u);
    for (const auto& [stamp, silent] : heard)
        EXPECT_EQ(silent, stamp >= 500 && stamp < 1500) << "sound stamped " << stamp;
}

TEST_F(PlayerFilterTest, RestampsOnlyWhatTheBusKindAsksForWithoutTouchingSharedFrames)
{
    struct Case {
        int64_t channel;
        int mode;
        bool restamped;
        int64_t pictureChannel;
    } cases[] = {
        {1, 1, true, 3},
        {5, 1, true, 3},
        {6, 1, true, 6},
        {10, 1, false, 3},
        {11, 1, false, 3},
        {0, 0, false, 3},
    };
    for (const Case& c : cases) {
        clock.Set(kStart);
        auto p = Make(c.channel, c.mode);
        ZvFrameHolder audio = Audio(7000);
        ZvFrameHolder picture = Picture(7000, 3);
        Feed(*p, picture);
        Feed(*p, audio);
        clock.Advance(5);
        p->PacingStep();
        for (const Sink::Arrival& a : sink.Take()) {
            EXPECT_EQ(a.timestamp, c.restamped ? uint32_t(kStart + 5) : 7000u) << "player " << c.channel;
            if (a.frame->m_iMediaType == ZV_MEDIA_VIDEO) {
                EXPECT_EQ(a.channel, c.pictureChannel) << "player " << c.channel;
            }
        }
        EXPECT_EQ(picture->m_uiTimestamp, 7000u);
        EXPECT_EQ(picture->m_llChannel, 3);
        EXPECT_EQ(audio->m_uiTimestamp, 7000u);
    }
}

TEST_F(PlayerFilterTest, ClearDataRestartsTheClocksAndKeepsTheLastPictureForResending)
{
    BusReports reports;
    QWidget preview;
    preview.resize(32, 16);
    auto p = Make(2, 1, &preview);
    Feed(*p, Picture(500, 2, 0x11));
    Feed(*p, Audio(500));
    p->PacingStep();
    ASSERT_EQ(sink.Take().size(), 2u);
    const ZvFrameHolder last = p->GetLastFrame();
    ASSERT_TRUE(last);
    const uint32_t lastStamp = last->m_uiTimestamp;

    Feed(*p, Picture(900, 2));
    Feed(*p, Audio(900));
    p->ClearData();
    EXPECT_EQ(p->GetQueuedCount(), 0);
    EXPECT_EQ(reports.clears, (std::vector<std::vector<qlonglong>>{{0, 2}}));
    EXPECT_EQ(p->GetLastFrame(), last);

    clock.Advance(30);
    p->ResendLastFrame();
    std::vector<Sink::Arrival> got = sink.Take();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].timestamp, uint32_t(kStart + 30));
    EXPECT_EQ(got[0].bytes, Bytes(last));
    EXPECT_EQ(last->m_uiTimestamp, lastStamp) << "the resent picture is a copy";

    // New bases: a frame stamped far from the old ones plays at once.
    Feed(*p, Audio(90000));
    Feed(*p, Picture(90000, 2));
    p->PacingStep();
    EXPECT_EQ(sink.Take().size(), 2u);
}

TEST_F(PlayerFilterTest, PausingHoldsFramesAndResumingRestartsTheClocks)
{
    auto p = Make(1, 1);
    Feed(*p, Audio(0));
    p->PacingStep();
    sink.Take();
    p->SetPlaying(false);
    Feed(*p, Audio(20));
    RunFor(*p, 100);
    EXPECT_EQ(sink.Count(), 0u);
    EXPECT_EQ(p->GetQueuedCount(), 1);
    Feed(*p, Audio(40));
    p->SetPlaying(true);
    p->PacingStep();  // the clocks restart at the first frame examined
    EXPECT_EQ(sink.Take().size(), 1u);
    RunFor(*p, 19);
    EXPECT_EQ(sink.Count(), 0u);
    clock.Advance(1);
    p->PacingStep();
    EXPECT_EQ(sink.Take().size(), 1u);
}

TEST_F(PlayerFilterTest, BlackFrameOnlyWithAPreview)
{
    auto headless = Make(3, 1);
    headless->ShowBlackFrame();
    EXPECT_EQ(sink.Count(), 0u);

    QWidget preview;
    preview.resize(32, 16);
    auto p = Make(3, 1, &preview);
    clock.Advance(7);
    p->ShowBlackFrame();
    std::vector<Sink::Arrival> got = sink.Take();
    ASSERT_EQ(got.size(), 1u);
    const CFrameHolder& black = *got[0].frame;
    EXPECT_EQ(black.m_iWidth, 2);
    EXPECT_EQ(black.m_iHeight, 2);
    EXPECT_EQ(black.m_iPixelFormat, ZV_PIXFMT_BGRA);
    EXPECT_EQ(black.m_iPictureKind, ZV_PICTURE_RGB32);
    EXPECT_EQ(black.m_llChannel, 3);
    EXPECT_EQ(got[0].timestamp, uint32_t(kStart + 7));
    EXPECT_TRUE(AllZero(got[0].bytes));
    EXPECT_EQ(got[0].bytes.size(), 16u);
    EXPECT_EQ(p->GetLastFrame(), got[0].frame);
}

TEST_F(PlayerFilterTest, ReportsPlayProgressOfInputChannelsOnly)
{
    BusReports reports;
    struct Case {
        int64_t channel;
        int mode;
        bool played;
        bool reported;
    } cases[] = {
        {1, 1, true, true},  {4, 0, true, true},   {0, 0, true, false}, {5, 1, true, false},
        {2, 2, true, false}, {3, 1, false, false},
    };
    for (const Case& c : cases) {
        auto p = Make(c.channel, c.mode);
        ZvFrameHolder f = Audio(4321);
        f->m_llDuration = 60000;
        if (c.played) {
            Feed(*p, f);
            p->PacingStep();
        }
        p->onTimer();
        if (c.reported) {
            EXPECT_EQ(reports.progress, (std::vector<std::vector<qlonglong>>{{c.channel, 4321, 60000}}));
        } else {
            EXPECT_TRUE(reports.progress.empty()) << c.channel;
        }
        reports.progress.clear();
    }
}

TEST_F(PlayerFilterTest, ReadsTheBusIndicesOfTheSwitcherState)
{
    auto p = Make(1, 1);
    EXPECT_EQ(p->GetProgramIndex(), 0);
    ZvMainConfiguration cfg;
    cfg.m_iPGMIndex = 3;
    cfg.m_iPVMIndex = 2;
    EXPECT_EQ(p->GetProgramIndex(), 3);
    EXPECT_EQ(p->GetPreviewIndex(), 2);
}

TEST(PlayerFilterThread, PacesOnItsOwnThreadAgainstTheRealClock)
{
    zvtest::PulseAudioServer::Shared();
    Sink sink;
    ZVPlayerFilter p(1, nullptr, 1);
    p.AddNext(&sink);
    const uint32_t now = platform::timeGetTime();
    for (uint32_t i = 0; i < 5; ++i) {
        ZvFrameHolder a = Audio(now + i * 20);
        p.InputData(a);
        ZvFrameHolder v = Picture(now + i * 20);
        p.InputData(v);
    }
    ASSERT_TRUE(zvtest::WaitFor([&] { return sink.Count() == 10; }, 10000));
    // Frames due 20 ms apart leave in order and never sooner than their stamps say, however late
    // the thread runs (a late start may send a frame late, never early). Each leaves stamped with
    // the player's clock as it released it, so the stamps tell when each left on the clock that
    // paced it (the arrival times, read on another clock after the hand-over, would also measure
    // how long the hand-over of each frame took).
    for (int32_t kind : {ZV_MEDIA_AUDIO, ZV_MEDIA_VIDEO}) {
        const std::vector<Sink::Arrival> frames = sink.Take(kind);
        ASSERT_EQ(frames.size(), 5u) << kind;
        for (size_t i = 1; i < frames.size(); ++i) {
            EXPECT_LE(frames[i - 1].at, frames[i].at) << kind << " " << i;
            EXPECT_GE(int32_t(frames[i].timestamp - frames[0].timestamp), int32_t(i * 20))
                << "kind " << kind << ": frame " << i << " left before it was due";
        }
    }
    p.RemoveNext(&sink);
}

TEST(PlayerFilterThread, DeletedWhilePacingStopsDeliveringAndTearsDownItsMonitorAndPreview)
{
    // The destructor must end the pacing thread before the monitor, the preview and the queues
    // it uses go, and nothing may reach the next filters once it has returned.
    zvtest::PulseAudioServer::Shared();
    QWidget previewParent;
    previewParent.resize(32, 24);
    std::vector<std::unique_ptr<Sink>> sinks;
    std::vector<size_t> countsAtDeletion;
    for (int round = 0; round < 4; ++round) {
        sinks.push_back(std::make_unique<Sink>());
        Sink& sink = *sinks.back();
        auto p = std::make_unique<ZVPlayerFilter>(1, &previewParent, ZVPlayerFilter::kSystemClockMode);
        p->SetMonitorSilence(false);
        p->AddNext(&sink);
        // One audio frame and one picture due every millisecond for longer than the round lasts.
        const uint32_t now = platform::timeGetTime();
        for (uint32_t i = 0; i < 2000; ++i) {
            ZvFrameHolder a = Audio(now + i, std::vector<int16_t>(2048, 1000));
            p->InputData(a);
            ZvFrameHolder v = Picture(now + i);
            p->InputData(v);
        }
        ASSERT_TRUE(zvtest::WaitFor([&] { return sink.Count() >= 40; }, 10000)) << round;
        p.reset();
        countsAtDeletion.push_back(sink.Count());
    }
    // Later rounds gave any stray delivery time to show.
    for (size_t i = 0; i < sinks.size(); ++i)
        EXPECT_EQ(sinks[i]->Count(), countsAtDeletion[i]) << "round " << i;
}

TEST_F(PlayerFilterTest, MonitorHearsTheChannelUnlessSilencedOrBlackedOut)
{
    auto& pulse = zvtest::PulseAudioServer::Shared();
    const QByteArray tone = zvtest::ToneDetector::Sine(1000, 0.5, 1.2);
    constexpr int kFrameBytes = 4096;  // 1024 stereo samples, about 21 ms

    // Plays the tone through a player, stepping its clock a frame at a time and waiting until
    // the monitor has taken each frame; returns what came out of the sound output.
    auto play = [&](ZVPlayerFilter& p) {
        ZvMediaAudioPlayer* monitor = p.Monitor()->Player();
        sink.Take();
        pulse.StartRecording();
        uint32_t ts = 0;
        for (int offset = 0; offset < tone.size(); offset += kFrameBytes, ts += 21) {
            const QByteArray part = tone.mid(offset, kFrameBytes);
            std::vector<int16_t> samples(size_t(part.size() / 2));
            memcpy(samples.data(), part.constData(), size_t(part.size()));
            Feed(p, Audio(ts, samples));
            clock.Advance(21);
            p.PacingStep();
            // A monitor that stops taking frames (no sound output) fails the test here, at once,
            // rather than once for each frame still to come.
            if (!zvtest::WaitFor([&] { return monitor->QueuedFrames() == 0 && monitor->WaitingChunks() < 4; },
                                 10000, 1)) {
                ADD_FAILURE() << "the monitor stopped taking frames at byte " << offset << " of the tone";
                break;
            }
        }
        EXPECT_TRUE(pulse.WaitForRecordedBytes(48000 * 4 * 2, 20000));
        return pulse.StopRecording();
    };

    {
        auto p = Make(1, 1);
        p->SetMonitorSilence(false);
        // On a busy machine the sound output can run dry for a moment: the tone then pauses and
        // goes on at another phase. So it is measured stretch by stretch, where it sounds, and
        // the stretches must hold (nearly) all of it at its own level.
        const QList<QByteArray> stretches = zvtest::ToneDetector::SoundingStretches(play(*p), 2, 48);
        qint64 frames = 0;
        double weighted = 0;
        qint64 measured = 0;
        for (const QByteArray& s : stretches) {
            const qint64 n = s.size() / 4;
            frames += n;
            if (n >= 960) { // 20 ms: long enough to measure one tone
                weighted += zvtest::ToneDetector::Amplitude(s, 2, 0, 48000, 1000) * n;
                measured += n;
            }
        }
        EXPECT_GT(frames, 48000); // of 1.2 s played, less what is short of a whole chunk
        ASSERT_GT(measured, 0);
        EXPECT_NEAR(weighted / measured, 0.5, 0.05);
    }
    {
        // Silenced monitor in system-clock mode: it is given nothing at all.
        auto p = Make(1, 1);
        const QByteArray heard = play(*p);
        int rate = -1, channels = -1, bits = -1;
        p->Monitor()->Player()->CurrentFormat(rate, channels, bits);
        EXPECT_EQ(rate, 0);
        EXPECT_LT(zvtest::ToneDetector::Rms(heard, 2, 0), 0.001);
    }
    {
        // Black screen in audio-clock mode: the monitor plays silence (the tone is stamped from 0).
        auto p = Make(0, 0);
        p->SetMonitorSilence(false);
        p->SetBlackScreen(true, 0);
        const QByteArray heard = play(*p);
        int rate = -1, channels = -1, bits = -1;
        p->Monitor()->Player()->CurrentFormat(rate, channels, bits);
        EXPECT_EQ(rate, 48000);
        EXPECT_LT(zvtest::ToneDetector::Rms(heard, 2, 0), 0.001);
        const std::vector<Sink::Arrival> sent = sink.Take();
        EXPECT_FALSE(sent.empty());
        for (const Sink::Arrival& a : sent)
            EXPECT_TRUE(AllZero(a.bytes));
    }
}
