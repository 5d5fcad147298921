// The Quick Sync encoder filter: the machine checks and parameters of its open, a failed open that
// leaves nothing running, the time stamps it delivers, and a whole run against a Media SDK session
// that answers as the hardware would (packets, AAC order, the tail delivered at Stop).
#include "FakeMfxSession.h"
#include "HardwareFilterTestSupport.h"

#include "encoder/CIntelEncoder.h"
#include "encoder/ZvIntelQsvEncoderFilter.h"
#include "platform/ZvCpuId.h"
#include "platform/ZvClock.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/WaitFor.h"

#include <gtest/gtest.h>

using namespace enctest;

namespace {

// A machine with an Intel adapter and a processor of class `cls`, encoding through `state`.
ZvQsvPlatform FakeMachine(std::shared_ptr<FakeMfxState> state, int cls = 7, bool adapter = true,
                          int* encodersMade = nullptr)
{
    ZvQsvPlatform p;
    p.hasIntelAdapter = [adapter] { return adapter; };
    p.processorClass = [cls] { return cls; };
    // The counter goes up on every call, before the encoder exists, so a test can tell how many
    // times the filter asked for one. Each encoder gets its own session, but all of them share the
    // same state, so a retry meets the same machine as the first attempt.
    p.createEncoder = [state, encodersMade]() -> std::unique_ptr<CHWEncoder> {
        if (encodersMade)
            ++*encodersMade;
        return std::make_unique<CIntelEncoder>(std::make_unique<FakeMfxSession>(state));
    };
    return p;
}

TEST(ZvIntelQsvEncoderFilterTest, ProcessorClassesAndProfiles)
{
    struct Cpu {
        const char* vendor;
        unsigned family, model;
        int cls;
    };
    // Class 0 is any other vendor, or an Intel processor outside family 6: model 42 gives 2 in
    // family 6 but 0 in family 15. Model 0 stands for a model the function does not list and must
    // land in class 7.
    const Cpu cpus[] = {
        {"AuthenticAMD", 6, 42, 0}, {"GenuineIntel", 15, 42, 0}, {"GenuineIntel", 6, 28, 1}, {"GenuineIntel", 6, 54, 1},
        {"GenuineIntel", 6, 42, 2}, {"GenuineIntel", 6, 45, 2},  {"GenuineIntel", 6, 58, 3}, {"GenuineIntel", 6, 62, 3},
        {"GenuineIntel", 6, 55, 4}, {"GenuineIntel", 6, 93, 4},  {"GenuineIntel", 6, 76, 5}, {"GenuineIntel", 6, 60, 6},
        {"GenuineIntel", 6, 70, 6}, {"GenuineIntel", 6, 158, 7}, {"GenuineIntel", 6, 0, 7},
    };
    for (const Cpu& c : cpus) {
        platform::CpuIdentity id;
        id.vendor = c.vendor;
        id.family = c.family;
        id.model = c.model;
        EXPECT_EQ(ZvIntelQsvEncoderFilter::ProcessorClass(id), c.cls) << c.vendor << " " << c.family << "/" << c.model;
    }
    // The processor that runs the test is unknown, so only the range can be checked here.
    EXPECT_GE(ZvIntelQsvEncoderFilter::ProcessorClass(platform::ReadCpuIdentity()), 0);

    // The match is case-sensitive and falls back to 100: "Main" gives 100 where "main" gives 77,
    // so "High" gets its 100 from the fallback.
    const std::pair<const char*, int> profiles[] = {{"baseline", 66}, {"main", 77}, {"high", 100},
                                                    {"High", 100},    {"Main", 100}, {"", 100}};
    for (const auto& [text, code] : profiles)
        EXPECT_EQ(ZvIntelQsvEncoderFilter::ProfileCode(text), code) << text;
}

TEST(ZvIntelQsvEncoderFilterTest, OlderProcessorsStopAt1920x1200)
{
    struct Case {
        int cls, width, height;
        const char* message;  // nullptr: opens
    };
    // The limits are inclusive: 1920x1200 still opens. The message depends on which side is too
    // large: 2560x1440 breaks both limits, 2048x1080 only the width, 1280x1300 only the height.
    // Class 0 is limited like 2 and 3, while class 4 opens at 2560x1440.
    const Case cases[] = {
        {2, 1920, 1080, nullptr},
        {3, 1920, 1200, nullptr},
        {2, 2560, 1440, "QSV: Output resolution of 2560x1440 exceeds the maximum of 1920x1200 supported by QuickSync"},
        {3, 2048, 1080, "QSV: Output resolution width of 2048 exceeds the maximum of 1920 supported by QuickSync"},
        {0, 1280, 1300, "QSV: Output resolution height of 1300 exceeds the maximum of 1200 supported by QuickSync"},
        {4, 2560, 1440, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cls) + ": " + std::to_string(c.width) + "x" + std::to_string(c.height));
        zvtest::ProgramLog log;
        auto state = std::make_shared<FakeMfxState>();
        int encodersMade = 0;
        ZvIntelQsvEncoderFilter filter(HwVideoParam(c.width, c.height), HwAudioParam(),
                                       FakeMachine(state, c.cls, true, &encodersMade));
        if (!c.message) {
            EXPECT_EQ(filter.Start(), 0);
            EXPECT_EQ(encodersMade, 1);
            filter.Stop();
            continue;
        }
        ExpectFailedStart(filter, "encode-qsv");
        // The size is refused before the platform is asked for an encoder, on the retry as well.
        EXPECT_EQ(encodersMade, 0);
        EXPECT_EQ(log.Count(c.message), 2);  // the first attempt and the retry
        // Each attempt logs its own reason, but the failure of the open as a whole is logged once,
        // after the retry.
        EXPECT_EQ(log.Count("open Intel Encoder failed."), 1);
    }
}

