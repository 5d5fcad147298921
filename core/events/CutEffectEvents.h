#pragma once
// Event-bus payloads for the picture-in-picture and effect filters. Plain value
// records (see InputEvents.h for the conventions).

namespace CutEffectEvents {

struct DeleteFilter {
    int nIndex = 0;
};

struct SetLevel {
    int nLevel = 0;
};

struct SetSmallImage {
    double dValue = 0.0;
    int nIndex = 0;
};

}  // namespace CutEffectEvents
