/*
 * Grabs keys on the X root window as system-wide hot keys and decodes the resulting key presses.
 * Register turns a virtual key into a keysym, the keysym into the key codes that carry it, and
 * grabs each code; DecodeKeyPress walks the same path backwards. The set of held combinations
 * links Register and Unregister, so a combination can be released only after it was registered
 * here. The connection belongs to Qt and is borrowed for each call.
 */
#include "platform/ZvX11HotKeys.h"

#include <QGuiApplication>
#include <QPair>
#include <QSet>
#include <QX11Info>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

#include <cstdlib>
#include <memory>

namespace ZvX11HotKeys {

namespace {

// One table serves both directions, and the first matching row wins. Where two rows share a
// keysym, as 0x2A and 0x2C do, their order decides what the reverse lookup returns.
struct KeyPair {
    quint32 vk;
    quint32 keysym;
};

// Letters use their lower-case keysym: that is what the first column of the key map holds.
const KeyPair kKeys[] = {
    {0x08, 0xff08}, {0x09, 0xff09}, {0x0C, 0xff0b}, {0x0D, 0xff0d}, {0x13, 0xff13}, {0x1B, 0xff1b},
    {0x20, 0x0020}, {0x21, 0xff55}, {0x22, 0xff56}, {0x23, 0xff57}, {0x24, 0xff50}, {0x25, 0xff51},
    {0x26, 0xff52}, {0x27, 0xff53}, {0x28, 0xff54}, {0x2A, 0xff61}, {0x2C, 0xff61}, {0x2D, 0xff63},
    {0x2E, 0xffff}, {0x6A, 0xffaa}, {0x6B, 0xffab}, {0x6C, 0xffac}, {0x6D, 0xffad}, {0x6E, 0xffae},
    {0x6F, 0xffaf},
};

// Modifier bits of the core X protocol. The conversions below take Mod1 as Alt, Mod2 as NumLock
// and Mod4 as the Windows key, the usual assignment; the server's modifier map is not consulted.
constexpr quint16 kShift = 1, kLock = 2, kControl = 4, kMod1 = 8, kMod2 = 16, kMod4 = 64;

// Combinations grabbed by this process, as (virtual key, mask) in the caller's Windows terms.
QSet<QPair<quint32, quint32>>& Held()
{
    static QSet<QPair<quint32, quint32>> held;
    return held;
}

xcb_connection_t* Connection()
{
    // Null makes the callers return false on other platforms. The connection is Qt's own, so
    // nobody here may disconnect it.
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !QX11Info::isPlatformX11())
        return nullptr;
    return QX11Info::connection();
}

struct SymbolsDeleter {
    void operator()(xcb_key_symbols_t* s) const { xcb_key_symbols_free(s); }
};
using Symbols = std::unique_ptr<xcb_key_symbols_t, SymbolsDeleter>;

// Grabs (grab) or releases the key codes of `keysym` with the four lock variants of `mods`.
bool Grab(xcb_connection_t* c, quint32 keysym, quint16 mods, bool grab)
{
    Symbols symbols(xcb_key_symbols_alloc(c));
    if (!symbols)
        return false;
    // A keysym can sit on several key codes. The list ends with XCB_NO_SYMBOL and must be freed by
    // the caller.
    xcb_keycode_t* codes = xcb_key_symbols_get_keycode(symbols.get(), keysym);
    if (!codes)
        return false;
    const xcb_window_t root = QX11Info::appRootWindow();
    // An empty list counts as failure, since nothing would be grabbed.
    bool ok = codes[0] != XCB_NO_SYMBOL;
    for (xcb_keycode_t* code = codes; *code != XCB_NO_SYMBOL; ++code) {
        // X matches the modifier state of a grab exactly, so a grab without the lock bits would
        // not fire while NumLock or CapsLock is on.
        for (quint16 locks : {quint16(0), kMod2, kLock, quint16(kMod2 | kLock)}) {
            xcb_void_cookie_t cookie =
                grab ? xcb_grab_key_checked(c, 1, root, mods | locks, *code, XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC)
                     : xcb_ungrab_key_checked(c, *code, root, mods | locks);
            // The checked requests are answered one by one, so a refusal is seen here and does not
            // turn up later as an error event in Qt's loop.
            if (xcb_generic_error_t* error = xcb_request_check(c, cookie)) {
                ok = false; // BadAccess: another client holds it
                std::free(error);
            }
        }
    }
    std::free(codes);
    // The nested call has grab false, so it cannot recurse again. It also covers variants that
    // were never obtained, for which an ungrab has no effect.
    if (!ok && grab)
        Grab(c, keysym, mods, false); // leave no half-made grab behind
    return ok;
}

} // namespace

