// The live activities' date-time field and its calendar: the shown format and the limits, the
// calendar's year and month bar, keyboard paging, the popup that a click keeps open and a double
// click closes, and the teal selected day. Run in a fixed time zone (Asia/Shanghai, no daylight
// saving) so that every local time exists and reads back the same.
#include "tests/support/QtPrinters.h"
#include "tests/support/WaitFor.h"
#include "ui/layout/DefDateTimeEdit.h"
#include "ui/layout/DefineCalendar.h"

#include <QComboBox>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTest>

#include <cstdlib>
#include <ctime>
#include <vector>

#include <gtest/gtest.h>

using zvtest::WaitFor;

namespace {

// Drives the date-time field and its calendar the way a user would, through clicks, keys and list
// choices, and reads back both the stored values and what is shown. The fixture replaces the
// process's time zone before each test and puts it back afterwards, so local times built in a test
// body are Shanghai times. The helpers below reach the calendar's inner widgets by object name,
// and DayCell turns a day number into a rectangle in the grid's viewport. The popup and colour
// tests wait for their window to be exposed before they use such positions.
class DateTimeEditTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Kept apart from the value because qgetenv gives an empty array both for an unset TZ and
        // for one set to nothing.
        m_hadZone = qEnvironmentVariableIsSet("TZ");
        m_zone = qgetenv("TZ");
        qputenv("TZ", "Asia/Shanghai");
        // Makes the C library read TZ again; without it, conversions could go on using the zone it
        // had already loaded.
        tzset();
    }
    void TearDown() override
    {
        // An unset TZ must be removed again, not set to an empty string, which would still count
        // as a setting and override the system's zone.
        if (m_hadZone)
            qputenv("TZ", m_zone);
        else
            qunsetenv("TZ");
        tzset();
    }

private:
    bool m_hadZone = false;
    QByteArray m_zone;
};

QComboBox* YearList(DefineCalendar& c)
{
    // The year and month lists share one object name, so only their order among the children tells
    // them apart. value() gives null when there is no such child, where operator[] would be out of
    // range.
    return c.findChildren<QComboBox*>(QStringLiteral("CalComboBox")).value(0);
}

QComboBox* MonthList(DefineCalendar& c)
{
    return c.findChildren<QComboBox*>(QStringLiteral("CalComboBox")).value(1);
}

// The bar's buttons, left to right: previous year, next year, previous month, next month.
std::vector<QPushButton*> BarButtons(DefineCalendar& c)
{
    std::vector<QPushButton*> buttons;
    // The order findChildren returns is kept as it is; the Button enum of the paging test indexes
    // this vector, so buttons created in another order would press the wrong one.
    for (QPushButton* b : c.findChildren<QPushButton*>(QStringLiteral("CalPushBtnT1")))
        buttons.push_back(b);
    return buttons;
}

QTableView* DayGrid(QCalendarWidget* c)
{
    // This is the object name Qt itself gives the view inside QCalendarWidget, which has no public
    // accessor for it.
    return c->findChild<QTableView*>(QStringLiteral("qt_calendar_calendarview"));
}

// The cell of day `day` of the shown month. The grid also shows the end of the month before
// (days 22 and later, in the first row) and the start of the month after (days 1 to 14, in the
// last rows): a high day is the last cell with its number, a low day the first.
QRect DayCell(QCalendarWidget* c, int day)
{
    QTableView* grid = DayGrid(c);
    QAbstractItemModel* model = grid->model();
    QRect found;
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            if (model->data(index, Qt::DisplayRole).toString() != QString::number(day))
                continue;
            // Later matches overwrite earlier ones, so 28 ends on the shown month's cell even if
            // the first row also holds a 28. For 3 the first match returns at once, before a 3 of
            // the next month is reached. A number found nowhere leaves a null rectangle.
            found = grid->visualRect(index);
            if (day < 22)
                return found;
        }
    }
    return found;
}

} // namespace

