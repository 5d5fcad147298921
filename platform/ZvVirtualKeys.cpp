/*
 * Translates Qt key values into Windows virtual-key codes with range arithmetic and switch tables;
 * it keeps no state. A key flagged as keypad is looked up in the keypad table first and goes on to
 * the main table when that has no entry, so one Qt key can give two codes. Zero is the "no entry"
 * value at both stages, which is what makes the fallthrough work.
 */
#include "platform/ZvVirtualKeys.h"

#include <Qt>

namespace ZvVirtualKeys {

namespace {

quint32 KeypadKey(int k)
{
    // Both ranges are contiguous, so the offset carries over: Qt::Key_7 gives 0x60 + 7 = 0x67.
    if (k >= Qt::Key_0 && k <= Qt::Key_9)
        return 0x60 + quint32(k - Qt::Key_0); // VK_NUMPAD0..9
    switch (k) {
    case Qt::Key_Asterisk: return 0x6A;
    case Qt::Key_Plus: return 0x6B;
    case Qt::Key_Minus: return 0x6D;
    // The keyboard layout decides whether the decimal key types a period or a comma, so both give
    // one code.
    case Qt::Key_Period:
    case Qt::Key_Comma: return 0x6E; // VK_DECIMAL
    case Qt::Key_Slash: return 0x6F;
    default: return 0; // navigation keys (NumLock off), Enter: as on the main block
    }
}

quint32 MainKey(int k)
{
    // Qt numbers digits and Latin letters by their upper-case ASCII values, as Windows does, so
    // Qt::Key_A (0x41) passes unchanged.
    if ((k >= Qt::Key_0 && k <= Qt::Key_9) || (k >= Qt::Key_A && k <= Qt::Key_Z))
        return quint32(k);
    // F5 gives 0x70 + 4 = 0x74.
    if (k >= Qt::Key_F1 && k <= Qt::Key_F24)
        return 0x70 + quint32(k - Qt::Key_F1);
    switch (k) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab, though it is the same physical key.
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Clear: return 0x0C;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return 0x10;
    case Qt::Key_Control: return 0x11;
    case Qt::Key_Alt: return 0x12;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    // Shifted digits of a US layout.
    case Qt::Key_ParenRight: return 0x30;
    case Qt::Key_Exclam: return 0x31;
    case Qt::Key_At: return 0x32;
    case Qt::Key_NumberSign: return 0x33;
    case Qt::Key_Dollar: return 0x34;
    case Qt::Key_Percent: return 0x35;
    case Qt::Key_AsciiCircum: return 0x36;
    case Qt::Key_Ampersand: return 0x37;
    // Reached only without the keypad flag; with it, KeypadKey has already answered 0x6A. Plus,
    // Minus, Comma, Period and Slash below split in the same way.
    case Qt::Key_Asterisk: return 0x38;
    case Qt::Key_ParenLeft: return 0x39;
    // Punctuation keys (VK_OEM_*), plain or shifted.
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    default: return 0;
    }
}

} // namespace

quint32 FromQtKey(int qtKey, bool keypad)
{
    if (keypad) {
        // Keypad Home with NumLock off gives 0 here and then 0x24 from MainKey.
        if (const quint32 vk = KeypadKey(qtKey))
            return vk;
    }
    return MainKey(qtKey);
}

} // namespace ZvVirtualKeys
