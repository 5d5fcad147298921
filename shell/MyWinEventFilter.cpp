/*
 * Decodes each native event into a key and modifier pair and lets the owning shortcut claim or
 * decline it.
 */
#include "shell/MyWinEventFilter.h"

#include "platform/ZvX11HotKeys.h"
#include "shell/MyGlobalShortCut.h"

bool MyWinEventFilter::nativeEventFilter(const QByteArray& eventType, void* message, long*)
{
    quint32 vk = 0, mask = 0;
    if (!ZvX11HotKeys::DecodeKeyPress(eventType, message, &vk, &mask))
        return false;
    return m_pShortcut->Activate(vk, mask);
}
