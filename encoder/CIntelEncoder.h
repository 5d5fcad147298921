#pragma once
// CIntelEncoder: the Quick Sync H.264 encoder — a CEncodingPipeline run on an encode thread of its
// own. The thread recovers from a lost or failed device by resetting the device and the encoder
// (pictures in flight are lost) and running again; any other error ends it, and the filter simply
// receives no more pictures.
//
// Life: Init (initialised when the pipeline's Init succeeded) → Start → Stop → deleted. An instance
// runs once: Start refuses after its thread has ended. Stop lets the thread encode and collect the
// pictures it still holds, then waits for it; their access units stay in the output queue.
//
// Threads: InputFrame on the filter's video worker, GetOutput on its output thread, the rest on
// the owner's thread; the encode thread runs the pipeline (see CEncodingPipeline for the locks).
#include "encoder/CHWEncoder.h"
#include "encoder/IntelEncodeParams.h"

#include <atomic>
#include <memory>
#include <thread>

namespace platform {
class MfxSession;
}
class CEncodingPipeline;

class CIntelEncoder : public CHWEncoder {
public:
    explicit CIntelEncoder(std::unique_ptr<platform::MfxSession> session);
    ~CIntelEncoder() override;
    CIntelEncoder(const CIntelEncoder&) = delete;
    CIntelEncoder& operator=(const CIntelEncoder&) = delete;

    bool Init(const IntelEncodeParams& params) override;
    bool Start() override;
    void InputFrame(HWEncodeBufferPtr buffer) override;
    HWEncodeBufferPtr GetOutput() override;
    void Stop() override;
    bool IsInitialized() override { return m_bInitialized; }
    int GetInputCount() override;
    int GetOutputCount() override;

    // The thread has ended (by a stop or an error).
    bool IsFinished() const { return m_bFinished.load(); }
    const CEncodingPipeline& Pipeline() const { return *m_pPipeline; }

private:
    // The encode thread: 0 after a stop, 1 after an error it could not recover from.
    int StartServiceW();
    int RunAndRecover();

    std::unique_ptr<CEncodingPipeline> m_pPipeline;
    bool m_bInitialized = false;
    IntelEncodeParams m_params;  // kept for the recovery
    std::thread m_thread;
    bool m_bStarted = false;
    std::atomic<bool> m_bFinished{false};
};
