#pragma once
// ZVBaseDlgEX: a translucent frameless dialog that paints its own white body with a soft
// three-pixel shadow and is dragged from anywhere on its surface (also when maximised). Its
// contents must leave a margin of 3 pixels free, or they cover the shadow.
//
// Every press stores the drag offset (pointer on the screen minus pos()); only a left press
// starts a drag, and any release ends it.
//
// GUI thread only.
#include <QDialog>
#include <QPoint>

class ZVBaseDlgEX : public QDialog
{
    Q_OBJECT

public:
    explicit ZVBaseDlgEX(QWidget* parent = nullptr);
    ~ZVBaseDlgEX() override;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPoint m_dragOffset;
    bool m_bPressed = false;
};
