#include "mixing/ZvBusCGOverlay.h"

#include "core/ZvLogging.h"
#include "framework/ZvFilter.h"

std::unique_ptr<ZvFilter> CreateBusCGOverlay(const ZvBusCGOverlaySettings& settings)
{
    ZVLOG_WARNING("CG overlay %s is not built: the %s bus is composed without titles",
                  qPrintable(ZvFilter::MakeName(settings.prefix, settings.index)), qPrintable(settings.pathName));
    return nullptr;
}
