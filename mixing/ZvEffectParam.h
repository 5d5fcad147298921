#pragma once
// ZvEffectParam: what a transition effect is made from. A plain record copied by
// value; every field is 0 unless set. Positions and sizes are fractions of the
// output picture's width and height.
#include <cstdint>

struct ZvEffectParam {
    // Effect types.
    static constexpr int32_t kPictureInPicture = 0;
    static constexpr int32_t kStretch = 1;
    static constexpr int32_t kSlide = 2;
    static constexpr int32_t kWipe = 3;
    static constexpr int32_t kDissolve = 4;

    int32_t type = 0;
    int32_t pipVariant = 0;        // corner chosen in the transition panel; carried only
    double firstX = 0.0;           // first small picture: left, top, width and height fractions
    double firstY = 0.0;
    double firstWidth = 0.0;
    double firstHeight = 0.0;
    double size = 0.0;             // the programme mixer's single picture size; carried only
    double secondX = 0.0;          // second small picture
    double secondY = 0.0;
    double secondWidth = 0.0;
    double secondHeight = 0.0;
    int32_t dissolveVariant = 0;   // 0..7
    int32_t wipeVariant = 0;       // 0..7
    int32_t stretchVariant = 0;    // 0..7
    int32_t slideVariant = 0;      // 0..7
};
