#pragma once
// ZvAACFilter: records sound alone into an ADTS AAC file. Linked after an input filter (a
// physical audio device or an input channel); every PCM frame it receives (16-bit interleaved,
// media type 2) is encoded at once with FaacEncoder and its ADTS frames are appended to the file.
//
// The file (ZvAudioRecordPath names it) is opened for appending at construction, so two
// recordings of one source started within the same second continue one file; it is closed when
// the filter is destroyed. The codec is opened with the first audio frame; a frame whose open
// fails is dropped and the next one tries again.
//
// The file keeps real time (ZvSoundTimeLine): when the source has been away (no sound for more
// than a second), silence as long as the absence goes in before the sound that comes back, so
// what follows stays in step with the clock. The owner calls WriteSilenceWhileAway now and then
// (the status tick) so that a long absence is written while it lasts rather than all at once on
// the delivering thread when the sound returns; Stop writes the silence still owed at the end.
//
// Each frame's ADTS frames reach the file before the next frame is taken. When a write fails (the
// disk is full, the file may not grow, the device is gone) the recording stops by itself: the file
// is closed and cut back to the end of the last frame written whole, so everything before the
// failure plays; ZvRecordWriteFailure tells the log and the notice line once, WriteFailed()
// becomes true and later frames are dropped.
//
// Threads and locks: construction, Start, Stop and destruction on the owner's (GUI) thread;
// InputData on the delivering input filter's thread; WriteSilenceWhileAway on the owner's thread.
// m_mutex guards the codec, the file and the time line (an input may deliver from more than one
// thread, and a delivery may still be under way while the owner stops the filter). The owner
// unlinks the filter before it deletes it. m_bWriteFailed is atomic and may be read from any
// thread.
#include "core/ZvEncoderSetting.h"
#include "framework/ZvFilter.h"
#include "output/ZvSoundTimeLine.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <mutex>

class IAudioncoder;

class ZvAACFilter : public ZvFilter {
public:
    ZvAACFilter(const ZvAudioEncoderParam& audio, const QString& folder, int index, const QString& name);
    ~ZvAACFilter() override;

    // Registers the filter; the file's time line starts.
    int Start() override;
    // Writes the silence owed when the source is away at the end, then unregisters the filter;
    // the file stays open until destruction.
    int Stop() override;
    // 1 when the frame was taken (or is not audio); 0 when the codec could not be opened.
    int InputData(ZvFrameHolder& frame) override;

    // While the source is away: the silence owed up to now (nothing while sound comes).
    void WriteSilenceWhileAway();

    QString GetFilePath() const { return m_strPath; }
    bool IsFileOpen() const { return m_file != nullptr; }
    // True once a write failed and the recording stopped by itself (any thread).
    bool WriteFailed() const { return m_bWriteFailed.load(); }

private:
    struct FileCloser {
        void operator()(FILE* f) const { std::fclose(f); }
    };

    // Opens the codec when it is not open yet: false when it cannot be opened. m_mutex held.
    bool EnsureEncoder();
    // Encodes a PCM block and appends its ADTS frames: false once the recording has ended (a
    // write failed now or before). m_mutex held.
    bool Write(const ZvFrameHolder& pcm);
    // Closes the file after a failed write and cuts it back to m_llGoodSize (removes it when no
    // frame landed); reports once.
    void EndAfterFailedWrite(int error);

    std::mutex m_mutex;
    int m_iOpen = 0;                           // m_mutex
    std::unique_ptr<IAudioncoder> m_pEncoder;  // m_mutex
    const int m_iSampleRate;
    const int m_iChannels;
    const int m_iBitRate;
    const int m_iIndex;
    const QString m_strName;
    const QString m_strFolder;
    QString m_strPath;
    std::unique_ptr<FILE, FileCloser> m_file;  // m_mutex for writes
    int64_t m_llGoodSize = 0;                  // m_mutex: the file's size up to its last whole write
    ZvSoundTimeLine m_timeLine;                // m_mutex
    std::atomic<bool> m_bWriteFailed{false};
};
