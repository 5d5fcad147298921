#include "resources/ZvResources.h"

#include <QtGlobal>

// Q_INIT_RESOURCE names a function in the global namespace: keep it outside any namespace.
static void InitCompiledResources()
{
    Q_INIT_RESOURCE(ZVCorvanta);
}

void ZvResources::Init()
{
    static const bool done = (InitCompiledResources(), true);
    Q_UNUSED(done);
}