TEST(ZvIntelQsvEncoderFilterTest, OpenDerivesTheEncoderParameters)
{
    struct Case {
        int keyIntervalMs;
        bool zeroLatency;
        const char* profile;
        int gopSeconds, targetUsage, profileCode;
    };
    // The key interval is cut to whole seconds: 2000 ms gives 2 and 5400 ms gives 5, while 500 and
    // 0 both come to 0 and take the default of 6. Zero latency selects target usage 7, otherwise
    // it is 1.
    const Case cases[] = {
        {2000, true, "high", 2, 7, 100},
        {500, false, "baseline", 6, 1, 66},  // under a second: 6 s
        {0, true, "main", 6, 7, 77},
        {5400, false, "High", 5, 1, 100},
    };
    for (const Case& c : cases) {
        auto state = std::make_shared<FakeMfxState>();
        ZvIntelQsvEncoderFilter filter(HwVideoParam(1280, 720, c.keyIntervalMs, c.zeroLatency, c.profile),
                                       HwAudioParam(), FakeMachine(state));
        ASSERT_EQ(filter.Start(), 0);
        // This is a reference into the filter, so it shows the parameters of the attempt that
        // succeeded; retry being false below means that was the first one.
        const IntelEncodeParams& p = filter.EncodeParams();
        SCOPED_TRACE(c.keyIntervalMs);
        EXPECT_EQ(p.gopSeconds, c.gopSeconds);
        EXPECT_EQ(p.targetUsage, c.targetUsage);
        EXPECT_EQ(p.profile, c.profileCode);
        EXPECT_EQ(p.bitRateKbps, 900);
        EXPECT_EQ(p.frameRate, 25);
        EXPECT_EQ(p.asyncDepth, 4);
        EXPECT_EQ(p.rateControl, 1);
        EXPECT_TRUE(p.cbr);
        EXPECT_FALSE(p.retry);
        EXPECT_TRUE(p.useHardware);
        EXPECT_EQ(p.memoryType, IntelEncodeParams::kSystemMemory);
        {
            // The state is shared with the encoder's session, so it is read under its mutex. The
            // inner block releases the lock before Stop. The GOP reaches the session in pictures:
            // 2 s at 25 fps is 50, 6 s is 150.
            std::lock_guard<std::mutex> lock(state->mutex);
            EXPECT_EQ(state->encodeParams.mfx.GopPicSize, c.gopSeconds * 25);
        }
        filter.Stop();
    }
}

