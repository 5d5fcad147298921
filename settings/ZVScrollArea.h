#pragma once
// ZVScrollArea: a sideways strip scroller without visible scroll bars. The operator moves the
// content by dragging with the left button or by turning the wheel.
//
// Dragging: every move event adds the whole distance from the press point (pointer x minus press
// x) to the horizontal scroll value; the press point stays where it was, so the further the
// pointer is held from it, the faster the content runs. Vertical movement does nothing, and only
// move events scroll. The wheel adds its vertical angle delta (120 a notch, positive away from
// the user) to the horizontal value; a tilt wheel does nothing. Any press shows the closed hand
// until the release; only the left button drags. The area consumes all these events.
//
// The area makes an inner panel ("m_widget", dark) offered by GetWidget; it does not install it
// as its content: a user that wants it scrolled passes it to setWidget.
//
// GUI thread only.
#include <QScrollArea>

class ZVScrollArea : public QScrollArea
{
    Q_OBJECT

public:
    explicit ZVScrollArea(QWidget* parent = nullptr);
    ~ZVScrollArea() override;

    QWidget* GetWidget() const { return m_widget; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_widget;
    int m_pressX = 0;
    int m_dragging = 0;
};
