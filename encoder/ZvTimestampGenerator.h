#pragma once
// Millisecond time stamps for AAC access units that advance by exact sample counts rather than
// following the jitter of the input blocks: base + accumulated / divisor. The callers add
// samples × 1000 per access unit and divide by the sample rate.
//
// Thread safety: none; each encoder's audio path owns one.
#include <cstdint>

class ZvTimestampGenerator {
public:
    // Anchors at `base` ms; `divisor` units make one millisecond step.
    void Init(int64_t base, int64_t divisor);
    void Advance(int64_t units) { m_llAccumulated += units; }
    // base + accumulated / divisor, or -1 before Init and after Reset.
    int64_t Get() const;
    void Reset() { m_bValid = false; }
    bool IsValid() const { return m_bValid; }

private:
    int64_t m_llBase = 0;
    int64_t m_llAccumulated = 0;
    int64_t m_llDivisor = 1;
    bool m_bValid = false;
};
