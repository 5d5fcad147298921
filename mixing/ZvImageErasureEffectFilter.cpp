#include "mixing/ZvImageErasureEffectFilter.h"

#include <algorithm>

ZvImageErasureEffectFilter::ZvImageErasureEffectFilter(const ZvEffectParam& param)
    : ZvEffectProcess(param, kTotalSteps), m_iVariant(param.wipeVariant)
{
}

int ZvImageErasureEffectFilter::RenderStep(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress)
{
    if (!IsUsablePair(out, incoming))
        return kEmptyFrame;
    const Plane o = PlaneOf(*out);
    const Plane in = PlaneOf(*incoming);
    const int w = o.width;
    const int h = o.height;
    const float x = ClampProgress(progress);
    // The corner variants' reach, 0 .. W + H.
    const int reach = int(float(w + h) * EffectiveProgress(x));

    switch (m_iVariant) {
    case 0: {
        const int s = StraightSpan(x, w);
        CopyBlock(in, w - s, 0, o, w - s, 0, s, h);
        break;
    }
    case 1: {
        const int s = StraightSpan(x, w);
        CopyBlock(in, 0, 0, o, 0, 0, s, h);
        break;
    }
    case 2: {
        const int s = StraightSpan(x, h);
        CopyBlock(in, 0, h - s, o, 0, h - s, w, s);
        break;
    }
    case 3: {
        const int s = StraightSpan(x, h);
        CopyBlock(in, 0, 0, o, 0, 0, w, s);
        break;
    }
    case 4: {
        // Bottom-right: the lowest m rows, each taking the last c pixels of its row.
        const int m = std::min(h, reach);
        for (int i = 0; i < m; ++i) {
            const int c = std::min(w, h < reach ? reach + i - h : i);
            CopyBlock(in, w - c, h - m + i, o, w - c, h - m + i, c, 1);
        }
        break;
    }
    case 5: {
        // Bottom-left: the lowest m rows, each taking the first k + i pixels of its row.
        const int m = std::min(h, reach);
        const int k = h < reach ? reach - h : 1;
        for (int i = 0; i < m; ++i) {
            const int c = std::min(w, k + i);
            CopyBlock(in, 0, h - m + i, o, 0, h - m + i, c, 1);
        }
        break;
    }
    case 6: {
        // Top-right: row j takes the last R - j pixels of its row.
        const int rows = std::min(h, reach);
        for (int j = 0; j < rows; ++j) {
            const int c = std::min(w, reach - j);
            CopyBlock(in, w - c, j, o, w - c, j, c, 1);
        }
        break;
    }
    case 7: {
        // Top-left: row j takes the first R - j pixels of its row. The full reach uncovers the
        // whole picture, as in the other corners (the last step must not fall back to the
        // programme).
        for (int j = 0; j < h; ++j) {
            const int c = std::min(w, reach - j);
            if (c <= 0)
                break;
            CopyBlock(in, 0, j, o, 0, j, c, 1);
        }
        break;
    }
    default:
        break;
    }
    return 0;
}
