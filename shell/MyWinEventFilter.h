#pragma once
// MyWinEventFilter: the native event filter of one global shortcut. It recognises the key press
// of a grabbed hot key among the X events Qt dispatches, and lets its shortcut claim it.
//
// Threads: GUI thread only (Qt runs native event filters there).
#include <QAbstractNativeEventFilter>

class MyGlobalShortCut;

class MyWinEventFilter : public QAbstractNativeEventFilter
{
public:
    explicit MyWinEventFilter(MyGlobalShortCut* shortcut) : m_pShortcut(shortcut) {}
    ~MyWinEventFilter() override = default;

    // True (handled, not passed on) for a press of a hot key this filter's shortcut registered.
    bool nativeEventFilter(const QByteArray& eventType, void* message, long* result) override;

private:
    MyGlobalShortCut* m_pShortcut;
};
