// The display output's monitor and multi-view chooser: the monitor texts and how they are read,
// the cells of every split mode for a monitor's size (worked out by hand), the cell choices, and
// what accept and cancel hand to the project.
#include "dialog/display/QDisplaySelectionDialog.h"
#include "dialog/display/ZVDisplayViewItem.h"

#include "core/ZvProjectModel.h"

#include <QComboBox>
#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <deque>
#include <tuple>
#include <vector>

namespace {

using Rect = std::tuple<int, int, int, int>; // x, y, width, height

// Reduces the cells to tuples that compare with ==, in the dialog's cell order, so a wrong
// position and a wrong order both fail the test.
std::vector<Rect> Rects(const QList<ZvDisplayView*>& cells)
{
    std::vector<Rect> rects;
    for (const ZvDisplayView* c : cells)
        rects.emplace_back(c->X, c->Y, c->Width, c->Height);
    return rects;
}

// The item of each cell of `mode`, in cell order.
QList<ZVDisplayViewItem*> Items(const QDisplaySelectionDialog& dialog, int mode)
{
    QList<ZVDisplayViewItem*> byCell;
    // Page 0 of the stack belongs to the off mode, so a mode's grid is on page mode + 1.
    // findChildren follows the widget tree and not the cells, hence the search by cell pointer
    // below.
    const QList<ZVDisplayViewItem*> items = dialog.stackedWidget->widget(mode + 1)->findChildren<ZVDisplayViewItem*>();
    for (const ZvDisplayView* cell : dialog.Cells(mode))
        for (ZVDisplayViewItem* item : items)
            if (item->Cell() == cell)
                byCell << item;
    // A cell without an item simply makes the list shorter, so callers check its size before they
    // index it.
    return byCell;
}

// A project with four channels for the whole test.
class DisplaySelectionDialogTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The project is made once and then shared by the later tests. It has to exist before the
        // lock is taken, because the mutex belongs to it.
        if (!ZvProjectModel::Instance())
            ZvProjectModel::SetInstance(new ZvProjectModel);
        QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
        ZvProjectModel::Instance()->GetChannels().resize(4);
    }
    // Only the stored views are emptied; the four channels stay and SetUp sizes them again.
    void TearDown() override { ZvProjectModel::Instance()->SetDisplayViews({}); }
};

TEST_F(DisplaySelectionDialogTest, MonitorTextsAreReadWithTheirSignsAndAnythingElseChangesNothing)
{
    // The desktop's monitor as the dialog lists it, right and bottom one past the last pixel.
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    // The right edge is left + width, as QRect::right() would be one less: 1919 for a 1920 wide
    // screen at 0. value(0) yields an empty text instead of failing hard if no monitor is listed.
    EXPECT_EQ(QDisplaySelectionDialog::MonitorTexts().value(0),
              QStringLiteral("Display-1:%1,%2,%3,%4")
                  .arg(screen.left())
                  .arg(screen.top())
                  .arg(screen.left() + screen.width())
                  .arg(screen.top() + screen.height()));

    // For a text that does not match, the expected 7s are the values the outputs held before the
    // call.
    struct Case {
        const char* text;
        bool matches;
        int index, width, height;
    };
    // The size is the difference of the edges: 3840 - 1920 = 1920, and with a negative edge 0 -
    // (-1280) = 1280. The pattern may stand inside a longer text, but it is case-sensitive and
    // needs all four numbers.
    const Case cases[] = {
        {"Display-1:0,0,1920,1080", true, 1, 1920, 1080},
        {"Display-2:1920,0,3840,1080", true, 2, 1920, 1080},
        {"Display-2:-1280,0,0,1024", true, 2, 1280, 1024},
        {"monitor Display-3:0,-768,1366,0 (left)", true, 3, 1366, 768},
        {"display-1:0,0,800,600", false, 7, 7, 7},
        {"Display-1:0,0,800", false, 7, 7, 7},
        {"", false, 7, 7, 7},
    };
    for (const Case& c : cases) {
        int index = 7, width = 7, height = 7;
        EXPECT_EQ(QDisplaySelectionDialog::ParseMonitorText(QString::fromUtf8(c.text), &index, &width, &height),
                  c.matches)
            << c.text;
        EXPECT_EQ(std::make_tuple(index, width, height), std::make_tuple(c.index, c.width, c.height)) << c.text;
    }
}

