#pragma once
// ZvDeckLinkOutputFilter: plays the programme out on a DeckLink card. Linked after the
// programme's player, it queues the BGRA pictures and the 16-bit PCM the player delivers; a
// DecklinkWorkThread shows each picture synchronously in HD 1080p 25 and writes the sound that
// belongs to it (the sound taken with the picture, then every waiting block whose timestamp is
// not later than the picture's). Every picture carries one ancillary data packet
// (ZvAncillaryPacketWriter) at the start of vertical-blanking line 16, written into a 10-bit
// 4:2:2 line buffer.
//
// The filter's name (SetFilterName) is the model name of the card to use, compared byte for
// byte with each card's; the first card of that name is opened. Without such a card (or when its
// output cannot be enabled) the filter still starts and queues; more than 50 waiting pictures
// clear both queues ("Begin lost"), so picture and sound restart together.
//
// Card set-up failures go to standard error, as the card's driver tools report them; frame
// failures of a running output go to the log.
//
// Threads: InputData on the player's thread; push_frame on the worker, which is the only consumer
// of the queues and the only caller of the card while it runs; Start, Stop and destruction on the
// main thread. Each queue has its own lock; m_outputMutex guards the output pointer, which the
// worker reads at the start of a pass. Stop lets go of the worker and waits for it (no time
// limit) before it disables and releases the card's outputs.
#include "framework/ZvFilter.h"
#include "framework/ZvFrameQueue.h"

#include <QPointer>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>

class DecklinkWorkThread;
class ZvDeckLinkCard;
class ZvDeckLinkMutableVideoFrame;
class ZvDeckLinkOutput;

class ZvDeckLinkOutputFilter : public ZvFilter {
    Q_OBJECT
public:
    // Pictures that may wait; one more clears both queues.
    static constexpr int32_t kMaxWaitingPictures = 50;
    // The vertical-blanking line that carries the ancillary packet.
    static constexpr uint32_t kAncillaryLine = 16;

    ZvDeckLinkOutputFilter(); // initialises COM for the calling thread
    ~ZvDeckLinkOutputFilter() override;

    // Opens the card named by the filter's name and starts the worker; always ends with
    // ZvFilter::Start and returns its result.
    int Start() override;
    // Stops the worker, clears the queues, disables and releases the card's outputs.
    int Stop() override;
    // -1 for an empty handle; else 0 (a picture to the video queue, anything else to the audio queue).
    int InputData(ZvFrameHolder& frame) override;

    // For inspection.
    int32_t WaitingPictures() { return m_videoQueue.Count(); }
    int32_t WaitingSound() { return m_audioQueue.Count(); }
    bool HasOutput();
    // The running worker; null when none runs (or it has gone).
    DecklinkWorkThread* Worker() const { return m_worker.data(); }

signals:
    void signalPushFrame();

public slots:
    // One pass: shows the first waiting picture and writes the sound that belongs to it. 0, or -1
    // when the output went away during the pass.
    int push_frame();

private:
    // Finds the card and enables its outputs; false (reported) when there is no usable card.
    bool OpenCard();
    void StopWorker();
    void ReleaseCard();
    std::shared_ptr<ZvDeckLinkOutput> CurrentOutput();

    // Shows one picture; false when it was not shown (reported).
    bool ShowPicture(ZvDeckLinkOutput& output, const ZvFrameHolder& picture);
    // Attaches the ancillary packet; failures are reported and leave the frame without it.
    void AttachAncillary(ZvDeckLinkOutput& output, ZvDeckLinkMutableVideoFrame& frame);
    // Writes a whole PCM block; false when the card refused it (logged).
    bool WriteSound(ZvDeckLinkOutput& output, const ZvFrameHolder& sound);

    std::shared_ptr<ZvDeckLinkCard> m_device;   // main thread
    std::shared_ptr<ZvDeckLinkOutput> m_output; // m_outputMutex
    std::mutex m_outputMutex;
    ZvFrameQueue m_videoQueue;
    ZvFrameQueue m_audioQueue;
    QPointer<DecklinkWorkThread> m_worker;      // main thread
    std::atomic<bool> m_bStopping{false};       // ends a sound write the card keeps taking nothing of
    bool m_bComInitialised = false;
};
