#pragma once
// MyGlobalShortCut: one key sequence such as "Ctrl+Up" as a system-wide hot key, emitting
// activated() each time it is pressed, also while another program has the keyboard focus. Only
// the first key of a sequence counts. The key becomes a Windows virtual-key code and modifier
// mask (the hot-key tables of the console are written in them) and is grabbed through the X11
// layer; a key that cannot be registered (held by another program, no X11) simply never fires.
//
// Each shortcut owns a MyWinEventFilter installed on the application while it exists.
//
// Threads: GUI thread only; activated() is emitted there, from inside the native event filter.
#include <QHash>
#include <QKeySequence>
#include <QObject>
#include <QPair>

#include <memory>

class MyWinEventFilter;

class MyGlobalShortCut : public QObject
{
    Q_OBJECT

public:
    // Windows modifier flags.
    static constexpr quint32 kModAlt = 1, kModControl = 2, kModShift = 4, kModWin = 8;

    explicit MyGlobalShortCut(const QString& keySequence);
    MyGlobalShortCut(int key1, int key2 = 0);
    ~MyGlobalShortCut() override;
    MyGlobalShortCut(const MyGlobalShortCut&) = delete;
    MyGlobalShortCut& operator=(const MyGlobalShortCut&) = delete;

    bool RegisterShortcut();
    bool UnregisterShortcut();
    bool IsRegistered() const { return m_bRegistered; }

    // Qt key (no modifier bits) to Windows virtual key; 0 for keys outside the table.
    static quint32 ToNativeKey(int qtKey);
    // Windows modifier mask of Qt modifier bits.
    static quint32 ToNativeModifiers(int qtModifiers);
    // The identifier Windows would be given: virtual key XOR modifier mask.
    static quint32 HotKeyId(quint32 virtualKey, quint32 mask) { return virtualKey ^ mask; }

    quint32 NativeKey() const { return ToNativeKey(m_key); }
    quint32 NativeModifiers() const { return ToNativeModifiers(m_mods); }

    // Called by the filter: emits activated() and returns true when (vk, mask) is this hot key.
    bool Activate(quint32 virtualKey, quint32 mask);

signals:
    void activated();

private:
    void Install();

    QKeySequence m_keySequence;
    int m_key = 0;
    int m_mods = 0;
    QHash<QPair<quint32, quint32>, MyGlobalShortCut*> m_shortcuts;
    std::unique_ptr<MyWinEventFilter> m_pFilter;
    bool m_bRegistered = false;
};
