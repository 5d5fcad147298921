// The small settings forms the console does not open yet: the resolution menu and frame rates of
// the video output form, the colour button of the subtitle form, the placeholder table of the
// system form, the delay kind pair of the camera delay page, and which buttons close each form.
#include "settings/ZVSelectAudioOrVedioDeviceDlg.h"
#include "settings/ZVShadowSetDlg.h"
#include "settings/ZVSubtitleSetDlg.h"
#include "settings/ZVSystemSetDlg.h"
#include "settings/ZVVedioOutputSetDlg.h"
#include "settings/ZVVidiconDelay.h"
#include "tests/support/ModalAnswerer.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

#include <functional>
#include <memory>

#include <gtest/gtest.h>

namespace {

// The entries come back in row order, so a comparison with an expected list checks order and
// number as well as the texts.
QStringList Items(const QComboBox* list)
{
    QStringList items;
    for (int i = 0; i < list->count(); ++i)
        items << list->itemText(i);
    return items;
}

// The colour the widget paints at its centre.
QColor CentreColour(QWidget* widget)
{
    // grab() renders the widget through its own painting, so the tests judge the colour the
    // operator sees and not a stored value.
    const QImage image = widget->grab().toImage();
    // The centre is worked out from the image and not from the widget, because on a scaled display
    // the grabbed image can have more pixels than the widget's size says.
    return image.pixelColor(image.width() / 2, image.height() / 2);
}

// Chooses entry `index` of the menu (or dismisses it for -1) the way the operator would.
std::function<void(QMenu*)> Choose(int index)
{
    // The index is captured by value, since the returned function runs after Choose() has
    // returned. An index of 0 or more must be a valid position in the menu, because at() does not
    // accept one out of range.
    return [index](QMenu* menu) {
        if (index < 0) {
            QTest::keyClick(menu, Qt::Key_Escape);
            return;
        }
        // Return triggers whichever action is active, so the entry has to be made active first.
        menu->setActiveAction(menu->actions().at(index));
        QTest::keyClick(menu, Qt::Key_Return);
    };
}

} // namespace

TEST(VideoOutputSettingsTest, MenuOffersTheCommonSizesInOrderAndStartsAtTheTop)
{
    ZVVedioOutputSetDlg dialog;
    dialog.show();
    QStringList offered;
    // indexOf() gives -1 when no action is active, so -2 marks a handler that never ran and cannot
    // be mistaken for the expected result.
    int activeRow = -2;
    // The handler is set up before the click that opens the menu. It fills the two locals by
    // reference and has to close the menu itself, here with Escape.
    zvtest::ModalAnswerer<QMenu> look({[&](QMenu* menu) {
        for (QAction* action : menu->actions())
            offered << action->text();
        activeRow = menu->actions().indexOf(menu->activeAction());
        QTest::keyClick(menu, Qt::Key_Escape);
    }});
    // 1920 x 1080 is the last entry, index 35, so a menu that marked the size in the fields would
    // give activeRow 35 instead of -1.
    dialog.resolutionRatioWidthLineEdit->setText(QStringLiteral("1920"));
    dialog.resolutionRatioHeightLineEdit->setText(QStringLiteral("1080"));
    dialog.resolutionRatioSelectPushButton->click();
    ASSERT_EQ(look.Count(), 1);
    // The 36 sizes are ordered by width, then by height, and each aspect is fully reduced: 1360 x
    // 768 divided by 16 gives 85:48, and 640 x 400 divided by 80 gives 8:5, not 16:10.
    const QStringList expected = {
        "160 x 120 (4:3)",   "160 x 144 (10:9)",    "320 x 180 (16:9)",  "320 x 240 (4:3)",     "320 x 288 (10:9)",
        "352 x 240 (22:15)", "352 x 288 (11:9)",    "640 x 360 (16:9)",  "640 x 384 (5:3)",     "640 x 400 (8:5)",
        "640 x 480 (4:3)",   "720 x 240 (3:1)",     "720 x 288 (5:2)",   "720 x 480 (3:2)",     "720 x 576 (5:4)",
        "768 x 480 (8:5)",   "768 x 576 (4:3)",     "800 x 600 (4:3)",   "864 x 486 (16:9)",    "960 x 540 (16:9)",
        "1024 x 576 (16:9)", "1024 x 600 (128:75)", "1024 x 768 (4:3)",  "1064 x 600 (133:75)", "1152 x 864 (4:3)",
        "1280 x 720 (16:9)", "1280 x 768 (5:3)",    "1280 x 800 (8:5)",  "1280 x 960 (4:3)",    "1280 x 1024 (5:4)",
        "1360 x 768 (85:48)", "1400 x 1050 (4:3)",  "1440 x 900 (8:5)",  "1440 x 1080 (4:3)",   "1680 x 1050 (8:5)",
        "1920 x 1080 (16:9)"};
    EXPECT_EQ(offered, expected);
    // Nothing is marked as current, although the fields hold one of the sizes.
    EXPECT_EQ(activeRow, -1);
}

