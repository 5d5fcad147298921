#pragma once
// ZVCGWordWindow: the item window of a text layer. Besides the base comparison
// (size, transparency, angle) it re-renders when the layer's colour, font,
// alignment, direction or text changed since it last looked.
//
// Threads: as ZVCGItemWindow; the caches are touched only inside UpdateImage,
// under the window's mutex.
#include "ui/cg/ZVCGItemWindow.h"

#include <QColor>
#include <QFont>
#include <QString>

class ZVCGWord;

class ZVCGWordWindow : public ZVCGItemWindow {
    Q_OBJECT
public:
    ZVCGWordWindow(QWidget* parent, ZVCGWord* layer);
    ~ZVCGWordWindow() override;

    bool UpdateGeometry() override;

protected:
    ZVCGWord* m_word;
    QColor m_cachedColor;
    QFont m_cachedFont;
    int m_cachedAlignment = 0;
    bool m_cachedDirection = false;
    QString m_cachedText;
};
