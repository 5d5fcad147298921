// Cost of one programme picture: the programme mixer's snapshot and send step
// (fit of the programme channel onto black), with the pictures that feed it:
//   1 input:  the programme channel alone (a 1920x1080 I420 camera picture);
//   2 inputs: the programme channel cross-fading with the preview bus picture
//             (a BGRA picture of the programme size), held at T-bar 50 %;
//   4 inputs: as 2, plus two more channels drawn over it as small pictures by
//             the picture-in-picture effect (a two-picture layout).
// And the dissolve variants alone at 1920x1080.
//
// The preview bus: one preview picture of PVM-5 (snapshot and send step) from a 1920x1080 I420
// camera picture.
// The programme layout: one picture of PIP-a (snapshot and send step) with a published layout,
// the programme channel and the layout's channels each a 1920x1080 I420 camera picture:
//   4 pictures: a four-picture layout (full frame D, small A, B, C), which the compositor draws
//               as the background alone;
//   3 pictures: the three-picture layout (full frame C, side by side A and B), the most the
//               compositor draws.
// And the wipe, slide and stretch steps alone at 1920x1080.
#include "bench/QtBenchmarkMain.h"
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/CutControlEvents.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPIPFilter.h"
#include "mixing/ZVPVMFilter.h"
#include "mixing/ZvEffectHolder.h"
#include "mixing/ZvImageDissolveEffectFilter.h"
#include "mixing/ZvImagePIPEffectFilter.h"

#include <mutex>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

class LastFrame : public ZvFilter {
public:
    int InputData(ZvFrameHolder& frame) override
    {
        last = frame;
        return 0;
    }
    ZvFrameHolder last;
};

ZvFrameHolder I420(int64_t channel, int width, int height)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_llChannel = channel;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPixelFormat = ZV_PIXFMT_YUV420P;
    f->m_iPictureKind = ZV_PICTURE_YUV;
    f->AllocData(width * height * 3 / 2);
    for (int i = 0; i < f->m_iLength; ++i)
        f->m_pData[i] = uint8_t(i * 7);
    return f;
}

ZvFrameHolder Bgra(int64_t channel, int width, int height)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_llChannel = channel;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->AllocData(width * height * 4);
    for (int i = 0; i < f->m_iLength; ++i)
        f->m_pData[i] = uint8_t(i * 13);
    return f;
}