TEST_F(DateTimeEditTest, ShowsItsFormatWithinTheCalendarsDates)
{
    const struct {
        const char* what;
        QDateTime set;
        QString shown;
    } cases[] = {
        {"an afternoon", QDateTime(QDate(2026, 3, 8), QTime(14, 5, 9)), QStringLiteral("2026-03-08 14:05:09")},
        {"midnight", QDateTime(QDate(2031, 12, 31), QTime(0, 0)), QStringLiteral("2031-12-31 00:00:00")},
        {"the first moment", QDateTime(QDate(2000, 1, 1), QTime(0, 0)), QStringLiteral("2000-01-01 00:00:00")},
        {"before 2000 stops at the first moment", QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59)),
         QStringLiteral("2000-01-01 00:00:00")},
        {"after 2099 stops at the last moment", QDateTime(QDate(2100, 1, 1), QTime(12, 0)),
         QStringLiteral("2099-12-31 23:59:59")},
    };
    for (const auto& c : cases) {
        // A new field for each case, so a value left by the case before cannot pass for the
        // expected one.
        DefDateTimeEdit edit;
        edit.setDateTime(c.set);
        EXPECT_EQ(edit.text(), c.shown) << c.what;
        // The value is compared as well as the text, which shows that a date outside the limits is
        // really changed and not merely displayed differently.
        EXPECT_EQ(edit.dateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), c.shown) << c.what;
    }

    // Values are local times of the zone the console runs in.
    DefDateTimeEdit edit;
    // Connected before the value is set, so that the one change is recorded. 2027-11-05 00:30 UTC
    // is 21127 days of 86400 seconds plus 1800, which gives 1825374600.
    QSignalSpy changed(&edit, &QDateTimeEdit::dateTimeChanged);
    edit.setDateTime(QDateTime(QDate(2027, 11, 5), QTime(8, 30)));
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0].at(0).toDateTime().toSecsSinceEpoch(), 1825374600) << "08:30 in Beijing is 00:30 UTC";
}

TEST_F(DateTimeEditTest, CalendarBarTurnsYearsAndMonthsWithoutRollingOver)
{
    // The values 0 to 3 are positions in the vector from BarButtons, so both must keep the same
    // order.
    enum Button { PrevYear, NextYear, PrevMonth, NextMonth };
    const struct {
        const char* what;
        int year, month;
        std::vector<Button> presses;
        int expectedYear, expectedMonth;
    } cases[] = {
        {"next month in December stays", 2019, 12, {NextMonth}, 2019, 12},
        {"next year keeps the month", 2019, 12, {NextYear}, 2020, 12},
        {"previous month in January stays", 2020, 1, {PrevMonth}, 2020, 1},
        {"previous year on the first year stays", 2000, 1, {PrevYear}, 2000, 1},
        {"next year on the last year stays", 2099, 6, {NextYear}, 2099, 6},
        {"two months back", 2020, 5, {PrevMonth, PrevMonth}, 2020, 3},
        {"a year forward and a month forward", 2024, 2, {NextYear, NextMonth}, 2025, 3},
    };
    for (const auto& c : cases) {
        DefineCalendar calendar;
        calendar.setCurrentPage(c.year, c.month);
        const std::vector<QPushButton*> buttons = BarButtons(calendar);
        // Must stop the test here when a button is missing, because the indexing below is
        // unchecked.
        ASSERT_EQ(buttons.size(), 4u);
        for (Button b : c.presses)
            buttons[b]->click();
        EXPECT_EQ(calendar.yearShown(), c.expectedYear) << c.what;
        EXPECT_EQ(calendar.monthShown(), c.expectedMonth) << c.what;
        // The page and the lists are checked separately, since a list could stay behind when the
        // page turns. Months have no leading zero: March is "3".
        EXPECT_EQ(YearList(calendar)->currentText(), QString::number(c.expectedYear)) << c.what;
        EXPECT_EQ(MonthList(calendar)->currentText(), QString::number(c.expectedMonth)) << c.what;
    }
}

TEST_F(DateTimeEditTest, CalendarListsItsYearsAndFollowsTheDayGrid)
{
    DefineCalendar calendar;
    QComboBox* years = YearList(calendar);
    QComboBox* months = MonthList(calendar);
    ASSERT_NE(years, nullptr);
    ASSERT_NE(months, nullptr);
    // 2000 to 2099 makes 100 entries, with the year at index year - 2000.
    EXPECT_EQ(years->count(), 100);
    EXPECT_EQ(years->itemText(0), QStringLiteral("2000"));
    EXPECT_EQ(years->itemText(99), QStringLiteral("2099"));
    EXPECT_EQ(months->count(), 12);
    EXPECT_EQ(calendar.minimumDate(), QDate(2000, 1, 1));
    EXPECT_FALSE(calendar.isNavigationBarVisible());

    calendar.setSelectedDate(QDate(1999, 12, 31));
    // Only the lower limit is required; which date ends up selected is left open.
    EXPECT_GE(calendar.selectedDate(), QDate(2000, 1, 1));

    // Choosing from the lists turns the page.
    calendar.setCurrentPage(2020, 5);
    // The page starts at May 2020 so that both choices differ from the current entries; a combo
    // box reports no change when its current index is set again. Index 8 is month 9.
    years->setCurrentIndex(years->findText(QStringLiteral("2031")));
    months->setCurrentIndex(8);
    EXPECT_EQ(calendar.yearShown(), 2031);
    EXPECT_EQ(calendar.monthShown(), 9);

    // Keys in the day grid turn the page across a month's end, and the lists follow.
    calendar.setSelectedDate(QDate(2020, 1, 31));
    // The key is sent to the grid rather than the calendar. One step right from 31 January gives 1
    // February; from 31 December 2020 it changes both lists, to 2021 and 1.
    QTest::keyClick(DayGrid(&calendar), Qt::Key_Right);
    EXPECT_EQ(calendar.selectedDate(), QDate(2020, 2, 1));
    EXPECT_EQ(calendar.monthShown(), 2);
    EXPECT_EQ(months->currentText(), QStringLiteral("2"));
    calendar.setSelectedDate(QDate(2020, 12, 31));
    QTest::keyClick(DayGrid(&calendar), Qt::Key_Right);
    EXPECT_EQ(years->currentText(), QStringLiteral("2021"));
    EXPECT_EQ(months->currentText(), QStringLiteral("1"));
}

