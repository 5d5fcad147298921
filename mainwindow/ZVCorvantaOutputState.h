#pragma once
// What the main window keeps about its programme outputs, recordings, live push and status
// bar: the two output lines with their shared encoders and output filters, the single outputs
// (sound card, DeckLink, full-screen display), the audio recording, the live push's activity
// and user-defined push entries, the running times and the disk guards of the drives recorded to.
//
// Threads: GUI thread only (a member of ZVCorvanta). outputMutex serialises the start and stop
// of the live push.
#include "core/events/Activity.h"
#include "mainwindow/ZvEncoderDropWatch.h"
#include "mainwindow/ZvRecordDiskGuard.h"

#include <QList>
#include <QMutex>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <map>
#include <vector>

class CZvEncoderInterface;
class ZvAACFilter;
class ZvAuidoRendererCategoryFilter;
class ZvDeckLinkOutputFilter;
class ZvGraphicsCardFilter;
class ZvMp3Filter;
class ZvPhysicalAudioDeviceFilter;
class ZvRecOutFilter;
class ZvRtmpOutputFilter;
class ZvProjectModel;
struct ZvEncoderConfig;

// The project's output records: a copy taken, and the whole list replaced, under its mutex.
std::vector<ZvEncoderConfig> CopyOutputRecords(ZvProjectModel* model);
void ReplaceOutputRecords(ZvProjectModel* model, const std::vector<ZvEncoderConfig>& records);
// Whether output record `record` is to be recorded to MP4: both selection flags of its recording
// setting set. An empty record folder means the default one (ZvRecordFolders).
bool QualifiesForMp4(const ZvEncoderConfig& record);

// A recording drive's free-space guard, and its notices still open (shown without waiting; a
// newer state closes them).
struct ZvDriveDiskGuard {
    ZvRecordDiskGuard guard;
    QList<QPointer<QWidget>> notices;
};

// One output line: output record i of the project. Encoders are owned by the encoder registry;
// the output filters are created and deleted by the window.
struct ZvOutputLine {
    CZvEncoderInterface* mp4Encoder = nullptr;
    CZvEncoderInterface* pushEncoder = nullptr;
    ZvRecOutFilter* mp4Output = nullptr;
    ZvRtmpOutputFilter* pushOutput = nullptr;
    QString recordFolder;
};

// Ends the MP4 (`mp4` true) or push outputs of every line so that each ends with the last
// picture fed: the lines give their encoder shares back and an encoder nobody holds any more is
// no longer fed; each encoder then hands over what it was fed (it stops, which flushes its codecs,
// when no share is left, else it drains) before its outputs are detached, stopped and deleted.
void EndEncodedOutputs(std::vector<ZvOutputLine>& lines, bool mp4);

// A push target the operator typed in; kept for the run, never saved.
struct UserDefineFlowEntry {
    QString user;
    QString password;
    QString name;
    QString address;
};

struct ZVCorvantaOutputState {
    ZVCorvantaOutputState() = default;
    // A window destroyed without its close sequence (tests, a cancelled login) still cuts off,
    // stops and deletes the outputs it holds and gives its encoders back.
    ~ZVCorvantaOutputState();
    ZVCorvantaOutputState(const ZVCorvantaOutputState&) = delete;
    ZVCorvantaOutputState& operator=(const ZVCorvantaOutputState&) = delete;

    std::vector<ZvOutputLine> lines = std::vector<ZvOutputLine>(2);  // output lines 0 and 1
    // Lines of the last MP4 or push start whose encoder did not start (x264 refused its
    // settings): such a line counts as one without encoder.
    int encoderFailures = 0;

    ZvAuidoRendererCategoryFilter* soundCard = nullptr;
    bool soundCardStarted = false;     // a start event was sent for pgmSoundDevice
    ZvDeckLinkOutputFilter* deckLink = nullptr;
    ZvGraphicsCardFilter* display = nullptr;
    int displayScreen = 1;             // screen of the full-screen output

    // Where the outputs take the programme from: the delay's output ("input" 6) while delayed
    // live runs, else the programme player ("player" 0).
    bool fedFromDelay = false;

    QString pgmSoundDevice;
    int pgmSoundDelay = 0;
    QString guestSoundDevice;
    int guestSoundDelay = 0;

    QMutex outputMutex;
    QString pushUser;                  // handed to the push outputs during a live start only
    QString pushPassword;

    // Running times: millisecond-clock readings, -1 when not running.
    qint64 liveStart = -1;
    qint64 videoRecordStart = -1;
    qint64 audioRecordStart = -1;

    // Live push.
    QList<Activity> activities;        // the last ready list
    QList<UserDefineFlowEntry> userEntries;
    Activity liveActivity;             // announced to the service client while on air
    bool activityAnnounced = false;

    // Audio-only recording.
    QString audioDevice;
    ZvAACFilter* aac = nullptr;
    ZvMp3Filter* mp3 = nullptr;
    ZvPhysicalAudioDeviceFilter* deviceCapture = nullptr;
    int audioFeedIndex = -1;           // the channel (its "mixed") or device ("input") feeding the writer; -1 none
    QString audioFolder;               // folder the writer records into; empty when none

    // Status bar.
    bool lostData = false;
    ZvEncoderDropWatch encoderDrops;   // the notices of pictures the encoders drop
    // The free-space guard of each drive recorded to, whatever records there, by drive.
    std::map<QString, ZvDriveDiskGuard> diskGuards;
};
