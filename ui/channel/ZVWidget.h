#pragma once
// ZVWidget: one labelled level row of a fader strip ("左声道" / "右声道"): a caption, a number edit
// 0..100 and "%". The value is typed, or set by dragging across the row with a button held: the
// pointer's horizontal position in the row, in pixels, clamped to 0..100. A typed number
// outside 0..100 (or none) is refused with a message and the row shows its value again.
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
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // Puts the last value back into the edit and tells the operator the range (after the
    // event that ended the typing).
    void RefuseTyped();

    int m_iValue = 100;  // the value last announced
};
