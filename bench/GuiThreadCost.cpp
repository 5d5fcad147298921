// What the console's GUI thread costs while the operator watches: the real main window shown on a
// private X server (Xvfb, 1920 x 1080 by default), four channels playing a file made with the
// ffmpeg tool, channel 1 on programme and channel 2 on preview, at the project's frame rate. After
// a warm-up it measures for a chosen time and prints one JSON line:
//
//   gui_thread_cpu_pct         CPU time (user + system) of the GUI thread, % of one core
//   process_cpu_pct            CPU time of the whole process, % of one core
//   pictures_per_s_programme / _preview / _channels   pictures handed to those monitors, per
//                              second (the channels' figure is their mean)
//   paints_per_picture_programme / _preview / _channels_max   paint events each monitor got per
//                              picture it was given (the channels' figure is the largest of the four)
//   load_average               the machine's one-minute load at the end of the window
//
// The CPU figures come from /proc/self/task/<tid>/stat and /proc/self/stat, read at both ends of
// the window; on a shared machine they stay meaningful where wall time would not. The threads that
// used the most CPU in the window are listed on the standard error.
//
// Usage:
//   bench_GuiThreadCost [--channels N] [--size WxH] [--fps F] [--seconds S] [--warmup S]
//                       [--screen WxH] [--input FILE] [--no-sound] [--events]
// Without --input a test-pattern file with a tone (long enough for the run) is made and played by
// every channel. The sound goes to a private sound server (a PulseAudio null sink) unless
// --no-sound is given. --events lists on the standard error which events the GUI thread handled
// in the window, per kind and receiver (the counting costs GUI time of its own: its CPU figures
// are then not the console's).
//
// The program runs itself again as a child on the X server: the parent owns the server and the
// input file, the child is the console (a Qt application on the xcb platform) and measures itself.
#include "bench/support/BenchArguments.h"
#include "bench/support/BenchRun.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectData.h"
#include "encoder/ZvEncoderInterfaceBuilder.h"
#include "mainwindow/ZVCorvanta.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPVMChannel.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvFrameMemory.h"
#include "platform/ZvInstanceMutex.h"
#include "player/QD3DWidget.h"
#include "player/ZvPlayerQueue.h"
#include "shell/ZvUiEnvironment.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/XvfbServer.h"
#include "ui/channel/ZVChannel.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QHash>
#include <QScreen>

#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <map>
#include <vector>

namespace {

using zvbench::BenchArguments;
using zvbench::RunFor;

const char kChildFlag[] = "--console-child";

struct Options {
    int channels = 4;
    int width = 1280;
    int height = 720;
    int fps = 25;
    double seconds = 20;
    double warmup = 5;
    int screenWidth = 1920;
    int screenHeight = 1080;
    QString input;
    bool sound = true;
    bool events = false;
};

Options ParseOptions(const QStringList& args)
{
    Options o;
    BenchArguments table("bench_GuiThreadCost [--channels 1..4] [--size WxH] [--fps F] [--seconds S] "
                         "[--warmup S] [--screen WxH] [--input FILE] [--no-sound] [--events]");
    table.Int("--channels", &o.channels, 1, 4);
    table.Size("--size", &o.width, &o.height, 16);
    table.Int("--fps", &o.fps, 1, 60);
    table.Double("--seconds", &o.seconds, BenchArguments::Above(0));
    table.Double("--warmup", &o.warmup, BenchArguments::AtLeast(0));
    table.Size("--screen", &o.screenWidth, &o.screenHeight, 16);
    table.Text("--input", &o.input);
    table.Flag("--no-sound", &o.sound, false);
    table.Flag("--events", &o.events);
    table.Parse(args);
    return o;
}

QStringList OptionArguments(const Options& o)
{
    QStringList args{QStringLiteral("--channels"), QString::number(o.channels),
            QStringLiteral("--size"),     QStringLiteral("%1x%2").arg(o.width).arg(o.height),
            QStringLiteral("--fps"),      QString::number(o.fps),
            QStringLiteral("--seconds"),  QString::number(o.seconds),
            QStringLiteral("--warmup"),   QString::number(o.warmup),
            QStringLiteral("--screen"),   QStringLiteral("%1x%2").arg(o.screenWidth).arg(o.screenHeight),
            QStringLiteral("--input"),    o.input};
    if (o.events)
        args << QStringLiteral("--events");
    return args;
}

// ------------------------------------------------------------------------------------------
// CPU time from /proc
// ------------------------------------------------------------------------------------------

// utime + stime (fields 14 and 15) of a /proc stat file, in seconds; NaN when unreadable. The
// command name (field 2) may hold spaces: the fields are counted after its closing parenthesis.
double StatCpuSeconds(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nan("");
    const QByteArray line = file.readAll();
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return std::nan("");
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');  // fields 3 onwards
    if (fields.size() < 13)
        return std::nan("");
    const double ticks = double(sysconf(_SC_CLK_TCK));
    return (fields.at(11).toDouble() + fields.at(12).toDouble()) / ticks;
}

double ThreadCpuSeconds(long tid)
{
    return StatCpuSeconds(QStringLiteral("/proc/self/task/%1/stat").arg(tid));
}

double ProcessCpuSeconds()
{
    return StatCpuSeconds(QStringLiteral("/proc/self/stat"));
}

// Every thread's CPU seconds so far and its name.
struct ThreadTimes {
    std::map<long, double> seconds;
    std::map<long, QString> names;
};

ThreadTimes AllThreads()
{
    ThreadTimes t;
    const QStringList tids = QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& tid : tids) {
        const long id = tid.toLong();
        t.seconds[id] = ThreadCpuSeconds(id);
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(tid));
        if (comm.open(QIODevice::ReadOnly))
            t.names[id] = QString::fromUtf8(comm.readAll()).trimmed();
    }
    return t;
}

