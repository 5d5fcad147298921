/*
 * Takes raw pictures from an input queue, encodes them to H.264 through a Media SDK session and
 * leaves the access units in an output queue. Init opens the session, fills the encoder parameters
 * and has ResetMFXComponents build the surfaces, the encoder and the task pool. Run then repeats
 * one cycle: a free task, an unlocked surface, a picture copied into it, an encode call. Access
 * units come out when the oldest task is collected. Once m_bStop is set, DrainTail empties the
 * input, the encoder and the tasks, in that order.
 */
#include "encoder/CEncodingPipeline.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "platform/MfxSession.h"
#include "platform/ZvSleep.h"

#include <cstring>

namespace {

mfxU16 Align16(int32_t value)
{
    // Rounds up to a multiple of 16: 1080 becomes 1088, while 1920 stays 1920.
    return mfxU16((value + 15) & ~15);
}

} // namespace

CEncodingPipeline::CEncodingPipeline(std::unique_ptr<platform::MfxSession> session)
    : m_session(std::move(session))
{
}

CEncodingPipeline::~CEncodingPipeline()
{
    Close();
}

// ------------------------------------------------------------------------------------------
// Set-up
// ------------------------------------------------------------------------------------------

mfxStatus CEncodingPipeline::Init(const IntelEncodeParams* params)
{
    if (!params || !m_session)
        return MFX_ERR_NULL_PTR;
    m_iMemoryType = params->memoryType;

    mfxVersion version{};
    version.Major = 1;
    version.Minor = 0;
    mfxStatus sts;
    if (params->useHardware) {
        mfxIMPL impl = MFX_IMPL_HARDWARE_ANY;
        if (m_iMemoryType == IntelEncodeParams::kD3D11Memory)
            impl |= MFX_IMPL_VIA_D3D11;
        else if (m_iMemoryType == IntelEncodeParams::kD3D9Memory)
            impl |= MFX_IMPL_VIA_D3D9;
        sts = m_session->Init(impl, &version);
        if (sts < MFX_ERR_NONE)
            sts = m_session->Init(MFX_IMPL_HARDWARE, &version);
    } else {
        sts = m_session->Init(MFX_IMPL_SOFTWARE, &version);
    }
    // Media SDK errors are negative and warnings positive, so the set-up carries on after a
    // warning.
    if (sts < MFX_ERR_NONE)
        return sts;
    // Set before the steps that can still fail, so that Close also ends a session whose set-up
    // stopped halfway.
    m_bSessionOpen = true;

    sts = m_session->QueryVersion(&version);
    if (sts < MFX_ERR_NONE)
        return sts;
    sts = CreateFrameAllocator();
    if (sts < MFX_ERR_NONE)
        return sts;
    SetEncodeParams(*params);
    // No frame-processing stage: the destination size always equals the source size.
    m_bEncoderCreated = true;
    // ResetMFXComponents refuses to work until m_bEncoderCreated is set, so the flag comes before
    // this call.
    return ResetMFXComponents(params);
}

mfxStatus CEncodingPipeline::CreateFrameAllocator()
{
    // Pictures go through system memory, in surfaces of our own (AllocSurfaces); the session
    // brings its own device (the VA-API display of its adapter). Direct3D surfaces do not exist
    // on this platform.
    if (m_iMemoryType != IntelEncodeParams::kSystemMemory)
        return MFX_ERR_UNSUPPORTED;
    return MFX_ERR_NONE;
}

mfxStatus CEncodingPipeline::ResetDevice()
{
    // System-memory surfaces hang on no device of ours: nothing to reset.
    return MFX_ERR_NONE;
}

