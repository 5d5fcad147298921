// Cost of the titles overlay per programme picture at 1080p: one page of 1, 5 or 20 text layers,
// each with a running animation (fly-ins, fades, a still one), drawn onto the bus picture as the
// programme mixer does for every composed frame (ProcessFrame). The page clock advances 40 ms per
// call, so the animations run through their whole course and wrap while they are measured.
#include "cg/CGBinaryJson.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZvCGProcessFilter.h"
#include "core/ZvIniConfig.h"
#include "platform/ZvFontSubstitutions.h"
#include "ui/cg/ZvCGWindowFactory.h"

#include <QApplication>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QUuid>

#include <benchmark/benchmark.h>

#include <cstring>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

QJsonObject Layer(int i)
{
    static const int types[] = {101, 109, 103, 110, 102, 0, 104, 105};
    const QJsonObject cartoon{{"cartoonindex", "1"}, {"duration", "2"}, {"delaytime", "0"}, {"repeat", "0"},
                              {"effecttype", QString::number(types[i % 8])}, {"effectargs", QJsonObject()},
                              {"preview", true}, {"isdetach", false}};
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", "t"}, {"Layer_Index", i + 1}, {"type", 2},
                                {"x", 60 + (i % 4) * 440}, {"y", 40 + (i / 4) * 200}, {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"colour", "#ffffff"}, {"zt", "宋体"}, {"bondsize", 40}, {"alignment", 132},
                                    {"Word", QStringLiteral("标题 %1\nTitle line").arg(i + 1)},
                                    {"direction", true}}},
        {"CartoonArray", QJsonArray{cartoon}}};
}

void BM_OverlayPerFrame(benchmark::State& state)
{
    const int layers = int(state.range(0));
    ZvCGProcessFilter overlay(QStringLiteral("PGM"), kWidth, kHeight, 4, 25, true, false, 19999);
    QJsonArray list;
    for (int i = 0; i < layers; ++i)
        list.append(Layer(i));
    overlay.SlotsPGMCG(CGBinaryJsonFromObject(QJsonObject{{"CG_Name", "bench"}, {"LayerS", list}}),
                       QUuid::createUuid());
    while (overlay.GetPages().isEmpty())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);

    ZvFrameHolder frame = CreateFrameHolder();
    frame->m_iMediaType = ZV_MEDIA_VIDEO;
    frame->m_iPictureKind = ZV_PICTURE_RGB32;
    frame->m_iWidth = kWidth;
    frame->m_iHeight = kHeight;
    frame->AllocData(kWidth * kHeight * 4);
    std::memset(frame->m_pData, 0x40, size_t(frame->m_iLength));
    for (auto _ : state) {
        if (overlay.HasPendingData())
            overlay.ProcessFrame(frame);
        benchmark::DoNotOptimize(frame->m_pData[0]);
    }
    overlay.SlotsSignalClearAllCG();
    QCoreApplication::processEvents();
}

} // namespace

BENCHMARK(BM_OverlayPerFrame)->ArgName("layers")->Arg(1)->Arg(5)->Arg(20)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ZvFontSubstitutions::Install();
    ZvCGWindowFactory::Register();  // pages on air draw through their item windows, as in the console
    QTemporaryDir folder;
    SetExeDirectoryForTesting(folder.path().toStdString());
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
