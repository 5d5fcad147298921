#include "ui/layout/DefDateTimeEdit.h"

#include "ui/layout/DefineCalendar.h"

DefDateTimeEdit::DefDateTimeEdit(QWidget* parent) : QDateTimeEdit(parent)
{
    setCalendarPopup(true);
    setDisplayFormat(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    // The edit hands its range to its calendar whenever it installs or shows it: both keep the
    // calendar's dates, so the year list and the days on offer always agree.
    setDateTimeRange(QDateTime(DefineCalendar::kFirstDate, QTime(0, 0)),
                     QDateTime(DefineCalendar::kLastDate, QTime(23, 59, 59)));
    auto* calendar = new DefineCalendar(this);
    setCalendarWidget(calendar);
    // The popup closes on a click by default; here only an activated day (double click or Enter)
    // closes it, a click just chooses the day.
    disconnect(calendar, &QCalendarWidget::clicked, nullptr, nullptr);
    connect(calendar, &DefineCalendar::setFinished, this, &DefDateTimeEdit::getDateTime);
    InitStyle();
}

DefDateTimeEdit::~DefDateTimeEdit() = default;

void DefDateTimeEdit::getDateTime(QDateTime dateTime)
{
    setDateTime(dateTime);
}

void DefDateTimeEdit::InitStyle()
{
    setStyleSheet(QStringLiteral(
        "*{font:10pt \"Microsoft YaHei\";}"
        "QWidget#CalTopWidget{background-color:#3399FF;}"
        "QComboBox#CalComboBox{border:none;color:white;background-color:#3399FF;"
        "min-height:24px;max-height:24px;min-width:40px;padding-left:2px;}"
        "QComboBox#CalComboBox::drop-down{border:none;width:12px;}"
        "QComboBox#CalComboBox::down-arrow{image:url(:/ZVCorvanta/Resources/studio_03.png);}"
        "QComboBox#CalComboBox QAbstractItemView{outline:0px;}"
        "QComboBox#CalComboBox QAbstractItemView::item{color:rgb(0,159,149);background-color:white;}"
        "QComboBox#CalComboBox QAbstractItemView::item:selected{color:white;background-color:rgb(0,102,96);}"
        "QPushButton#CalPushBtnT1{border:none;background:transparent;}"
        "QPushButton#CalPushBtnT1:hover{background-color:rgb(0,102,96);}"
        "QPushButton#CalPushBtnT1:pressed{background-color:rgb(0,102,96);}"
        "DefDateTimeEdit{min-height:30px;max-height:30px;color:#cbcbcb;font:12pt \"宋体\";"
        "border:1px solid #434343;border-radius:3px;background-color:#3a3a3a;padding-left:5px;}"
        "DefDateTimeEdit::drop-down{subcontrol-origin:padding;subcontrol-position:top right;width:30px;border:none;}"
        "DefDateTimeEdit::down-arrow{image:url(:/ZVCorvanta/Resources/studio260.png);}"
        "QScrollBar:vertical{width:10px;background:white;}"
        "QScrollBar::handle:vertical{background:rgb(0,159,149);}"));
}
