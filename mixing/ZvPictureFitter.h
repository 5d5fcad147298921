#pragma once
// ZvPictureFitter: the picture steps the bus mixers share (programme and preview mixers,
// picture-in-picture compositors).
//  - Fit: a channel's picture, of any size and of the graph's picture formats, scaled to fit a
//    BGRA picture of the bus size keeping its aspect ratio and centred; the borders keep what the
//    destination held (the mixers pass it black). The scaler and the fitted picture are cached
//    for the source geometry and rebuilt when it changes or after a failed scale.
//  - FitFresh: the same picture into a destination whose bytes are anything (a buffer not cleared
//    first). Every byte is written: the borders black, and the whole picture black when nothing
//    can be converted. A picture that fills the bus is scaled straight into the destination, so a
//    programme picture costs no clearing and no copy of the scaled picture.
//  - Deinterlace: each odd row that has a row below becomes the byte-wise mean (>> 1) of the rows
//    above and below.
// The results tell the caller which failure to log, so each mixer logs under its own name.
//
// Threads: a fitter belongs to one thread at a time (the mixer's send thread); the static step
// works on what it is given.
#include "framework/CFrameHolder.h"

#include <cstdint>
#include <vector>

struct SwsContext;

class ZvPictureFitter {
public:
    enum class Result {
        kDone,        // converted
        kSkipped,     // nothing usable to convert (no size or no data); nothing written
        kNoScaler,    // no scaler for the source format or size; the destination is unchanged
        kScaleFailed, // the scaler failed; the destination is unchanged
    };

    // `width` x `height`: the bus picture; `scaleFlags`: the swscale algorithm.
    ZvPictureFitter(int32_t width, int32_t height, int scaleFlags);
    ~ZvPictureFitter();
    ZvPictureFitter(const ZvPictureFitter&) = delete;
    ZvPictureFitter& operator=(const ZvPictureFitter&) = delete;

    // Fits `source` into `destination`, a BGRA picture of the bus size.
    Result Fit(const CFrameHolder& source, CFrameHolder& destination);
    // Fits `source` into `destination`, a BGRA picture of the bus size whose bytes need not be
    // cleared; writes every byte of it whatever the result.
    Result FitFresh(const CFrameHolder& source, CFrameHolder& destination);
    // Forgets the scaler and the fitted picture.
    void Release();

    static void Deinterlace(CFrameHolder& picture);

private:
    // Builds the scaler for `source` unless the cached one fits it.
    void Prepare(const CFrameHolder& source);
    // Scales `source` into `destination` (a BGRA picture of the fitted size, rows `stride` bytes
    // apart); false when the scale failed, which also forgets the scaler.
    bool ScaleInto(const CFrameHolder& source, uint8_t* destination, int stride);

    const int32_t m_iWidth;
    const int32_t m_iHeight;
    const int m_iScaleFlags;
    SwsContext* m_pSws = nullptr;
    std::vector<uint8_t> m_fitted; // BGRA picture of the fitted size
    int32_t m_iFittedWidth = 0;
    int32_t m_iFittedHeight = 0;
    int32_t m_iSourceWidth = 0;
    int32_t m_iSourceHeight = 0;
    int32_t m_iSourceFormat = -1;
};
