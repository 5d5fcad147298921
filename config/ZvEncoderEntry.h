#pragma once
// One entry of the encoder registry (ZvMainConfiguration): the shared encoder built from the
// encoder setting named `name`, and how many outputs (pushes, recordings) hold it.
// GUI thread only, like the registry.
#include "config/ZvEncoderBuilder.h"

#include <QString>

#include <cstdint>

struct ZvEncoderEntry {
    ZvEncoderHandle encoder;                       // null after a rebuild that failed
    QString name;                                  // the setting's codername: the registry key
    int32_t refCount = 0;                          // may go below 0 on an unmatched release
};
