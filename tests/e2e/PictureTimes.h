#pragma once
// The picture times of a recorded or pushed file, read back with ffprobe, and the check that they
// keep the programme's cadence.
#include <QString>

#include <gtest/gtest.h>

#include <vector>

namespace zve2e {

// The times (s) of the file's video packets, in order (no B pictures: decoding order).
std::vector<double> PictureTimes(const QString& file);

// Every step from one picture to the next is `stepMs` (within the 1 ms a container may round
// to); the failure names the first steps that are not.
::testing::AssertionResult EveryStepIs(const std::vector<double>& times, int stepMs);

} // namespace zve2e
