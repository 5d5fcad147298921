#pragma once
// What the benchmark programs that run the production graph in real time share: turning the Qt
// event loop while the graph runs, the machine's load and the process's CPU time, and making their
// input files with the ffmpeg tool. Main thread only.
#include <QStringList>

namespace zvbench {

// Qt's platform "offscreen" unless the environment names one: the runs need no display.
void PreferOffscreen();

// Turns the Qt event loop for `ms` (queued event-bus calls and the players' timers run).
void RunFor(int ms);

// The machine's load average over the last minute; NaN when it cannot be read.
double LoadAverage();

// CPU seconds (user and system) this process has used so far.
double CpuSeconds();

// Runs the ffmpeg tool with `args` (its errors go to the standard error); a run that fails ends
// the program with exit code 1: there is nothing to measure without the input file.
void MakeWithFfmpeg(const QStringList& args);

} // namespace zvbench
