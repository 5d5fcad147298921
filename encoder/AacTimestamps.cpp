#include "encoder/AacTimestamps.h"

#include <cstdlib>

namespace {
constexpr int64_t kUnitSamplesTimes1000 = 1024 * 1000;
}

void StampAacUnits(ZvTimestampGenerator& generator, EncodedAudioFrameList& units, int64_t inputTimestamp,
                   int64_t inputPosition, int64_t sampleRate, int64_t reanchorMs)
{
    if (units.empty())
        return;
    // The time of the first unit's sound, as the input tells it.
    const int64_t rate = sampleRate > 0 ? sampleRate : 48000;
    const int64_t offsetSamples = units.front()->samplePosition - inputPosition;
    const int64_t reference = inputTimestamp + (offsetSamples * 1000 - (offsetSamples < 0 ? rate - 1 : 0)) / rate;
    if (!generator.IsValid()) {
        generator.Init(reference, sampleRate);
    } else {
        generator.Advance(kUnitSamplesTimes1000);
        if (std::llabs(reference - generator.Get()) > reanchorMs)
            generator.Init(reference, sampleRate);
    }
    bool first = true;
    for (auto& unit : units) {
        if (!first)
            generator.Advance(kUnitSamplesTimes1000);
        first = false;
        unit->timestamp = generator.Get();
    }
}

void StampAacTail(ZvTimestampGenerator& generator, EncodedAudioFrameList& units)
{
    if (!generator.IsValid())
        return;
    for (auto& unit : units) {
        generator.Advance(kUnitSamplesTimes1000);
        unit->timestamp = generator.Get();
    }
}
