#pragma once
// CInputFileSource: plays one local media file into its channel's input filter in
// real time (source type 2).
//
// The first video and the first audio stream are decoded; every picture becomes
// I420 at the decoder's size, every audio block 48000 Hz stereo signed 16-bit PCM.
// Frames carry the file's own presentation times (ms, not rebased) and the file's
// duration. They are released against the millisecond clock (platform::timeGetTime),
// scaled by the play speed, in one of three sync modes:
//   0  audio master: audio runs on the clock, a picture goes out once the audio
//      has reached its time (also audio-only files, whose pictures, e.g. cover art,
//      are decoded but never handed on);
//   1  video clock: a file without audio;
//   2  independent clocks: audio and video start more than 3 s apart, or the audio
//      of an audio-master file ended before its pictures.
// Nothing is released until the source has primed (more than 25 video packets or
// more than 1 s of audio queued, or the whole file read); every seek primes again.
// In audio-master mode the sound of a file that shows pictures then waits for the first
// picture to be decoded before its clock starts (at most kFirstPictureWaitMs): the decoder
// starts once the source has primed, and on a busy machine its first picture takes long
// enough that sound released meanwhile would run ahead of every picture of the start.
//
// Usage (normally through CZVInputSourceInterface with m_iSourceType = 2):
//   ZvInputSourceInfo info; info.m_iSourceType = ZV_SOURCE_FILE; info.m_uiIndex = 1;
//   info.m_strPath = path; info.m_pInputFilter = inputFilter;
//   CZVInputSourceInterface source(info); source.StartService(); ... source.StopService();
//
// Threads: four workers, owned, started by StartService and joined by StopService
// (and by the destructor when StopService was not called):
//   read thread    demuxes, decodes audio into the audio queue, queues video packets;
//   decode thread  decodes one video packet at a time (at most one every 2 ms) into
//                  the video queue;
//   video pacer    releases pictures by the sync mode;
//   audio pacer    releases audio against the clock.
// A worker with nothing to do sleeps until its next frame is due or one of the
// others wakes it (a frame queued or released, room in the picture queue, priming,
// pause, speed, seek, stop), at most kIdleWaitMs while a frame is due on the clock and
// kUntilWokenWaitMs while only another worker can give it work: no worker polls.
// The owner's thread calls StartService, StopService, SetPlaying, SetPlaySpeed,
// SetSourceSeek, SetProgram and the getters; none of them waits for playback.
// InputData of the input filter is called from the two pacer threads.
// Locks, in the order they may be nested:
//   m_threadMutex (worker thread objects)
//   m_demuxMutex (format context, decoders, converters, the reading and decoding steps)
//   m_packetMutex (packet queue)
//   m_videoReleaseMutex, then m_audioReleaseMutex (a pacer's peek-release-pop of its
//     frame queue, against the clearing by a seek)
//   m_videoClockMutex, then m_audioClockMutex (the pacing clocks)
// Flags shared between threads are atomics.
#include "framework/ZvFrameQueue.h"
#include "input/ZVInputSource.h"
#include "input/ZvAudioConverter.h"
#include "input/ZvPictureConverter.h"
#include "input/ZvStreamDecoder.h"
#include "platform/ZvEvent.h"

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

struct AVFormatContext;
struct AVFrame;
struct AVPacket;

class CInputFileSource : public ZVInputSource {
public:
    explicit CInputFileSource(const ZvInputSourceInfo& info);
    ~CInputFileSource() override;

    // Opens the file and starts the four workers; starts nothing when it cannot open.
    void StartService() override;
    // Stops and joins the workers, then closes the file.
    void StopService() override;
    // 0 when the file opened with a decoder for each stream it plays, else -1
    // (logged, everything released).
    int32_t Open() override;
    int32_t Close() override;
    int32_t GetWidth() override;  // 0: the size travels with each picture
    int32_t GetHeight() override; // 0
    // The whole file was read and everything decoded from it has been handed on.
    bool IsFinished() override;
    // The file was opened by the last StartService (and is not stopped since).
    bool IsOpened() override { return m_bOpened.load(); }
    // Decoded pictures waiting for the video pacer.
    int32_t GetQueueSize() override;
    // Seeks to a fraction of the file's duration: a negative position means the
    // current progress, 1.0 or more the end (nothing more plays). A seek also
    // works after the end of the file: reading starts again from the new place.
    void SetSourceSeek(double position) override;
    // 1000.0 for every file: the channel treats the source as pausable and as one
    // whose speed can be set.
    double GetDuration() override;
    // Pause (false) and resume (true); resuming restarts the pacing clocks at the
    // next frame, so a long pause releases no burst.
    void SetPlaying(bool bPlay) override;
    // 1.0 = real time; values that are not positive are ignored. The clocks
    // restart at the next frame.
    void SetPlaySpeed(double speed) override;
    // Switches to the streams of the program at this position among the programs
    // that carry video (the decoders stay as opened).
    void SetProgram(int32_t programPosition) override;

    // The current sync mode (0, 1 or 2, see above).
    int32_t GetSyncMode() const { return m_iSyncMode.load(); }

private:
    // Pacing clock of one kind of media; -1 = unset.
    struct PaceClock {
        int64_t clockAtFirst = -1; // millisecond clock at the first release
        int64_t firstTs = -1;      // timestamp of that frame
        int64_t lastTs = -1;       // timestamp of the last frame examined
    };

