#pragma once
// ZvRecOutFilter: records an encoder filter's packets (H.264 Annex B video, ADTS AAC audio) into
// container files through libavformat: MP4, FLV, Matroska or MPEG-TS.
//
// Usage (GUI thread):
//     ZvRecOutFilter* rec = new ZvRecOutFilter(index, video, audio, folder, slot, ZvRecOutFilter::kMp4);
//     rec->SetName("mp4", index);
//     if (rec->Start() == 0) encoder->AddNext(rec);      // or CZvEncoderInterface::AddOutput
//     ...
//     encoder->RemoveNext(rec); rec->Stop(); delete rec;
//
// Behaviour:
//  - The stream mode follows the parameters: no video when the width or height is 0, no audio when
//    the sample rate or channel count is 0; Start refuses a recorder with neither.
//  - Recording starts at the first video key packet: audio, pictures and anything else that come
//    before it are dropped (an audio-only recorder starts at its first audio packet).
//  - Files are named <folder>/<yyyyMMddHHmmss>-<n><ext>. n counts the recorder's files from 1, and
//    a name that already exists is never reused: the next free number is taken, so recorders
//    started in the same second into one folder (a restart, a second output line) never overwrite
//    each other's files.
//  - The container's H.264 parameter sets come from the key packet that starts the file, and the
//    AAC configuration from the ADTS header of the first audio packet: the header of a file is
//    written when its first key packet is at hand.
//  - Audio is read back from the queued ADTS frames by libavformat's ADTS demuxer (through a
//    custom read context, whole frames of any size) and timed by its sample count from the first
//    audio packet's time stamp, so the sound stays sample-exact; where the encoder's own time
//    stamps move on past that count (sound lost before the encoder, or its input's time line
//    jumped), the sound moves on with them, so the recording keeps the push's time line and no
//    loss sets its sound early for the rest of the file. A video time stamp that jumps forward
//    leaves a gap in the pictures; one that jumps backward by more than 2000 ms continues the
//    file's time line where it was (the sound with it), so nothing is refused as out of order.
//  - A new file starts at the first video key packet after the current one has reached the split
//    size (512 MiB) on disk, provided 80 % of that has been counted in packets; its time stamps
//    start near 0.
//  - MP4 files are fragmented: movie header first, then one fragment per video key packet (the
//    last one and a random-access index at Stop). Whatever a crash or a full disk leaves behind
//    plays up to its last whole fragment. FLV, Matroska and MPEG-TS play when cut short as they are.
//  - Stop takes no more packets and lets the writer write everything queued before it ends the
//    file: a writer that was behind (a busy machine) does not lose the last pictures and sound
//    of a recording. Pictures still queued when the sound has run out go in without it.
//  - Every packet is flushed to the file as it is written. When a write fails (the disk is full,
//    the file may not grow, the device is gone) the recording stops by itself: the file is cut
//    back to its last whole write, so everything before the failure plays, the log and the event
//    bus (NotifyMsg, kind 0) say so, and later packets are dropped. The encoder and the other
//    outputs are not held up.
//
// Threads and locks:
//  - Construction, Start, Stop and the destructor run on the owner's (GUI) thread; Stop must not
//    run on the writer thread. InputData runs on the encoder filter's delivery thread, under its
//    next-list mutex, and only queues.
//  - The writer thread (ProcessFrame) owns every libavformat object after Start: the output and
//    input contexts, the read context and the bitstream filter. Start prepares the first file
//    before the thread exists; the thread's join in Stop hands everything back.
//  - m_audioQueue / m_videoQueue are ZvFrameQueue (own locks). Cross-thread flags are atomic.
//  - m_filesMutex guards m_files (file paths, read by any thread). It is a leaf lock.
#include "core/ZvEncoderSetting.h"
#include "framework/ZvFilter.h"
#include "framework/ZvFrameQueue.h"
#include "platform/ZvEvent.h"

#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

class ZvRecOutFilter : public ZvFilter {
public:
    enum ContainerFormat : int { kMp4 = 0, kFlv = 1, kMatroska = 2, kMpegTs = 3 };
    enum StreamMode : int { kAudioVideo = 0, kAudioOnly = 1, kVideoOnly = 2, kNothing = 3 };

    static constexpr uint64_t kSplitSize = 536870912;  // 512 MiB on disk
    static constexpr int64_t kJumpMs = 2000;           // larger video time stamp steps are jumps

    ZvRecOutFilter(int index, const ZvVideoEncoderParam& video, const ZvAudioEncoderParam& audio,
                   const QString& folder, int slot, int containerFormat = kMp4);
    ~ZvRecOutFilter() override;  // stops a running recorder

    // Prepares the first file (name, container, streams, file opened), starts the writer thread,
    // emits EventManager::inputMP4EncodeInfo and registers the filter: 0. -1 in stream mode 3,
    // when the file cannot be prepared, or when the recorder was started before.
    int Start() override;
    // Takes no more packets, lets the writer write what is queued and end (which finishes the
    // current file), and unregisters the filter.
    int Stop() override;
    // Admission gate and queues; always 0. Packets are dropped once the writer has ended.
    int InputData(ZvFrameHolder& frame) override;
    using ZvFilter::ProcessFrame;

    // Lowers the split size (for tests): call before Start.
    void SetSplitSizeForTesting(uint64_t bytes) { m_ullSplitSize = bytes; }