void CEncodingPipeline::SetEncodeParams(const IntelEncodeParams& params)
{
    m_encParams = mfxVideoParam{};
    mfxInfoMFX& mfx = m_encParams.mfx;
    mfx.CodecId = MFX_CODEC_AVC;
    mfx.TargetUsage = mfxU16(params.targetUsage);
    mfx.CodecProfile = mfxU16(params.profile);
    mfx.CodecLevel = MFX_LEVEL_AVC_4;
    mfx.FrameInfo.FrameRateExtN = mfxU32(params.frameRate);
    mfx.FrameInfo.FrameRateExtD = 1;
    mfx.FrameInfo.FourCC = MFX_FOURCC_NV12;
    mfx.FrameInfo.ChromaFormat = MFX_CHROMAFORMAT_YUV420;
    mfx.FrameInfo.PicStruct = MFX_PICSTRUCT_PROGRESSIVE;
    mfx.FrameInfo.CropX = 0;
    mfx.FrameInfo.CropY = 0;
    // The crop holds the real picture size and Width and Height the aligned one. A 1920x1080
    // picture gets a 1920x1088 surface, and LoadNextFrame fills only the cropped 1080 rows.
    mfx.FrameInfo.CropW = mfxU16(params.width);
    mfx.FrameInfo.CropH = mfxU16(params.height);
    mfx.FrameInfo.Width = Align16(params.width);
    mfx.FrameInfo.Height = Align16(params.height);
    mfx.RateControlMethod = params.cbr ? MFX_RATECONTROL_CBR : MFX_RATECONTROL_AVBR;
    mfx.TargetKbps = mfxU16(params.bitRateKbps);
    if (params.rateControl == 2 || params.rateControl == 10)
        mfx.MaxKbps = mfxU16(params.bitRateKbps * 101 / 100);
    // The group length is counted in pictures: 2 seconds at 25 frames a second give 50.
    mfx.GopPicSize = mfxU16(params.gopSeconds * params.frameRate);
    // A distance of 1 means no B-frames, so pictures are coded in the order they arrive.
    mfx.GopRefDist = 1;
    mfx.GopOptFlag = MFX_GOP_CLOSED;
    mfx.NumRefFrame = 1;
    mfx.NumSlice = 1;
    m_encParams.AsyncDepth = mfxU16(params.asyncDepth);
    m_encParams.IOPattern = m_iMemoryType == IntelEncodeParams::kSystemMemory ? MFX_IOPATTERN_IN_SYSTEM_MEMORY
                                                                           : MFX_IOPATTERN_IN_VIDEO_MEMORY;

    m_extParams.clear();
    if (!params.cbr && !params.retry) {
        m_codingOption2 = mfxExtCodingOption2{};
        m_codingOption2.Header.BufferId = MFX_EXTBUFF_CODING_OPTION2;
        m_codingOption2.Header.BufferSz = sizeof(m_codingOption2);
        m_codingOption2.LookAheadDepth = mfxU16(params.lookAheadDepth);
        m_codingOption2.MaxSliceSize = mfxU32(params.maxSliceSize);
        m_codingOption2.IntRefQPDelta = 4;
        m_codingOption2.MinQPP = 20;
        m_codingOption2.MaxQPP = 35;
        m_extParams.push_back(&m_codingOption2.Header);
    }
    // The parameters hold raw pointers to m_extParams and m_codingOption2. Both are members
    // because the pointers are used again after this method returns, in AllocSurfaces and
    // EncodeInit.
    m_encParams.ExtParam = m_extParams.empty() ? nullptr : m_extParams.data();
    m_encParams.NumExtParam = mfxU16(m_extParams.size());
}

mfxStatus CEncodingPipeline::AllocSurfaces()
{
    mfxFrameAllocRequest request{};
    mfxStatus sts = m_session->EncodeQueryIOSurf(&m_encParams, &request);
    if (sts < MFX_ERR_NONE)
        return sts;
    // Each encode under way may hold a surface, so fewer surfaces than AsyncDepth is treated as a
    // failure.
    if (request.NumFrameSuggested < m_encParams.AsyncDepth)
        return MFX_ERR_MEMORY_ALLOC;
    request.NumFrameMin = request.NumFrameSuggested;

    const mfxFrameInfo& info = m_encParams.mfx.FrameInfo;
    const size_t pitch = info.Width;
    // NV12 takes one byte of luma per pixel and half as much again for chroma: 1920x1088 needs
    // 3133440 bytes.
    const size_t frameBytes = pitch * info.Height * 3 / 2;
    // The surfaces below keep raw pointers into these buffers, so m_frames must not be resized
    // while m_surfaces is in use.
    m_frames.assign(request.NumFrameSuggested, std::vector<mfxU8>(frameBytes));
    m_surfaces.assign(request.NumFrameSuggested, mfxFrameSurface1{});
    for (size_t i = 0; i < m_surfaces.size(); ++i) {
        mfxFrameSurface1& surface = m_surfaces[i];
        surface.Info = info;
        surface.Data.Y = m_frames[i].data();
        surface.Data.UV = surface.Data.Y + pitch * info.Height;
        // The pitch is split into two 16-bit halves; LoadNextFrame joins them again.
        surface.Data.PitchLow = mfxU16(pitch & 0xFFFF);
        surface.Data.PitchHigh = mfxU16(pitch >> 16);
    }
    return MFX_ERR_NONE;
}

