#pragma once
// ZVCartoonTitle: the title row of one animation in a layer's animation tree:
// "动画<index>" and a checkable show/hide toggle. Toggling (also by a left
// press anywhere on the row, or SetChecked with a new state) emits
// signalClicked(index, checked). GUI thread only.
#include <QWidget>

class QLabel;
class QPushButton;

class ZVCartoonTitle : public QWidget {
    Q_OBJECT
public:
    explicit ZVCartoonTitle(int cartoonIndex, QWidget* parent = nullptr);
    ~ZVCartoonTitle() override;

    void SetChecked(bool checked);
    bool IsChecked() const;

signals:
    void signalClicked(int iIndex, bool shown);

public slots:
    void slotShowOrHide(bool shown);

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    int m_cartoonIndex;
    QPushButton* m_uiHide = nullptr;
    QLabel* m_uiCartoonName = nullptr;
};
