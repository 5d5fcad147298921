#pragma once
// The Media SDK session of this machine: the libmfx dispatcher, with a VA-API display on the
// render node of the adapter a hardware implementation runs on.
#include "platform/MfxSession.h"

#include <memory>

namespace platform {

// A session over the libmfx dispatcher (not yet opened).
std::unique_ptr<MfxSession> CreateMfxDispatcherSession();

} // namespace platform
