#pragma once
// SliderButton: a three-position switch (left, middle, right) for choosing a guest's return
// feed. The position is not stored; it is what the two text labels show: the left label reads
// "导播麦" in the right position, the right label "演播麦" in the left position, and neither shows
// in the middle. A left click picks the position by where it lands; each wheel event moves one
// step (up towards the right). GUI thread only.
#include <QDialog>

class QHBoxLayout;
class QLabel;

class SliderButton : public QDialog
{
    Q_OBJECT

public:
    enum Position { kLeft, kMiddle, kRight };

    SliderButton(const QString& knobText, const QString& leftText, const QString& rightText,
                 QWidget* parent = nullptr);

    Position CurrentPosition() const;
    QLabel* LeftLabel() const { return m_pLeftLabel; }
    QLabel* RightLabel() const { return m_pRightLabel; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void ShowPosition(Position position);

    QLabel* m_pKnobLabel = nullptr;
    QLabel* m_pLeftLabel = nullptr;
    QLabel* m_pRightLabel = nullptr;
    QHBoxLayout* m_pLayout = nullptr;
};