// The threads that used the most CPU between `before` and `after`, on the standard error.
void ListBusiestThreads(const ThreadTimes& before, const ThreadTimes& after, double wallSeconds)
{
    std::vector<std::pair<double, long>> used;
    for (const auto& [tid, seconds] : after.seconds) {
        const auto was = before.seconds.find(tid);
        used.push_back({seconds - (was == before.seconds.end() ? 0.0 : was->second), tid});
    }
    std::sort(used.rbegin(), used.rend());
    for (size_t i = 0; i < used.size() && i < 15; ++i) {
        const auto name = after.names.find(used[i].second);
        std::fprintf(stderr, "thread %-16s %6.1f %%\n",
                     name == after.names.end() ? "?" : qPrintable(name->second),
                     100.0 * used[i].first / wallSeconds);
    }
}

// ------------------------------------------------------------------------------------------
// Monitors
// ------------------------------------------------------------------------------------------

// Counts the paint events a monitor's surface receives; the pictures it was given come from its
// queue.
class PaintCounter : public QObject {
public:
    explicit PaintCounter(ZvPlayerQueue* queue) : m_queue(queue)
    {
        if (queue && queue->Widget())
            queue->Widget()->installEventFilter(this);
    }
    bool Valid() const { return m_queue && m_queue->Widget(); }
    uint64_t Paints() const { return m_paints; }
    uint64_t Pictures() const { return m_queue ? m_queue->PicturesGiven() : 0; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++m_paints;
        return QObject::eventFilter(watched, event);
    }

private:
    ZvPlayerQueue* m_queue;
    uint64_t m_paints = 0;
};

// Every event the application delivers, counted per kind and receiver class (object name too
// for paint events), for --events.
class EventCensus : public QObject {
public:
    void Start() { qApp->installEventFilter(this); }
    void Stop() { qApp->removeEventFilter(this); }
    void Print(double seconds) const
    {
        std::vector<std::pair<uint64_t, QString>> sorted;
        for (auto it = m_counts.begin(); it != m_counts.end(); ++it)
            sorted.push_back({it.value(), it.key()});
        std::sort(sorted.rbegin(), sorted.rend());
        for (size_t i = 0; i < sorted.size() && i < 40; ++i)
            std::fprintf(stderr, "event %8.1f/s %s\n", sorted[i].first / seconds, qPrintable(sorted[i].second));
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        QString key = QStringLiteral("%1 %2").arg(int(event->type())).arg(QLatin1String(watched->metaObject()->className()));
        if (event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)
            key += QLatin1Char(' ') + watched->objectName() + QLatin1Char('<') +
                   (watched->parent() ? watched->parent()->objectName() : QString()) + QLatin1Char('>');
        ++m_counts[key];
        return false;
    }

private:
    QHash<QString, uint64_t> m_counts;
};

