#pragma once
// DefineCalendar: the drop-down calendar of DefDateTimeEdit. Its own navigation bar
// ("CalTopWidget", blue) replaces the built-in one: previous year, the year list, next year,
// then previous month, the month list ("1" to "12"), next month. The month buttons stay inside
// the shown year (no roll-over from December to January). The lists follow every page change,
// also one made with the keyboard in the day grid. The selected day is a teal cell with its
// number in white; today is not marked.
//
// Dates run from 2000-01-01 to 2099-12-31; the year list holds exactly those years. The calendar
// keeps the size its contents need (its layout is fixed-size); the day grid is fitted to its day
// names and numbers in the font it is shown with.
//
// GUI thread only.
#include <QCalendarWidget>
#include <QDateTime>

class QComboBox;
class QPushButton;

class DefineCalendar : public QCalendarWidget
{
    Q_OBJECT

public:
    static const QDate kFirstDate;
    static const QDate kLastDate;

    explicit DefineCalendar(QWidget* parent = nullptr);
    ~DefineCalendar() override;

signals:
    void setFinished(QDateTime dateTime);

public slots:
    void UpdateYear();
    void UpdatePage();

protected slots:
    void BtnSlots();
    void ComboBoxSlots(int index);
    void CurPageChange(int year, int month);

protected:
    void paintCell(QPainter* painter, const QRect& rect, const QDate& date) const override;
    void showEvent(QShowEvent* event) override;

private:
    void InitTopWidget();
    QPushButton* MakeButton(const QString& icon);
    static void StepIndex(QComboBox* box, int step);

    QWidget* m_pTopWidget = nullptr;
    QPushButton* m_pPrevYearBtn = nullptr;
    QComboBox* m_pYearCombo = nullptr;
    QPushButton* m_pNextYearBtn = nullptr;
    QPushButton* m_pPrevMonthBtn = nullptr;
    QComboBox* m_pMonthCombo = nullptr;
    QPushButton* m_pNextMonthBtn = nullptr;
};
