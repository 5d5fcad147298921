#include "encoder/AacTimestamps.h"

#include "core/ZvLogging.h"

#include <algorithm>

namespace {
constexpr int64_t kUnitSamplesTimes1000 = 1024 * 1000;

// Moves the count `ms` later and starts both windows again.
void MoveOn(ZvTimestampGenerator& generator, AacInputLateness& lateness, int64_t ms, int64_t sampleRate,
            const char* why)
{
    // At most once a window, and only after a loss or a jump: not a line per unit.
    ZVLOG_INFO("AAC time stamps moved %lld ms later: %s", static_cast<long long>(ms), why);
    generator.Init(generator.Get() + ms, sampleRate);
    lateness = AacInputLateness{};
}

// The input's time line jumped: late past the threshold, steadily, for a short window.
bool FollowJump(ZvTimestampGenerator& generator, AacInputLateness& lateness, int64_t lateMs, int units,
                int64_t sampleRate, int64_t reanchorMs)
{
    if (lateMs <= reanchorMs) {
        lateness.jumpLeastMs = std::numeric_limits<int64_t>::max();
        lateness.jumpMostMs = std::numeric_limits<int64_t>::min();
        lateness.jumpUnits = 0;
        return false;
    }
    lateness.jumpLeastMs = std::min(lateness.jumpLeastMs, lateMs);
    lateness.jumpMostMs = std::max(lateness.jumpMostMs, lateMs);
    lateness.jumpUnits += units;
    if (lateness.jumpUnits < kAacJumpWindowUnits)
        return false;
    const int64_t unitMs = (kUnitSamplesTimes1000 + sampleRate - 1) / sampleRate;
    if (lateness.jumpMostMs - lateness.jumpLeastMs > unitMs) {
        // Catching up (a stall's bunched blocks), not a new time line: watch the next window.
        lateness.jumpLeastMs = std::numeric_limits<int64_t>::max();
        lateness.jumpMostMs = std::numeric_limits<int64_t>::min();
        lateness.jumpUnits = 0;
        return false;
    }
    MoveOn(generator, lateness, lateness.jumpLeastMs, sampleRate, "the input's time line jumped");
    return true;
}

// Sound lost upstream: the whole of a long window late by kAacGapMs or more.
void FollowLostSound(ZvTimestampGenerator& generator, AacInputLateness& lateness, int64_t lateMs, int units,
                     int64_t sampleRate)
{
    lateness.leastMs = std::min(lateness.leastMs, lateMs);
    lateness.units += units;
    if (lateness.units < kAacGapWindowUnits)
        return;
    if (lateness.leastMs >= kAacGapMs) {
        MoveOn(generator, lateness, lateness.leastMs, sampleRate, "sound was lost before the encoder");
        return;
    }
    lateness.leastMs = std::numeric_limits<int64_t>::max();
    lateness.units = 0;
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
        const int count = int(units.size());
        if (!FollowJump(generator, lateness, lateMs, count, rate, reanchorMs))
            FollowLostSound(generator, lateness, lateMs, count, rate);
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