void CEncodingPipeline::FreeSurfaces()
{
    m_surfaces.clear();
    m_frames.clear();
}

mfxStatus CEncodingPipeline::ResetMFXComponents(const IntelEncodeParams* params)
{
    if (!params)
        return MFX_ERR_NULL_PTR;
    if (!m_bEncoderCreated)
        return MFX_ERR_NOT_INITIALIZED;
    mfxStatus sts = m_session->EncodeClose();
    // On the first pass there is no encoder to close yet, and that answer is not an error.
    if (sts == MFX_ERR_NOT_INITIALIZED)
        sts = MFX_ERR_NONE;
    if (sts < MFX_ERR_NONE)
        return sts;
    // Surfaces and task buffers go only after the encoder is closed, since it may use them until
    // then.
    FreeSurfaces();
    m_taskPool.Close();

    sts = AllocSurfaces();
    if (sts < MFX_ERR_NONE)
        return sts;
    sts = m_session->EncodeInit(&m_encParams);
    if (sts == MFX_WRN_PARTIAL_ACCELERATION)
        ZVLOG_WARNING("WARNING: partial acceleration");
    if (sts < MFX_ERR_NONE)
        return sts;
    const mfxFrameInfo& info = m_encParams.mfx.FrameInfo;
    // One task per allowed parallel encode, each with four bytes per pixel: 8355840 bytes for
    // 1920x1088.
    return m_taskPool.Init(m_session.get(), &m_output, m_encParams.AsyncDepth,
                           uint32_t(info.Width) * info.Height * 4);
}

void CEncodingPipeline::Close()
{
    // Tears down in reverse: encoder first, then its surfaces and task buffers, then the session.
    // The two flags are cleared on the way, so a second call, such as the destructor's after an
    // explicit Close, skips both close calls.
    m_input.Clear();
    if (m_bEncoderCreated && m_session)
        m_session->EncodeClose();
    m_bEncoderCreated = false;
    m_extParams.clear();
    m_encParams.ExtParam = nullptr;
    m_encParams.NumExtParam = 0;
    FreeSurfaces();
    m_taskPool.Close();
    if (m_bSessionOpen && m_session)
        m_session->Close();
    m_bSessionOpen = false;
}

// ------------------------------------------------------------------------------------------
// Encoding
// ------------------------------------------------------------------------------------------

mfxStatus CEncodingPipeline::AcquireTask(EncTask*& task)
{
    mfxStatus sts = m_taskPool.GetFreeTask(task);
    // With every task in flight, waiting for the oldest one both frees a slot and sends its access
    // unit to the output queue. While pictures keep coming, this is how the output gets filled.
    if (sts == MFX_ERR_NOT_FOUND) {
        sts = m_taskPool.SyncOldestTask();
        if (sts == MFX_ERR_NONE)
            sts = m_taskPool.GetFreeTask(task);
    }
    return sts;
}

mfxFrameSurface1* CEncodingPipeline::WaitForFreeSurface()
{
    for (int waited = 0; waited <= kSurfaceWaitMs; waited += 10) {
        // The encoder raises Locked while it still needs a surface's pixels, so overwriting such a
        // surface would damage a picture in work. The search repeats every 10 ms and gives up with
        // null once kSurfaceWaitMs has been passed.
        for (mfxFrameSurface1& surface : m_surfaces)
            if (surface.Data.Locked == 0)
                return &surface;
        platform::Sleep(10);
    }
    return nullptr;
}

