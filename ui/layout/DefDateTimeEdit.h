#pragma once
// DefDateTimeEdit: the date-and-time field of the live-activity dialogs: "yyyy-MM-dd HH:mm:ss"
// with DefineCalendar as its drop-down. Choosing a day (click or keys) sets the date at once and
// keeps the time; the drop-down stays open until a day is activated (double click or Enter) or
// the operator clicks outside it. Values run over the calendar's dates, 2000-01-01 00:00:00 to
// 2099-12-31 23:59:59. Callers use the ordinary date-time edit interface.
//
// GUI thread only.
#include <QDateTimeEdit>

class DefDateTimeEdit : public QDateTimeEdit
{
    Q_OBJECT

public:
    explicit DefDateTimeEdit(QWidget* parent = nullptr);
    ~DefDateTimeEdit() override;

protected slots:
    void getDateTime(QDateTime dateTime);

private:
    void InitStyle();
};
