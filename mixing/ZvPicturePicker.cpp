#include "mixing/ZvPicturePicker.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A stamp further than this from the picture's arrival is not a reading of the console's clock
// (a media time): the arrival stands for it.
constexpr int32_t kStampReachMs = 1000;

} // namespace

ZvPicturePicker::ZvPicturePicker(double periodMs, double centreMs, size_t kept, Late late)
    : m_period(periodMs > 0.0 ? periodMs : 40.0), m_centre(std::max(0.0, centreMs)), m_kept(std::max<size_t>(2, kept)),
      m_late(late)
{
}

void ZvPicturePicker::Add(const ZvFrameHolder& picture, uint32_t arrival)
{
    if (!picture)
        return;
    uint32_t stamp = picture->m_uiTimestamp;
    if (std::abs(int32_t(arrival - stamp)) > kStampReachMs)
        stamp = arrival;
    if (!m_pictures.empty() && (int32_t(stamp - m_pictures.back().stamp) < 0 ||
                                picture->m_llChannel != m_pictures.back().picture->m_llChannel)) {
        // Another source, or the source's time line went back (a new one started): what came
        // before is not its past.
        Clear();
    }
    if (!m_pictures.empty()) {
        m_steps.push_back({int32_t(stamp - m_pictures.back().stamp), arrival});
        if (m_steps.size() > 2 * kSteps)
            m_steps.pop_front();
    }
    m_pictures.push_back({picture, stamp, arrival});
    while (m_pictures.size() > m_kept ||
           (m_pictures.size() > 1 && int32_t(stamp - m_pictures.front().stamp) > kKeptMs))
        m_pictures.pop_front();
}

ZvFrameHolder ZvPicturePicker::Latest() const
{
    return m_pictures.empty() ? ZvFrameHolder() : m_pictures.back().picture;
}

ZvFrameHolder ZvPicturePicker::Shown(uint32_t tick, bool atDueTime)
{
    if (!atDueTime)
        return Latest();
    if (ZvFrameHolder picture = Pick(tick))
        return picture;
    // None had come by the tick's time: the tick was made late (its clock was held up, as at
    // start-up while the outputs open) and all that is here came after it. Only a picture old
    // enough for the tick's time is shown: a newer one would go out ahead of its sound, and the
    // ticks after would go back to older ones.
    const int index = CaughtUp(tick);
    return index < 0 ? ZvFrameHolder() : Picked(size_t(index));
}

int ZvPicturePicker::CaughtUp(uint32_t tick) const
{
    const double youngest = m_centre - SourcePeriod(tick) / 2;
    int best = -1;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const Kept& kept = m_pictures[i];
        if (m_picked && int32_t(kept.stamp - m_pickedStamp) < 0)
            continue;
        if (AgeAt(tick, kept.stamp) >= youngest)
            best = int(i);
    }
    return best;
}

void ZvPicturePicker::Restart()
{
    m_locked = false;
    m_waiting = false;
    m_comfortTicks = 0;
    m_picked = false;
}

void ZvPicturePicker::Clear()
{
    m_pictures.clear();
    m_steps.clear();
    Restart();
}

double ZvPicturePicker::SourcePeriod(uint32_t tick) const
{
    // Only what had come by the tick counts: a tick made late decides as it would have on time.
    std::vector<int32_t> steps;
    for (auto step = m_steps.rbegin(); step != m_steps.rend() && steps.size() < kSteps; ++step)
        if (int32_t(step->arrival - tick) <= 0)
            steps.push_back(step->ms);
    if (steps.empty())
        return m_period;
    std::nth_element(steps.begin(), steps.begin() + long(steps.size() / 2), steps.end());
    const int32_t median = steps[steps.size() / 2];
    return median > 0 ? double(median) : m_period;
}

