#pragma once
// A private user-mode PulseAudio server with one null sink, for tests that
// check the sound that actually comes out. Its runtime folder, home and
// socket live in a temporary folder; it works as root too. Start() points
// this process at it (PULSE_SERVER, PULSE_SINK, PULSE_SOURCE = the sink's
// monitor, PULSE_CLIENTCONFIG without autospawn); Stop() restores the
// previous environment.
//
// Qt Multimedia picks its audio backend and connects to the PulseAudio
// server once per process, the first time an audio device or QAudioOutput is
// used. Start the server (and so set the environment) before that: in a test
// program that plays sound through Qt, use Shared(), which starts one server
// for the whole process and stops it when the QApplication is destroyed.
//
//   auto& pulse = zvtest::PulseAudioServer::Shared();
//   pulse.StartRecording();                      // parec on "<sink>.monitor"
//   ... play 1 kHz through QAudioOutput (or pulse.Play(file)) ...
//   ASSERT_TRUE(pulse.WaitForRecordedBytes(48000 * 4, 10000));  // 1 s arrived
//   QByteArray pcm = pulse.StopRecording();       // s16le 48 kHz stereo
//   EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.05);
//
// Main thread only.
#include <QByteArray>
#include <QProcessEnvironment>
#include <QString>

#include <memory>
#include <utility>
#include <vector>

namespace zvtest {

class ChildProcess;
class TempFolder;

class PulseAudioServer
{
public:
    static constexpr int kRecordRate = 48000;
    static constexpr int kRecordChannels = 2;

    explicit PulseAudioServer(const QString& sinkName = QStringLiteral("zv_test_sink"));
    ~PulseAudioServer();  // stops recording and the server, removes the folder
    PulseAudioServer(const PulseAudioServer&) = delete;
    PulseAudioServer& operator=(const PulseAudioServer&) = delete;

    // The process-wide server, started on first use.
    static PulseAudioServer& Shared();

    // Starts the server and returns once its sink is listed; throws with the
    // server's log when it does not come up in timeoutMs.
    void Start(int timeoutMs = 15000);
    void Stop();
    bool IsRunning() const;
    // Stops the server process where it stands (true) or lets it go on (false), as a machine
    // too busy to give it the processor would.
    void Stall(bool stalled);

    QString ServerAddress() const;  // "unix:<folder>/native"
    QString SinkName() const { return m_sinkName; }
    QString MonitorSource() const { return m_sinkName + QStringLiteral(".monitor"); }
    // Environment for PulseAudio client tools (pactl, paplay, parec...).
    QProcessEnvironment ClientEnvironment() const;
    QString Log() const;

    // Plays a sound file (paplay) or raw PCM (pacat) into the sink and
    // returns when it has been played.
    void Play(const QString& file, int timeoutMs = 30000) const;
    void PlayPcm(const QByteArray& s16le, int sampleRate = 48000, int channels = 2, int timeoutMs = 30000) const;

    // Records the monitor of the sink as s16le 48 kHz stereo.
    void StartRecording();
    // Waits until at least `bytes` bytes were recorded since StartRecording.
    bool WaitForRecordedBytes(qint64 bytes, int timeoutMs);
    // What was recorded so far, without stopping.
    QByteArray RecordedPcm();
    QByteArray StopRecording();

private:
    // Connects Qt's audio to this server now, unless Qt's audio was used before.
    void ConnectQtAudio();
    void CollectRecording();
    void SetEnv(const char* name, const QByteArray& value);
    void RestoreEnv();

    QString m_sinkName;
    std::unique_ptr<TempFolder> m_folder;
    std::unique_ptr<ChildProcess> m_server;
    std::unique_ptr<ChildProcess> m_recorder;
    QByteArray m_recorded;
    std::vector<std::pair<QByteArray, QByteArray>> m_savedEnv;  // name, value ("\0" marks unset)
};

} // namespace zvtest
