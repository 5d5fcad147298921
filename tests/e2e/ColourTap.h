#pragma once
// ColourTap: a filter hooked after a point of the graph that keeps the colours of the latest
// pictures passing it, for a test to wait for and read what they show (see PictureColour.h).
//
// Pictures arrive on the delivering thread; Next, Until, Colours and Settled are called on the
// test's thread and wait for new pictures (up to the wait time given at construction).
#include "framework/ZvFilter.h"
#include "tests/e2e/PictureColour.h"

#include <QString>

#include <deque>
#include <mutex>
#include <vector>

namespace zve2e {

class ColourTap : public ZvFilter
{
public:
    explicit ColourTap(int waitMs) : m_waitMs(waitMs) {}

    int InputData(ZvFrameHolder& frame) override;

    // Forgets what was seen and waits for `pictures` new ones: what they show, oldest first.
    QString Next(int pictures);
    // The colours kept, oldest first.
    std::vector<Rgb> Colours();
    // Waits until a new picture shows `what`.
    bool Until(char what);
    // The latest picture's colour after `pictures` new ones.
    Rgb Settled(int pictures);

private:
    static constexpr size_t kKept = 400;

    const int m_waitMs;
    std::mutex m_mutex;
    std::deque<Rgb> m_colours;
};

} // namespace zve2e
