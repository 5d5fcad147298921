#include "tests/support/PulseAudioServer.h"

#include "tests/support/ChildProcess.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"

#include <QAudioDeviceInfo>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>

#include <stdexcept>

#include <signal.h>

namespace zvtest {

namespace {

std::unique_ptr<PulseAudioServer>& SharedInstance()
{
    static std::unique_ptr<PulseAudioServer> instance;
    return instance;
}

void StopShared()
{
    SharedInstance().reset();
}

const QByteArray kUnset("\0", 1);

} // namespace

PulseAudioServer::PulseAudioServer(const QString& sinkName)
    : m_sinkName(sinkName), m_folder(std::make_unique<TempFolder>(QStringLiteral("zv-pulse")))
{
}

PulseAudioServer::~PulseAudioServer()
{
    Stop();
}

PulseAudioServer& PulseAudioServer::Shared()
{
    auto& instance = SharedInstance();
    if (!instance) {
        auto server = std::make_unique<PulseAudioServer>();
        server->Start();  // throws: the next call tries again
        server->ConnectQtAudio();
        instance = std::move(server);
        // Stop while Qt is still alive: the QApplication's destructor runs
        // its post routines before it goes.
        qAddPostRoutine(StopShared);
    }
    return *instance;
}

QString PulseAudioServer::ServerAddress() const
{
    return QStringLiteral("unix:") + m_folder->FilePath(QStringLiteral("native"));
}

QProcessEnvironment PulseAudioServer::ClientEnvironment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), ServerAddress());
    env.insert(QStringLiteral("PULSE_SINK"), m_sinkName);
    env.insert(QStringLiteral("PULSE_SOURCE"), MonitorSource());
    env.insert(QStringLiteral("PULSE_CLIENTCONFIG"), m_folder->FilePath(QStringLiteral("client.conf")));
    return env;
}

QString PulseAudioServer::Log() const
{
    QFile f(m_folder->FilePath(QStringLiteral("pulseaudio.log")));
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()) : QString();
}

void PulseAudioServer::Start(int timeoutMs)
{
    if (IsRunning())
        return;
    const QString dir = m_folder->Path();
    const QString home = m_folder->SubFolder(QStringLiteral("home"));
    const QString runtime = m_folder->SubFolder(QStringLiteral("runtime"));
    m_folder->SubFolder(QStringLiteral("home/.config"));
    {
        QFile conf(m_folder->FilePath(QStringLiteral("client.conf")));
        if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate) || conf.write("autospawn = no\n") < 0)
            throw std::runtime_error(("cannot write " + conf.fileName()).toStdString());
    }

    // The server gets a home and runtime folder of its own so it finds no
    // user configuration and leaves nothing outside our folder.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/.config"));
    env.insert(QStringLiteral("PULSE_RUNTIME_PATH"), runtime + QStringLiteral("/pulse"));
    env.insert(QStringLiteral("PULSE_STATE_PATH"), home + QStringLiteral("/state"));
    env.remove(QStringLiteral("PULSE_SERVER"));
    env.remove(QStringLiteral("DISPLAY"));  // no X11 session hooks or dbus autolaunch
    env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));

    m_server = std::make_unique<ChildProcess>();
    m_server->setProcessEnvironment(env);
    m_server->setProcessChannelMode(QProcess::MergedChannels);
    m_server->setStandardOutputFile(m_folder->FilePath(QStringLiteral("pulseaudio.log")), QIODevice::Append);
    m_server->start(QStringLiteral("pulseaudio"),
                    {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                     QStringLiteral("--system=no"), QStringLiteral("--use-pid-file=no"), QStringLiteral("--realtime=no"),
                     QStringLiteral("--high-priority=no"), QStringLiteral("--log-target=stderr"),
                     QStringLiteral("-L"),
                     QStringLiteral("module-native-protocol-unix auth-anonymous=1 socket=") + dir
                         + QStringLiteral("/native"),
                     QStringLiteral("-L"),
                     QStringLiteral("module-null-sink sink_name=%1 rate=%2 channels=%3")
                         .arg(m_sinkName)
                         .arg(kRecordRate)
                         .arg(kRecordChannels)});
    if (!m_server->waitForStarted(5000))
        throw std::runtime_error(("cannot start pulseaudio: " + m_server->errorString()).toStdString());

    const QProcessEnvironment client = ClientEnvironment();
    const bool up = WaitFor(
        [&] {
            if (m_server->state() != QProcess::Running)
                return true;
            if (!QFile::exists(dir + QStringLiteral("/native")))
                return false;
            const ToolResult r =
                ToolProcess::Run(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"),
                                                           QStringLiteral("sinks")},
                                 5000, client);
            return r.exitCode == 0 && r.out.contains(m_sinkName.toUtf8());
        },
        timeoutMs, 20);
    if (!up || m_server->state() != QProcess::Running) {
        m_server->TerminateAndWait(2000);
        m_server.reset();
        throw std::runtime_error(("pulseaudio did not come up:\n" + Log()).toStdString());
    }

    SetEnv("PULSE_SERVER", ServerAddress().toLocal8Bit());
    SetEnv("PULSE_SINK", m_sinkName.toLocal8Bit());
    SetEnv("PULSE_SOURCE", MonitorSource().toLocal8Bit());
    SetEnv("PULSE_CLIENTCONFIG", m_folder->FilePath(QStringLiteral("client.conf")).toLocal8Bit());
}

