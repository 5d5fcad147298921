#pragma once
// The shared widgets as the console shows them, for the screenshot catalogue: the small controls
// of the layout editors on a frameless panel, the date-time field with its calendar open, the
// selection rectangle over a preview, and the drag-to-scroll strip part way along.
#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> SmallControlsShot();
std::unique_ptr<QWidget> DateTimeEditorShot();
std::unique_ptr<QWidget> SelectionRectangleShot();
std::unique_ptr<QWidget> DragScrollAreaShot();
