#include "mainwindow/ZVCorvantaOutputState.h"

#include "config/ZvMainConfiguration.h"
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/ZvPhysicalAudioDeviceFilter.h"
#include "output/ZvAACFilter.h"
#include "output/ZvAuidoRendererCategoryFilter.h"
#include "output/DecklinkWorkThread.h"
#include "output/ZvDeckLinkOutputFilter.h"
#include "output/ZvGraphicsCardFilter.h"
#include "output/ZvMp3Filter.h"
#include "output/ZvRecOutFilter.h"
#include "output/ZvRtmpOutputFilter.h"

namespace {

template <typename T> void Dispose(T*& filter)
{
    if (!filter)
        return;
    ZvTotalFilterMap::GetInstance()->UnlinkFromAll(filter);
    filter->Stop();
    delete filter;
    filter = nullptr;
}

void Release(CZvEncoderInterface*& encoder, ZvFilter* output)
{
    if (!encoder)
        return;
    if (output)
        encoder->RemoveOutput(output);
    if (ZvMainConfiguration* registry = main_configuration()) {
        registry->ReleaseEncoder(encoder);
        if (registry->GetRefCount(encoder) < 1) {
            ZvTotalFilterMap::GetInstance()->UnlinkFromAll(encoder->GetFilter());
            encoder->Stop();
        }
    }
    encoder = nullptr;
}

} // namespace

ZVCorvantaOutputState::~ZVCorvantaOutputState()
{
    for (ZvOutputLine& line : lines) {
        Release(line.mp4Encoder, line.mp4Output);
        Release(line.pushEncoder, line.pushOutput);
        Dispose(line.mp4Output);
        Dispose(line.pushOutput);
    }
    Dispose(aac);
    Dispose(mp3);
    Dispose(deviceCapture);
    Dispose(soundCard);
    Dispose(deckLink);
    Dispose(display);
}
