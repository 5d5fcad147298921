/*
 * Runs an encoding pipeline on a thread of its own and passes pictures straight to and from the
 * pipeline's queues. Init keeps a copy of the parameters, because the thread needs them again when
 * it rebuilds the encoder after a device failure. Start works only after a successful Init; Stop
 * raises the pipeline's stop flag and waits for the thread.
 */
#include "encoder/CIntelEncoder.h"

#include "core/ZvLogging.h"
#include "encoder/CEncodingPipeline.h"
#include "platform/MfxSession.h"

CIntelEncoder::CIntelEncoder(std::unique_ptr<platform::MfxSession> session)
    : m_pPipeline(std::make_unique<CEncodingPipeline>(std::move(session)))
{
}

CIntelEncoder::~CIntelEncoder()
{
    // The thread works on this object through the captured pointer, so it must be joined before
    // the members go.
    Stop();
}

bool CIntelEncoder::Init(const IntelEncodeParams& params)
{
    m_params = params;
    const mfxStatus sts = m_pPipeline->Init(&m_params);
    if (sts < MFX_ERR_NONE)
        ZVLOG_WARNING("Quick Sync encoder set-up failed: %d", int(sts));
    // Media SDK warnings are positive and errors negative, so an Init that ends with a warning
    // still counts as initialised.
    m_bInitialized = sts >= MFX_ERR_NONE;
    return m_bInitialized;
}

bool CIntelEncoder::Start()
{
    // m_bStarted is never cleared, which limits an instance to one run.
    if (!m_bInitialized || m_bStarted)
        return false;
    m_bStarted = true;
    m_thread = std::thread([this] { StartServiceW(); });
    return true;
}

void CIntelEncoder::Stop()
{
    // The flag has to be set before the join, which otherwise waits for a Run that has no reason
    // to return. A repeated Stop finds nothing to join.
    m_pPipeline->RequestStop();
    if (m_thread.joinable())
        m_thread.join();
}

void CIntelEncoder::InputFrame(HWEncodeBufferPtr buffer)
{
    m_pPipeline->InputFrame(std::move(buffer));
}

HWEncodeBufferPtr CIntelEncoder::GetOutput()
{
    return m_pPipeline->GetOutput();
}

int CIntelEncoder::GetInputCount()
{
    return m_pPipeline->InputCount();
}

int CIntelEncoder::GetOutputCount()
{
    return m_pPipeline->OutputCount();
}

int CIntelEncoder::StartServiceW()
{
    const int result = RunAndRecover();
    m_bFinished = true;
    return result;
}

int CIntelEncoder::RunAndRecover()
{
    for (;;) {
        mfxStatus sts = m_pPipeline->Run();
        if (sts == MFX_ERR_DEVICE_LOST || sts == MFX_ERR_DEVICE_FAILED) {
            ZVLOG_WARNING("ERROR: MFX_ERR_DEVICE_LOST the intelret is:%d", int(sts));
            ZVLOG_WARNING("ERROR: Hardware device was lost or returned an unexpected error. Recovering...");
            // The device comes first, then the encoder that is built on it. A failure of either
            // step ends the thread with 1.
            if (m_pPipeline->ResetDevice() < MFX_ERR_NONE)
                return 1;
            ZVLOG_WARNING("ERROR: ResetDevice");
            if (m_pPipeline->ResetMFXComponents(&m_params) < MFX_ERR_NONE)
                return 1;
            ZVLOG_WARNING("ERROR: ResetMFXComponents");
            // A stop requested during the recovery is not lost: the flag stays set and the next
            // Run sees it.
            continue;
        }
        // Reached at the end of a normal stop too, then with status 0.
        ZVLOG_WARNING("ERROR: MSDK_CHECK_RESULT the intelret is:%d", int(sts));
        if (sts < MFX_ERR_NONE)
            return 1;
        ZVLOG_WARNING("ERROR: ResetMFXComponents");
        m_pPipeline->Close();
        return 0;
    }
}
