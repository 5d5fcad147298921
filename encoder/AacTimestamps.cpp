#include "encoder/AacTimestamps.h"

#include "core/ZvLogging.h"

#include <algorithm>
#include <cstdlib>

namespace {
constexpr int64_t kUnitSamplesTimes1000 = 1024 * 1000;

// Re-anchors forward by the least lateness of a full window when the whole window was late.
void FollowLostSound(ZvTimestampGenerator& generator, AacInputLateness& lateness, int64_t lateMs, int units,
                     int64_t sampleRate)
{
    lateness.leastMs = std::min(lateness.leastMs, lateMs);
    lateness.units += units;
    if (lateness.units < kAacGapWindowUnits)
        return;
    if (lateness.leastMs >= kAacGapMs) {
        // At most once a window, and only after a loss: not a line per unit.
        ZVLOG_INFO("AAC time stamps moved %lld ms later: sound was lost before the encoder",
                   static_cast<long long>(lateness.leastMs));
        generator.Init(generator.Get() + lateness.leastMs, sampleRate);
    }
    lateness = AacInputLateness{};
}
} // namespace

void StampAacUnits(ZvTimestampGenerator& generator, EncodedAudioFrameList& units, int64_t inputTimestamp,
                   int64_t inputPosition, int64_t sampleRate, int64_t reanchorMs, AacInputLateness& lateness)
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
        const int64_t lateMs = reference - generator.Get();
        if (std::llabs(lateMs) > reanchorMs) {
            generator.Init(reference, sampleRate);
            lateness = AacInputLateness{};
        } else {
            FollowLostSound(generator, lateness, lateMs, int(units.size()), sampleRate);
        }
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