TEST(VideoOutputSettingsTest, ChosenSizeReplacesTheFieldsAndDismissingKeepsThem)
{
    // The entry is a zero-based position in the menu list of the test above, or -1 to dismiss it.
    // Inserting a size into that list shifts the numbers here: 21 is 1024 x 600, 30 is 1360 x 768
    // and 35 is the last one.
    struct Case {
        int entry;
        const char* typedWidth;
        const char* typedHeight;
        const char* width;
        const char* height;
    } cases[] = {
        {0, "1280", "720", "160", "120"},
        {21, "1280", "720", "1024", "600"},   // the aspect "128:75" is dropped
        {23, "abc", "", "1064", "600"},       // the aspect holds no "x" either
        {30, "1280", "720", "1360", "768"},
        {35, "7", "7", "1920", "1080"},
        {-1, "abc", "1O80", "abc", "1O80"},   // dismissed: hand-typed text, letters and all, stays
        {-1, "", "", "", ""},
    };
    for (const Case& c : cases) {
        // Each case gets a form of its own, so a size chosen in one case cannot make the next one
        // pass.
        ZVVedioOutputSetDlg dialog;
        dialog.show();
        dialog.resolutionRatioWidthLineEdit->setText(QLatin1String(c.typedWidth));
        dialog.resolutionRatioHeightLineEdit->setText(QLatin1String(c.typedHeight));
        zvtest::ModalAnswerer<QMenu> menu({Choose(c.entry)});
        dialog.resolutionRatioSelectPushButton->click();
        // Without this count the two dismissing cases would also pass if the button opened no menu
        // at all, since their fields are expected to stay as typed.
        EXPECT_EQ(menu.Count(), 1) << c.entry;
        EXPECT_EQ(dialog.resolutionRatioWidthLineEdit->text(), QLatin1String(c.width)) << c.entry;
        EXPECT_EQ(dialog.resolutionRatioHeightLineEdit->text(), QLatin1String(c.height)) << c.entry;
    }
}

TEST(VideoOutputSettingsTest, NewFormStartsAt1280x720And10FramesOfElevenRates)
{
    // The first form is changed and kept alive while the second is built, so values shared between
    // forms would show up as 640 or as rate index 5, which is "35", in the second.
    ZVVedioOutputSetDlg first;
    first.resolutionRatioWidthLineEdit->setText(QStringLiteral("640"));
    first.frameRateComboBox->setCurrentIndex(5);
    ZVVedioOutputSetDlg dialog;
    EXPECT_EQ(dialog.resolutionRatioWidthLineEdit->text(), "1280");
    EXPECT_EQ(dialog.resolutionRatioHeightLineEdit->text(), "720");
    EXPECT_EQ(Items(dialog.frameRateComboBox),
              QStringList({"10", "15", "20", "25", "30", "35", "40", "45", "50", "55", "60"}));
    EXPECT_EQ(dialog.frameRateComboBox->currentText(), "10");
    EXPECT_EQ(dialog.label->text(), "视频输出设置");
}