mfxStatus CEncodingPipeline::LoadNextFrame(mfxFrameSurface1* surface)
{
    const mfxFrameInfo& info = surface->Info;
    mfxFrameData& data = surface->Data;
    if (info.FourCC != MFX_FOURCC_NV12 && info.FourCC != MFX_FOURCC_YV12) {
        ZVLOG_WARNING("MFX_FOURCC_NV12");
        return MFX_ERR_UNSUPPORTED;
    }
    // The picture leaves the queue here, so one rejected further down is gone and the next call
    // takes the following picture.
    HWEncodeBufferPtr buffer = m_input.Pop();
    if (!buffer)
        return MFX_ERR_MORE_DATA;
    // The stamp travels with the surface through the encoder, and the task pool reads it back from
    // the finished bitstream.
    data.TimeStamp = mfxU64(buffer->timestamp);

    const int32_t w = (info.CropW && info.CropH) ? info.CropW : info.Width;
    const int32_t h = (info.CropW && info.CropH) ? info.CropH : info.Height;
    if (w >= 4098)
        return MFX_ERR_UNSUPPORTED;
    // An I420 picture of w × h: a shorter buffer is dropped rather than read past its end.
    const int64_t needed = int64_t(w) * h + 2 * int64_t(w / 2) * (h / 2);
    // For 1920x1080 the sum is 2073600 + 2 * 960 * 540 = 3110400 bytes.
    if (buffer->length < needed) {
        ZVLOG_WARNING_REPEATED("picture of %d bytes is too short for %dx%d", buffer->length, w, h);
        return MFX_ERR_UNSUPPORTED;
    }
    const size_t pitch = (size_t(data.PitchHigh) << 16) | data.PitchLow;
    const uint8_t* src = buffer->data.get();
    mfxU8* y = data.Y + size_t(info.CropY) * pitch + info.CropX;
    for (int32_t row = 0; row < h; ++row)
        memcpy(y + row * pitch, src + size_t(row) * w, size_t(w));
    if (h > 1) {
        const int32_t cw = w / 2, ch = h / 2;
        const uint8_t* u = src + size_t(w) * h;
        const uint8_t* v = u + size_t(cw) * ch;
        // Chroma has half the rows, so CropY is halved. CropX is not, because a U and V pair takes
        // two bytes for every two pixels across.
        mfxU8* uv = data.UV + size_t(info.CropY / 2) * pitch + info.CropX;
        for (int32_t row = 0; row < ch; ++row) {
            mfxU8* dst = uv + row * pitch;
            const uint8_t* uRow = u + size_t(row) * cw;
            const uint8_t* vRow = v + size_t(row) * cw;
            // Weaves the separate U and V planes into the U, V, U, V order that NV12 expects.
            for (int32_t k = 0; k < cw; ++k) {
                dst[2 * k] = uRow[k];
                dst[2 * k + 1] = vRow[k];
            }
        }
    }
    return MFX_ERR_NONE;
}

mfxStatus CEncodingPipeline::AllocateSufficientBuffer(EncTask& task)
{
    if (!m_bEncoderCreated)
        return MFX_ERR_NOT_INITIALIZED;
    mfxVideoParam par{};
    mfxStatus sts = m_session->EncodeGetVideoParam(&par);
    if (sts < MFX_ERR_NONE)
        return sts;
    // A multiplier of 0 counts as 1. A BufferSizeInKB of 500 with multiplier 2 asks for 1000000
    // bytes.
    const uint32_t multiplier = par.mfx.BRCParamMultiplier ? par.mfx.BRCParamMultiplier : 1;
    // A size no larger than the present buffer comes back as an error, which ends the retry in
    // EncodeSurface instead of repeating it with the same buffer.
    return CEncTaskPool::EnlargeBitstream(task, uint32_t(par.mfx.BufferSizeInKB) * multiplier * 1000);
}

