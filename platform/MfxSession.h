#pragma once
// MfxSession: one Media SDK session with its ENCODE component, as the Quick Sync encode pipeline
// uses it. The operations are the dispatcher's calls of the same names, on the session the object
// owns; results are Media SDK status codes.
//
// The real session (MfxDispatcherSession) goes through the libmfx dispatcher and, for a hardware
// implementation, gives the runtime a VA-API display of the adapter it chose. Tests give the
// pipeline a session of their own that answers as an encoder would.
//
// Thread safety: none. The pipeline calls a session from one thread at a time.
#include <mfx/mfxvideo.h>

namespace platform {

class MfxSession {
public:
    virtual ~MfxSession() = default;

    // Opens the session with the implementation `impl` and at least API `version`.
    virtual mfxStatus Init(mfxIMPL impl, mfxVersion* version) = 0;
    virtual mfxStatus QueryIMPL(mfxIMPL* impl) = 0;
    virtual mfxStatus QueryVersion(mfxVersion* version) = 0;
    virtual mfxStatus SetHandle(mfxHandleType type, mfxHDL handle) = 0;
    // Closes the session (and with it the components); a closed session may be opened again.
    virtual mfxStatus Close() = 0;

    virtual mfxStatus EncodeQueryIOSurf(mfxVideoParam* par, mfxFrameAllocRequest* request) = 0;
    virtual mfxStatus EncodeInit(mfxVideoParam* par) = 0;
    virtual mfxStatus EncodeClose() = 0;
    virtual mfxStatus EncodeGetVideoParam(mfxVideoParam* par) = 0;
    virtual mfxStatus EncodeFrameAsync(mfxEncodeCtrl* ctrl, mfxFrameSurface1* surface, mfxBitstream* bs,
                                       mfxSyncPoint* syncp) = 0;
    virtual mfxStatus SyncOperation(mfxSyncPoint syncp, mfxU32 waitMs) = 0;
};

} // namespace platform
