#pragma once
// PCMWaveOutAudioOutputStream: plays interleaved PCM on the default sound output.
//
// Writers hand frames of any size to Write; the stream cuts them into chunks of exactly
// kChunkBytes (6144 bytes: 32 ms of 48000 Hz stereo 16-bit) and keeps at most about
// kMaxWaitingChunks of them waiting, dropping whole frames beyond that. This bounds the delay
// between a frame's arrival and its sound to some 320 ms plus the device buffer. The device
// (a QAudioOutput in push mode, over PulseAudio) holds kBufferCount chunks at a time and is
// refilled one chunk per free buffer's room.
//
// States: 0 new -> 1 ready (Open) -> 2 playing (Start) -> 3 stopping -> 1 ready (Stop)
//         -> 4 closed (Close). Start again after Stop is allowed.
//
// Threads:
//  - Open, Start, Stop, Close: one controlling thread (the monitor's feeder thread). They run the
//    device work on the stream's own device thread and wait for it (RunOnDeviceThread); they
//    must not be called on that thread.
//  - Write, Flush: any thread; they take m_chunkLock only.
//  - The refill runs on the device thread every kRefillPeriodMs, holding m_streamLock, and takes
//    m_chunkLock only to remove one chunk. Lock order: m_streamLock, then m_chunkLock.
//  - The device thread and its objects are owned: made by Open, ended by Close (and by the
//    destructor, which closes an open stream).
#include "framework/CFrameHolder.h"
#include "platform/WinCriticalSection.h"

#include <QByteArray>
#include <QList>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

class QAudioOutput;
class QIODevice;
class QTimer;

class PCMWaveOutAudioOutputStream {
public:
    enum StreamState { kStateNew = 0, kStateReady = 1, kStatePlaying = 2, kStateStopping = 3, kStateClosed = 4 };

    static constexpr int kChunkBytes = 6144;
    static constexpr int kMaxWaitingChunks = 10;
    static constexpr int kBufferCount = 3;
    static constexpr int kRefillPeriodMs = 5;

    PCMWaveOutAudioOutputStream(int sampleRate, int channels, int bits);
    virtual ~PCMWaveOutAudioOutputStream();
    PCMWaveOutAudioOutputStream(const PCMWaveOutAudioOutputStream&) = delete;
    PCMWaveOutAudioOutputStream& operator=(const PCMWaveOutAudioOutputStream&) = delete;

    // Only in state new: opens the default output device for the stream's format. False (state
    // unchanged) when the format is out of range, there is no device or it refuses the format.
    bool Open();
    // Only in state ready: starts playback; the refill begins at once.
    void Start();
    // Only in state playing: ends playback; queued chunks stay.
    void Stop();
    // Stop, then release the device and end the device thread.
    void Close();
    // Adds a frame's bytes to the leftover and cuts chunks from it. False when the frame was
    // dropped (more than kMaxWaitingChunks waiting) or the leftover is still under one chunk.
    bool Write(const ZvFrameHolder& frame);
    // Drops every waiting chunk; the leftover stays.
    void Flush();

    int State() const { return m_iState.load(); }
    int SampleRate() const { return m_iSampleRate; }
    int Channels() const { return m_iChannels; }
    int Bits() const { return m_iBits; }
    // Size of one device buffer as the format gives it (channels x bits x 192000 / 8 bytes).
    uint32_t BufferSize() const { return m_uiBufferSize; }
    int WaitingChunks();
    int LeftoverBytes();

private:
    // Runs `work` on the device thread and waits for it. The hand-off is on CallMutex and
    // CallDone (process-wide, a leaf lock held by the device thread while the work runs).
    void RunOnDeviceThread(const std::function<void()>& work);
    static std::mutex& CallMutex();
    static std::condition_variable& CallDone();
    void BufferCallback();    // device thread
    bool FillBuffer();        // device thread, m_streamLock held: one chunk into the device
    void EndDeviceThread();

    std::atomic<int> m_iState{kStateNew};
    const int m_iSampleRate;
    const int m_iChannels;
    const int m_iBits;
    const uint32_t m_uiBufferSize;

    // Device side; these live on m_deviceThread and are touched only there (or after it ended).
    QThread m_deviceThread;
    QObject* m_pDeviceContext = nullptr;  // owned; lives on m_deviceThread
    QAudioOutput* m_pOutput = nullptr;    // owned
    QIODevice* m_pIo = nullptr;           // owned by m_pOutput
    QTimer* m_pRefillTimer = nullptr;     // owned
    QByteArray m_partial;                 // the rest of a chunk the device did not take at once

    WinCriticalSection m_streamLock;      // guards the device writes and playing-state changes
    WinCriticalSection m_chunkLock;       // guards m_chunks and the leftover
    QList<QByteArray> m_chunks;           // oldest first, kChunkBytes each
    QByteArray m_leftover;                // bytes that did not fill a chunk yet (our own copy)
    int m_iLeftoverRate = 0;
    int m_iLeftoverChannels = 0;
};