struct MonitorFigures {
    double picturesPerSecond = 0;
    double paintsPerPicture = 0;
};

struct Snapshot {
    uint64_t paints = 0;
    uint64_t pictures = 0;
};

Snapshot Take(const PaintCounter& c)
{
    return {c.Paints(), c.Pictures()};
}

MonitorFigures Figures(const Snapshot& before, const Snapshot& after, double seconds)
{
    MonitorFigures f;
    const double pictures = double(after.pictures - before.pictures);
    f.picturesPerSecond = pictures / seconds;
    f.paintsPerPicture = pictures > 0 ? double(after.paints - before.paints) / pictures : std::nan("");
    return f;
}

ZvPlayerQueue* QueueOf(ZVPlayerFilter* player)
{
    return player ? player->PreviewQueue() : nullptr;
}

// ------------------------------------------------------------------------------------------
// The console (child)
// ------------------------------------------------------------------------------------------

int RunConsole(int argc, char** argv)
{
    platform::KeepFrameMemory();
    QApplication app(argc, argv);
    ZvUiEnvironment::Install();
    ZvEncoderInterfaceBuilder::Register();
    QStringList args = app.arguments();
    args.removeAll(QLatin1String(kChildFlag));
    const Options o = ParseOptions(args);
    InitLogging(argc, argv);

    zvtest::TempFolder program(QStringLiteral("zv-gui-bench"));
    SetExeDirectoryForTesting(program.Path().toStdString());
    ZVCorvanta::SetProcessExitForTesting([](int) {});
    ZvInstanceMutex mutex(QStringLiteral("ZvGuiThreadCostBench"));

    ZvProjectData project;
    project.InitNewProject(4, 2, o.width, o.height, o.fps);
    for (int i = 0; i < o.channels; ++i) {
        ZvChannelRoleEntry& slot = project.GetChannels()[i];
        slot.Type = 2;  // a file
        slot.VideoName = o.input;
        slot.VideoList = QStringList{o.input};
        slot.AudioList = slot.VideoList;
    }
    project.GetChannels()[0].SetRole(QStringLiteral("PGM"));
    if (o.channels > 1)
        project.GetChannels()[1].SetRole(QStringLiteral("PVM"));
    const QString path = program.FilePath(QStringLiteral("bench.xml"));
    if (!project.SaveProject(path)) {
        std::fprintf(stderr, "could not save the project\n");
        return 1;
    }

    const long guiTid = long(syscall(SYS_gettid));
    auto window = std::make_unique<ZVCorvanta>(&mutex, o.width, o.height, o.fps, path);
    window->hide();
    window->InitChannels();
    window->show();

    PaintCounter programme(QueueOf(window->m_pPGMChannel ? window->m_pPGMChannel->Player() : nullptr));
    PaintCounter preview(QueueOf(window->m_pPVMChannel ? window->m_pPVMChannel->Player() : nullptr));
    std::vector<std::unique_ptr<PaintCounter>> strips;
    for (int i = 0; i < o.channels && i < window->m_listChannels.size(); ++i)
        strips.push_back(std::make_unique<PaintCounter>(QueueOf(window->m_listChannels.at(i)->Player())));
    if (!programme.Valid() || !preview.Valid()) {
        std::fprintf(stderr, "the window has no programme or preview monitor\n");
        return 1;
    }

    // Warm up until the programme monitor has pictures, then for the warm-up time.
    for (int waited = 0; programme.Pictures() == 0; waited += 100) {
        if (waited > 60000) {
            std::fprintf(stderr, "no programme picture within 60 s\n");
            return 1;
        }
        RunFor(100);
    }
    RunFor(int(o.warmup * 1000));

    const Snapshot programme0 = Take(programme), preview0 = Take(preview);
    std::vector<Snapshot> strips0;
    for (const auto& s : strips)
        strips0.push_back(Take(*s));
    const ThreadTimes threads0 = AllThreads();
    const double gui0 = ThreadCpuSeconds(guiTid);
    const double process0 = ProcessCpuSeconds();
    EventCensus census;
    if (o.events)
        census.Start();
    const auto wall0 = std::chrono::steady_clock::now();
    RunFor(int(o.seconds * 1000));
    census.Stop();
    const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0).count();
    const double gui = ThreadCpuSeconds(guiTid) - gui0;
    const double process = ProcessCpuSeconds() - process0;
    const ThreadTimes threads1 = AllThreads();
    const double load = zvbench::LoadAverage();

    const MonitorFigures pgm = Figures(programme0, Take(programme), wall);
    const MonitorFigures pvw = Figures(preview0, Take(preview), wall);
    double stripPictures = 0, stripPaintsMax = 0;
    for (size_t i = 0; i < strips.size(); ++i) {
        const MonitorFigures f = Figures(strips0[i], Take(*strips[i]), wall);
        stripPictures += f.picturesPerSecond / double(strips.size());
        stripPaintsMax = std::max(stripPaintsMax, f.paintsPerPicture);
    }
    ListBusiestThreads(threads0, threads1, wall);
    if (o.events)
        census.Print(wall);

    const QSize screen = app.primaryScreen() ? app.primaryScreen()->size() : QSize();
    std::printf("{\"channels\":%d,\"width\":%d,\"height\":%d,\"fps\":%d,\"screen\":\"%dx%d\",\"window\":\"%dx%d\","
                "\"seconds\":%.2f,\"gui_thread_cpu_pct\":%.1f,\"process_cpu_pct\":%.1f,"
                "\"pictures_per_s_programme\":%.2f,\"pictures_per_s_preview\":%.2f,\"pictures_per_s_channels\":%.2f,"
                "\"paints_per_picture_programme\":%.3f,\"paints_per_picture_preview\":%.3f,"
                "\"paints_per_picture_channels_max\":%.3f,\"load_average\":%.1f}\n",
                o.channels, o.width, o.height, o.fps, screen.width(), screen.height(), window->width(),
                window->height(), wall, 100.0 * gui / wall, 100.0 * process / wall, pgm.picturesPerSecond,
                pvw.picturesPerSecond, stripPictures, pgm.paintsPerPicture, pvw.paintsPerPicture, stripPaintsMax,
                load);
    std::fflush(stdout);

    strips.clear();
    window.reset();
    return 0;
}

