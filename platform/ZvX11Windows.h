#pragma once
// ZvX11Windows: finding another program's top-level window by its title on the X server named by
// DISPLAY and bringing it to the front, in place of the Windows window lookup and activation.
//
// ActivateByTitle looks at the managed client windows (_NET_CLIENT_LIST of a window manager) or,
// without one, at the root window's children, compares each window's title (_NET_WM_NAME, else
// WM_NAME) with `title` exactly, and activates the first match other than `exclude` (the caller's
// own window, which may carry the same title): a window that is not mapped
// (minimised) is mapped again, it is raised above its siblings, and the window manager, when
// there is one, is asked to make it the active window. False when no window has that title or no
// X server can be reached (the offscreen platform, no DISPLAY).
//
// It opens a connection of its own, so it works whatever Qt platform the caller runs on.
//
// Threads: any thread; each call uses its own connection.
#include <QString>

namespace ZvX11Windows {

bool ActivateByTitle(const QString& title, quint32 exclude = 0);

} // namespace ZvX11Windows
