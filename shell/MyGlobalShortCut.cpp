/*
 * Turns one key sequence into a native key and modifier pair, grabs that pair and emits a signal
 * when the filter reports it. Both constructors end in Install, which puts the event filter on the
 * application and then registers the key. From there control comes back through Activate, which
 * the filter calls with each decoded press. m_bRegistered gates both Activate and
 * UnregisterShortcut, so a failed or released grab leaves the object alive but silent.
 */
#include "shell/MyGlobalShortCut.h"

#include "platform/ZvX11HotKeys.h"
#include "shell/MyWinEventFilter.h"

#include <QCoreApplication>

namespace {

constexpr int kModifierBits = 0x1E000000; // Shift, Control, Alt, Meta (not the keypad bit)

} // namespace

MyGlobalShortCut::MyGlobalShortCut(const QString& keySequence)
    : m_keySequence(QKeySequence::fromString(keySequence, QKeySequence::NativeText))
{
    Install();
}

MyGlobalShortCut::MyGlobalShortCut(int key1, int key2) : m_keySequence(key1, key2)
{
    Install();
}

// Releases the grab first, then takes the filter off the application while m_pFilter still owns
// it; the filter itself is deleted with the members afterwards.
MyGlobalShortCut::~MyGlobalShortCut()
{
    UnregisterShortcut();
    QCoreApplication::instance()->removeNativeEventFilter(m_pFilter.get());
}

void MyGlobalShortCut::Install()
{
    m_pFilter = std::make_unique<MyWinEventFilter>(this);
    QCoreApplication::instance()->installNativeEventFilter(m_pFilter.get());
    RegisterShortcut();
}

bool MyGlobalShortCut::RegisterShortcut()
{
    // An empty sequence gives key 0, which maps to virtual key 0 and mask 0. For Ctrl+Up the value
    // is 0x05000013: m_key becomes 0x01000013 (virtual key 0x26) and m_mods 0x04000000 (mask 2).
    const int k = m_keySequence.isEmpty() ? 0 : m_keySequence[0];
    m_key = k & ~kModifierBits;
    m_mods = k & kModifierBits;
    const quint32 vk = ToNativeKey(m_key);
    const quint32 mask = ToNativeModifiers(m_mods);
    m_shortcuts.insert(qMakePair(vk, mask), this);
    m_bRegistered = ZvX11HotKeys::Register(vk, mask);
    return m_bRegistered;
}

bool MyGlobalShortCut::UnregisterShortcut()
{
    if (!m_bRegistered)
        return false;
    // Cleared before the release, whatever that returns, so a second call returns false without
    // releasing again. The entry in m_shortcuts stays, and the flag alone stops Activate.
    m_bRegistered = false;
    return ZvX11HotKeys::Unregister(NativeKey(), NativeModifiers());
}

bool MyGlobalShortCut::Activate(quint32 vk, quint32 mask)
{
    // Only a grab of this shortcut can deliver its key; a press another filter's shortcut
    // registered is left for that filter.
    if (!m_bRegistered || m_shortcuts.isEmpty())
        return false;
    if (!m_shortcuts.value(qMakePair(vk, mask)))
        return false;
    emit activated();
    return true;
}

quint32 MyGlobalShortCut::ToNativeModifiers(int mods)
{
    quint32 mask = 0;
    if (mods & Qt::AltModifier)
        mask |= kModAlt;
    if (mods & Qt::ControlModifier)
        mask |= kModControl;
    if (mods & Qt::ShiftModifier)
        mask |= kModShift;
    if (mods & Qt::MetaModifier)
        mask |= kModWin;
    return mask;
}

quint32 MyGlobalShortCut::ToNativeKey(int key)
{
    if ((key >= Qt::Key_0 && key <= Qt::Key_9) || (key >= Qt::Key_A && key <= Qt::Key_Z))
        return quint32(key);
    // Relies on the F keys being consecutive in both numberings: F5 is 4 past F1, giving 0x74.
    if (key >= Qt::Key_F1 && key <= Qt::Key_F24)
        return 0x70 + quint32(key - Qt::Key_F1);
    switch (key) {
    case Qt::Key_Space: return 0x20;
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Comma: return 0x6C;
    case Qt::Key_Minus: return 0x6D;
    case Qt::Key_Slash: return 0x6F;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_Print: return 0x2A;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    default: return 0;
    }
}