void BM_ComposeProgramme(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const int inputs = int(state.range(2));
    ZvMainConfiguration cfg;
    cfg.m_iPGMIndex = 1;
    cfg.m_iPVMIndex = 2;
    ZVPGMFilter pgm("PGM", 0, width, height, 25, 4, ZVPGMFilter::Threads::Manual);
    pgm.SetName("PGM", 0x7b);
    pgm.Start();
    LastFrame sink;
    pgm.AddNext(&sink);

    ZvFrameHolder programme = I420(1, 1920, 1080);
    pgm.InputData(programme);
    if (inputs >= 2) {
        ZvFrameHolder previewBus = Bgra(5, width, height);
        pgm.InputData(previewBus);
        CutControlEvents::AutoCutStart tbar;
        tbar.bTBar = true;
        tbar.nTBarPos = 50;
        tbar.nEffectType = 4;
        tbar.nEffectIndex = 3;
        emit EventManager::instance()->inputAutoCutStart(tbar);
    }
    ZvEffectParam layout;
    layout.firstX = 0.05;
    layout.firstY = 0.05;
    layout.firstWidth = layout.firstHeight = 0.3;
    layout.secondX = 0.65;
    layout.secondY = 0.65;
    layout.secondWidth = layout.secondHeight = 0.3;
    ZvImagePIPEffectFilter pip(layout);
    ZvFrameHolder small1 = Bgra(3, 640, 360);
    ZvFrameHolder small2 = Bgra(4, 640, 360);

    for (auto _ : state) {
        pgm.ClockStep();
        pgm.SendStep();
        if (inputs >= 4)
            pip.PrepareFrame(sink.last, small1, small2, 0);
        benchmark::DoNotOptimize(sink.last->m_pData);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(std::to_string(inputs) + " input(s)");
    pgm.Stop();
}
BENCHMARK(BM_ComposeProgramme)
    ->ArgNames({"w", "h", "inputs"})
    ->Args({1280, 720, 1})
    ->Args({1280, 720, 2})
    ->Args({1280, 720, 4})
    ->Args({1920, 1080, 1})
    ->Args({1920, 1080, 2})
    ->Args({1920, 1080, 4})
    ->Unit(benchmark::kMillisecond);

void BM_DissolveStep(benchmark::State& state)
{
    ZvEffectParam param;
    param.type = ZvEffectParam::kDissolve;
    param.dissolveVariant = int(state.range(0));
    ZvImageDissolveEffectFilter effect(param);
    ZvFrameHolder out = Bgra(0, 1920, 1080);
    ZvFrameHolder incoming = Bgra(5, 1920, 1080);
    for (auto _ : state) {
        effect.RenderStep(out, incoming, 0.4f);
        benchmark::DoNotOptimize(out->m_pData);
    }
}
BENCHMARK(BM_DissolveStep)->ArgName("variant")->DenseRange(0, 7)->Unit(benchmark::kMillisecond);

void BM_ComposePreview(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    ZVPVMFilter pvm("PVM", 5, width, height, 25, 4, ZVPVMFilter::Threads::Manual);
    pvm.SetName("PVM", 0x7c);
    pvm.Start();
    LastFrame sink;
    pvm.AddNext(&sink);
    ZvFrameHolder camera = I420(2, 1920, 1080);
    pvm.InputData(camera);
    for (auto _ : state) {
        pvm.ClockStep();
        pvm.SendStep();
        benchmark::DoNotOptimize(sink.last->m_pData);
    }
    state.SetItemsProcessed(state.iterations());
    pvm.Stop();
}
BENCHMARK(BM_ComposePreview)
    ->ArgNames({"w", "h"})
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Unit(benchmark::kMillisecond);

ZvPIPPicture LayoutPicture(int role, int channel, float x, float y, float xsize, float ysize)
{
    ZvPIPPicture p;
    p.role = role;
    p.channel = channel;
    p.x = x;
    p.y = y;
    p.xsize = xsize;
    p.ysize = ysize;
    return p;
}

void BM_ComposeLayout(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = int(state.range(1));
    const int pictures = int(state.range(2));
    ZvMainConfiguration cfg;
    cfg.m_iPGMIndex = 1;
    cfg.m_pipOnProgramme = true;
    {
        std::lock_guard<std::mutex> lock(cfg.m_pipLock);
        if (pictures == 4)
            cfg.m_pipModels = {{LayoutPicture(4, 1, 0, 0, 1, 1), LayoutPicture(1, 2, 0, 0.35f, 0.3f, 0.3f),
                                LayoutPicture(2, 3, 0.35f, 0.35f, 0.3f, 0.3f),
                                LayoutPicture(3, 4, 0.7f, 0.35f, 0.3f, 0.3f)}};
        else
            cfg.m_pipModels = {{LayoutPicture(3, 1, 0, 0, 1, 1), LayoutPicture(1, 2, 0.04f, 0.28f, 0.44f, 0.44f),
                                LayoutPicture(2, 3, 0.52f, 0.28f, 0.44f, 0.44f)}};
    }
    cfg.m_publishedModelIndex = 0;
    ZVPIPFilter pip("PIP", 10, width, height, 25, 4, ZVPIPFilter::Threads::Manual);
    pip.SetName("PIP", 0x7d);
    pip.Start();
    pip.slotPIPValueChange(1);
    LastFrame sink;
    pip.AddNext(&sink);
    for (int64_t channel = 1; channel <= 4; ++channel) {
        ZvFrameHolder camera = I420(channel, 1920, 1080);
        pip.InputData(camera);
    }
    for (auto _ : state) {
        pip.ClockStep();
        pip.SendStep();
        benchmark::DoNotOptimize(sink.last->m_pData);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(pictures == 4 ? "4-picture layout (background drawn)" : "3-picture layout (2 small pictures drawn)");
    pip.Stop();
}
BENCHMARK(BM_ComposeLayout)
    ->ArgNames({"w", "h", "pictures"})
    ->Args({1280, 720, 4})
    ->Args({1920, 1080, 4})
    ->Args({1280, 720, 3})
    ->Args({1920, 1080, 3})
    ->Unit(benchmark::kMillisecond);

void BM_GeometricStep(benchmark::State& state)
{
    ZvEffectParam param;
    param.type = int32_t(state.range(0));
    param.wipeVariant = param.slideVariant = param.stretchVariant = int32_t(state.range(1));
    ZvEffectHolder holder;
    holder.SetEffect(param);
    ZvFrameHolder out = Bgra(0, 1920, 1080);
    ZvFrameHolder incoming = Bgra(5, 1920, 1080);
    for (auto _ : state) {
        holder.Render(out, incoming, 0.4f);
        benchmark::DoNotOptimize(out->m_pData);
    }
    const char* family = param.type == ZvEffectParam::kWipe ? "wipe" : param.type == ZvEffectParam::kSlide ? "slide" : "stretch";
    state.SetLabel(family);
}
BENCHMARK(BM_GeometricStep)
    ->ArgNames({"type", "variant"})
    ->ArgsProduct({{ZvEffectParam::kStretch, ZvEffectParam::kSlide, ZvEffectParam::kWipe}, {0, 4, 6}})
    ->Unit(benchmark::kMillisecond);

} // namespace

ZV_QT_BENCHMARK_MAIN()