TEST(ZvIntelQsvEncoderFilterTest, WithoutQuickSyncStartFailsAndNothingRuns)
{
    // No Intel adapter; and a machine whose runtime cannot open the encoder (retried once, plainer).
    auto state = std::make_shared<FakeMfxState>();
    ZvIntelQsvEncoderFilter noAdapter(HwVideoParam(320, 240), HwAudioParam(), FakeMachine(state, 7, false));
    ExpectFailedStart(noAdapter, "encode-qsv-a");

    // The log starts after the missing adapter case, so the count below belongs to the broken
    // runtime alone.
    zvtest::ProgramLog log;
    auto broken = std::make_shared<FakeMfxState>();
    // This setting makes the fake session fail to open, on both attempts because they share the
    // state.
    broken->suggestedSurfaces = 1;
    int encodersMade = 0;
    ZvIntelQsvEncoderFilter noRuntime(HwVideoParam(320, 240), HwAudioParam(), FakeMachine(broken, 7, true, &encodersMade));
    ExpectFailedStart(noRuntime, "encode-qsv-b");
    // The retry builds a new encoder instead of using the failed one again.
    EXPECT_EQ(encodersMade, 2);
    EXPECT_EQ(log.Count("open Intel Encoder failed."), 1);

    // This machine has no working Quick Sync either.
    ZvIntelQsvEncoderFilter real(HwVideoParam(320, 240), HwAudioParam());
    ExpectFailedStart(real, "encode-qsv-c");
}

// An encoder that hands out what the test gives it.
class ScriptedHWEncoder : public CHWEncoder {
public:
    // The queue belongs to the test and must outlive the encoder.
    explicit ScriptedHWEncoder(std::deque<HWEncodeBufferPtr>* outputs) : m_outputs(outputs) {}
    bool Init(const IntelEncodeParams&) override { return true; }
    bool Start() override { return true; }
    void InputFrame(HWEncodeBufferPtr) override {}
    HWEncodeBufferPtr GetOutput() override
    {
        // Null means nothing is ready; it is what finally ends the test's delivery loop.
        if (m_outputs->empty())
            return nullptr;
        HWEncodeBufferPtr b = std::move(m_outputs->front());
        m_outputs->pop_front();
        return b;
    }
    void Stop() override {}
    bool IsInitialized() override { return true; }
    int GetInputCount() override { return 0; }
    int GetOutputCount() override { return int(m_outputs->size()); }

private:
    std::deque<HWEncodeBufferPtr>* m_outputs;
};

TEST(ZvIntelQsvEncoderFilterTest, DeliveredTimeStampsAlwaysRise)
{
    // The log's clock stands still: the three corrections fall within one second of it.
    platform::ManualClock clock(1000);
    platform::ScopedTestClock useClock(&clock);
    zvtest::ProgramLog log;
    std::deque<HWEncodeBufferPtr> outputs;
    const uint8_t bytes[] = {0, 0, 0, 1, 0x65, 1, 2, 3};
    // The second 40 repeats a stamp and the 20 goes backwards; the expected flags below treat 0xC1
    // as a key picture and 0x42 as an ordinary one.
    for (auto [ts, type] : {std::pair<int64_t, int64_t>{0, 0xC1}, {40, 0x42}, {40, 0x42}, {20, 0x42}, {80, 0xC1}})
        outputs.push_back(std::make_unique<HWEncodeBuffer>(bytes, int32_t(sizeof(bytes)), ts, type));
    ZvQsvPlatform machine;
    machine.hasIntelAdapter = [] { return true; };
    machine.processorClass = [] { return 7; };
    machine.createEncoder = [&outputs]() -> std::unique_ptr<CHWEncoder> {
        return std::make_unique<ScriptedHWEncoder>(&outputs);
    };
    ZvIntelQsvEncoderFilter filter(HwVideoParam(320, 240), HwAudioParam(), machine);
    zvtest::PacketSink sink;
    filter.AddNext(&sink);
    // The test calls init and GetEncoderData itself instead of Start, so delivery runs on this
    // thread and its order is fixed. The sink is attached first, or the packets would have nowhere
    // to go.
    ASSERT_TRUE(filter.init(25, 320, 240, "main", 900, 2, 7, false, true));
    while (filter.GetEncoderData()) {
    }
    const std::vector<ZvFrameHolder> video = sink.Packets(ZV_MEDIA_VIDEO);
    ASSERT_EQ(video.size(), 5u);
    // A stamp that is not above the last one delivered becomes that one plus 1, counting from 0: 0
    // becomes 1, 40 passes, the second 40 becomes 41, 20 becomes 42, and 80 passes.
    const uint32_t expected[] = {1, 40, 41, 42, 80};
    const bool keys[] = {true, false, false, false, true};
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(video[i]->m_uiTimestamp, expected[i]) << i;
        EXPECT_EQ(video[i]->m_bKeyFrame, keys[i]) << i;
        EXPECT_EQ(video[i]->m_iWidth, 320);
        EXPECT_EQ(video[i]->m_iLength, int32_t(sizeof(bytes)));
    }
    // A correction can come with every picture: the first is written, the others counted.
    EXPECT_EQ(log.Count("intel encoder error, 0, 0"), 1);
    // The shorter text would match a correction with any stamps, so this shows that no second line
    // was written.
    EXPECT_EQ(log.Count("intel encoder error"), 1);
    EXPECT_EQ(log.Count("[2 more of this line in the last 0 ms, not logged]"), 1) << log.Text().toStdString();
    // The sink is declared after the filter and so is destroyed first; it must be detached before
    // that.
    filter.RemoveNext(&sink);
}

