#pragma once
// ZVDelayFilter: delayed live ("Delay-6"). It holds the finished programme -- the pictures and
// the mixed audio the programme bus player hands it, channel 0 -- for a fixed time before they
// reach the delay host's input filter (input-6), after which sit the encoders of the live push
// and recordings and the delay monitor. Instead of the delayed programme it can send one input
// channel out live (a safe picture).
//
// Storage: pictures are kept as packed YUV420P copies (1.5 bytes a pixel), audio as it comes;
// either in memory (ZvFrameQueue) or, in storage mode 1, in temporary files in a folder
// (ZvShareDiskRawFrameQueue, which deletes its files as they are read back, when cleared and,
// for files a crashed run left, when the next delay on the folder starts).
//
// Filling: until the span held reaches the delay nothing of the programme is due, and the outputs
// behind the delay (started before it or after) would have a hole in their time line as long as
// the delay: a player that plays the sound without gaps would then run it that much ahead of the
// pictures. So while it fills, the delay stands in for each programme frame it takes, stamped as
// that frame: a picture by the first picture it took (the last picture the outputs had, held),
// the sound by silence of the same length -- silence only up to the delay's worth of samples,
// the last block cut short -- so the outputs keep the programme's cadence and their stamps run on
// without a step from the undelayed programme into the delayed one. The delay is reached once
// every kind of frame has been stood in for over the delay (pictures up to the first one stamped
// the delay after the first picture taken; the sound over the delay's worth of samples).
//
// Release: from then on the release steps (one a millisecond) play the audio out against the
// clock from its first frame on -- a frame stamped ts goes at start + (ts - first ts), the start
// taken back by as far as the programme had already gone past the delay when the release began,
// so the queues hold the delay and no more -- and every picture follows as soon as the released
// audio has reached its timestamp. What leaves is stamped ts + the delay: the programme's own time
// line moved on by the delay, which goes on exactly from the last frame stood in for, and which
// outputs moved back to the programme when the delay stops take up where it ends (CatchUp). So a
// release held up by a busy machine, which then lets the overdue frames go one step after another,
// still hands the encoders sound stamped sample by sample and pictures a frame apart, not a bunch
// of nearly equal release times (which pulled the pushed sound's stamps back and lost pictures).
// An audio frame found more than 500 ms late is logged and released all the same. The release never
// runs ahead of the programme it has taken: a sound frame goes only once the newest programme sound
// taken reaches as far as the frame's delayed end, a picture only once the newest programme picture
// taken is as late as its delayed stamp. So while the programme bus player stands still (a busy
// machine), or hands on sound without pictures, the outputs wait with it instead of going beyond
// the programme's time line, which they meet again when the delay stops.
//
// Source channel: 0 releases the delayed programme; a channel index 1 to 4 passes that channel's
// frames (which its player then also delivers here) on at once -- pictures as YUV420P copies,
// audio as copies -- while the programme keeps filling the queues and is dropped at release; -1
// lets nothing out (the queues still empty at the release pace).
//
// The stamps handed on go forward for each kind: a safe channel's frames keep their own stamps,
// and the delayed programme that follows them may be due a moment earlier than the last of them
// (a release held up, a player ahead of its stamps). Such a frame is stamped 1 ms after the last
// one of its kind, so an encoder, which takes only later stamps, loses nothing at the switch. A
// frame more than a second earlier is a new time line and goes on as it is.
//
// Disk failure: when a frame cannot be stored on disk (the folder cannot be written, the disk is
// full) the delay stops with one error line: the queued programme and its files are dropped and
// from then on the programme passes on at once, undelayed, as a safe channel does.
//
// Frames handed on are never written again: released pictures are the filter's own copies, and
// audio still shared with others is copied before it is re-stamped.
//
// Threads and locks:
//  - InputData runs on the delivering players' threads (the programme bus player; a safe
//    channel's player). It converts under m_convertLock and queues (each queue has its own
//    lock); a safe channel's frames go out under the next-list mutex. The filling state and the
//    held picture are guarded by m_fillLock (programme frames only); what stands in goes out
//    under it (m_fillLock, then m_outLock, then the next-list mutex).
//  - The release thread (Release::OwnThread, from Start to Stop) runs SyncAudioTime every
//    millisecond. With Release::Manual there is no thread: the owner calls SyncAudioTime (tests
//    drive it with an injected clock).
//  - SyncAudioTime takes m_audioLock, then (after releasing it) m_videoLock; inside each the
//    next-list mutex while frames go out. The two are never nested.
//  - The source channel, the flags and the audio position are atomics; SetSource: any thread.
//  - CatchUp runs on the owner's thread. It holds m_catchUpLock throughout, which InputData holds
//    for each programme frame (queued or passed on), so no programme frame comes in between
//    the last one let out and the switch to undelayed; under it, m_audioLock, then (after
//    releasing it) m_videoLock, as SyncAudioTime takes them.
//  - Start, Stop and the destructor run on the owner's thread (the delay host's, the GUI thread).
//    Stop joins the release thread before it clears the queues.
#include "framework/ZvFilter.h"
#include "framework/ZvFrameQueue.h"
#include "framework/ZvShareDiskRawFrameQueue.h"

