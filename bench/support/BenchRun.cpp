/*
 * Wraps Qt, system and child-process calls so that a benchmark can set up, pace and measure its
 * run.
 */
#include "bench/support/BenchRun.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>
#include <QtGlobal>

#include <sys/resource.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace zvbench {

// Call this before the application object is constructed: Qt reads the variable while it starts
// up.
void PreferOffscreen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
}

void RunFor(int ms)
{
    QEventLoop loop;
    // The default coarse timer may be off by about 5 percent, which would change the measured
    // time.
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

double LoadAverage()
{
    double load[1] = {0};
    return getloadavg(load, 1) == 1 ? load[0] : std::nan("");
}

double CpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec) + u.ru_utime.tv_usec / 1e6 + double(u.ru_stime.tv_sec) +
           u.ru_stime.tv_usec / 1e6;
}

void MakeWithFfmpeg(const QStringList& args)
{
    QProcess ffmpeg;
    ffmpeg.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    ffmpeg.start(QStringLiteral("ffmpeg"), args);
    // The wait lasts at most ten minutes and also fails when ffmpeg cannot be started. An exit
    // code means something only after a normal exit.
    if (!ffmpeg.waitForFinished(600000) || ffmpeg.exitStatus() != QProcess::NormalExit || ffmpeg.exitCode() != 0) {
        std::fprintf(stderr, "ffmpeg could not make the input file\n");
        std::exit(1);
    }
}

} // namespace zvbench
