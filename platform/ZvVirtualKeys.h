#pragma once
// ZvVirtualKeys: the console's key tables are written in Windows virtual-key codes. This maps a
// Qt key event (key, keypad flag) to that code, so the tables apply unchanged on Linux, where
// QKeyEvent::nativeVirtualKey is an X keysym (and the offscreen platform gives none).
//
// Keypad digits give VK_NUMPAD0..9 (NumLock on: Qt reports the digit with the keypad flag); with
// NumLock off the keypad reports navigation keys, which map to the navigation codes as on
// Windows. Shifted characters map to the key that types them on a US layout ("!" is the 1 key).
//
// Threads: pure functions, any thread.
#include <QtGlobal>

namespace ZvVirtualKeys {

// 0 when the key has no virtual-key code here.
quint32 FromQtKey(int qtKey, bool keypad);

} // namespace ZvVirtualKeys