TEST(SubtitleStyleFormTest, ColourButtonTakesThePickedColourAndTheChooserAlwaysStartsWhite)
{
    ZVSubtitleSetDlg dialog;
    dialog.show();
    QPushButton* button = dialog.selectColorPushButton;
    EXPECT_EQ(CentreColour(button), QColor(Qt::white));

    // The steps run in order on one dialog and build on each other: the second cancels the chooser
    // and expects the red picked by the first to remain.
    struct Step {
        QColor pick;   // invalid: the operator cancels the chooser
        QColor shown;
    } steps[] = {
        {QColor(255, 0, 0), QColor(255, 0, 0)},
        {QColor(), QColor(255, 0, 0)},
        {QColor(0x12, 0x80, 0xfe), QColor(0x12, 0x80, 0xfe)},
        {QColor(Qt::black), QColor(Qt::black)},
    };
    for (const Step& step : steps) {
        // A default QColor is invalid and differs from white, so the check below fails if the
        // handler never recorded the chooser's starting colour.
        QColor startedOn;
        // A new answerer for each step starts its count afresh, which is why one chooser is
        // expected every time.
        zvtest::ModalAnswerer<QColorDialog> chooser({[&](QColorDialog* d) {
            startedOn = d->currentColor();
            if (step.pick.isValid()) {
                d->setCurrentColor(step.pick);
                d->accept();
            } else {
                d->reject();
            }
        }});
        button->click();
        ASSERT_EQ(chooser.Count(), 1);
        // In the second step the button is already red, yet the chooser must still open on white:
        // the button's colour is not handed to it.
        EXPECT_EQ(startedOn, QColor(Qt::white));
        EXPECT_EQ(CentreColour(button), step.shown) << step.shown.name().toStdString();
    }
}

TEST(SubtitleStyleFormTest, OffersSizesFiveToFortyAndThreePlaces)
{
    ZVSubtitleSetDlg dialog;
    QStringList sizes;
    for (int size = 5; size <= 40; ++size)
        sizes << QString::number(size);
    EXPECT_EQ(Items(dialog.fontSizeComboBox), sizes);
    EXPECT_EQ(dialog.fontSizeComboBox->currentText(), "5");
    EXPECT_EQ(Items(dialog.locationComboBox), QStringList({"居中", "居左", "居右"}));
    EXPECT_EQ(dialog.locationComboBox->currentText(), "居中");
    EXPECT_FALSE(dialog.fontComboBox->isEditable());
    // The installed fonts differ from machine to machine, so only a list that is not empty can be
    // required.
    EXPECT_GT(dialog.fontComboBox->count(), 0);
    // Bold and italic are independent; the speed and loop fields take any text.
    dialog.boldCheckBox->click();
    dialog.italicCheckBox->click();
    EXPECT_TRUE(dialog.boldCheckBox->isChecked() && dialog.italicCheckBox->isChecked());
    QTest::keyClicks(dialog.lineEdit, QStringLiteral("fast"));
    EXPECT_EQ(dialog.lineEdit->text(), "fast");
}