TEST(ZvIntelQsvEncoderFilterTest, RunDeliversEveryPictureWithItsSoundAndTheTailAtStop)
{
    auto state = std::make_shared<FakeMfxState>();
    // A key interval of 1000 ms gives a GOP of 25 pictures, so keys are expected at pictures 0, 25
    // and 50.
    ZvIntelQsvEncoderFilter filter(HwVideoParam(320, 240, 1000), HwAudioParam(), FakeMachine(state));
    zvtest::PacketSink sink;
    // The name and id are set before Start, because the running filter is looked up under them
    // below.
    filter.SetName("encode-qsv-run", 1);
    filter.AddNext(&sink);
    ASSERT_EQ(filter.Start(), 0);
    EXPECT_TRUE(filter.IsRunning());
    EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter("encode-qsv-run", 1), nullptr);

    const int pictures = 60;
    int blocks = 0;
    FeedPicturesAndSound(filter, 7000, pictures, 640, 480, 6, blocks);
    ASSERT_TRUE(WaitForSound(filter, sink, blocks));
    // Three pictures stay inside the encoder until the stream ends.
    ASSERT_TRUE(sink.WaitForVideo(pictures - 3));
    // All 60 pictures must have reached the session before Stop, so that what Stop still delivers
    // is the tail held in the encoder and not a backlog in the filter's queue.
    ASSERT_TRUE(zvtest::WaitFor([&] { return state->Pictures() == pictures; }, 30000));
    filter.Stop();
    EXPECT_FALSE(filter.IsRunning());

    const std::vector<ZvFrameHolder> video = sink.Packets(ZV_MEDIA_VIDEO);
    // The count is exact: 57 pictures or more came out while running and Stop must bring the rest,
    // with nothing lost or doubled.
    ASSERT_EQ(video.size(), size_t(pictures));
    for (size_t i = 0; i < video.size(); ++i) {
        EXPECT_EQ(video[i]->m_uiTimestamp, 7000u + 40 * i);
        EXPECT_EQ(video[i]->m_bKeyFrame, i % 25 == 0) << i;  // GOP of one second at 25 fps
        EXPECT_EQ(video[i]->m_iWidth, 320);
        EXPECT_EQ(video[i]->m_iHeight, 240);
    }
    ExpectAudioBehindLaterVideo(sink.Packets());
    EXPECT_GT(sink.Packets(ZV_MEDIA_AUDIO).size(), 80u);
    // The three tail pictures (80 ms apart at the ends) take their sound with them.
    EXPECT_GE(AudioAfterVideo(sink.Packets(), 7000u + 40 * (pictures - 3)), 2);

    // What reached the hardware: letterboxed 640 × 480 → 320 × 240, upright, as NV12.
    std::lock_guard<std::mutex> lock(state->mutex);
    EXPECT_TRUE(MarkIsUpright(LumaOf(state->nv12.back().data(), 320, 240), 0));
    filter.RemoveNext(&sink);
}

} // namespace