mfxStatus CEncodingPipeline::EncodeSurface(EncTask& task, mfxFrameSurface1* surface)
{
    for (;;) {
        mfxStatus sts = m_session->EncodeFrameAsync(nullptr, surface, &task.bs, &task.syncp);
        if (sts > MFX_ERR_NONE && task.syncp)
            return MFX_ERR_NONE;  // a warning that still produced a picture
        // The device took nothing yet, so the same surface is offered again after a short pause.
        if (sts == MFX_WRN_DEVICE_BUSY) {
            ZVLOG_WARNING_REPEATED("intel Device is busy.");
            platform::Sleep(1);
            continue;
        }
        if (sts > MFX_ERR_NONE) {
            ZVLOG_WARNING_REPEATED("intel Device is unknow.");
            continue;
        }
        if (sts == MFX_ERR_NOT_ENOUGH_BUFFER) {
            ZVLOG_WARNING("intel Device AllocateSufficientBuffer.");
            sts = AllocateSufficientBuffer(task);
            if (sts < MFX_ERR_NONE)
                return sts;
            continue;
        }
        // MFX_ERR_MORE_DATA goes back to the caller as it is. With a surface it means the encoder
        // kept the picture without giving output; with a null surface it means nothing is held
        // back any more.
        return sts == MFX_ERR_MORE_BITSTREAM ? MFX_ERR_NONE : sts;
    }
}

mfxStatus CEncodingPipeline::Run()
{
    if (!m_bEncoderCreated)
        return MFX_ERR_NOT_INITIALIZED;
    mfxStatus sts = MFX_ERR_NONE;
    // MFX_ERR_MORE_DATA is negative but only says that the encoder wants further pictures, so it
    // must not end the loop.
    while (sts >= MFX_ERR_NONE || sts == MFX_ERR_MORE_DATA) {
        if (m_bStop)
            return DrainTail();
        platform::Sleep(1);

        EncTask* task = nullptr;
        sts = AcquireTask(task);
        if (sts != MFX_ERR_NONE)
            break;
        mfxFrameSurface1* surface = WaitForFreeSurface();
        if (!surface)
            return MFX_ERR_MEMORY_ALLOC;
        // The task and the surface stay reserved while the input is empty. The task has no sync
        // point yet, so DrainTail can be handed the same one when the stop comes here.
        while (LoadNextFrame(surface) != MFX_ERR_NONE) {
            if (m_bStop)
                return DrainTail();
            platform::Sleep(5);
        }
        sts = EncodeSurface(*task, surface);
    }
    ZVLOG_WARNING("intel Device  Middle.");
    if (sts == MFX_ERR_MORE_DATA)
        sts = MFX_ERR_NONE;
    return sts;
}

mfxStatus CEncodingPipeline::DrainTail()
{
    mfxStatus sts = MFX_ERR_NONE;
    EncTask* task = nullptr;
    // Pictures the filter handed over before it stopped.
    while (m_input.Count() > 0) {
        sts = AcquireTask(task);
        if (sts != MFX_ERR_NONE)
            return sts;
        mfxFrameSurface1* surface = WaitForFreeSurface();
        if (!surface)
            return MFX_ERR_MEMORY_ALLOC;
        if (LoadNextFrame(surface) != MFX_ERR_NONE)
            continue;  // a picture that cannot be loaded is dropped, as while running
        sts = EncodeSurface(*task, surface);
        // As in Run, a picture the encoder keeps back is no failure; the flush below brings it
        // out.
        if (sts < MFX_ERR_NONE && sts != MFX_ERR_MORE_DATA)
            return sts;
    }
    // Pictures the encoder still holds back.
    for (;;) {
        sts = AcquireTask(task);
        if (sts != MFX_ERR_NONE)
            return sts;
        // A null surface asks the encoder for the pictures it still holds, one per call, until it
        // reports MFX_ERR_MORE_DATA.
        sts = EncodeSurface(*task, nullptr);
        if (sts == MFX_ERR_MORE_DATA)
            break;
        if (sts < MFX_ERR_NONE)
            return sts;
    }
    // Every task in flight, oldest first.
    while ((sts = m_taskPool.SyncOldestTask()) == MFX_ERR_NONE) {
    }
    // MFX_ERR_NOT_FOUND means no task is left in flight, which is the normal end; another status
    // is a real failure of the wait.
    return sts == MFX_ERR_NOT_FOUND ? MFX_ERR_NONE : sts;
}