#include <QString>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

struct SwsContext;

class ZVDelayFilter : public ZvFilter {
public:
    enum class Release { OwnThread, Manual };

    static constexpr int32_t kDiskStorage = 1;
    static constexpr int32_t kDelayChannel = 6;
    static constexpr int32_t kLateAudioMs = 500;

    // The arguments as the delay host passes them: a number that is not used, the storage mode
    // (1 disk, anything else memory), the delay in milliseconds, the folder of the disk queues
    // (a relative folder lies in the program's folder), and the picture size, sample rate and
    // channel count of the programme, which are not used either. `fileLimit` is the size at
    // which a disk queue starts a new file.
    ZVDelayFilter(int32_t reserved, int32_t storageMode, int32_t delayMs, const QString& folder, int32_t width,
                  int32_t height, int32_t sampleRate, int32_t channels, Release release = Release::OwnThread,
                  int64_t fileLimit = ZvDiskRawFrameHolder::kDefaultFileLimit);
    ~ZVDelayFilter() override;

    // Deletes the temporary files a crashed run left in the folder (disk mode), starts the
    // release thread unless it runs, registers. Returns what the registration returns.
    int Start() override;
    // Ends the release thread, drops everything queued (deleting the files) and the frames
    // waiting in the release, unregisters.
    int Stop() override;
    // Channel 0: queued. The source channel: passed on at once. Anything else: ignored. Returns 0.
    int InputData(ZvFrameHolder& frame) override;
    // 0 = the delayed programme, 1..4 = that channel live, -1 = nothing.
    virtual void SetSource(int32_t channel);

    // One release step.
    void SyncAudioTime();
    // Hands on at once every frame due by the newest programme frame of its kind taken (a release
    // step may be behind it, more so on a busy machine), so the delay's output ends where the
    // programme goes on, picture by picture and sound by sound -- the sound to the sample where
    // the newest sound taken ends, its last block cut short there: called before the outputs move
    // back to the programme when the delay stops. The rest
    // held is dropped, and from then on the programme passes on at once (undelayed), so what
    // comes before the outputs have moved reaches them too.
    void CatchUp();
    // Writes a packed YUV420P copy of the picture into `destination`, which holds
    // YUV420PSize(width, height) bytes: Y rows, then U, then V, each chroma plane of
    // ceil(width / 2) x ceil(height / 2). A picture that cannot be converted (unknown format,
    // too little data) gives black. Returns whether it was converted.
    bool ConvertToYUV420P(const CFrameHolder& frame, uint8_t* destination);
    static int32_t YUV420PSize(int32_t width, int32_t height);

