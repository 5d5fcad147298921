#pragma once
// The parameters the Quick Sync filter hands to its hardware encoder. Plain value record.
#include <cstdint>

struct IntelEncodeParams {
    // Memory the encoder reads its pictures from.
    static constexpr int32_t kSystemMemory = 0;
    static constexpr int32_t kD3D9Memory = 1;
    static constexpr int32_t kD3D11Memory = 2;

    int32_t targetUsage = 0;     // 1 best quality ... 7 best speed
    uint32_t codecId = 0;        // FourCC "AVC "
    uint32_t colourFourCC = 0;   // FourCC of the source ("YV12"); the input is always I420
    int32_t picStruct = 0;       // 1 progressive
    int32_t width = 0;
    int32_t height = 0;
    int32_t frameRate = 0;       // whole frames per second
    int32_t bitRateKbps = 0;
    int32_t mvcFlags = 0;
    int32_t profile = 0;         // 66 baseline, 77 main, 100 high
    int32_t quality = 0;
    int32_t gopSeconds = 0;
    int32_t dstWidth = 0;
    int32_t dstHeight = 0;
    int32_t memoryType = kSystemMemory;
    bool useHardware = false;
    int32_t asyncDepth = 0;
    int32_t rateControl = 0;     // 1 or 4
    int32_t lookAheadDepth = 0;
    int32_t maxSliceSize = 0;
    bool retry = false;
    bool cbr = false;
};
