#include "shell/ZvUiEnvironment.h"

#include "platform/ZvFontSubstitutions.h"
#include "resources/ZvResources.h"

void ZvUiEnvironment::Install()
{
    ZvResources::Init();
    ZvFontSubstitutions::Install();
}