TEST_F(DateTimeEditTest, AClickChoosesTheDayAndADoubleClickClosesThePopup)
{
    DefDateTimeEdit edit;
    edit.resize(220, 30);
    edit.setDateTime(QDateTime(QDate(2026, 3, 8), QTime(14, 5, 9)));
    edit.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&edit));

    // The drop-down button opens the calendar.
    QStyleOptionComboBox option;
    // Copies the field's rectangle and state, from which the style works out where the arrow lies.
    // The field is treated as a combo box for this.
    option.initFrom(&edit);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = edit.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &edit);
    // If the style reports no arrow, the click goes 10 pixels in from the right edge, at half of
    // the 30-pixel height.
    QTest::mouseClick(&edit, Qt::LeftButton, {}, arrow.isValid() ? arrow.center() : QPoint(edit.width() - 10, 15));
    QCalendarWidget* calendar = edit.calendarWidget();
    // The cast also yields null for a null calendar, so this guards the call to window() below.
    ASSERT_NE(qobject_cast<DefineCalendar*>(calendar), nullptr);
    QWidget* popup = calendar->window();
    // A calendar without a window of its own would return the field here, which is already
    // visible, so visibility alone would prove nothing.
    ASSERT_TRUE(WaitFor([&] { return popup != &edit && popup->isVisible(); }, 5000));

    QTableView* grid = DayGrid(calendar);
    EXPECT_EQ(calendar->width(), popup->width()) << "the calendar fills its popup: the whole week at full width";
    // Sent to the viewport because visualRect, and so DayCell, uses its coordinates. Only the day
    // may change: 14:05:09 has to survive.
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, DayCell(calendar, 17).center());
    EXPECT_EQ(edit.dateTime(), QDateTime(QDate(2026, 3, 17), QTime(14, 5, 9)));
    EXPECT_TRUE(popup->isVisible()) << "a click keeps the popup open";

    // A double click: the first click chooses the day, the second activates it.
    const QPoint day20 = DayCell(calendar, 20).center();
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, day20);
    // Shows that the single click on the 20th left the popup open, so the closing below comes from
    // the double click.
    EXPECT_TRUE(popup->isVisible());
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, day20);
    EXPECT_EQ(edit.dateTime(), QDateTime(QDate(2026, 3, 20), QTime(14, 5, 9)));
    EXPECT_TRUE(WaitFor([&] { return !popup->isVisible(); }, 5000)) << "a double click closes it";
}

TEST_F(DateTimeEditTest, OnlyTheSelectedDayIsTeal)
{
    DefineCalendar calendar;
    const QDate today = QDate::currentDate();
    // Picks 16, or 18 when today is the 16th, so the selected day is never today. Both exist in
    // every month, as does the following day that is checked below.
    const QDate selected(today.year(), today.month(), today.day() == 16 ? 18 : 16);
    calendar.setSelectedDate(selected);
    calendar.resize(calendar.sizeHint());
    calendar.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&calendar));
    const QImage picture = calendar.grab().toImage();
    QTableView* grid = DayGrid(&calendar);
    // DayCell answers in viewport coordinates while the picture covers the whole calendar; this
    // offset converts between them.
    const QPoint offset = grid->viewport()->mapTo(&calendar, QPoint(0, 0));

    const QColor teal(0, 159, 149);
    // Two pixels in from the corner, to sample the cell's background and not its edge or number.
    auto cellCorner = [&](int day) { return DayCell(&calendar, day).translated(offset).topLeft() + QPoint(2, 2); };
    EXPECT_EQ(picture.pixelColor(cellCorner(selected.day())), teal);
    EXPECT_NE(picture.pixelColor(cellCorner(today.day())), teal) << "today is not marked";
    EXPECT_NE(picture.pixelColor(cellCorner(selected.day() + 1)), teal);

    int white = 0;
    const QRect cell = DayCell(&calendar, selected.day()).translated(offset);
    for (int y = cell.top(); y <= cell.bottom(); ++y)
        for (int x = cell.left(); x <= cell.right(); ++x)
            white += picture.pixelColor(x, y) == QColor(Qt::white);
    EXPECT_GT(white, 0) << "the day's number is written in white";
}
