#include "ui/layout/ZVClipingDlg.h"

#include <QPainter>

ZVClipingDlg::ZVClipingDlg(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    setObjectName(QStringLiteral("ZVClipingDlg"));
    setWindowTitle(QStringLiteral("ZVClipingDlg"));
    resize(496, 362);
    setSizeGripEnabled(false);
    setAttribute(Qt::WA_TranslucentBackground);
    // Frameless alone: no window type flag, so it stays a child widget of the paint area.
    setWindowFlags(Qt::FramelessWindowHint);
}

void ZVClipingDlg::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(0, 0, 255, 100));
}
