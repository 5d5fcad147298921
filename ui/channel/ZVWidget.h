#pragma once
// ZVWidget: one labelled level row of a fader strip ("左声道" / "右声道"): a caption, a number edit
// 0..100 and "%". The value is typed, or set by dragging across the row with a button held: the
// pointer's horizontal position in the row, in pixels, clamped to 0..100.
//
// GUI thread only.
#include <QWidget>

class QLabel;
class QLineEdit;

class ZVWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVWidget(const QString& caption, QWidget* parent = nullptr);

    void SetLabelText(const QString& text);

    QLabel* label = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLabel* label_2 = nullptr;

signals:
    void signalValueChanged(int value);

public slots:
    // Editing of the number ended: the edit gives up the focus and its value is announced.
    void slotValueChanged();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
};
