/*
 * Reads the video packet times of a file through ffprobe into an ascending list, and checks such a
 * list for an even step, gathering the uneven steps into one test failure.
 */
#include "tests/e2e/PictureTimes.h"

#include "tests/support/FfprobeReader.h"

#include <algorithm>
#include <cmath>

namespace zve2e {

std::vector<double> PictureTimes(const QString& file)
{
    zvtest::FfprobeReader::Options o;
    o.packets = true;
    const zvtest::FfprobeReader probe(file, o);
    std::vector<double> times;
    for (const auto& packet : probe.Packets(QStringLiteral("video")))
        times.push_back(packet.pts);
    std::sort(times.begin(), times.end());
    return times;
}

::testing::AssertionResult EveryStepIs(const std::vector<double>& times, int stepMs)
{
    ::testing::AssertionResult result = ::testing::AssertionSuccess();
    int off = 0;
    // With fewer than two times there is no step to check, so an empty list passes.
    for (size_t k = 1; k < times.size(); ++k) {
        const double step = (times[k] - times[k - 1]) * 1000.0;
        // For a step of 40 ms, 41 passes and 42 fails.
        if (std::abs(step - stepMs) <= 1.5)
            continue;
        // Set only once: a new failure would drop the text already streamed.
        if (off == 0)
            result = ::testing::AssertionFailure();
        // Counting goes on past the ten listed, for the total below.
        if (++off <= 10)
            result << "picture " << k << " at " << times[k] << " s came " << step << " ms after the one before; ";
    }
    if (off > 0)
        result << off << " steps of " << times.size() - 1 << " are not " << stepMs << " ms";
    return result;
}

} // namespace zve2e
