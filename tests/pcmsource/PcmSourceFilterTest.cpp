// The PCM source filter as a client sees it: loaded from the module file, created through its
// class factory, connected in a graph of the layer to a renderer that takes one sample per step.
#include "tests/pcmsource/PcmModuleFixture.h"

#include "platform/dshow/CMediaType.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <future>

namespace {

constexpr int kSample = 2000;
const QByteArray kSilence(kSample, '\0');

class PcmSourceFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(module.Loaded()) << PcmModule::BuiltPath().toStdString();
        ASSERT_TRUE(g.source);
        ASSERT_TRUE(g.pusher);
        ASSERT_EQ(g.connected, S_OK);
        ASSERT_EQ(g.control->Run(), S_OK);
        // The first sample was filled before anything was pushed.
        ASSERT_TRUE(g.sink->WaitForCount(1));
    }
    void Push(const QByteArray& bytes)
    {
        ASSERT_EQ(g.pusher->PushPcmData(reinterpret_cast<const BYTE*>(bytes.constData()), bytes.size()), S_OK);
    }
    QByteArray Next()
    {
        EXPECT_TRUE(g.sink->Step());
        return g.sink->Samples().back().data;
    }

    PcmModule module;
    PcmGraph g{module};
};

// Each step fills one sample from what was pushed before it.
TEST_F(PcmSourceFilterTest, SamplesCarryPushedAudioOnlyWhenMoreThanOneSampleWaits)
{
    EXPECT_EQ(g.sink->Samples().front().data, kSilence);

    const QByteArray a = Pattern(kSample, 1);
    Push(a);
    EXPECT_EQ(Next(), kSilence) << "exactly 2000 bytes waiting still give silence";
    Push(QByteArray(1, 'x'));
    EXPECT_EQ(Next(), a) << "2001 bytes: the first 2000 go out";
    EXPECT_EQ(Next(), kSilence) << "1 byte stays";
    const QByteArray b = Pattern(kSample, 2);
    Push(b);
    EXPECT_EQ(Next(), QByteArray(1, 'x') + b.left(kSample - 1));
}

TEST_F(PcmSourceFilterTest, PushBeyondHalfASecondFlushesEverythingAndIsLost)
{
    struct Case {
        int waiting;          // bytes buffered before the probe push
        bool probeAppended;   // whether the probe push is kept
    };
    for (const Case c : {Case{96000, true}, Case{96001, false}}) {
        SCOPED_TRACE(c.waiting);
        Push(Pattern(c.waiting, 3));
        const QByteArray probe = Pattern(kSample, 4);
        Push(probe);
        int audio = 0;
        QByteArray last;
        for (;;) {
            const QByteArray s = Next();
            if (s == kSilence) break;
            last = s;
            ++audio;
        }
        if (c.probeAppended) {
            // 98000 bytes: 48 samples of audio, the last 2000 bytes wait for one more byte.
            EXPECT_EQ(audio, 48);
            Push(QByteArray(1, 'y'));
            EXPECT_EQ(Next(), probe);
            Next(); // the lone byte leaves with silence
        } else {
            EXPECT_EQ(audio, 0) << "the flush took the waiting audio and the probe";
        }
    }
}

TEST_F(PcmSourceFilterTest, RefusedAndEmptyPushesStoreNothing)
{
    const QByteArray a = Pattern(10000, 5);
    Push(a);
    // A block larger than the free room is dropped whole.
    const QByteArray huge(1048576 - 10000 + 1, 'h');
    Push(huge);
    EXPECT_EQ(g.pusher->PushPcmData(nullptr, 100), E_POINTER);
    EXPECT_EQ(g.pusher->PushPcmData(reinterpret_cast<const BYTE*>(a.constData()), -1), E_INVALIDARG);
    EXPECT_EQ(g.pusher->PushPcmData(reinterpret_cast<const BYTE*>(a.constData()), 0), S_OK);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(Next(), a.mid(i * kSample, kSample));
    EXPECT_EQ(Next(), kSilence) << "nothing else was stored";
}

