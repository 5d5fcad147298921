#pragma once
// The windows scripts/screenshots photographs, by the name of their picture in docs/screenshots/.
// To add a window, add one line to the table in ScreenshotCatalogue.cpp: its name and how to
// build it (shown without a parent, not modal). A window that must be worked on screen before its
// picture is taken (a colour picked from it, a menu opened on it) brings its own photographer.
#include <QPixmap>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

struct ScreenshotEntry
{
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    int settleMs = 0; // time the window runs on screen before its picture is taken
    // Takes the picture of the window once it is on screen and settled; empty: the window alone.
    std::function<QPixmap(QWidget*)> photograph = {};
};

const std::vector<ScreenshotEntry>& ScreenshotCatalogue();