TEST(SystemSetFormTest, TableShowsFivePlaceholderRowsOfTenSelectedWhole)
{
    ZVSystemSetDlg dialog;
    dialog.show();
    QTableWidget* table = dialog.tableWidget;
    QStringList rows;
    // A cell without an item is written as "-", which keeps it apart from an item with empty text.
    // Rows 5 to 9 therefore read "-|-".
    for (int r = 0; r < table->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < table->columnCount(); ++c)
            cells << (table->item(r, c) ? table->item(r, c)->text() : QStringLiteral("-"));
        rows << cells.join(QLatin1Char('|'));
    }
    EXPECT_EQ(rows, QStringList({"0|0", "1|1", "2|2", "3|3", "4|4", "-|-", "-|-", "-|-", "-|-", "-|-"}));

    // visualRect() is in viewport coordinates, so the mouse events below go to the viewport and
    // not to the table itself.
    const QRect cell = table->visualRect(table->model()->index(2, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // One click on column 1 selects two indexes because the table has two columns and selects
    // whole rows.
    EXPECT_EQ(table->selectionModel()->selectedIndexes().size(), 2);
    EXPECT_TRUE(table->selectionModel()->isRowSelected(2, QModelIndex()));
    QTest::mouseDClick(table->viewport(), Qt::LeftButton, {}, cell.center());
    // An item view's text editor would appear as a line edit inside the viewport; finding none
    // after the double click shows that the cell did not go into editing.
    EXPECT_TRUE(table->viewport()->findChildren<QLineEdit*>().isEmpty());
    EXPECT_EQ(table->item(2, 1)->text(), "2");

    EXPECT_EQ(dialog.tabWidget->currentIndex(), 0);
    EXPECT_EQ(dialog.tabWidget->tabText(0), "快捷键");
    EXPECT_EQ(dialog.tabWidget->tabText(1), "预留功能");
}

TEST(ShadowSettingsFormTest, TypesTickTogetherAndRowsAreIndependentOfTheirFields)
{
    ZVShadowSetDlg dialog;
    QStringList captions;
    for (QLabel* caption : dialog.captions)
        captions << caption->text();
    EXPECT_EQ(captions, QStringList({"阴影大小：", "减少：", "减少边缘：", "模糊：", "基线：", "长度：", "角度：", "拓展："}));
    for (QCheckBox* type : dialog.shadowTypes)
        type->click();
    // The ticks are checked in a second loop, after all the clicks: in an exclusive group each box
    // would be ticked right after its own click, but only the last would remain so.
    for (QCheckBox* type : dialog.shadowTypes)
        EXPECT_TRUE(type->isChecked()) << type->text().toStdString();
    // Both directions are tried on different rows: moving slider 2 must leave field 2 empty, and
    // typing 12 into field 5 must leave slider 5 at 0.
    dialog.sliders[2]->setValue(70);
    QTest::keyClicks(dialog.fields[5], QStringLiteral("12"));
    EXPECT_TRUE(dialog.fields[2]->text().isEmpty());
    EXPECT_EQ(dialog.sliders[5]->value(), 0);
    EXPECT_EQ(dialog.sliders[5]->maximum(), 99);
}

TEST(CameraDelayPageTest, StartsOnMemoryDelayAndTheTwoKindsExcludeEachOther)
{
    ZVVidiconDelay page;
    page.show();
    EXPECT_EQ(page.memoryDelayTimeLineEdit->text(), "10");
    EXPECT_EQ(page.diskDelayTimeLineEdit->text(), "0");
    EXPECT_EQ(page.label_2->text(), "s（最多60秒）");
    EXPECT_EQ(page.m_labSSDMaxTime->text(), "s（最多0秒）");

    // The clicks run in order on one page, so each row starts from the state the row before left.
    // The null box in the first row clicks nothing and checks the state of a new page.
    struct Click {
        QCheckBox* ZVVidiconDelay::*box;
        bool memory;
        bool disk;
    } clicks[] = {
        {nullptr, true, false},
        {&ZVVidiconDelay::diskCheckBox, false, true},
        {&ZVVidiconDelay::diskCheckBox, false, true},   // the ticked one stays ticked
        {&ZVVidiconDelay::memoryCheckBox, true, false},
        {&ZVVidiconDelay::memoryCheckBox, true, false},
    };
    for (const Click& click : clicks) {
        if (click.box)
            (page.*click.box)->click();
        EXPECT_EQ(page.memoryCheckBox->isChecked(), click.memory);
        EXPECT_EQ(page.diskCheckBox->isChecked(), click.disk);
        // Whichever kind is ticked, both delays stay editable.
        EXPECT_FALSE(page.memoryDelayTimeLineEdit->isReadOnly());
        EXPECT_FALSE(page.diskDelayTimeLineEdit->isReadOnly());
    }
    // The field is cleared first because typed keys would otherwise be added to the "10" it starts
    // with. "90s" is above the 60 seconds of the label and holds a letter, so it shows that the
    // field neither limits nor filters its text.
    page.memoryDelayTimeLineEdit->clear();
    QTest::keyClicks(page.memoryDelayTimeLineEdit, QStringLiteral("90s"));
    EXPECT_EQ(page.memoryDelayTimeLineEdit->text(), "90s");
    // None of these three buttons acts yet: the page stays visible, no modal dialog is open
    // afterwards, and the folder button leaves the disk limit in the label at 0.
    page.m_pstStartButton->click();
    page.m_pstCloseButton->click();
    page.diskDirPushButton->click();
    EXPECT_TRUE(page.isVisible());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(page.m_labSSDMaxTime->text(), "s（最多0秒）");
}

TEST(StandaloneFormsTest, OnlyCancelAndCloseButtonsCloseTheForms)
{
    // The buttons are looked up by object name, so a renamed one still compiles and is only caught
    // by the null check when the test runs. The factory returns a QDialog pointer, which lets one
    // loop handle five unrelated form classes.
    struct Case {
        const char* form;
        std::function<std::unique_ptr<QDialog>()> make;
        QStringList closers;
        QStringList inert;
    } cases[] = {
        {"device", [] { return std::make_unique<ZVSelectAudioOrVedioDeviceDlg>(); },
         {"selectAudioOrVedioDeviceDlgCancelPushButton", "selectAudioOrVedioDeviceDlgClosePushButton"},
         {"selectAudioOrVedioDeviceDlgConfirmPushButton"}},
        {"shadow", [] { return std::make_unique<ZVShadowSetDlg>(); }, {"shadowSetDlgClosePushButton"}, {"pushButton"}},
        {"subtitle", [] { return std::make_unique<ZVSubtitleSetDlg>(); },
         {"subtitleSetDlgCancelPushButton", "subtitleSetDlgClosePushButton"}, {"subtitleSetDlgConfirmPushButton"}},
        {"system", [] { return std::make_unique<ZVSystemSetDlg>(); },
         {"shortcutKeyTabCancelPushButton", "systemSetDlgClosePushButton"}, {"shortcutKeyTabConfirmPushButton"}},
        {"video output", [] { return std::make_unique<ZVVedioOutputSetDlg>(); }, {"vedioOutputSetDlgClosePushButton"},
         {}},
    };
    for (const Case& c : cases) {
        for (const QString& name : c.closers) {
            // A new form is made for every button, because the one before has been closed by its
            // button.
            auto dialog = c.make();
            dialog->show();
            auto* button = dialog->findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << c.form << " " << name.toStdString();
            button->click();
            EXPECT_FALSE(dialog->isVisible()) << c.form << " " << name.toStdString();
        }
        for (const QString& name : c.inert) {
            auto dialog = c.make();
            dialog->show();
            auto* button = dialog->findChild<QPushButton*>(name);
            ASSERT_NE(button, nullptr) << c.form << " " << name.toStdString();
            button->click();
            EXPECT_TRUE(dialog->isVisible()) << c.form << " " << name.toStdString();
            // 0 is QDialog::Rejected and also the result of a new dialog, so a Confirm button that
            // accepted the form would be noticed here as 1.
            EXPECT_EQ(dialog->result(), 0) << c.form;
        }
    }
}

TEST(DeviceSelectionFormTest, ListsStartEmptyAndTypedNamesStayInTheField)
{
    ZVSelectAudioOrVedioDeviceDlg dialog;
    EXPECT_EQ(dialog.veidoDeviceComboBox->count(), 0);
    EXPECT_EQ(dialog.audioDeviceComboBox->count(), 0);
    // lineEdit() is null for a combo box that is not editable, so this line relies on the device
    // list being editable.
    QTest::keyClicks(dialog.veidoDeviceComboBox->lineEdit(), QStringLiteral("USB Camera 2"));
    EXPECT_EQ(dialog.veidoDeviceComboBox->currentText(), "USB Camera 2");
    // No Return key is sent, so the typed name lives only in the line edit, where currentText()
    // reads it, and the list stays empty.
    EXPECT_EQ(dialog.veidoDeviceComboBox->count(), 0);
    EXPECT_EQ(dialog.label->text(), "选择音视频设备");
}
