#pragma once
// ZvX11HotKeys: system-wide hot keys on X11, in place of the Windows hot-key calls. A hot key is
// a Windows virtual-key code plus a Windows modifier mask (MOD_ALT 1, MOD_CONTROL 2, MOD_SHIFT 4,
// MOD_WIN 8); Register grabs the matching key on the root window of Qt's own X connection, once
// for each combination of NumLock and CapsLock so the locks do not disable it. The presses then
// arrive as native events of Qt's event dispatcher, where DecodeKeyPress turns them back into
// (virtual key, mask).
//
// Without X11 (the offscreen platform, Wayland) every Register fails and nothing arrives. A
// combination already held by another program, or by an earlier Register of this process, fails
// too, as Windows refuses a second registration of a hot key.
//
// Threads: the GUI thread only (Qt's X connection is used without locking).
#include <QByteArray>
#include <QtGlobal>

namespace ZvX11HotKeys {

bool Register(quint32 virtualKey, quint32 mask);
bool Unregister(quint32 virtualKey, quint32 mask);

// True for a key press in `message` (a native event of type "xcb_generic_event_t"), with its
// virtual key and modifier mask; the lock modifiers are ignored.
bool DecodeKeyPress(const QByteArray& eventType, void* message, quint32* virtualKey, quint32* mask);

// Pure conversions (tested as tables).
quint32 KeysymOfVirtualKey(quint32 virtualKey); // 0 when the key has no keysym here
quint32 VirtualKeyOfKeysym(quint32 keysym);     // 0 when the keysym has no virtual key here
quint16 X11ModifiersOfMask(quint32 mask);
quint32 MaskOfX11Modifiers(quint16 state);

} // namespace ZvX11HotKeys
