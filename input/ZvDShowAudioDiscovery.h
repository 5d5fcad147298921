#pragma once
// ZvDShowAudioDiscovery: the names of the machine's sound outputs, for the
// audio-output selection dialog.
//
// The names are the ones the sound-card output opens through Qt Multimedia
// (PulseAudio sinks here), in the order the sound system lists them; two outputs
// of one name are listed twice.
//
//   QStringList outputs;
//   if (ZvDShowAudioDiscovery::GetInstance()->GetAudioRendererNames(outputs) == 0) ...
//
// Threads: any thread; each call builds its own list and only the hand-over into
// the caller's list is under the mutex (a dialog and its polling thread may ask at once).
#include <QMutex>
#include <QObject>
#include <QStringList>

class ZvDShowAudioDiscovery : public QObject {
public:
    // The single instance, made on first use and destroyed at exit.
    static ZvDShowAudioDiscovery* GetInstance();
    static ZvDShowAudioDiscovery* Instance() { return GetInstance(); }

    // Replaces `names` with the sound outputs and returns 0; returns -1 and leaves
    // `names` as it was when there is no sound output at all.
    int GetAudioRendererNames(QStringList& names);

private:
    ZvDShowAudioDiscovery() = default;

    QMutex m_mutex;
};
