/*
 * Puts a bar of two lists and four step buttons above the day grid of QCalendarWidget and keeps
 * bar and page in step. A list change or a button press ends in UpdatePage, which turns the page
 * to what the lists show. The page change comes back through CurPageChange, which sets the lists
 * with their signals blocked, so the loop ends there. The constructor's order matters: the date
 * range and the lists must be in place before UpdateYear fills in the years, and CurPageChange
 * then selects the shown page.
 */
#include "ui/layout/DefineCalendar.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QTableView>
#include <QVBoxLayout>

const QDate DefineCalendar::kFirstDate(2000, 1, 1);
const QDate DefineCalendar::kLastDate(2099, 12, 31);

DefineCalendar::DefineCalendar(QWidget* parent) : QCalendarWidget(parent)
{
    // The widget's own last date lies thousands of years ahead, which would fill the year list
    // with thousands of entries; a century is what a live schedule needs.
    setDateRange(kFirstDate, kLastDate);
    InitTopWidget();
    setMinimumHeight(220);
    setNavigationBarVisible(false);
    setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout()->setSizeConstraint(QLayout::SetFixedSize);
    connect(this, &QCalendarWidget::currentPageChanged, this, &DefineCalendar::CurPageChange);
    UpdateYear();
    CurPageChange(yearShown(), monthShown());
}

DefineCalendar::~DefineCalendar() = default;

QPushButton* DefineCalendar::MakeButton(const QString& icon)
{
    // The parent given here is temporary: adding the button to the bar's layout moves it under
    // m_pTopWidget.
    auto* button = new QPushButton(this);
    button->setObjectName(QStringLiteral("CalPushBtnT1"));
    button->setFixedSize(20, 20);
    button->setIconSize(QSize(20, 20));
    button->setIcon(QIcon(icon));
    button->setFocusPolicy(Qt::NoFocus);
    // The four buttons share one slot, which tells them apart by sender().
    connect(button, &QPushButton::clicked, this, &DefineCalendar::BtnSlots);
    return button;
}

void DefineCalendar::InitTopWidget()
{
    m_pTopWidget = new QWidget(this);
    m_pTopWidget->setObjectName(QStringLiteral("CalTopWidget"));
    m_pTopWidget->setAttribute(Qt::WA_StyledBackground, true);

    m_pYearCombo = new QComboBox(m_pTopWidget);
    m_pYearCombo->setObjectName(QStringLiteral("CalComboBox"));
    m_pYearCombo->setView(new QListView(m_pYearCombo));
    m_pMonthCombo = new QComboBox(m_pTopWidget);
    m_pMonthCombo->setObjectName(QStringLiteral("CalComboBox"));
    m_pMonthCombo->setView(new QListView(m_pMonthCombo));
    // Entry order is a rule: month m sits at index m - 1, which UpdatePage and CurPageChange rely
    // on.
    for (int month = 1; month <= 12; ++month)
        m_pMonthCombo->addItem(tr("%1").arg(month));

    const QString previous = QStringLiteral(":/ZVCorvanta/Resources/ar.png");
    const QString next = QStringLiteral(":/ZVCorvanta/Resources/al.png");
    m_pPrevYearBtn = MakeButton(previous);
    m_pNextYearBtn = MakeButton(next);
    m_pPrevMonthBtn = MakeButton(previous);
    m_pNextMonthBtn = MakeButton(next);

    auto* bar = new QHBoxLayout(m_pTopWidget);
    bar->setContentsMargins(4, 4, 4, 4);
    bar->setSpacing(0);
    bar->addWidget(m_pPrevYearBtn);
    bar->addWidget(m_pYearCombo);
    bar->addWidget(m_pNextYearBtn);
    bar->addStretch();
    bar->addWidget(m_pPrevMonthBtn);
    bar->addWidget(m_pMonthCombo);
    bar->addWidget(m_pNextMonthBtn);
    // Index 0 of the calendar's own vertical layout places the bar above the day grid.
    if (auto* own = qobject_cast<QVBoxLayout*>(layout()))
        own->insertWidget(0, m_pTopWidget);

    // Connected after the months are filled in: the first addItem already changes the current
    // index and would call UpdatePage while the year list is still empty.
    connect(m_pYearCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DefineCalendar::ComboBoxSlots);
    connect(m_pMonthCombo, qOverload<int>(&QComboBox::currentIndexChanged), this, &DefineCalendar::ComboBoxSlots);
}

