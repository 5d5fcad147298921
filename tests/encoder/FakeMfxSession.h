#pragma once
// A Media SDK session for the Quick Sync tests: it answers as an encoder would, without hardware.
//
// Each picture submitted comes out as a small access unit — a 6-byte access-unit delimiter, then a
// slice NAL unit (IDR for the first picture and every GopPicSize-th one after it) followed by the
// picture's number in 4 bytes — with the surface's time stamp and the frame type of its kind
// (0xC1 for IDR). The surface stays locked until its sync point is waited for, as the runtime does.
// Scripted statuses are answered, one per call, before a picture is taken.
//
// Threads: the session runs on the pipeline's encode thread; the test reads the state under its
// mutex from the test thread.
#include "platform/MfxSession.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace enctest {

struct FakeMfxState {
    std::mutex mutex;

    // Answers.
    mfxStatus hardwareAnyStatus = MFX_ERR_NONE;  // Init with MFX_IMPL_HARDWARE_ANY
    mfxU16 suggestedSurfaces = 5;
    std::deque<mfxStatus> scripted;              // answered by EncodeFrameAsync, one per call
    int deviceLostAt = -1;                       // picture number answered with MFX_ERR_DEVICE_LOST
    mfxU16 bufferSizeInKB = 0;                   // what GetVideoParam reports

    // What happened.
    std::vector<mfxIMPL> initImpls;
    mfxVideoParam encodeParams{};                // as given to the last EncodeInit
    std::vector<mfxU32> extBufferIds;            // of the last EncodeInit
    int encodeInits = 0;
    int encodeCloses = 0;
    int sessionCloses = 0;
    int pictures = 0;                            // pictures taken, the lost one included
    int flushes = 0;                             // calls without a surface
    int syncs = 0;
    mfxU32 lastMaxLength = 0;                    // bitstream size at the last picture taken
    std::vector<std::vector<uint8_t>> nv12;      // visible area of every picture taken: Y rows, then UV rows
    std::vector<uint64_t> timestamps;

    int Pictures()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return pictures;
    }
};

class FakeMfxSession : public platform::MfxSession {
public:
    explicit FakeMfxSession(std::shared_ptr<FakeMfxState> state) : m_state(std::move(state)) {}

    mfxStatus Init(mfxIMPL impl, mfxVersion* version) override;
    mfxStatus QueryIMPL(mfxIMPL* impl) override;
    mfxStatus QueryVersion(mfxVersion* version) override;
    mfxStatus SetHandle(mfxHandleType, mfxHDL) override { return MFX_ERR_NONE; }
    mfxStatus Close() override;
    mfxStatus EncodeQueryIOSurf(mfxVideoParam* par, mfxFrameAllocRequest* request) override;
    mfxStatus EncodeInit(mfxVideoParam* par) override;
    mfxStatus EncodeClose() override;
    mfxStatus EncodeGetVideoParam(mfxVideoParam* par) override;
    mfxStatus EncodeFrameAsync(mfxEncodeCtrl* ctrl, mfxFrameSurface1* surface, mfxBitstream* bs,
                               mfxSyncPoint* syncp) override;
    mfxStatus SyncOperation(mfxSyncPoint syncp, mfxU32 waitMs) override;

private:
    std::shared_ptr<FakeMfxState> m_state;
    mfxIMPL m_impl = 0;
    bool m_encoderOpen = false;
    mfxU16 m_gop = 0;
    std::map<mfxSyncPoint, mfxFrameSurface1*> m_pending;
    uintptr_t m_nextSync = 1;
};

} // namespace enctest
