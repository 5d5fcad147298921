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
    // A BGRA picture with at least width x height x 4 bytes of data.
    static bool IsUsablePicture(const ZvFrameHolder& frame);

    ZvEffectParam m_param;
    int32_t m_iStartStep = 0;
    int32_t m_iTotalSteps;
    int32_t m_iType;
};
