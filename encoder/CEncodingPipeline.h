#pragma once
// CEncodingPipeline: one Media SDK session with one ENCODE component that turns raw I420 pictures
// into H.264 access units on the Intel Quick Sync hardware.
//
// Pictures wait in the input queue; Run repacks each into a free NV12 surface (system memory) and
// submits it with a free encode task; a task's access unit is collected (into the output queue)
// when the ring of async-depth tasks is full and the next picture needs one, so the output trails
// the input by async depth − 1 pictures plus the encoding time. When asked to stop, Run encodes
// the pictures still queued, lets the encoder give up what it holds back and collects every task
// in flight before it returns: the tail of the stream reaches the output queue.
//
// Threads and locks: InputFrame runs on the filter's video worker, GetOutput on its output thread,
// everything else on the encode thread (CIntelEncoder) or, while that thread is not running, on
// the owner's thread. The two queues have their own locks; nothing else is shared. The stop flag
// is atomic and, once set, stays set.
#include "encoder/CEncTaskPool.h"
#include "encoder/HWEncodeBufferQueue.h"
#include "encoder/IntelEncodeParams.h"

#include <mfx/mfxvideo.h>

#include <atomic>
#include <memory>
#include <vector>

namespace platform {
class MfxSession;
}

class CEncodingPipeline {
public:
    // The longest wait for a free surface.
    static constexpr int kSurfaceWaitMs = 1500000;

    explicit CEncodingPipeline(std::unique_ptr<platform::MfxSession> session);
    virtual ~CEncodingPipeline();
    CEncodingPipeline(const CEncodingPipeline&) = delete;
    CEncodingPipeline& operator=(const CEncodingPipeline&) = delete;

    // Opens the session, sets the encoder up and initialises it with its surfaces and tasks.
    virtual mfxStatus Init(const IntelEncodeParams* params);
    // The encode loop: 0 when stopped (after the tail has been collected), else an error status.
    virtual mfxStatus Run();
    // Closes and reinitialises the encoder with new surfaces and tasks (pictures in flight are lost).
    virtual mfxStatus ResetMFXComponents(const IntelEncodeParams* params);
    virtual mfxStatus ResetDevice();
    // Frees the queued input, the encoder, the surfaces and tasks, and closes the session.
    virtual void Close();

    void RequestStop() { m_bStop = true; }
    void InputFrame(HWEncodeBufferPtr buffer) { m_input.Push(std::move(buffer)); }
    HWEncodeBufferPtr GetOutput() { return m_output.Pop(); }
    int InputCount() { return m_input.Count(); }
    int OutputCount() { return m_output.Count(); }

    // The encoder parameters as set up by Init (for diagnostics and tests).
    const mfxVideoParam& EncodeParams() const { return m_encParams; }

private:
    mfxStatus CreateFrameAllocator();
    void SetEncodeParams(const IntelEncodeParams& params);
    mfxStatus AllocSurfaces();
    void FreeSurfaces();
    mfxStatus AcquireTask(EncTask*& task);
    mfxFrameSurface1* WaitForFreeSurface();
    mfxStatus LoadNextFrame(mfxFrameSurface1* surface);
    // Submits `surface` (null: ask for pictures held back) with the task's bitstream until the
    // encoder settles.
    mfxStatus EncodeSurface(EncTask& task, mfxFrameSurface1* surface);
    mfxStatus AllocateSufficientBuffer(EncTask& task);
    // After a stop request: encodes what is queued, flushes the encoder, collects every task.
    mfxStatus DrainTail();

    std::unique_ptr<platform::MfxSession> m_session;
    bool m_bSessionOpen = false;
    bool m_bEncoderCreated = false;
    mfxVideoParam m_encParams{};
    mfxExtCodingOption2 m_codingOption2{};
    std::vector<mfxExtBuffer*> m_extParams;
    int32_t m_iMemoryType = IntelEncodeParams::kSystemMemory;

    // System-memory NV12 frames and the surfaces over them.
    std::vector<std::vector<mfxU8>> m_frames;
    std::vector<mfxFrameSurface1> m_surfaces;

    CEncTaskPool m_taskPool;
    HWEncodeBufferQueue m_input;
    HWEncodeBufferQueue m_output;
    std::atomic<bool> m_bStop{false};
};