quint32 KeysymOfVirtualKey(quint32 vk)
{
    if ((vk >= 0x30 && vk <= 0x39))
        return vk;
    if (vk >= 0x41 && vk <= 0x5A)
        return vk + 0x20;
    // F1 to F24 are contiguous in both sets: 0x74 (F5) gives 0xffbe + 4 = 0xffc2.
    if (vk >= 0x70 && vk <= 0x87)
        return 0xffbe + (vk - 0x70);
    for (const KeyPair& k : kKeys)
        if (k.vk == vk)
            return k.keysym;
    return 0;
}

quint32 VirtualKeyOfKeysym(quint32 keysym)
{
    if (keysym >= 0x30 && keysym <= 0x39)
        return keysym;
    if (keysym >= 0x61 && keysym <= 0x7A)
        return keysym - 0x20;
    // Upper-case keysyms are accepted as well, although KeysymOfVirtualKey yields the lower-case
    // ones.
    if (keysym >= 0x41 && keysym <= 0x5A)
        return keysym;
    if (keysym >= 0xffbe && keysym <= 0xffbe + 23)
        return 0x70 + (keysym - 0xffbe);
    for (const KeyPair& k : kKeys)
        if (k.keysym == keysym)
            return k.vk; // Print: the first entry, VK_PRINT, as the hot keys register it
    return 0;
}

quint16 X11ModifiersOfMask(quint32 mask)
{
    // Ctrl+Alt, mask 3, becomes kMod1 | kControl = 12. Mask bits above 8 are dropped.
    quint16 m = 0;
    if (mask & 1)
        m |= kMod1;
    if (mask & 2)
        m |= kControl;
    if (mask & 4)
        m |= kShift;
    if (mask & 8)
        m |= kMod4;
    return m;
}

quint32 MaskOfX11Modifiers(quint16 state)
{
    // Lock and Mod2 are not copied, so state 28 (Control, Mod1 and NumLock) gives mask 3, the
    // value that was registered.
    quint32 mask = 0;
    if (state & kMod1)
        mask |= 1;
    if (state & kControl)
        mask |= 2;
    if (state & kShift)
        mask |= 4;
    if (state & kMod4)
        mask |= 8;
    return mask;
}

bool Register(quint32 vk, quint32 mask)
{
    xcb_connection_t* c = Connection();
    const quint32 keysym = KeysymOfVirtualKey(vk);
    // X lets a client repeat its own grab without an error, so the refusal of a duplicate has to
    // come from the set.
    if (!c || !keysym || Held().contains({vk, mask}))
        return false;
    if (!Grab(c, keysym, X11ModifiersOfMask(mask), true))
        return false;
    // Recorded only after the whole grab succeeded, so a failed attempt can be repeated.
    Held().insert({vk, mask});
    return true;
}

bool Unregister(quint32 vk, quint32 mask)
{
    xcb_connection_t* c = Connection();
    // Without a connection the entry stays. Once removed it is gone, whatever the release below
    // returns.
    if (!c || !Held().remove({vk, mask}))
        return false;
    return Grab(c, KeysymOfVirtualKey(vk), X11ModifiersOfMask(mask), false);
}

bool DecodeKeyPress(const QByteArray& eventType, void* message, quint32* vk, quint32* mask)
{
    if (eventType != "xcb_generic_event_t" || !message)
        return false;
    auto* event = static_cast<xcb_generic_event_t*>(message);
    // The top bit marks an event sent by a client through SendEvent; masking it leaves the event
    // code.
    if ((event->response_type & 0x7f) != XCB_KEY_PRESS)
        return false;
    xcb_connection_t* c = Connection();
    if (!c)
        return false;
    auto* press = reinterpret_cast<xcb_key_press_event_t*>(event);
    // A new symbol table for each press follows changes of the keyboard layout. Column 0 is the
    // unshifted symbol, so Shift+A is read as 0x61 and becomes virtual key 0x41, with Shift
    // appearing only in the mask.
    Symbols symbols(xcb_key_symbols_alloc(c));
    if (!symbols)
        return false;
    *vk = VirtualKeyOfKeysym(xcb_key_symbols_get_keysym(symbols.get(), press->detail, 0));
    *mask = MaskOfX11Modifiers(press->state);
    // True even when the key has no virtual key and *vk is 0, and for presses that were never
    // registered: the held set is not consulted.
    return true;
}

} // namespace ZvX11HotKeys
