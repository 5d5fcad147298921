#pragma once
// ZVConnectSubWidget: a guest column whose return feed is chosen with a SliderButton instead of
// three buttons. It has no signals or slots and changes nothing outside itself; rows are not
// dragged. GUI thread only.
#include "ui/guest/SliderButton.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QSlider;

class ZVConnectSubWidget : public QDialog
{
    Q_OBJECT

public:
    explicit ZVConnectSubWidget(const QString& name, QWidget* parent = nullptr);

    SliderButton* Switch() { return &m_switch; }

protected:
    void mousePressEvent(QMouseEvent*) override {}
    void mouseReleaseEvent(QMouseEvent*) override {}
    void mouseMoveEvent(QMouseEvent*) override {}

private:
    SliderButton m_switch;
    QLabel* m_pNameLabel = nullptr;
    QPushButton* m_pHeadsetButton = nullptr;
    QSlider* m_pSlider = nullptr;
};
