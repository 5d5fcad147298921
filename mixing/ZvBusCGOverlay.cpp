/*
 * Builds a bus's titles filter from its settings and returns it running; the owner must stop it
 * before release, as ZvBusMixer's destructor does.
 */
#include "mixing/ZvBusCGOverlay.h"

#include "cg/ZvCGProcessFilter.h"

std::unique_ptr<ZvFilter> CreateBusCGOverlay(const ZvBusCGOverlaySettings& settings)
{
    auto overlay = std::make_unique<ZvCGProcessFilter>(settings.pathName, settings.width, settings.height,
                                                       settings.layers, settings.frameRate, settings.busFlag != 0,
                                                       settings.serverFlag != 0, settings.port);
    // Named before Start, which registers it.
    overlay->SetName(settings.prefix, settings.index);
    overlay->Start();
    return overlay;
}