// ------------------------------------------------------------------------------------------
// The X server and the input (parent)
// ------------------------------------------------------------------------------------------

QString MakeInput(zvtest::MediaFixtures& media, const Options& o)
{
    zvtest::MediaFixtures::VideoParams params;
    params.width = o.width;
    params.height = o.height;
    params.fps = o.fps;
    params.seconds = o.warmup + o.seconds + 60;  // start-up, warm-up and the window, with room
    params.toneHz = 440;
    params.gop = o.fps * 2;
    return media.Video(QStringLiteral("channel.mp4"), params);
}

int RunParent(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o = ParseOptions(app.arguments());

    zvtest::XvfbServer x(QSize(o.screenWidth, o.screenHeight));
    x.Start();
    // The channels' monitors and the programme's play on a sound server, as on an operator's desk.
    std::unique_ptr<zvtest::PulseAudioServer> sound;
    if (o.sound) {
        sound = std::make_unique<zvtest::PulseAudioServer>();
        sound->Start();
    }
    zvtest::MediaFixtures media;
    if (o.input.isEmpty())
        o.input = MakeInput(media, o);

    zvtest::ChildProcess console;
    console.setProcessEnvironment(x.ClientEnvironment());
    console.setProcessChannelMode(QProcess::ForwardedChannels);
    console.start(QCoreApplication::applicationFilePath(), QStringList{QLatin1String(kChildFlag)} + OptionArguments(o));
    const int limitMs = int((o.warmup + o.seconds) * 1000) + 240000;
    if (!console.WaitForExit(limitMs)) {
        std::fprintf(stderr, "the console did not finish within %d s\n", limitMs / 1000);
        console.TerminateAndWait();
        return 1;
    }
    return console.exitStatus() == QProcess::NormalExit ? console.exitCode() : 1;
}

} // namespace

int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (qstrcmp(argv[i], kChildFlag) == 0)
            return RunConsole(argc, argv);
    return RunParent(argc, argv);
}
