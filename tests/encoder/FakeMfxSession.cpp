/*
 * Answers the calls of a Media SDK session from a shared FakeMfxState and records there what it
 * was asked. EncodeInit keeps the parameters and the key-picture interval; EncodeFrameAsync then
 * copies each picture, writes its access unit, locks the surface and files it in m_pending under a
 * new sync point. SyncOperation takes that entry out and unlocks the surface. Calls that touch the
 * shared state hold its mutex, so a test can read it while encoding runs.
 */
#include "FakeMfxSession.h"

#include <cstring>

namespace enctest {

mfxStatus FakeMfxSession::Init(mfxIMPL impl, mfxVersion* /*version*/)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // Recorded before the status is chosen, so a refused hardware attempt shows in the list along
    // with the one that follows it.
    m_state->initImpls.push_back(impl);
    // The base type leaves out the flags that name the graphics interface, so the scripted status
    // applies whichever of them is combined with it.
    if (MFX_IMPL_BASETYPE(impl) == MFX_IMPL_HARDWARE_ANY && m_state->hardwareAnyStatus != MFX_ERR_NONE)
        return m_state->hardwareAnyStatus;
    m_impl = impl;
    return MFX_ERR_NONE;
}

mfxStatus FakeMfxSession::QueryIMPL(mfxIMPL* impl)
{
    *impl = m_impl;
    return MFX_ERR_NONE;
}

mfxStatus FakeMfxSession::QueryVersion(mfxVersion* version)
{
    version->Major = 1;
    version->Minor = 35;
    return MFX_ERR_NONE;
}

mfxStatus FakeMfxSession::Close()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->sessionCloses;
    return MFX_ERR_NONE;
}

mfxStatus FakeMfxSession::EncodeQueryIOSurf(mfxVideoParam* /*par*/, mfxFrameAllocRequest* request)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    request->NumFrameSuggested = m_state->suggestedSurfaces;
    request->NumFrameMin = m_state->suggestedSurfaces;
    return MFX_ERR_NONE;
}

mfxStatus FakeMfxSession::EncodeInit(mfxVideoParam* par)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->encodeInits;
    m_state->encodeParams = *par;
    // The array belongs to the caller and may be gone by the time the test looks, so the copy
    // drops the pointer and only the buffer ids are kept.
    m_state->encodeParams.ExtParam = nullptr;
    m_state->extBufferIds.clear();
    for (mfxU16 i = 0; i < par->NumExtParam; ++i)
        m_state->extBufferIds.push_back(par->ExtParam[i]->BufferId);
    m_gop = par->mfx.GopPicSize;
    m_encoderOpen = true;
    m_pending.clear();
    return MFX_ERR_NONE;
}

mfxStatus FakeMfxSession::EncodeClose()
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    // A second close is answered with an error and not counted, so encodeCloses counts only
    // encoders that were open.
    if (!m_encoderOpen)
        return MFX_ERR_NOT_INITIALIZED;
    ++m_state->encodeCloses;
    m_encoderOpen = false;
    m_pending.clear();  // pictures in flight are gone with the encoder
    return MFX_ERR_NONE;
}

mfxStatus FakeMfxSession::EncodeGetVideoParam(mfxVideoParam* par)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    *par = m_state->encodeParams;
    // The stored parameters go back as they were given, except for the buffer size, which the test
    // sets.
    par->mfx.BufferSizeInKB = m_state->bufferSizeInKB;
    return MFX_ERR_NONE;
}

// The order of the checks matters: a scripted status comes first, even for a flush, then the
// flush, then the lost device, and only then is a picture taken.
mfxStatus FakeMfxSession::EncodeFrameAsync(mfxEncodeCtrl* /*ctrl*/, mfxFrameSurface1* surface, mfxBitstream* bs,
                                           mfxSyncPoint* syncp)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    if (!m_state->scripted.empty()) {
        // A scripted status uses up no picture number, so submitting the same surface again after
        // a busy answer gets the number it would have had.
        const mfxStatus sts = m_state->scripted.front();
        m_state->scripted.pop_front();
        return sts;
    }
    if (!surface) {
        ++m_state->flushes;
        return MFX_ERR_MORE_DATA;  // nothing is held back
    }
    // The number is taken before the lost-device check. With deviceLostAt = 3 the fourth picture
    // fails, nothing of it is stored, and the next one is number 4.
    const int number = m_state->pictures++;
    if (number == m_state->deviceLostAt)
        return MFX_ERR_DEVICE_LOST;

    const mfxFrameInfo& info = surface->Info;
    // The pitch is split over two 16-bit fields: high 1 and low 0 mean 65536 bytes.
    const size_t pitch = (size_t(surface->Data.PitchHigh) << 16) | surface->Data.PitchLow;
    std::vector<uint8_t> picture;
    // Only CropW bytes of each row are kept, so the padding up to the pitch never reaches the
    // test. A 1280x720 picture gives 921600 luma bytes and 460800 chroma bytes.
    for (int row = 0; row < info.CropH; ++row)
        picture.insert(picture.end(), surface->Data.Y + row * pitch, surface->Data.Y + row * pitch + info.CropW);
    for (int row = 0; row < info.CropH / 2; ++row)
        picture.insert(picture.end(), surface->Data.UV + row * pitch, surface->Data.UV + row * pitch + info.CropW);
    m_state->nv12.push_back(std::move(picture));
    m_state->timestamps.push_back(surface->Data.TimeStamp);
    m_state->lastMaxLength = bs->MaxLength;

    // An interval of 0 makes only picture 0 a key picture; with 50, pictures 0, 50 and 100 are.
    // The zero case also keeps the modulo from dividing by zero.
    const bool key = m_gop == 0 ? number == 0 : number % m_gop == 0;
    const uint8_t bytes[] = {0, 0, 0, 1, 0x09, 0xF0, 0, 0, 0, 1, uint8_t(key ? 0x65 : 0x41)};
    bs->DataOffset = 0;
    memcpy(bs->Data, bytes, sizeof(bytes));
    // Four bytes of the number follow the 11 fixed ones, so each unit is 15 bytes long and can be
    // matched to its picture.
    memcpy(bs->Data + sizeof(bytes), &number, 4);
    bs->DataLength = sizeof(bytes) + 4;
    bs->TimeStamp = surface->Data.TimeStamp;
    bs->FrameType = key ? mfxU16(MFX_FRAMETYPE_I | MFX_FRAMETYPE_REF | MFX_FRAMETYPE_IDR)
                        : mfxU16(MFX_FRAMETYPE_P | MFX_FRAMETYPE_REF);
    // Raised here and lowered in SyncOperation. A caller that reuses the surface in between breaks
    // the rule this count stands for.
    ++surface->Data.Locked;
    *syncp = reinterpret_cast<mfxSyncPoint>(m_nextSync++);
    m_pending[*syncp] = surface;
    return MFX_ERR_NONE;
}

mfxStatus FakeMfxSession::SyncOperation(mfxSyncPoint syncp, mfxU32 /*waitMs*/)
{
    std::lock_guard<std::mutex> lock(m_state->mutex);
    ++m_state->syncs;
    // A sync point is good for one wait. Waiting again, or after EncodeClose has cleared the list,
    // finds no entry and returns an error.
    auto it = m_pending.find(syncp);
    if (it == m_pending.end())
        return MFX_ERR_NULL_PTR;
    --it->second->Data.Locked;
    m_pending.erase(it);
    return MFX_ERR_NONE;
}

} // namespace enctest
