#pragma once
// Event-bus messages written as short texts, for tests that record what was sent and compare it
// with what they expect.
#include "core/events/SoundConsoleEvents.h"

#include <QString>

namespace zvtest {

// "mix<index> +<channels added> -<channels removed>", e.g. "mix0 +2 -1,2,3,4".
QString MixText(const SoundConsoleEvents::SetMixAudio& mix);

} // namespace zvtest
