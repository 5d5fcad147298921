/*
 * Stamps the caller's record with bus and shown flag, then emits it; with both buses ticked, the
 * record ends up marked for preview.
 */
#include "ui/cg/ZvLocalOverlaySend.h"

#include "core/EventManager.h"

void SendLocalOverlay(InputEvents::CLoaclCGInfo& info, bool programme, bool show)
{
    info.bPGM = programme;
    info.bShow = show;
    emit EventManager::instance()->InputLocalCGInfo(info);
}

void ShowLocalOverlayOn(InputEvents::CLoaclCGInfo& info, bool programme, bool preview)
{
    if (programme)
        SendLocalOverlay(info, true, true);
    if (preview)
        SendLocalOverlay(info, false, true);
}
