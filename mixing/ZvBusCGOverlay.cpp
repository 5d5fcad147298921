#include "mixing/ZvBusCGOverlay.h"

#include "core/ZvLogging.h"
#include "framework/ZvFilter.h"

std::unique_ptr<ZvFilter> CreateBusCGOverlay(const ZvBusCGOverlaySpec& spec)
{
    ZVLOG_WARNING("CG overlay %s is not built: the %s bus is composed without titles",
                  qPrintable(ZvFilter::MakeName(spec.prefix, spec.index)), qPrintable(spec.pathName));
    return nullptr;
}
