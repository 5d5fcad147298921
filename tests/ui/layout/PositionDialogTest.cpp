// The position dialog: the records every slider step sends, the fraction shown, the corner
// presets and the dialog without its size row.
#include "tests/support/QtPrinters.h"
#include "ui/layout/ZVLocationSetDlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QSlider>

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each test builds its own dialog, moves sliders found by object name or calls SetLocation or
// SetPosition, and compares what signalChangeSize carried with the expected records. Sliders run
// in thousandths, so position 333 stands for the fraction 0.333. Captured records collect in one
// vector of the fixture, which outlives the dialogs; a test that builds several must clear it for
// each case. Moves made before Listen is called are not captured, which is how a test sets a
// starting place without counting it.
struct Record {
    int type, index;
    double x, y, size;
};

class PositionDialogTest : public ::testing::Test
{
protected:
    // The dialog is also the connection's context object, so the connection ends with the dialog.
    // Call this once per dialog, since a second connection would store every signal twice.
    void Listen(ZVLocationSetDlg& dlg)
    {
        QObject::connect(&dlg, &ZVLocationSetDlg::signalChangeSize, &dlg,
                         [this](const InputEvents::CChangeSizeInfo& i) {
                             records.push_back({i.nType, i.nIndex, i.dbX, i.dbY, i.dbSize});
                         });
    }
    static QSlider* Slider(ZVLocationSetDlg& dlg, const char* name) { return dlg.findChild<QSlider*>(name); }
    // findChild gives null for an unknown object name and the result is used directly, so the name
    // must be one the form has.
    static QString Shown(ZVLocationSetDlg& dlg, const char* name) { return dlg.findChild<QLineEdit*>(name)->text(); }

    std::vector<Record> records;
};

TEST_F(PositionDialogTest, TheFormStartsAtTheTopLeftAtFullSize)
{
    // The second and third arguments come back as type and index in each record; the last one,
    // when true, hides the size row.
    ZVLocationSetDlg dlg(nullptr, 1, 3, false);
    EXPECT_EQ(dlg.objectName(), "ZVLocationSetDlg");
    EXPECT_EQ(dlg.size(), QSize(382, 196));
    EXPECT_EQ(dlg.findChild<QLabel*>("locationSetLabel")->text(), "自定义位置设置");
    EXPECT_EQ(Slider(dlg, "posXHorizontalSlider")->value(), 0);
    EXPECT_EQ(Slider(dlg, "sizeHorizontalSlider")->value(), 1000);
    EXPECT_EQ(Shown(dlg, "posXLineEdit"), "0");
    EXPECT_EQ(Shown(dlg, "posYLineEdit"), "0");
    EXPECT_EQ(Shown(dlg, "sizeLineEdit"), "1");
    EXPECT_EQ(dlg.X(), 0.0);
    EXPECT_EQ(dlg.Y(), 0.0);
    EXPECT_EQ(dlg.Size(), 1.0);
}

TEST_F(PositionDialogTest, EverySliderStepSendsAllThreeValuesAndTheOwner)
{
    ZVLocationSetDlg dlg(nullptr, 9, -1, false);
    Listen(dlg);
    QSlider* x = Slider(dlg, "posXHorizontalSlider");
    // Starts at 1 because the slider already stands at 0 and setting the current value signals
    // nothing. The 1000 real changes therefore give exactly 1000 records.
    for (int v = 1; v <= 1000; ++v)
        x->setValue(v);
    ASSERT_EQ(records.size(), 1000u);
    EXPECT_EQ(records.back().x, 1.0);
    EXPECT_EQ(Shown(dlg, "posXLineEdit"), "1");

    // Drops only the captured records. The x slider stays at 1000, which is why the records below
    // all carry x 1.0.
    records.clear();
    Slider(dlg, "posYHorizontalSlider")->setValue(333);
    Slider(dlg, "sizeHorizontalSlider")->setValue(300);
    ASSERT_EQ(records.size(), 2u);
    // The fraction is taken at float precision: 0.333f widened, not the double 0.333.
    EXPECT_EQ(records[0].y, double(0.333f));
    // Fails if the division is ever done in double. The line edit hides the difference, because
    // its short format prints both as 0.333.
    EXPECT_NE(records[0].y, 0.333);
    EXPECT_EQ(Shown(dlg, "posYLineEdit"), "0.333");
    EXPECT_EQ(records[1].size, double(0.3f));
    EXPECT_EQ(Shown(dlg, "sizeLineEdit"), "0.3");
    for (const Record& r : records) {
        EXPECT_EQ(r.type, 9);
        EXPECT_EQ(r.index, -1);
        EXPECT_EQ(r.x, 1.0);
    }
}

