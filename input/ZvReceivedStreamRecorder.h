#pragma once
// ZvReceivedStreamRecorder: saves what a network input receives, without decoding it again,
// into MP4 files: every video and audio packet read from the input's demuxer is copied,
// re-timed to start at 0 and written to an MP4 muxer. The network-stream input and the RTMP
// input each own one and hand it every packet they read, with their record switch.
//
//   switch off, not recording -> switch on: waiting for a video key frame -> recording one
//   file (the RTMP variant moves to a new file at a key frame past 512 MiB) -> switch off: the
//   next packet finishes the file.
//
// Files: <recording folder>/<channel index>/<yyyyMMddHHmmss>_<channel index + 1>.mp4. The
// recording folder is the project's RecordPath; without one, "url_record" in the program's
// folder. The channel's folder is made when missing (one level: the recording folder itself
// must exist). A name that is already taken (two recordings started within one second) gets
// "-2", "-3", ... before the extension: a recording never overwrites another.
//
// The file's times start at 0 at the key frame that starts it (in every stream's own time
// base); packets that would lie before that (audio read just ahead of the key frame) are left
// out, so every stream of the file starts at or after 0. A decoding time that does not move on
// (two packets stamped the same millisecond where a looped stream joins) moves on by one tick
// rather than being refused by the muxer.
//
// Variants:
//                    write call                   splitting                      HLS AAC
//   NetworkStream    av_write_frame               none                           aac_adtstoasc
//   Rtmp             av_interleaved_write_frame   key frame past 512 MiB on disk none
// Set-up failures are logged as errors by the network-stream variant, as warnings by the RTMP one.
//
// Threads: OnPacket and Finish run on the owning input's read thread (or on the thread that
// destroys the input once that thread has ended). Files() may be called from any thread.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>

struct AVBSFContext;
struct AVFormatContext;
struct AVPacket;

class ZvReceivedStreamRecorder {
public:
    enum class Variant { NetworkStream, Rtmp };

    static constexpr uint64_t kSplitSize = 536870912; // 512 MiB on disk

    ZvReceivedStreamRecorder(Variant variant, int64_t channelIndex);
    ~ZvReceivedStreamRecorder(); // finishes an open file
    ZvReceivedStreamRecorder(const ZvReceivedStreamRecorder&) = delete;
    ZvReceivedStreamRecorder& operator=(const ZvReceivedStreamRecorder&) = delete;

    // The per-packet step with a packet just read from `input`, whose current streams are
    // videoStream and audioStream (-1: none). adtsAudio: the audio packets are ADTS frames
    // (HLS) and go through "aac_adtstoasc" (network-stream variant only).
    // Returns 0, or -1 when the RTMP variant could not start a file.
    int OnPacket(bool recordSwitch, const AVFormatContext* input, int videoStream, int audioStream,
                 const AVPacket* packet, bool adtsAudio);
    // Writes the trailer and closes the file, when one is open.
    void Finish();

    // A file is open (any thread).
    bool IsRecording() const { return m_bRecording.load(); }
    // Every file started, in order.
    QStringList Files() const;

    // Lowers the split size (for tests); the byte count that triggers the size test is 80 % of it.
    void SetSplitSizeForTesting(uint64_t bytes) { m_ullSplitSize = bytes; }

    // The project's recording folder, or the default one described above.
    static QString RecordFolder();
    // The path of a new file for the channel in `recordFolder`, reserved by creating it empty,
    // or the plain name (not created) when the folder cannot be written.
    static QString GetMp4Path(int64_t channelIndex, const QString& recordFolder, const QDateTime& now,
                              bool errorSeverity);

private:
    int Mp4OutputInit(const AVFormatContext* input, int videoStream, int audioStream);
    bool NeedsSplit(const AVPacket* packet, int videoStream) const;
    int WritePacket(const AVFormatContext* input, const AVPacket* packet, bool audio, bool adts);

    const Variant m_variant;
    const int64_t m_llChannelIndex;

    std::atomic<bool> m_bRecording{false}; // header written; read by any thread
    AVFormatContext* m_pOutput = nullptr;
    AVBSFContext* m_pAdtsFilter = nullptr;
    std::map<int, int> m_streamMap;   // input stream index -> output stream index
    int64_t m_llFirstPacketTime = 0;
    int m_firstPacketBase[2] = {1, 1000}; // time base of the first packet's stream (num, den)
    std::map<int, int64_t> m_lastDts;     // output stream -> last decoding time written
    bool m_bFirstPacketTimeTaken = false;
    bool m_bOtherStreamLogged = false;
    QString m_strPath;
    uint64_t m_ullWrittenBytes = 0;
    uint64_t m_ullSplitSize = kSplitSize;

    mutable std::mutex m_filesMutex; // guards m_files; a leaf lock
    QStringList m_files;
};
