#pragma once
// The programme mixer under test: a mixer on a manual clock with its sink, the bus events it
// raises counted, and the pictures and transition requests the mixer tests feed it.
#include "mixing/ZVPGMFilter.h"


#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvLogging.h"
#include "core/events/CutControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "platform/ZvClock.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/mixing/FrameSink.h"
#include "tests/support/ProgramLog.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"

#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace mixtest {

const Bgra kRed{0, 0, 200, 255};
const Bgra kBlue{200, 0, 0, 255};
const Bgra kNone{0, 0, 0, 0};

inline ZvFrameHolder ChannelPicture(int64_t channel, uint32_t timestamp, int width, int height, Bgra colour)
{
    ZvFrameHolder f = mixtest::Solid(width, height, colour);
    f->m_llChannel = channel;
    f->m_uiTimestamp = timestamp;
    return f;
}

// A solid I420 picture of `channel`.
inline ZvFrameHolder I420Picture(int64_t channel, int width, int height, uint8_t y, uint8_t u, uint8_t v)
{
    ZvFrameHolder f = SolidI420(width, height, y, u, v);
    f->m_llChannel = channel;
    return f;
}

class ProgrammeMixerTest : public ::testing::Test {
protected:
    static constexpr int W = 64;
    static constexpr int H = 36;

    void SetUp() override
    {
        cfg.m_iPGMIndex = 1;
        cfg.m_iPVMIndex = 2;
        cfg.m_audioFollowVideo = true;
        cfg.m_pipOnProgramme = false;
        EventManager* bus = EventManager::instance();
        connections.push_back(QObject::connect(bus, &EventManager::InputAutoCutEnd, [this] { ++cutEnds; }));
        connections.push_back(QObject::connect(bus, &EventManager::NotifyPGMChanged, [this](bool) { ++pgmChanged; }));
        connections.push_back(QObject::connect(bus, &EventManager::inputSetMixAudio,
                                               [this](const SoundConsoleEvents::SetMixAudio& m) {
                                                   mixEvents.push_back(m);
                                               }));
        pgm = Make(W, H);
    }
    void TearDown() override
    {
        for (auto& c : connections)
            QObject::disconnect(c);
        if (pgm)
            pgm->Stop();
        pgm.reset();
    }

    std::unique_ptr<ZVPGMFilter> Make(int width, int height, int fps = 25)
    {
        auto p = std::make_unique<ZVPGMFilter>("PGM", 0, width, height, fps, 4, ZVPGMFilter::Threads::Manual);
        p->SetName("PGM", 0);
        p->Start();
        p->AddNext(&sink);
        return p;
    }
    void Feed(ZvFrameHolder f) { pgm->InputData(f); }
    // One clock tick and one send step; the picture sent, if any.
    ZvFrameHolder Compose()
    {
        pgm->ClockStep();
        pgm->SendStep();
        auto got = sink.Take();
        return got.empty() ? ZvFrameHolder() : got.back().frame;
    }
    // The same with the clock at `ms`: the programme picture's own time, which times transitions.
    ZvFrameHolder ComposeAt(uint32_t ms)
    {
        clock.Set(ms);
        return Compose();
    }
    void Cut(const CutControlEvents::AutoCutStart& e) { emit EventManager::instance()->inputAutoCutStart(e); }
    // A tick at `ms` with the programme channel's picture at blue 200 and the preview bus at 100:
    // a cross-fade's blue is then 200 - 100 x progress. The blue of the picture sent (-1: none).
    int CrossFadeBlueAt(uint32_t ms)
    {
        Feed(ChannelPicture(5, 1, W, H, {100, 0, 0, 255}));
        Feed(ChannelPicture(int64_t(cfg.m_iPGMIndex.load()), ms, W, H, {200, 0, 0, 255}));
        ZvFrameHolder out = ComposeAt(ms);
        return out ? PixelAt(out, 3, 3).b : -1;
    }
    static CutControlEvents::AutoCutStart Timed(int type, int variant, int duration)
    {
        CutControlEvents::AutoCutStart e;
        e.nEffectType = type;
        e.nEffectIndex = variant;
        e.nDuration = duration;
        e.bStart = true;
        return e;
    }
    static CutControlEvents::AutoCutStart TBar(int position, int type = 4, int variant = 3)
    {
        CutControlEvents::AutoCutStart e = Timed(type, variant, 0);
        e.bTBar = true;
        e.nTBarPos = position;
        return e;
    }

    platform::ManualClock clock{5000};
    platform::ScopedTestClock scopedClock{&clock};
    ZvMainConfiguration cfg;
    FrameSink sink;
    FrameSink sink2;
    std::unique_ptr<ZVPGMFilter> pgm;
    std::vector<QMetaObject::Connection> connections;
    int cutEnds = 0;
    int pgmChanged = 0;
    std::vector<SoundConsoleEvents::SetMixAudio> mixEvents;
};


} // namespace mixtest