TEST_F(PositionDialogTest, APresetSendsOneRecordPerCoordinateItSets)
{
    // A corner of 0 or 1 moves that coordinate to its start or end; another number, such as 5 or
    // -3, leaves it alone. A negative size keeps the current size.
    struct Case {
        const char* what;
        int xCorner, yCorner;
        double size;
        std::vector<Record> want; // starting from x 0.5, y 0.25, size 0.75
    };
    const double x0 = double(0.5f), y0 = double(0.25f), s0 = double(0.75f);
    // Records come in the order x, y, size, and each carries the changes already made: the first
    // case sends x 0 with the old y and size, then y 1, then size 0.3. SetLocation cuts the size
    // down to a whole step, so 0.4567 becomes 456 and not 457.
    const std::vector<Case> cases = {
        {"left bottom at 0.3", 0, 1, 0.3, {{1, 2, 0, y0, s0}, {1, 2, 0, 1, s0}, {1, 2, 0, 1, double(0.3f)}}},
        {"right top, size kept", 1, 0, -1, {{1, 2, 1, y0, s0}, {1, 2, 1, 0, s0}}},
        {"only the size", 5, -3, 0.4567, {{1, 2, x0, y0, double(0.456f)}}},
        {"nothing", 2, 2, -0.1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZVLocationSetDlg dlg(nullptr, 1, 2, false);
        Slider(dlg, "posXHorizontalSlider")->setValue(500);
        Slider(dlg, "posYHorizontalSlider")->setValue(250);
        Slider(dlg, "sizeHorizontalSlider")->setValue(750);
        // Removes the record left by the previous case's last check. The three starting moves
        // above are not captured because Listen comes after them.
        records.clear();
        Listen(dlg);
        dlg.SetLocation(c.xCorner, c.yCorner, c.size);
        // Must stop the test on a mismatch, since the loop below indexes both vectors by the same
        // i.
        ASSERT_EQ(records.size(), c.want.size());
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(records[i].type, c.want[i].type) << i;
            EXPECT_EQ(records[i].index, c.want[i].index) << i;
            EXPECT_EQ(records[i].x, c.want[i].x) << i;
            EXPECT_EQ(records[i].y, c.want[i].y) << i;
            EXPECT_EQ(records[i].size, c.want[i].size) << i;
        }
        // The sliders follow the preset without sending a second record each.
        if (c.xCorner == 0 || c.xCorner == 1)
            EXPECT_EQ(Slider(dlg, "posXHorizontalSlider")->value(), c.xCorner * 1000);
        records.clear();
        // 10 differs from every x position a case can leave (0, 500 or 1000), so a connected
        // slider must send one record.
        Slider(dlg, "posXHorizontalSlider")->setValue(10);
        EXPECT_EQ(records.size(), 1u) << "the sliders are connected again";
    }
}

TEST_F(PositionDialogTest, WithoutTheSizeRowTheSizeStaysFull)
{
    ZVLocationSetDlg dlg(nullptr, 1, 1, true);
    // Children of a window that is not shown report isVisible() as false, so without this the
    // hidden-row checks would prove nothing.
    dlg.show();
    EXPECT_FALSE(Slider(dlg, "sizeHorizontalSlider")->isVisible());
    EXPECT_FALSE(dlg.findChild<QLineEdit*>("sizeLineEdit")->isVisible());
    EXPECT_FALSE(dlg.findChild<QLabel*>("label_3")->isVisible());
    EXPECT_TRUE(Slider(dlg, "posXHorizontalSlider")->isVisible());
    Listen(dlg);
    Slider(dlg, "posXHorizontalSlider")->setValue(100);
    // A hidden slider can still be moved from code; the move must neither send a record nor change
    // the size.
    Slider(dlg, "sizeHorizontalSlider")->setValue(200);
    dlg.SetLocation(1, 1, 0.3);
    ASSERT_EQ(records.size(), 3u) << "x, then the preset's x and y; the size sends nothing";
    for (const Record& r : records)
        EXPECT_EQ(r.size, 1.0);
    EXPECT_EQ(dlg.Size(), 1.0);
}

TEST_F(PositionDialogTest, APlaceSetAtOnceSendsOneRecordAndMovesTheSliders)
{
    const struct {
        const char* what;
        bool hideSize;
        double x, y, size;
        Record want;
        // Expected slider positions. SetPosition clamps and then rounds to the nearest step,
        // unlike the size in SetLocation: 0.9996 gives 999.6 and so 1000, while 0.0004 gives 0.4
        // and so 0.
        int sx, sy, ssize;
    } cases[] = {
        {"inside", false, 0.05, 0.35, 0.65, {9, -1, double(0.05f), double(0.35f), double(0.65f)}, 50, 350, 650},
        {"clamped to 0..1", false, -0.5, 1.5, 2.0, {9, -1, 0, 1, 1}, 0, 1000, 1000},
        {"rounded to the steps", false, 0.1234, 0.9996, 0.0004, {9, -1, double(0.123f), 1, 0}, 123, 1000, 0},
        {"without the size row the size stays", true, 0.2, 0.4, 0.3, {9, -1, double(0.2f), double(0.4f), 1}, 200, 400,
         1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZVLocationSetDlg dlg(nullptr, 9, -1, c.hideSize);
        records.clear();
        Listen(dlg);
        dlg.SetPosition(c.x, c.y, c.size);
        ASSERT_EQ(records.size(), 1u);
        EXPECT_EQ(records[0].type, c.want.type);
        EXPECT_EQ(records[0].index, c.want.index);
        EXPECT_EQ(records[0].x, c.want.x);
        EXPECT_EQ(records[0].y, c.want.y);
        EXPECT_EQ(records[0].size, c.want.size);
        EXPECT_EQ(Slider(dlg, "posXHorizontalSlider")->value(), c.sx);
        EXPECT_EQ(Slider(dlg, "posYHorizontalSlider")->value(), c.sy);
        EXPECT_EQ(Slider(dlg, "sizeHorizontalSlider")->value(), c.ssize);
        // Six significant digits hide the float widening, so double(0.123f) is expected as 0.123.
        EXPECT_EQ(dlg.findChild<QLineEdit*>("posXLineEdit")->text(), QString::number(c.want.x, 'g', 6));
        records.clear();
        Slider(dlg, "posYHorizontalSlider")->setValue(10);
        EXPECT_EQ(records.size(), 1u) << "the sliders are connected again";
    }
}

} // namespace
