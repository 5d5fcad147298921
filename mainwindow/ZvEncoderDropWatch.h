#pragma once
// ZvEncoderDropWatch: the notices of pictures the encoders drop (ZvEncoderFilter::DroppedPictures,
// which only rises). Fed the count and the time on every status tick, as the CPU indicator is
// fed the load, it says when an episode of drops begins and, once no picture has been dropped
// for kQuietMs, that it is over with how many pictures it lost; one notice each, however many
// pictures go in between. The first reading is only taken as the start: pictures dropped before
// the window watched are not told.
//
// Thread safety: plain value; GUI thread.
#include <QString>
#include <QStringList>

#include <cstdint>

class ZvEncoderDropWatch {
public:
    // An episode is over after this long without a dropped picture.
    static constexpr int64_t kQuietMs = 5000;

    // The notices for this reading, in order (empty when nothing changes).
    QStringList Update(uint64_t dropped, int64_t nowMs);
    bool InEpisode() const { return m_inEpisode; }

private:
    bool m_started = false;
    uint64_t m_last = 0;          // the count at the last reading
    bool m_inEpisode = false;
    uint64_t m_episodeDrops = 0;  // pictures dropped in the episode so far
    int64_t m_lastDropMs = 0;     // the reading that saw the episode's last drop
};