    int32_t Source() const { return m_iSource.load(); }
    int32_t StorageMode() const { return m_iStorageMode; }
    int32_t DelayMs() const { return m_iDelayMs; }
    bool IsDelayReached() const { return m_bDelayReached.load(); }
    // True once a disk failure has stopped the delay.
    bool IsUndelayed() const { return m_bUndelayed.load(); }
    // What the queues of the storage mode hold now.
    int32_t QueuedVideoFrames();
    int32_t QueuedAudioFrames();
    int64_t QueuedBytes();
    QString Folder() { return m_diskVideo.Folder(); }

private:
    void ReleaseLoop();
    ZvFrameHolder PopAudio();
    ZvFrameHolder PopVideo();
    // Hands on every picture the released sound has reached (under m_videoLock).
    void ReleasePictures();
    // CatchUp's two halves: the sound up to where the newest sound taken ends, the block that
    // reaches past it cut short there; every picture whose delayed stamp is not later than the
    // newest picture taken.
    void CatchUpSound();
    void CatchUpPictures();
    // The first `ms` of `sound`, a frame of its own (empty for none).
    static ZvFrameHolder SoundUpTo(const ZvFrameHolder& sound, uint32_t ms);
    // Queues one programme frame (a picture as its YUV420P copy) in the storage mode's queue.
    // False when it could not be stored.
    bool Queue(const ZvFrameHolder& kept);
    // While the delay fills: hands on what stands in for the programme frame just queued, and
    // marks the delay reached once every kind has been stood in for over the delay.
    void StandIn(const ZvFrameHolder& kept);
    // `samples` samples per channel of silence in the format of `sound`, stamped as it.
    static ZvFrameHolder Silence(const CFrameHolder& sound, int64_t samples);
    // A new YUV420P picture (channel 6) of `frame`, or an empty handle when it has no size.
    ZvFrameHolder MakeYUVPicture(const CFrameHolder& frame);
    // Stamps `frame` with `stamp` (on a copy when others still hold it) and hands it on.
    void ReleaseFrame(ZvFrameHolder& frame, uint32_t stamp);
    // Passes a frame on at once: a picture as a YUV420P copy, anything else as a copy.
    void PassThrough(const ZvFrameHolder& frame);
    // Hands `frame` on, its stamp moved just past the last one of its kind handed on when it is a
    // little earlier (see the header). `frame` is the filter's own.
    void DeliverInOrder(ZvFrameHolder& frame);
    // The disk could not take a frame: stop delaying (see the header).
    void StopDelayingAfterDiskFailure();
    void ClearQueues();
    void FreeConverter();

    const int32_t m_iStorageMode;
    const int32_t m_iDelayMs;
    const Release m_release;

    std::atomic<int64_t> m_llAudioPosition{-1}; // timestamp of the last audio frame found due; -1 unset
    std::atomic<int64_t> m_llNewestAudioIn{-1};  // timestamp of the newest programme audio taken; -1 none
    std::atomic<int64_t> m_llNewestAudioEnd{-1}; // where that audio ends (its stamp plus its length); -1 none
    std::atomic<int64_t> m_llNewestVideoIn{-1};  // timestamp of the newest programme picture taken; -1 none
    std::mutex m_catchUpLock;                    // a programme frame taken, against a catch-up (see above)
    int64_t m_llStartTime = -1;                  // clock at the first audio frame examined; -1 unset. m_audioLock
    int64_t m_llBaseTimestamp = -1;              // timestamp of that frame; -1 unset. m_audioLock
    ZvFrameHolder m_currentAudio;                // waiting to be due. m_audioLock
    ZvFrameHolder m_currentVideo;                // waiting for the audio. m_videoLock
    std::mutex m_videoLock;
    std::mutex m_audioLock;
    std::atomic<int32_t> m_iSource{0};
    std::mutex m_outLock;                        // guards the two stamps below; taken just before the next-list mutex
    int64_t m_llLastVideoOut = -1;               // stamp of the last picture handed on; -1 none. m_outLock
    int64_t m_llLastAudioOut = -1;               // stamp of the last sound handed on; -1 none. m_outLock

    std::mutex m_fillLock;                       // guards the filling state below
    ZvFrameHolder m_heldPicture;                 // the first picture taken, standing in for the others
    int64_t m_llPictureFillEnd = -1;             // the first picture stamp not stood in for; -1 no picture yet
    int64_t m_llSilenceOwed = -1;                // samples per channel of silence still to stand in; -1 no sound yet
    bool m_bPicturesFilled = false;              // a picture at or past m_llPictureFillEnd has come

    ZvShareDiskRawFrameQueue m_diskVideo;
    ZvShareDiskRawFrameQueue m_diskAudio;
    ZvFrameQueue m_memVideo;
    ZvFrameQueue m_memAudio;

    std::atomic<bool> m_bStop{false};
    std::thread m_releaseThread;
    std::atomic<bool> m_bDelayReached{false};
    std::atomic<bool> m_bUndelayed{false};

    std::mutex m_convertLock;                    // guards the converter cache
    SwsContext* m_pSws = nullptr;
    int32_t m_iSwsWidth = 0;
    int32_t m_iSwsHeight = 0;
    int32_t m_iSwsFormat = -1;
};
