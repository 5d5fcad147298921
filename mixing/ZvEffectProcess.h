#pragma once
// ZvEffectProcess: base of the transition effects. An effect draws one step of a
// transition into a BGRA picture (rows of width x 4 bytes) in place: given the
// output picture being made and the incoming picture, it overwrites the output
// with the blend for a progress between 0 and 1.
//
// Effects are not thread-safe; they are used only through ZvEffectHolder, which
// serialises every call.
#include "framework/CFrameHolder.h"
#include "mixing/ZvEffectParam.h"

#include <cstdint>

class ZvEffectProcess {
public:
    static constexpr int kEmptyFrame = -4;

    explicit ZvEffectProcess(const ZvEffectParam& param, int32_t totalSteps);
    virtual ~ZvEffectProcess();
    ZvEffectProcess(const ZvEffectProcess&) = delete;
    ZvEffectProcess& operator=(const ZvEffectProcess&) = delete;

    // Draws the two pictures of a layout (picture-in-picture only); 0 elsewhere.
    virtual int PrepareFrame(ZvFrameHolder& out, ZvFrameHolder& first, ZvFrameHolder& second, int reserved);
    // Draws one step at `progress` (0..1). kEmptyFrame when a frame is missing or
    // its data is too short for its size.
    virtual int RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress) = 0;

    int32_t GetType() const { return m_iType; }
    const ZvEffectParam& Param() const { return m_param; }

protected:
    // The progress moved past the start step: ((total - start) x + start) / total,
    // in single precision.
    float EffectiveProgress(float progress) const;
    // The progress held within 0..1 (NaN reads as 0), so no span reaches past a picture.
    static float ClampProgress(float progress);
    // A BGRA picture with at least width x height x 4 bytes of data.
    static bool IsUsablePicture(const ZvFrameHolder& frame);
    // Two usable pictures of the same size (what the transitions draw between).
    static bool IsUsablePair(const ZvFrameHolder& out, const ZvFrameHolder& incoming);
    // The span a straight transition has reached along a dimension of `length` pixels:
    // trunc(((total - start) x + start) length / total) in single precision, kept within
    // 0..length.
    int32_t StraightSpan(float progress, int32_t length) const;

    // A BGRA picture or buffer: rows of width x 4 bytes.
    struct Plane {
        uint8_t* data;
        int width;
        int height;
    };
    static Plane PlaneOf(const CFrameHolder& frame) { return {frame.m_pData, frame.m_iWidth, frame.m_iHeight}; }
    // Copies w x h pixels from (sx, sy) of `from` to (dx, dy) of `to`. An empty rectangle does
    // nothing; callers keep every rectangle inside its plane.
    static void CopyBlock(const Plane& from, int sx, int sy, const Plane& to, int dx, int dy, int w, int h);
    // Scales the sw x sh block at (sx, sy) of `from` to dw x dh at (dx, dy) of `to`, without
    // filtering (nearest pixel). Nothing happens when a size is 0.
    static void ScaleBlock(const Plane& from, int sx, int sy, int sw, int sh, const Plane& to, int dx, int dy,
                           int dw, int dh);

    ZvEffectParam m_param;
    int32_t m_iStartStep = 0;
    int32_t m_iTotalSteps;
    int32_t m_iType;
};