// The read position runs through the whole 1 MiB storage; the waiting bytes move back to its
// start when the tail has no room, and the stream stays whole across that move.
TEST_F(PcmSourceFilterTest, StreamStaysContinuousWhenTheBufferWrapsToItsStart)
{
    QByteArray stream(1, 'z');
    Push(stream);
    for (int k = 0; k < 600; ++k) {
        const QByteArray block = Pattern(kSample, k + 10);
        stream += block;
        Push(block);
        ASSERT_EQ(Next(), stream.mid(k * kSample, kSample)) << "sample " << k;
    }
}

TEST_F(PcmSourceFilterTest, SampleTimesRunOnEvenlyAcrossStopAndRun)
{
    for (int i = 0; i < 3; ++i) g.sink->Step();
    auto samples = g.sink->Samples();
    ASSERT_GE(samples.size(), 4u);
    for (size_t i = 0; i < samples.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(samples[i].timeValid);
        EXPECT_EQ(samples[i].start, REFERENCE_TIME(i) * 104166);
        EXPECT_EQ(samples[i].end, REFERENCE_TIME(i + 1) * 104166);
        EXPECT_TRUE(samples[i].syncPoint);
        EXPECT_FALSE(samples[i].preroll);
        EXPECT_FALSE(samples[i].discontinuity);
        EXPECT_EQ(samples[i].data.size(), kSample);
    }
    ASSERT_EQ(g.control->Stop(), S_OK);
    const REFERENCE_TIME lastEnd = g.sink->Samples().back().end;
    const size_t before = g.sink->Count();
    ASSERT_EQ(g.control->Run(), S_OK);
    ASSERT_TRUE(g.sink->WaitForCount(before + 1));
    EXPECT_EQ(g.sink->Samples()[before].start, lastEnd);
}

// The module's first sample waits for the filter to run; a stop ends that wait.
TEST(PcmSourceFirstRun, FirstSampleWaitsForRunAndStopEndsTheWait)
{
    PcmModule fresh(PcmModule::Fresh);
    ASSERT_TRUE(fresh.Loaded());
    {
        PcmGraph g(fresh);
        ASSERT_EQ(g.connected, S_OK);
        ASSERT_EQ(g.control->Pause(), S_OK);
        auto stopped = std::async(std::launch::async, [&] { return g.control->Stop(); });
        ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready) << "stop hangs in the wait";
        EXPECT_EQ(stopped.get(), S_OK);
        EXPECT_EQ(g.sink->Count(), 0u) << "no sample while the filter never ran";

        ASSERT_EQ(g.control->Run(), S_OK);
        EXPECT_TRUE(g.sink->WaitForCount(1));
    }
    // Once any filter of the module ran, a new filter streams already while paused.
    PcmGraph second(fresh);
    ASSERT_EQ(second.connected, S_OK);
    ASSERT_EQ(second.control->Pause(), S_OK);
    EXPECT_TRUE(second.sink->WaitForCount(1));
    FILTER_STATE state = State_Running;
    EXPECT_EQ(second.source->GetState(INFINITE, &state), VFW_S_CANT_CUE);
    EXPECT_EQ(state, State_Paused);
    ASSERT_EQ(second.control->Run(), S_OK);
    EXPECT_EQ(second.source->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Running);
    ASSERT_EQ(second.control->Stop(), S_OK);
    EXPECT_EQ(second.source->GetState(0, &state), S_OK);
    EXPECT_EQ(state, State_Stopped);
    EXPECT_EQ(second.source->GetState(0, nullptr), E_POINTER);
}

TEST(PcmSourceGraph, ConnectionUsesOneBufferOfOneMebibyte)
{
    PcmModule module;
    PcmGraph g(module);
    ASSERT_EQ(g.connected, S_OK);
    ALLOCATOR_PROPERTIES props{};
    ASSERT_TRUE(g.sink->Allocator());
    g.sink->Allocator()->GetProperties(&props);
    EXPECT_EQ(props.cBuffers, 1);
    EXPECT_EQ(props.cbBuffer, 1048576);
}

} // namespace