void PulseAudioServer::ConnectQtAudio()
{
    // Qt makes its one connection to PulseAudio when its PulseAudio plugin is first loaded, and
    // never tries again if that connect is refused. Listing every sound device loads the ALSA
    // plugin first, whose PulseAudio hook opens and drops about ten connections in a row; a server
    // that gets no processor meanwhile (a busy machine) has its accept queue of five full, and
    // Qt's connect is refused at once. Asking for the default output loads only the PulseAudio
    // plugin, here, while nothing else connects. (A program whose earlier tests used Qt's audio
    // without a server has its plugin already, unconnected for good: Qt may then play through
    // ALSA's PulseAudio device, which finds this server by the environment when it opens, or,
    // where ALSA offers no device either, it has no output at all.)
    const QAudioDeviceInfo output = QAudioDeviceInfo::defaultOutputDevice();
    if (output.isNull())
        qWarning("PulseAudioServer: Qt has no sound output: its audio was used before this server started and "
                 "found no server then, so nothing played through Qt reaches %s. Start the shared server before "
                 "the first test that opens a sound device.",
                 qPrintable(m_sinkName));
    else if (output.deviceName() != m_sinkName)
        qWarning("PulseAudioServer: Qt's default sound output is \"%s\", not %s", qPrintable(output.deviceName()),
                 qPrintable(m_sinkName));
}

void PulseAudioServer::Stop()
{
    if (m_recorder) {
        m_recorder->TerminateAndWait(2000);
        m_recorder.reset();
    }
    if (m_server) {
        m_server->TerminateAndWait(5000);
        m_server.reset();
    }
    RestoreEnv();
}

void PulseAudioServer::Stall(bool stalled)
{
    if (IsRunning())
        ::kill(static_cast<pid_t>(m_server->processId()), stalled ? SIGSTOP : SIGCONT);
}

bool PulseAudioServer::IsRunning() const
{
    return m_server && m_server->state() == QProcess::Running;
}

void PulseAudioServer::SetEnv(const char* name, const QByteArray& value)
{
    m_savedEnv.emplace_back(name, qEnvironmentVariableIsSet(name) ? qgetenv(name) : kUnset);
    qputenv(name, value);
}

void PulseAudioServer::RestoreEnv()
{
    for (auto it = m_savedEnv.rbegin(); it != m_savedEnv.rend(); ++it) {
        if (it->second == kUnset)
            qunsetenv(it->first.constData());
        else
            qputenv(it->first.constData(), it->second);
    }
    m_savedEnv.clear();
}

void PulseAudioServer::Play(const QString& file, int timeoutMs) const
{
    ToolProcess::RunChecked(QStringLiteral("paplay"), {QStringLiteral("-d"), m_sinkName, file}, timeoutMs,
                            ClientEnvironment());
}

void PulseAudioServer::PlayPcm(const QByteArray& s16le, int sampleRate, int channels, int timeoutMs) const
{
    ToolProcess::RunChecked(QStringLiteral("pacat"),
                            {QStringLiteral("--playback"), QStringLiteral("-d"), m_sinkName, QStringLiteral("--raw"),
                             QStringLiteral("--format=s16le"), QStringLiteral("--rate=%1").arg(sampleRate),
                             QStringLiteral("--channels=%1").arg(channels)},
                            timeoutMs, ClientEnvironment(), s16le);
}

void PulseAudioServer::StartRecording()
{
    if (!IsRunning())
        throw std::logic_error("PulseAudioServer::StartRecording: the server is not running");
    if (m_recorder)
        m_recorder->TerminateAndWait(2000);
    m_recorded.clear();
    m_recorder = std::make_unique<ChildProcess>();
    m_recorder->setProcessEnvironment(ClientEnvironment());
    m_recorder->setReadChannel(QProcess::StandardOutput);
    m_recorder->start(QStringLiteral("parec"),
                      {QStringLiteral("-d"), MonitorSource(), QStringLiteral("--raw"), QStringLiteral("--format=s16le"),
                       QStringLiteral("--rate=%1").arg(kRecordRate), QStringLiteral("--channels=%1").arg(kRecordChannels),
                       QStringLiteral("--latency-msec=20")});
    if (!m_recorder->waitForStarted(5000))
        throw std::runtime_error(("cannot start parec: " + m_recorder->errorString()).toStdString());
    // The stream is connected once the first block of the monitor's
    // (silent) output arrives; only then is later playback surely captured.
    if (!WaitForRecordedBytes(1, 10000))
        throw std::runtime_error(("parec recorded nothing from " + MonitorSource() + "\n"
                                  + QString::fromLocal8Bit(m_recorder->readAllStandardError()))
                                     .toStdString());
}

void PulseAudioServer::CollectRecording()
{
    if (m_recorder)
        m_recorded += m_recorder->readAllStandardOutput();
}

bool PulseAudioServer::WaitForRecordedBytes(qint64 bytes, int timeoutMs)
{
    if (!m_recorder)
        return false;
    QDeadlineTimer deadline(timeoutMs);
    CollectRecording();
    while (m_recorded.size() < bytes && !deadline.hasExpired()) {
        if (m_recorder->state() != QProcess::Running)
            break;
        m_recorder->waitForReadyRead(int(qBound<qint64>(1, deadline.remainingTime(), 100)));
        CollectRecording();
    }
    return m_recorded.size() >= bytes;
}

QByteArray PulseAudioServer::RecordedPcm()
{
    CollectRecording();
    const int frameBytes = 2 * kRecordChannels;
    return m_recorded.left(m_recorded.size() / frameBytes * frameBytes);
}

QByteArray PulseAudioServer::StopRecording()
{
    if (m_recorder) {
        CollectRecording();
        m_recorder->TerminateAndWait(2000);
        CollectRecording();
        m_recorder.reset();
    }
    QByteArray pcm = RecordedPcm();
    m_recorded.clear();
    return pcm;
}

} // namespace zvtest
