#pragma once
// What the CG item windows add to their context menus, open on a title page's canvas: the speed
// submenu of an image sequence and the ticker's "插入" submenu; and the box a sequence window
// shows for material over the size it keeps.
#include <memory>

class QPixmap;
class QWidget;

// A canvas with an image sequence of six frames; its photographer right-clicks the sequence and
// opens the speed submenu.
std::unique_ptr<QWidget> CGSequenceCanvasShot();
QPixmap PhotographSequenceSpeedMenu(QWidget* canvas);
// A canvas with a data-source ticker; its photographer right-clicks it with "插入" highlighted.
std::unique_ptr<QWidget> CGTickerCanvasShot();
QPixmap PhotographTickerMenu(QWidget* canvas);
std::unique_ptr<QWidget> CGMaterialWarningShot();