void DefineCalendar::UpdateYear()
{
    // Clearing and refilling change the current index; unblocked, that would turn the page. The
    // list is left on its first year, so the shown year has to be selected again afterwards.
    const QSignalBlocker blocker(m_pYearCombo);
    m_pYearCombo->clear();
    for (int year = minimumDate().year(); year <= maximumDate().year(); ++year)
        m_pYearCombo->addItem(tr("%1").arg(year));
}

void DefineCalendar::UpdatePage()
{
    // The year is read from the text, the month from the position: "2024" with month index 1 shows
    // February 2024.
    setCurrentPage(m_pYearCombo->currentText().toInt(), m_pMonthCombo->currentIndex() + 1);
}

// A step past either end is ignored: from December, 11 + 1 = 12 equals the count, so the list
// stays at index 11.
void DefineCalendar::StepIndex(QComboBox* box, int step)
{
    const int index = box->currentIndex() + step;
    if (index >= 0 && index < box->count())
        box->setCurrentIndex(index);
}

void DefineCalendar::BtnSlots()
{
    // A direct call has no sender, matches no button and merely reapplies the lists to the page.
    QObject* button = sender();
    {
        // One page change per press: the lists move silently, then the page follows both.
        const QSignalBlocker years(m_pYearCombo);
        const QSignalBlocker months(m_pMonthCombo);
        if (button == m_pPrevYearBtn)
            StepIndex(m_pYearCombo, -1);
        else if (button == m_pNextYearBtn)
            StepIndex(m_pYearCombo, 1);
        else if (button == m_pPrevMonthBtn)
            StepIndex(m_pMonthCombo, -1);
        else if (button == m_pNextMonthBtn)
            StepIndex(m_pMonthCombo, 1);
    }
    UpdatePage();
}

void DefineCalendar::ComboBoxSlots(int)
{
    UpdatePage();
}

void DefineCalendar::CurPageChange(int year, int month)
{
    // The lists follow the page without turning it again.
    const QSignalBlocker years(m_pYearCombo);
    const QSignalBlocker months(m_pMonthCombo);
    // The search is by text, so it depends on UpdateYear writing years as the same plain digits; a
    // year not in the list gives -1 and clears the selection.
    m_pYearCombo->setCurrentIndex(m_pYearCombo->findText(QString::number(year)));
    m_pMonthCombo->setCurrentIndex(month - 1);
}

void DefineCalendar::paintCell(QPainter* painter, const QRect& rect, const QDate& date) const
{
    if (date != selectedDate()) {
        QCalendarWidget::paintCell(painter, rect, date);
        return;
    }
    // The painter is handed in by the caller, so its pen, brush and render hint are put back
    // afterwards.
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    painter->setBrush(QColor(0, 159, 149));
    painter->drawRect(rect);
    painter->setPen(Qt::white);
    painter->drawText(rect, Qt::AlignCenter, QString::number(date.day()));
    painter->restore();
}

void DefineCalendar::showEvent(QShowEvent* event)
{
    // The fixed-size layout would give the day grid a scroll area's default size, too narrow for
    // the day names of some languages and fonts; the widget's own measure of the grid is right.
    if (auto* grid = findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"))) {
        grid->setMinimumSize(QCalendarWidget::minimumSizeHint());
        // Applies the new minimum at once, so the calendar already has its final size when it
        // appears.
        layout()->activate();
    }
    QCalendarWidget::showEvent(event);
}
