#include "encoder/AacTimestamps.h"

#include <cstdlib>

namespace {
constexpr int64_t kUnitSamplesTimes1000 = 1024 * 1000;
}

void StampAacUnits(ZvTimestampGenerator& generator, EncodedAudioFrameList& units, int64_t inputTimestamp,
                   int64_t sampleRate, int64_t reanchorMs)
{
    if (units.empty())
        return;
    if (!generator.IsValid()) {
        generator.Init(inputTimestamp, sampleRate);
    } else {
        generator.Advance(kUnitSamplesTimes1000);
        if (std::llabs(inputTimestamp - generator.Get()) > reanchorMs)
            generator.Init(inputTimestamp, sampleRate);
    }
    bool first = true;
    for (auto& unit : units) {
        if (!first)
            generator.Advance(kUnitSamplesTimes1000);
        first = false;
        unit->timestamp = generator.Get();
    }
}
