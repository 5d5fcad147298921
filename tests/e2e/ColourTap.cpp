/*
 * Reduces each passing video picture to its middle colour in a mutex-guarded queue, which the
 * test's thread empties and polls until enough new pictures have come in.
 */
#include "tests/e2e/ColourTap.h"

#include "tests/support/WaitFor.h"

namespace zve2e {

int ColourTap::InputData(ZvFrameHolder& frame)
{
    if (!frame || frame->m_iMediaType != ZV_MEDIA_VIDEO || !frame->m_pData || frame->m_iWidth < 16)
        return 0;
    const Rgb c = MiddleColour(*frame);
    std::lock_guard<std::mutex> lock(m_mutex);
    m_colours.push_back(c);
    if (m_colours.size() > kKept)
        m_colours.pop_front();
    return 0;
}

QString ColourTap::Next(int pictures)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_colours.clear();
    }
    // The mutex is free between polls so that InputData can add pictures. A count above kKept is
    // never reached, and a timeout gives a shorter string.
    zvtest::WaitFor(
        [&] {
            std::lock_guard<std::mutex> lock(m_mutex);
            return int(m_colours.size()) >= pictures;
        },
        m_waitMs);
    // More may have come in since the wait ended: only the first `pictures` are asked for.
    QString out;
    for (const Rgb& c : Colours()) {
        if (out.size() == pictures)
            break;
        out += QChar(Shows(c));
    }
    return out;
}

std::vector<Rgb> ColourTap::Colours()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return {m_colours.begin(), m_colours.end()};
}

bool ColourTap::Until(char what)
{
    // Each poll drops the kept colours first, so one seen earlier cannot match.
    return zvtest::WaitFor([&] { return Next(1) == QString(QChar(what)); }, m_waitMs);
}

Rgb ColourTap::Settled(int pictures)
{
    Next(pictures);
    const auto all = Colours();
    // With no picture before the timeout, a default Rgb comes back.
    return all.empty() ? Rgb{} : all.back();
}

} // namespace zve2e
