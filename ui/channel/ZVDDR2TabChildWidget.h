#pragma once
// ZVDDR2TabChildWidget: the clip player panel, the container of the four clip playlist pages
// (one per input channel). The buttons "1" to "4" choose the page shown; all four pages exist at
// all times and keep following the bus whether shown or not.
//
// GUI thread only.
#include <QWidget>

#include <deque>

class QHBoxLayout;
class QPushButton;
class QStackedWidget;
class ZVDDR2TabPlayControlWidget;

class ZVDDR2TabChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVDDR2TabChildWidget(QWidget* parent = nullptr);

    int CurrentChannel() const { return m_nCurrentChannel; }
    ZVDDR2TabPlayControlWidget* Page(int channel) const;

    QWidget* widget = nullptr;
    QHBoxLayout* DDR2TabButtonHorizontalLayout = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    std::deque<QPushButton*> m_channelButtons;

public slots:
    void pushButtonSlot();

private:
    int m_nCurrentChannel = 1;
};
