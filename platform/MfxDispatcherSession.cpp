// The Media SDK session over the libmfx dispatcher. A hardware session gets the VA-API display of
// the adapter its implementation runs on: without one the runtime cannot reach the device, so
// Init fails instead of handing out a session that fails at its first picture.
#include "platform/MfxDispatcherSession.h"
#include "platform/VaDrmDisplay.h"

namespace platform {

namespace {

// The adapter a hardware implementation runs on: HARDWARE (and the "any" forms) the first,
// HARDWARE2 the second, and so on.
int AdapterOf(mfxIMPL impl)
{
    switch (MFX_IMPL_BASETYPE(impl)) {
    case MFX_IMPL_HARDWARE2: return 1;
    case MFX_IMPL_HARDWARE3: return 2;
    case MFX_IMPL_HARDWARE4: return 3;
    default: return 0;
    }
}

class MfxDispatcherSession : public MfxSession {
public:
    ~MfxDispatcherSession() override { Close(); }

    mfxStatus Init(mfxIMPL impl, mfxVersion* version) override
    {
        Close();
        mfxStatus sts = MFXInit(impl, version, &m_session);
        if (sts < MFX_ERR_NONE) {
            m_session = nullptr;
            return sts;
        }
        mfxIMPL actual = 0;
        MFXQueryIMPL(m_session, &actual);
        if (MFX_IMPL_BASETYPE(actual) != MFX_IMPL_SOFTWARE) {
            if (!m_display.Open(AdapterOf(actual))) {
                Close();
                return MFX_ERR_DEVICE_FAILED;
            }
            sts = MFXVideoCORE_SetHandle(m_session, MFX_HANDLE_VA_DISPLAY, m_display.Handle());
            if (sts < MFX_ERR_NONE) {
                Close();
                return sts;
            }
        }
        return MFX_ERR_NONE;
    }
    mfxStatus QueryIMPL(mfxIMPL* impl) override
    {
        return m_session ? MFXQueryIMPL(m_session, impl) : MFX_ERR_NOT_INITIALIZED;
    }
    mfxStatus QueryVersion(mfxVersion* version) override
    {
        return m_session ? MFXQueryVersion(m_session, version) : MFX_ERR_NOT_INITIALIZED;
    }
    mfxStatus SetHandle(mfxHandleType type, mfxHDL handle) override
    {
        return m_session ? MFXVideoCORE_SetHandle(m_session, type, handle) : MFX_ERR_NOT_INITIALIZED;
    }
    mfxStatus Close() override
    {
        mfxStatus sts = MFX_ERR_NONE;
        if (m_session)
            sts = MFXClose(m_session);
        m_session = nullptr;
        m_display.Close();  // after the session: the runtime holds the display until then
        return sts;
    }
    mfxStatus EncodeQueryIOSurf(mfxVideoParam* par, mfxFrameAllocRequest* request) override
    {
        return m_session ? MFXVideoENCODE_QueryIOSurf(m_session, par, request) : MFX_ERR_NOT_INITIALIZED;
    }
    mfxStatus EncodeInit(mfxVideoParam* par) override
    {
        return m_session ? MFXVideoENCODE_Init(m_session, par) : MFX_ERR_NOT_INITIALIZED;
    }
    mfxStatus EncodeClose() override
    {
        return m_session ? MFXVideoENCODE_Close(m_session) : MFX_ERR_NOT_INITIALIZED;
    }
    mfxStatus EncodeGetVideoParam(mfxVideoParam* par) override
    {
        return m_session ? MFXVideoENCODE_GetVideoParam(m_session, par) : MFX_ERR_NOT_INITIALIZED;
    }
    mfxStatus EncodeFrameAsync(mfxEncodeCtrl* ctrl, mfxFrameSurface1* surface, mfxBitstream* bs,
                               mfxSyncPoint* syncp) override
    {
        return m_session ? MFXVideoENCODE_EncodeFrameAsync(m_session, ctrl, surface, bs, syncp)
                         : MFX_ERR_NOT_INITIALIZED;
    }
    mfxStatus SyncOperation(mfxSyncPoint syncp, mfxU32 waitMs) override
    {
        return m_session ? MFXVideoCORE_SyncOperation(m_session, syncp, waitMs) : MFX_ERR_NOT_INITIALIZED;
    }

private:
    mfxSession m_session = nullptr;
    VaDrmDisplay m_display;
};

} // namespace

std::unique_ptr<MfxSession> CreateMfxDispatcherSession()
{
    return std::make_unique<MfxDispatcherSession>();
}

} // namespace platform