TEST_F(DisplaySelectionDialogTest, CellsOfEverySplitModeForTheMonitorSize)
{
    // The cells are indexed by mode: one, four, ten, thirteen and sixteen. The last entry is left
    // empty because its grid is computed in the loop below.
    struct Case {
        const char* monitor;
        std::vector<Rect> cells[QDisplaySelectionDialog::kModeCount];
    };
    // A large cell is five tenths of the screen and a small one half of that: 1920 / 10 * 5 = 960
    // and then 480. Grids run down each column before moving right. Mode 2 puts its two large
    // cells first; mode 3 has its only large cell at index 8, after the eight small ones on the
    // left.
    const Case cases[] = {
        {"Display-1:0,0,1920,1080",
         {{{0, 0, 1920, 1080}},
          {{0, 0, 960, 540}, {0, 540, 960, 540}, {960, 0, 960, 540}, {960, 540, 960, 540}},
          {{0, 0, 960, 540}, {960, 0, 960, 540}, {0, 540, 480, 270}, {0, 810, 480, 270}, {480, 540, 480, 270},
           {480, 810, 480, 270}, {960, 540, 480, 270}, {960, 810, 480, 270}, {1440, 540, 480, 270},
           {1440, 810, 480, 270}},
          {{0, 0, 480, 270}, {0, 270, 480, 270}, {0, 540, 480, 270}, {0, 810, 480, 270}, {480, 0, 480, 270},
           {480, 270, 480, 270}, {480, 540, 480, 270}, {480, 810, 480, 270}, {960, 0, 960, 540},
           {960, 540, 480, 270}, {960, 810, 480, 270}, {1440, 540, 480, 270}, {1440, 810, 480, 270}},
          {}}},
        // 1366 / 10 and 768 / 10 truncate: the four cells are 680 x 380, not 683 x 384.
        {"Display-2:-1366,0,0,768",
         {{{0, 0, 1366, 768}},
          {{0, 0, 680, 380}, {0, 380, 680, 380}, {680, 0, 680, 380}, {680, 380, 680, 380}},
          {{0, 0, 680, 380}, {680, 0, 680, 380}, {0, 380, 340, 190}, {0, 570, 340, 190}, {340, 380, 340, 190},
           {340, 570, 340, 190}, {680, 380, 340, 190}, {680, 570, 340, 190}, {1020, 380, 340, 190},
           {1020, 570, 340, 190}},
          {{0, 0, 340, 190}, {0, 190, 340, 190}, {0, 380, 340, 190}, {0, 570, 340, 190}, {340, 0, 340, 190},
           {340, 190, 340, 190}, {340, 380, 340, 190}, {340, 570, 340, 190}, {680, 0, 680, 380},
           {680, 380, 340, 190}, {680, 570, 340, 190}, {1020, 380, 340, 190}, {1020, 570, 340, 190}},
          {}}},
    };
    // One dialog serves both monitors, so the second case also checks that the grids of the first
    // are replaced. The page count staying at 6, the off page and five modes, shows that none pile
    // up.
    QDisplaySelectionDialog dialog(nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.monitor);
        dialog.slotDisplayChange(QString::fromUtf8(c.monitor));
        EXPECT_EQ(dialog.stackedWidget->count(), 6);
        for (int mode = 0; mode < 4; ++mode)
            EXPECT_EQ(Rects(dialog.Cells(mode)), c.cells[mode]) << "mode " << mode;
        // Sixteen: a 4 x 4 grid of the small cells, column by column.
        const std::vector<Rect> thirteen = c.cells[3];
        // The first cell of the thirteen is a small one and gives the grid its unit. For the
        // second monitor that is 340 x 190, so the sixteen cells cover 1360 x 760 of the 1366 x
        // 768 pixels.
        const int w = std::get<2>(thirteen[0]), h = std::get<3>(thirteen[0]);
        std::vector<Rect> sixteen;
        for (int i = 0; i < 4; ++i)
            for (int j = 0; j < 4; ++j)
                sixteen.emplace_back(w * i, h * j, w, h);
        EXPECT_EQ(Rects(dialog.Cells(4)), sixteen);
        for (int mode = 0; mode < 5; ++mode)
            for (const ZvDisplayView* cell : dialog.Cells(mode)) {
                EXPECT_EQ(cell->Channel, -1);
                EXPECT_TRUE(cell->Text.isEmpty());
                EXPECT_EQ(cell->Reserved, 0);
            }
        // A large preview is as wide as two small ones and the spacing between them.
        const QList<ZVDisplayViewItem*> ten = Items(dialog, 2);
        ASSERT_EQ(ten.size(), 10);
        // Item 0 is a large cell and item 2 a small one; the 4 is the spacing between two small
        // previews, which the large one spans.
        EXPECT_EQ(ten[0]->parentWidget()->width(), 2 * ten[2]->parentWidget()->width() + 4);
        const QList<ZVDisplayViewItem*> large = Items(dialog, 3);
        ASSERT_EQ(large.size(), 13);
        // Here the large cell spans two small ones both ways, so the spacing counts in its height
        // as well.
        EXPECT_EQ(large[8]->parentWidget()->size(),
                  QSize(2 * large[0]->parentWidget()->width() + 4, 2 * large[0]->parentWidget()->height() + 4));
    }
    // The second monitor is still set after the loop. The cells carry its full size, not the 1360
    // x 760 that the truncated grid covers.
    EXPECT_EQ(dialog.Cells(0).front()->ScreenWidth, 1366);
    EXPECT_EQ(dialog.Cells(0).front()->ScreenHeight, 768);
}

