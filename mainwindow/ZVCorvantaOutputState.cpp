/*
 * Ends the encoded outputs of the lines, and disposes of the remaining filters when the state is
 * destroyed. EndEncodedOutputs makes three passes: give back the encoder shares, stop or drain
 * each distinct encoder, then detach and delete the outputs. The order matters, as the second pass
 * decides by the counts the first leaves.
 */
#include "mainwindow/ZVCorvantaOutputState.h"

#include "config/ZvMainConfiguration.h"
#include "core/ZvLogging.h"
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

#include <QThread>

#include <algorithm>

namespace {

// Unlinking comes first so that nothing feeds a stopped filter. The reference nulls the caller's
// own pointer, so a repeated call does nothing.
template <typename T> void Dispose(T*& filter)
{
    if (!filter)
        return;
    ZvTotalFilterMap::GetInstance()->UnlinkFromAll(filter);
    filter->Stop();
    delete filter;
    filter = nullptr;
}

// Cuts `f` off whatever feeds it (the programme player or the delay's output).
void StopFeeding(ZvFilter* f)
{
    ZvTotalFilterMap::GetInstance()->UnlinkFromAll(f);
}

// Waits up to 2 s until `encoder` has handed over everything it was fed.
void Drain(CZvEncoderInterface* encoder)
{
    encoder->SetDrain(true);
    int polls = 0;
    while (!encoder->IsDrained()) {
        // 200 waits of 10 ms make the 2 s, during which the calling thread is blocked.
        if (++polls > 200) {
            ZVLOG_WARNING("wait mp4 timeout and the time is:2 s");
            break;
        }
        QThread::msleep(10);
    }
    encoder->SetDrain(false);
}

} // namespace

void EndEncodedOutputs(std::vector<ZvOutputLine>& lines, bool mp4)
{
    ZvMainConfiguration* registry = main_configuration();
    std::vector<CZvEncoderInterface*> encoders;  // each once, though lines may share one
    for (ZvOutputLine& line : lines) {
        CZvEncoderInterface* encoder = mp4 ? line.mp4Encoder : line.pushEncoder;
        if (!encoder)
            continue;
        if (registry)
            registry->ReleaseEncoder(encoder);
        if (std::find(encoders.begin(), encoders.end(), encoder) == encoders.end())
            encoders.push_back(encoder);
    }
    for (CZvEncoderInterface* encoder : encoders) {
        // Without a registry there are no counts, so every encoder is stopped. If two MP4 lines
        // and one push share an encoder, 3 - 2 leaves 1 share: it drains and runs on for the push.
        if (!registry || registry->GetRefCount(encoder) < 1) {
            StopFeeding(encoder->GetFilter());
            encoder->Stop();
        } else {
            Drain(encoder);
        }
    }
    for (ZvOutputLine& line : lines) {
        CZvEncoderInterface*& encoder = mp4 ? line.mp4Encoder : line.pushEncoder;
        ZvFilter* output = mp4 ? static_cast<ZvFilter*>(line.mp4Output) : static_cast<ZvFilter*>(line.pushOutput);
        // A drained encoder runs on, so it must let go of the output before that is deleted.
        if (encoder && output)
            encoder->RemoveOutput(output);
        encoder = nullptr;
        if (mp4)
            Dispose(line.mp4Output);
        else
            Dispose(line.pushOutput);
    }
}

ZVCorvantaOutputState::~ZVCorvantaOutputState()
{
    // An encoder shared by both kinds drains in the first call and can stop in the second.
    EndEncodedOutputs(lines, true);
    EndEncodedOutputs(lines, false);
    Dispose(aac);
    Dispose(mp3);
    Dispose(deviceCapture);
    Dispose(soundCard);
    Dispose(deckLink);
    Dispose(display);
}
