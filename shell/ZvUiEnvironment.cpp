#include "shell/ZvUiEnvironment.h"

#include "platform/ZvFontSubstitutions.h"
#include "resources/ZvResources.h"
#include "ui/cg/ZvCGWindowFactory.h"

void ZvUiEnvironment::Install()
{
    ZvResources::Init();
    ZvFontSubstitutions::Install();
    // The CG engine draws titles through the console's item windows.
    ZvCGWindowFactory::Register();
}