TEST_F(DisplaySelectionDialogTest, ChoicesGoToTheProjectOnAcceptAndAMonitorChangeResetsThem)
{
    QWidget owner;
    QDisplaySelectionDialog dialog(&owner);
    EXPECT_EQ(dialog.SplitMode(), 0);
    EXPECT_TRUE(dialog.m_pModeButtons[1]->isChecked());
    // isHidden() is asked because the dialog is not shown yet, which makes isVisible() false for
    // every button. The test reaches the other modes through their slots.
    for (int hidden : {0, 2, 3, 4, 5})
        EXPECT_TRUE(dialog.m_pModeButtons[hidden]->isHidden()) << hidden;
    dialog.slotDisplayChange(QStringLiteral("Display-1:0,0,1920,1080"));

    dialog.slotFourScreen();
    EXPECT_EQ(dialog.SplitMode(), 1);
    // Mode, page and button are offset by one, since index 0 belongs to the off mode: mode 1 has
    // page 2 and button 2.
    EXPECT_EQ(dialog.stackedWidget->currentIndex(), 2);
    EXPECT_TRUE(dialog.m_pModeButtons[2]->isChecked());
    EXPECT_FALSE(dialog.m_pModeButtons[1]->isChecked());
    const QList<ZVDisplayViewItem*> items = Items(dialog, 1);
    ASSERT_EQ(items.size(), 4);
    EXPECT_EQ(items[0]->count(), 3 + 4); // "无", "PGM", "PVW", channels 1..4
    items[0]->setCurrentText(QStringLiteral("PGM"));
    items[1]->setCurrentText(QStringLiteral("PVW")); // four channels: PVW is 5
    // This cell is given a channel and then cleared, which stores the "无" text with -1. The
    // untouched fourth cell has -1 as well, but an empty text.
    items[2]->setCurrentText(QStringLiteral("3"));
    items[2]->setCurrentText(QStringLiteral("无"));
    // items[3] untouched: channel -1 and no text

    owner.show();
    // Accepting hides the owner, reads the monitor's number from the chosen text and hands the
    // current mode's cells to the project.
    dialog.onAccept();
    EXPECT_FALSE(owner.isVisible());
    EXPECT_EQ(dialog.GetDisplayIndex(), 1);
    std::deque<ZvDisplayView> views;
    ZvProjectModel::Instance()->GetDisplayViews(views);
    ASSERT_EQ(views.size(), 4u);
    // PGM is 0, channels count from 1, and PVW comes after the last channel: 4 + 1 = 5.
    const std::vector<std::pair<QString, int>> stored = {
        {QStringLiteral("PGM"), 0}, {QStringLiteral("PVW"), 5}, {QStringLiteral("无"), -1}, {QString(), -1}};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(views[i].Text, stored[i].first) << i;
        EXPECT_EQ(views[i].Channel, stored[i].second) << i;
        EXPECT_EQ(views[i].ScreenWidth, 1920) << i;
    }
    // The second view lies below the first and not beside it, as the four cells run column by
    // column.
    EXPECT_EQ(std::make_tuple(views[1].X, views[1].Y, views[1].Width, views[1].Height),
              std::make_tuple(0, 540, 960, 540));

    // Cancel stores nothing; the off mode stores an empty list.
    dialog.slotForbidden();
    // The accept above hid the owner, so it is shown again to make the hiding by cancel visible.
    owner.show();
    dialog.onReject();
    EXPECT_FALSE(owner.isVisible());
    ZvProjectModel::Instance()->GetDisplayViews(views);
    EXPECT_EQ(views.size(), 4u);
    dialog.onAccept();
    ZvProjectModel::Instance()->GetDisplayViews(views);
    EXPECT_TRUE(views.empty());

    // Another monitor: new grids for its size, every cell "无" again, back to one screen.
    dialog.slotFourScreen();
    // A channel is chosen first so that the reset can be seen. The items are fetched anew after
    // the change, because the list taken earlier points into the old grid.
    Items(dialog, 1)[0]->setCurrentText(QStringLiteral("2"));
    dialog.slotDisplayChange(QStringLiteral("Display-2:1920,0,3200,720"));
    EXPECT_EQ(dialog.SplitMode(), 0);
    EXPECT_EQ(dialog.stackedWidget->currentIndex(), 1);
    EXPECT_EQ(dialog.Cells(1).front()->Channel, -1);
    EXPECT_EQ(Items(dialog, 1)[0]->currentText(), QStringLiteral("无"));
    // The size comes from the edges, 3200 - 1920 = 1280 by 720; the cell starts at 0, 0 although
    // the monitor itself starts at 1920.
    EXPECT_EQ(Rects(dialog.Cells(0)), (std::vector<Rect>{{0, 0, 1280, 720}}));
    EXPECT_EQ(dialog.GetDisplayIndex(), 1); // read again only on accept
}

} // namespace