int ZvPicturePicker::Nearest(uint32_t tick, double age) const
{
    int best = -1;
    double bestDistance = 0.0;
    for (size_t i = 0; i < m_pictures.size(); ++i) {
        const Kept& kept = m_pictures[i];
        if (int32_t(kept.arrival - tick) > 0)
            break;  // came after the tick's time (and so did every later one)
        if (m_picked && int32_t(kept.stamp - m_pickedStamp) < 0)
            continue;  // older than what was shown: never back
        const double distance = std::fabs(AgeAt(tick, kept.stamp) - age);
        // Strictly nearer only: of two as near, the older, so that a tie does not skip ahead.
        if (best < 0 || distance < bestDistance) {
            best = int(i);
            bestDistance = distance;
        }
    }
    return best;
}

ZvFrameHolder ZvPicturePicker::Pick(uint32_t tick)
{
    if (m_late == Late::LeaveOut) {
        // Always the age of the centre: what is shown never falls behind its sound.
        const int index = Nearest(tick, m_centre);
        return index < 0 ? ZvFrameHolder() : Picked(size_t(index));
    }
    if (!m_locked) {
        const int first = Nearest(tick, m_centre);
        if (first < 0)
            return {};
        // A source that has just started has only its newest pictures here: one much younger than
        // the centre would go out ahead of its sound, and the ticks would aim at an age where the
        // least release jitter makes them miss. It waits for a later tick, as long as the centre
        // at most (a source that stamps each picture as it sends it many times a tick never has
        // an older one).
        const double age = AgeAt(tick, m_pictures[size_t(first)].stamp);
        if (age < m_centre - SourcePeriod(tick) * kYoungReach) {
            if (!m_waiting) {
                m_waiting = true;
                m_waitingSince = tick;
            }
            if (AgeAt(tick, m_waitingSince) < m_centre)
                return {};
        }
        m_waiting = false;
        m_locked = true;
        m_comfortTicks = 0;
        m_lockedAge = age;
        return Picked(size_t(first));
    }
    const int index = Nearest(tick, m_lockedAge);
    if (index < 0)
        return {};
    const double age = AgeAt(tick, m_pictures[size_t(index)].stamp);
    const double sourcePeriod = SourcePeriod(tick);
    if (age > m_lockedAge + sourcePeriod / 2) {
        // The picture of this tick has not come yet: the one before stands in, and the ticks go on
        // one picture behind, so that the late one is shown next instead of being skipped.
        m_lockedAge = age;
        m_comfortTicks = 0;
    } else {
        m_lockedAge += (age - m_lockedAge) * kFollow;
    }
    CountComfort(tick, sourcePeriod);
    if (m_lockedAge > m_centre + m_period / 2 && m_comfortTicks >= kComfortTicks) {
        // Behind, and the newer pictures come in good time: the next tick aims one newer.
        m_lockedAge -= sourcePeriod;
        m_comfortTicks = 0;
    }
    if (m_lockedAge > m_centre + kRelockMs)
        m_locked = false;  // a stall: the next tick locks on the centre again
    return Picked(size_t(index));
}

void ZvPicturePicker::CountComfort(uint32_t tick, double sourcePeriod)
{
    // A picture at least half a source period newer than the locked age that had come well before
    // the tick: aimed one newer, this tick would have found its picture in good time. (Not only the
    // newest: a source released just before the ticks has its newest picture come just in time.)
    bool comfortable = false;
    for (const Kept& kept : m_pictures) {
        if (int32_t(kept.arrival - tick) > 0)
            break;
        if (int32_t(tick - kept.arrival) >= kComfortMs && AgeAt(tick, kept.stamp) <= m_lockedAge - sourcePeriod / 2)
            comfortable = true;
    }
    m_comfortTicks = comfortable ? m_comfortTicks + 1 : 0;
}

ZvFrameHolder ZvPicturePicker::Picked(size_t index)
{
    m_picked = true;
    m_pickedStamp = m_pictures[index].stamp;
    // Ticks never go back: the older pictures can never be shown.
    m_pictures.erase(m_pictures.begin(), m_pictures.begin() + long(index));
    return m_pictures.front().picture;
}