    int GetStreamMode() const { return m_iStreamMode; }
    int GetContainerFormat() const { return m_iContainerFormat; }
    // The files this recorder has created, in order (any thread).
    QStringList RecordedFiles() const;
    // Packets written into files so far (any thread).
    int64_t WrittenVideoPackets() const { return m_llWrittenVideo.load(); }
    int64_t WrittenAudioPackets() const { return m_llWrittenAudio.load(); }
    // True while the writer thread runs.
    bool IsWriting() const { return m_bWriterRunning.load(); }
    // Why the recording stopped by itself (a write failed: disk full, file too large, device
    // gone); empty while it records or after a normal stop. Any thread.
    QString FailureText() const;
    // True when the writer waits for packets that have not come: everything queued so far that
    // can be written has been written (any thread).
    bool IsWaitingForPackets();

    // ".mp4", ".flv", ".mkv", ".ts"; empty for an unknown format.
    static QString ContainerExtension(int containerFormat);
    // Creates the first file <folder>/<stamp>-<n><extension> that does not exist yet, with n
    // starting at `counter` (exclusive creation, so two recorders never get the same file), and
    // sets `counter` to n + 1. Returns the path, or an empty string when no file can be created
    // in the folder.
    static QString CreateNextFile(const QString& folder, const QString& stamp, const QString& extension,
                                  int& counter);

private:
    struct Writer;  // libavformat state, defined in the .cpp

    // The writer thread's body: 0 after a normal end, -1 when the audio input cannot be opened
    // or a later file cannot be prepared.
    int ProcessFrame();
    // Creates the next file with its container context and streams (header not yet written).
    int InitRecordFile();
    // Writes the container header of the current file; `key` is the video key packet that will
    // start it (null without video).
    bool WriteHeader(const ZvFrameHolder& key);
    // Trailer, close, free; removes a file whose header was never written (it holds nothing).
    // False when the file could not be completed (a write failed): it is then cut back to the
    // end of its last whole write, so that it plays up to there.
    bool FinishRecordFile();
    // Notes that the current file holds everything written so far, whole.
    void NoteGoodSize();
    // The recording stopped because `path` could not be written: log line and operator notice.
    void ReportWriteFailure(const QString& path, int error);
    bool OpenAudioInput();
    void CloseAudioInput();
    // The time stamp of the queued frame that begins `at` bytes into the stream the demuxer reads
    // (the position of a packet it gives out); false when none is known there. Forgets the frames
    // before it.
    bool TakeReadStamp(int64_t at, uint32_t& stamp);
    // The custom read context's callback: the queued ADTS frames as one continuous stream.
    static int ReadAudioCallback(void* opaque, uint8_t* buffer, int size);
    int ReadAudio(uint8_t* buffer, int size);
    bool HasAudio() const { return m_iStreamMode == kAudioVideo || m_iStreamMode == kAudioOnly; }
    bool HasVideo() const { return m_iStreamMode == kAudioVideo || m_iStreamMode == kVideoOnly; }

    const int m_iContainerFormat;
    const int m_iIndex;
    const QString m_strFolder;
    const ZvVideoEncoderParam m_videoParam;
    const int m_iSampleRate;
    const int m_iChannels;
    const int m_iAudioBitRate;
    const int m_iSlot;
    const int m_iStreamMode;

    ZvFrameQueue m_audioQueue;  // ADTS packets, read by the writer's read callback
    ZvFrameQueue m_videoQueue;  // H.264 packets
    platform::Event m_audioArrived;
    platform::Event m_videoArrived;

    std::atomic<bool> m_bStop{false};           // Stop: write what is queued, then end
    std::atomic<bool> m_bGate{false};           // opened by the first key packet
    std::atomic<bool> m_bWriterRunning{false};
    std::atomic<bool> m_bWriterEnded{false};    // no more packets are taken once set
    std::atomic<int> m_iWaitingFor{0};          // the writer waits for: 0 nothing, 1 audio, 2 video
    std::atomic<int64_t> m_llWrittenVideo{0};
    std::atomic<int64_t> m_llWrittenAudio{0};
    bool m_bStarted = false;                    // owner's thread
    std::thread m_writer;

    // Writer thread (and Start before it exists).
    std::unique_ptr<Writer> m_pWriter;
    uint64_t m_ullSplitSize = kSplitSize;
    int m_iFileCounter = 1;
    QString m_strCurrentPath;
    uint64_t m_ullBytesWritten = 0;
    // Read callback state (writer thread).
    ZvFrameHolder m_readPacket;                 // the ADTS frame being handed to the demuxer
    int32_t m_iReadOffset = 0;
    struct ReadStamp {
        int64_t at;      // where the frame begins in the stream the demuxer reads
        uint32_t stamp;  // its time stamp
    };
    std::deque<ReadStamp> m_readStamps;         // frames handed over, not yet given out by the demuxer
    int64_t m_llReadBytes = 0;                  // bytes handed to the demuxer so far
    bool m_bHaveFirstAudio = false;
    uint32_t m_uiFirstAudioTs = 0;
    uint8_t m_firstAdtsHeader[7] = {0, 0, 0, 0, 0, 0, 0};
    int m_iWriteError = 0;                      // the failed write's error; ends the recording

    mutable std::mutex m_filesMutex;
    QStringList m_files;
    QString m_strFailure;                       // guarded by m_filesMutex
};