    void ReadLoop();
    void DecodeLoop();
    void VideoPacerLoop();
    void AudioPacerLoop();

    // The longest a worker waiting for a frame to come due sleeps without being woken: a bound,
    // not a poll. Longer than the time between two frames at 25 pictures a second (and an AAC block), so
    // a wait until the next one is due is not cut in two; a test clock moved on in between is
    // seen at the latest this much later.
    static constexpr int kIdleWaitMs = 50;
    // The longest a worker that only another worker can give work (kNotTimed), or the reader
    // held back by a full queue, sleeps without being woken: a backstop, as every change that
    // gives it work wakes it.
    static constexpr int kUntilWokenWaitMs = 100;
    static constexpr int kReaderIdleWaitMs = kUntilWokenWaitMs;
    // A pacer step's answer: released a frame (0), nothing to release yet
    // (milliseconds until the front frame is due on the clock, or kNotTimed when
    // only another worker can change that).
    static constexpr int32_t kNotTimed = -1;

    // The longest the sound of a file that shows pictures waits for its first picture (a video
    // stream that gives none must not keep the sound back for good).
    static constexpr int kFirstPictureWaitMs = 1000;

    bool ReaderHeldBack();
    // Audio pacer: true while the sound's clock has not started and must wait for the first
    // picture (see the header); `wait` gets how long it may still wait.
    bool SoundWaitsForFirstPicture(int32_t& wait);
    // True when it decoded (or drained) something; false when there was nothing to do.
    bool DecodeVideoStep();
    int32_t VideoPacerStep();
    int32_t AudioPacerStep();
    // Sleeps on `event` for `wait` ms, at most kIdleWaitMs (kNotTimed: until woken, at most
    // kUntilWokenWaitMs).
    void WaitForWork(platform::Event& event, int32_t wait);
    // Wakes every worker: the state they wait on has changed.
    void WakeWorkers();

    // Callers hold m_demuxMutex.
    void DecodeAudioPacket(const AVPacket* packet);
    void QueueAudioBlock(const AVFrame* block);
    void QueueVideoPicture(const AVFrame* picture);
    void ClearPacketsLocked();
    void CloseLocked();

    // Milliseconds until a frame stamped ts is due on this clock; sets the clock's
    // unset values and records ts as its last timestamp. Caller holds the clock's mutex.
    int32_t DueLocked(PaceClock& clock, uint32_t ts);
    void ResetClocks(bool keepLast);
    void Deliver(ZvFrameHolder& frame);
    void StartReadThread();

    // Set by Open; read by every thread while the file is open.
    AVFormatContext* m_pFormat = nullptr;
    std::atomic<int> m_iVideoStream{-1};
    std::atomic<int> m_iAudioStream{-1};
    ZvStreamDecoder m_videoDecoder;
    ZvStreamDecoder m_audioDecoder;
    ZvPictureConverter m_pictureConverter;
    ZvAudioConverter m_audioConverter;
    std::map<int32_t, int32_t> m_mapPrograms; // program position -> program id
    double m_dVideoTimeFactor = 0.0;          // ms per tick of the video time base
    double m_dVideoFrameMs = 40.0;            // nominal picture duration
    int32_t m_iOpenSyncMode = 0;              // the mode Open chose
    std::atomic<int64_t> m_llDurationMs{-1};  // the file's duration; -1 = not told

    std::mutex m_demuxMutex;
    std::mutex m_packetMutex;
    std::deque<AVPacket*> m_packets; // owned; guarded by m_packetMutex
    std::atomic<int> m_iPacketCount{0};

    ZvFrameQueue m_audioFrames;
    ZvFrameQueue m_videoFrames;
    std::mutex m_videoReleaseMutex;
    std::mutex m_audioReleaseMutex;

    std::mutex m_videoClockMutex;
    std::mutex m_audioClockMutex;
    PaceClock m_videoClock; // guarded by m_videoClockMutex
    PaceClock m_audioClock; // guarded by m_audioClockMutex

    // Written under m_demuxMutex by the reading and decoding steps.
    int64_t m_llFirstMediaTime = -1;  // first audio time (or first picture time without audio)
    int64_t m_llNextAudioMs = -1;     // expected time of the next audio block
    int64_t m_llNextVideoMs = -1;     // expected time of the next picture

    std::atomic<double> m_dProgress{0.0};
    std::atomic<double> m_dPlaySpeed{1.0};
    std::atomic<bool> m_bStop{false};
    std::atomic<bool> m_bOpened{false};
    std::atomic<bool> m_bEndOfFile{false};
    std::atomic<bool> m_bPrimed{false};
    std::atomic<bool> m_bPlaying{true};
    std::atomic<bool> m_bSeeking{false};
    std::atomic<bool> m_bAudioOnly{false};
    std::atomic<bool> m_bReading{false};      // the read thread is running
    std::atomic<bool> m_bVideoDrained{false}; // the video decoder gave out its last pictures
    std::atomic<int64_t> m_llSoundWaitSince{-1}; // when the sound began to wait for the first picture
    std::atomic<int> m_iSyncMode{0};

    // Auto-reset wake-ups of the four workers that wait on one another.
    platform::Event m_readWake;
    platform::Event m_decodeWake;
    platform::Event m_videoPacerWake;
    platform::Event m_audioPacerWake;

    std::mutex m_threadMutex;
    std::thread m_readThread;
    std::thread m_decodeThread;
    std::thread m_videoPacerThread;
    std::thread m_audioPacerThread;
};
