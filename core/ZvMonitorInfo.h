#pragma once
// The display monitors, for the full-screen output and the display dialogs.
//
// Monitors are the application's screens (QGuiApplication::screens) in their
// order; without a GUI application there are none. The rectangle is in
// virtual-desktop coordinates with right and bottom one past the last pixel,
// so a 1920 x 1080 screen at the origin is (0, 0, 1080, 1920) as
// (top, left, bottom, right).
//
// Thread safety: the GUI thread only (it reads QScreen).
#include <string>
#include <vector>

struct ZvMonitorInfo {
    int index = 0;          // counted from 1 in enumeration order
    std::wstring deviceName; // the screen's name
    int top = 0;
    int left = 0;
    int bottom = 0;
    int right = 0;
};

// Replaces the contents of `monitors` with one entry per monitor.
void EnumMonitors(std::vector<ZvMonitorInfo>& monitors);
