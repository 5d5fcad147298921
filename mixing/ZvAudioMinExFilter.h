#pragma once
// ZvAudioMinExFilter: the audio mixer's clock. It produces zero-filled blocks of
// `samples per block` sample frames in real time and has the mixer fill and send
// each one (ZvAudioMixFilter::MixAudio).
//
// The number of blocks follows the time elapsed since the first tick, so the
// clock never drifts; after a stall it emits the missed blocks back to back with
// consecutive timestamps. Block k (0-based) is stamped
//     start + (k x 1024) x 1000 / sample rate   (integer milliseconds, 32 bits)
// where start is the 32-bit clock reading of the first tick.
//
// Threads: run() (the QThread) calls Step whenever the next block is due (sleeping in
// between, at most 20 ms at a time) until Stop. A clock that is
// never started as a thread can be driven by calling Step from one thread (tests
// do this with an injected clock). Stop may be called from any thread except the
// clock's own; it waits for run() to end.
#include <QThread>

#include <atomic>
#include <cstdint>

class ZvAudioMixFilter;

class ZvAudioMinExFilter : public QThread {
    Q_OBJECT
public:
    ZvAudioMinExFilter(int32_t sampleRate, int32_t channels, int32_t bits, int32_t samplesPerBlock,
                       ZvAudioMixFilter* mixer);
    ~ZvAudioMinExFilter() override; // stops the thread

    // Sets the stop flag, ends the event loop and waits for run() to return.
    void Stop();
    // One tick: the first sets the start; later ones emit every block due by now.
    // Returns the number of blocks emitted.
    int Step();

    uint64_t SamplesEmitted() const { return m_ullEmitted.load(); }
    // How long the clock thread may sleep before the next block is due (1 to 20 ms).
    int MsUntilNextBlock() const;

protected:
    void run() override;

private:
    ZvAudioMixFilter* m_pMixer;       // not owned
    std::atomic<bool> m_bStop{false};
    int32_t m_iSampleRate;
    int32_t m_iChannels;
    int32_t m_iBits;
    int32_t m_iSamplesPerBlock;
    // Clock state, touched only by the thread that runs Step.
    std::atomic<uint64_t> m_ullEmitted{0};
    bool m_bStarted = false;
    uint64_t m_ullStartTick = 0;      // 64-bit clock at the first tick (elapsed time without wrap)
    uint32_t m_uiStart = 0;           // the same reading in 32 bits (block timestamps)
};
