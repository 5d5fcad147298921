// The overlay pages of the console: the clock page and the corner-logo panels, which describe
// their overlay in records sent on the event bus, placed in the project's picture from measured
// text and fitted pictures; the clock font dialog and the subtitle style dialog, which keep
// their choice in the project's overlay styles.
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "settings/ZVSubtitleTabChildWidget.h"
#include "tests/support/EventCatch.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/ModalAnswerer.h"
#include "tests/support/TempFolder.h"
#include "ui/cg/CFont_Config.h"
#include "ui/cg/SubtitleConfigDialog.h"
#include "ui/cg/ZVCkockTabChildWidget.h"
#include "ui/cg/ZVCornerMarkBaseWidget.h"
#include "ui/layout/ZVLocationSetDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QImage>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <memory>

using InputEvents::CChangeSizeInfo;
using InputEvents::CLoaclCGInfo;
using zvtest::EventCatch;

namespace {

// A 1920 x 1080 project of its own for each test.
class OverlayPagesTest : public ::testing::Test
{
protected:
    // Puts the fixture's own project in place of the global one. Pages are created inside the test
    // bodies, so they already meet this project when they are built.
    void SetUp() override
    {
        m_previous = ZvProjectModel::Instance();
        {
            // The inner block releases the project mutex before the instance is switched.
            QMutexLocker lock(&m_model.ProjectMutex());
            m_model.GetMedia().SetWidth(1920);
            m_model.GetMedia().SetHeight(1080);
        }
        ZvProjectModel::SetInstance(&m_model);
    }
    // The test's local pages are gone by now, and m_model dies with the fixture, so the global
    // pointer has to be put back first.
    void TearDown() override { ZvProjectModel::SetInstance(m_previous); }

    // Writes a plain red picture of the given size into the test's temporary folder and returns
    // its path. The size is what matters to the tests, as it decides the fitted box.
    QString Picture(const QString& name, int w, int h)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::red);
        const QString path = m_files.FilePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    void SetLogoPath(int panel, const QString& path)
    {
        QMutexLocker lock(&m_model.ProjectMutex());
        ZvSubscriptInfo entry;
        entry.Path = path;
        entry.DrawToPvm = true;
        // Panels count from 1 and the project's entries from 0, so panel 3 uses entry 2. The flag
        // set above lets a later test see that saving a path leaves it alone.
        m_model.GetSurface().SetSubscript(panel - 1, entry);
    }
    // Returns a copy taken under the lock, so the caller can compare fields after the mutex is
    // released.
    ZvSubtitleConfig ClockStyle()
    {
        QMutexLocker lock(&m_model.ProjectMutex());
        return m_model.GetSurface().GetClockSubtitle();
    }
    ZvSubtitleConfig SubtitleStyle()
    {
        QMutexLocker lock(&m_model.ProjectMutex());
        return m_model.GetSurface().GetSubtitle();
    }
    // The measured box of the clock text as the receivers draw it: the formatted time and one space.
    static QSize ClockBox(const CLoaclCGInfo& r, const QString& pattern)
    {
        QFont font(r.strFontName, r.nFontSize);
        // 75 and 50 are Qt 5's bold and normal weights. The trailing space below is part of the
        // measured width, so leaving it out would make the expected box too narrow.
        font.setWeight(r.bBold ? 75 : 50);
        font.setItalic(r.bItalic);
        const QFontMetrics metrics(font);
        return QSize(metrics.horizontalAdvance(QDateTime::currentDateTime().toString(pattern) + QLatin1Char(' ')),
                     metrics.height());
    }

    ZvProjectModel m_model;
    ZvProjectModel* m_previous = nullptr;
    zvtest::TempFolder m_files{QStringLiteral("zv-overlay-pages")};
};

TEST_F(OverlayPagesTest, TheClockSitsTenPixelsInsideEachCornerOfItsMeasuredBox)
{
    // The project's clock style, every font field away from its default.
    ZvSubtitleConfig style;
    // The values differ from the defaults so that a page ignoring the project's style would fail
    // the comparisons below.
    style.Name = QStringLiteral("DejaVu Sans");
    style.Size = 30;
    style.Bold = false;
    style.Italic = true;
    style.Color = QStringLiteral("#12ab34");
    {
        QMutexLocker lock(&m_model.ProjectMutex());
        m_model.GetSurface().SetClockSubtitle(style);
    }
    ZVCkockTabChildWidget page;
    EXPECT_EQ(page.m_cbTimeType->currentText(), QStringLiteral("时：分：秒")) << "a new project's clock type is 2";
    EventCatch<CLoaclCGInfo> sent(&EventManager::InputLocalCGInfo);
    // The corner is chosen while no bus is checked. Nothing is sent, but the page remembers the
    // choice, and the record sent on checking PVM already has the bottom-right position.
    page.m_pbRightBottom->click();
    EXPECT_EQ(sent.count(), 0) << "nothing goes out with neither bus checked";
    page.PVMCheckBox->setChecked(true);
    ASSERT_EQ(sent.count(), 1);
    // The clock goes out in the project's font, measured in that font.
    EXPECT_EQ(sent.at(0).strFontName, style.Name);
    EXPECT_EQ(sent.at(0).nFontSize, style.Size);
    EXPECT_EQ(sent.at(0).bBold, style.Bold);
    EXPECT_EQ(sent.at(0).bItalic, style.Italic);
    EXPECT_EQ(sent.at(0).strFontColor, style.Color);
    // The expected box is measured from the project's style rather than from the record, so a
    // wrong font in the record cannot hide itself.
    CLoaclCGInfo projectFont;
    projectFont.strFontName = style.Name;
    projectFont.nFontSize = style.Size;
    projectFont.bBold = style.Bold;
    projectFont.bItalic = style.Italic;
    const QSize box = ClockBox(projectFont, QStringLiteral("HH:mm:ss"));
    EXPECT_EQ(QSize(sent.at(0).nWidth, sent.at(0).nHeight), box);
    EXPECT_GT(box.width(), box.height() * 2) << "the font was not applied";
    // The position is the box's top-left corner: picture size less box size less the 10 pixel
    // margin.
    EXPECT_EQ(sent.at(0).ptPos, QPoint(1920 - box.width() - 10, 1080 - box.height() - 10));
    EXPECT_FALSE(sent.at(0).bPGM);
    EXPECT_EQ(sent.at(0).nCGType, 0);

    const struct { QPushButton* button; QPoint at; } places[] = {
        {page.m_pbLeftTop, {10, 10}},
        {page.m_pbRightTop, {1920 - box.width() - 10, 10}},
        {page.m_pbLeftBottom, {10, 1080 - box.height() - 10}},
    };
    for (const auto& place : places) {
        // The count before the click is also the index of the record the click adds.
        const int before = sent.count();
        place.button->click();
        ASSERT_EQ(sent.count(), before + 1);
        EXPECT_EQ(sent.at(before).ptPos, place.at) << place.button->text().toStdString();
    }

    // The date-and-time format is wider; it is stored in the project.
    page.m_cbTimeType->setCurrentIndex(0);
    page.m_pbApply->click();
    EXPECT_EQ(m_model.GetClockType(), 0);
    // Record 0 serves here for its font fields alone; the pattern passed in decides the text that
    // is measured.
    EXPECT_EQ(sent.at(sent.count() - 1).nWidth, ClockBox(sent.at(0), QStringLiteral("yyyy-MM-dd HH:mm:ss")).width());
    EXPECT_EQ(sent.at(sent.count() - 1).nClockType, 0);
}

TEST_F(OverlayPagesTest, TheClockGoesOffOneBusAndFollowsItsPositionRecordsOnly)
{
    ZVCkockTabChildWidget page;
    page.PGMCheckBox->setChecked(true);
    page.PVMCheckBox->setChecked(true);
    // The catcher is created after both boxes are checked, so the records from checking them are
    // not counted.
    EventCatch<CLoaclCGInfo> sent(&EventManager::InputLocalCGInfo);
    page.PGMCheckBox->setChecked(false);
    ASSERT_EQ(sent.count(), 1);
    // Unchecking a bus sends a take-off: the record still names the bus, but with bShow false.
    EXPECT_TRUE(sent.at(0).bPGM);
    EXPECT_FALSE(sent.at(0).bShow);

    CChangeSizeInfo other;
    other.nType = 0;
    other.nIndex = 1;
    other.dbX = 0.5;
    page.slotinputChangeSize(other);
    EXPECT_EQ(sent.count(), 1) << "a record for a logo panel";
    // The copy keeps index 1 and x 0.5, so the type alone turns a record the clock ignores into
    // one it follows.
    CChangeSizeInfo mine = other;
    mine.nType = 1;
    mine.dbY = 0.25;
    page.slotinputChangeSize(mine);
    ASSERT_EQ(sent.count(), 2);
    // The fractions apply to the whole picture: 0.5 of 1920 is 960 and 0.25 of 1080 is 270.
    EXPECT_EQ(sent.at(1).ptPos, QPoint(960, 270)) << "the left edge, not the centre, at half the width";
    EXPECT_FALSE(sent.at(1).bPGM) << "only the checked bus";

    // The console's clock key toggles the programme box.
    page.slotClock();
    EXPECT_TRUE(page.PGMCheckBox->isChecked());
    // Coming back on the programme bus, the clock keeps the position from the record and does not
    // return to a corner.
    EXPECT_EQ(sent.at(2).ptPos, QPoint(960, 270));
    page.ResetTargets();
    // Three records came before and both buses were checked, so two take-offs make five. The reset
    // leaves both boxes unchecked, which is why a second one sends nothing.
    EXPECT_EQ(sent.count(), 5) << "one take-off for each bus";
    page.ResetTargets();
    EXPECT_EQ(sent.count(), 5) << "nothing to take off";
}

TEST_F(OverlayPagesTest, TheFontDialogKeepsItsChoiceInTheProjectAndCancelChangesNothing)
{
    const QString family = QFontDatabase().families().value(1);
    // value(1) gives an empty string when fewer than two families are installed, and the test
    // stops here in that case.
    ASSERT_FALSE(family.isEmpty());
    {
        QMutexLocker lock(&m_model.ProjectMutex());
        ZvSubtitleConfig style;
        style.Name = family;
        style.Size = 48;  // beyond the clock's largest size
        style.Color = QStringLiteral("#FF0000");
        // Speed and alignment get unusual values so the test can tell a cancelled dialog, which
        // keeps them, from a saved one, which replaces them.
        style.MoveSpeed = 99;
        style.Alignment = QStringLiteral("top_right");
        m_model.GetSurface().SetClockSubtitle(style);
    }
    ZVCkockTabChildWidget page;
    page.PGMCheckBox->setChecked(true);
    EventCatch<CLoaclCGInfo> sent(&EventManager::InputLocalCGInfo);

    // Cancelled: the clock is sent again, unchanged.
    {
        // The answerer must exist before the click, because the modal dialog holds up the click
        // until a button closes it. Italic is switched on first so that cancelling has a change to
        // discard.
        zvtest::ModalAnswerer<CFont_Config> answer({[](CFont_Config* d) {
            d->m_chXT->setChecked(true);
            d->m_bConcel->click();
        }});
        page.m_pbSettingButton->click();
        ASSERT_EQ(answer.Count(), 1);
    }
    ASSERT_EQ(sent.count(), 1);
    EXPECT_FALSE(sent.at(0).bItalic);
    // The colour is still upper-case, which shows that cancelling did not write the style back.
    // After the save below it is lower-case.
    EXPECT_EQ(sent.at(0).strFontColor, QStringLiteral("#FF0000"));
    EXPECT_EQ(ClockStyle().MoveSpeed, 99);

    QString offeredSizes;
    {
        zvtest::ModalAnswerer<CFont_Config> answer({[&](CFont_Config* d) {
            EXPECT_EQ(d->m_cbFont->currentText(), family);
            // The stored size has no entry in the list, so the box falls back to its first one.
            EXPECT_EQ(d->m_cbFontSize->currentIndex(), 0) << "48 is not offered";
            for (int i = 0; i < d->m_cbFontSize->count(); ++i)
                offeredSizes += d->m_cbFontSize->itemText(i) + QLatin1Char(' ');
            d->m_cbFontSize->setCurrentText(QStringLiteral("36"));
            d->m_chXT->setChecked(true);
            d->m_bSure->click();
        }});
        page.m_pbSettingButton->click();
        ASSERT_EQ(answer.Count(), 1);
    }
    // The spaces around 48 keep it from matching inside a longer number.
    EXPECT_FALSE(offeredSizes.contains(QStringLiteral(" 48 "))) << offeredSizes.toStdString();
    ASSERT_EQ(sent.count(), 2);
    EXPECT_TRUE(sent.at(1).bItalic);
    EXPECT_EQ(sent.at(1).nFontSize, 36);
    EXPECT_EQ(sent.at(1).strFontName, family);
    EXPECT_EQ(sent.at(1).strFontColor, QStringLiteral("#ff0000")) << "stored lower-case";
    const ZvSubtitleConfig stored = ClockStyle();
    EXPECT_EQ(stored.Size, 36);
    EXPECT_TRUE(stored.Italic);
    EXPECT_EQ(stored.Color, QStringLiteral("#ff0000"));
    EXPECT_EQ(stored.MoveSpeed, 10) << "the other fields take their fresh values";
    EXPECT_EQ(stored.Alignment, QStringLiteral("bottom_left"));
}

TEST_F(OverlayPagesTest, TheSubtitleDialogChecksItsFieldsAndStoresTheStyle)
{
    {
        QMutexLocker lock(&m_model.ProjectMutex());
        ZvSubtitleConfig style;
        style.Alignment = QStringLiteral("middle");  // not one of the six places
        style.MoveSpeed = 7;
        style.FadeDuration = 3;
        style.LoopStatus = false;
        style.Color = QStringLiteral("#00FF00");
        m_model.GetSurface().SetSubtitle(style);
    }
    SubtitleConfigDialog dialog;
    // An unknown alignment falls back to bottom left, the same place a fresh style has.
    EXPECT_EQ(dialog.m_pstComboAlignment->currentText(), QStringLiteral("底部居左"));
    EXPECT_EQ(dialog.m_pstMoveSpeed->text(), QStringLiteral("7"));
    // Alignment -1 stands for a moving subtitle: the speed field is enabled and the place list
    // disabled. The second argument is the cycle count index.
    dialog.SetCurrentConfig(-1, 3);
    EXPECT_TRUE(dialog.m_pstMoveSpeed->isEnabled());
    EXPECT_FALSE(dialog.m_pstComboAlignment->isEnabled());
    dialog.m_pstComboAlignment->setCurrentIndex(4);
    // Setting the index from code works even on a disabled list, but -1 is returned as long as
    // moving is on. The chosen index 4 shows up at the end of the test, once moving is off.
    EXPECT_EQ(dialog.GetAlignment(), -1);
    EXPECT_EQ(dialog.GetCycleCountIndex(), 3);

    // An empty duration is refused even once moving is off and the field disabled.
    dialog.m_pstMoveSpeed->clear();
    dialog.m_pSubtitleUseOrNotCheckBox->setChecked(false);
    EXPECT_FALSE(dialog.m_pstMoveSpeed->isEnabled());
    EXPECT_TRUE(dialog.m_pstComboAlignment->isEnabled());
    {
        zvtest::MessageBoxAnswerer boxes;
        dialog.m_pstSaveButton->click();
        EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("字幕移动速度不能为空")});
    }
    // The refused save left the dialog unaccepted, and the project still holds the old speed of 7.
    EXPECT_EQ(dialog.result(), 0);
    EXPECT_EQ(SubtitleStyle().MoveSpeed, 7);

    // A lone minus sign is accepted while typing and stores 0.
    dialog.m_pstMoveSpeed->setEnabled(true);
    dialog.m_pstMoveSpeed->setFocus();
    // insert() passes through the validator as typing does: the minus is kept as the start of a
    // number and the x is dropped.
    dialog.m_pstMoveSpeed->insert(QStringLiteral("-"));
    dialog.m_pstMoveSpeed->insert(QStringLiteral("x"));
    EXPECT_EQ(dialog.m_pstMoveSpeed->text(), QStringLiteral("-"));
    dialog.m_pstSaveButton->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    const ZvSubtitleConfig stored = SubtitleStyle();
    // The lone minus does not read as a number, so the stored speed is 0.
    EXPECT_EQ(stored.MoveSpeed, 0);
    // Index 4 of the place list is stored as top_center.
    EXPECT_EQ(stored.Alignment, QStringLiteral("top_center"));
    EXPECT_EQ(stored.Color, QStringLiteral("#00ff00"));
    EXPECT_EQ(stored.FadeDuration, 0.0) << "the other fields take their fresh values";
    EXPECT_TRUE(stored.LoopStatus);
    EXPECT_EQ(dialog.GetAlignment(), 4);
}

TEST_F(OverlayPagesTest, TheSubtitleListTakesTheStyleChosenInItsDialog)
{
    ZVSubtitleTabChildWidget tab;
    // The handler runs while the click on the settings button is still blocked in the dialog, so
    // the style is saved before the next statement of the test.
    zvtest::ModalAnswerer<SubtitleConfigDialog> answer({[](SubtitleConfigDialog* d) {
        EXPECT_FALSE(d->m_pSubtitleUseOrNotCheckBox->isChecked()) << "the list starts on a fixed place";
        d->m_pSubtitleUseOrNotCheckBox->setChecked(true);
        d->m_pstMoveSpeed->setText(QStringLiteral("15"));
        d->m_pCycleCountComboBox->setCurrentIndex(2);
        d->m_pstFontItalicCheckBox->setChecked(true);
        d->m_pstSaveButton->click();
    }});
    tab.setSubtitlePushButton->click();
    ASSERT_EQ(answer.Count(), 1);
    tab.subtitleInputLineEdit->setText(QStringLiteral("快讯"));
    tab.addSubtitlePushButton->click();
    // The new entry is made current so that the send button has a subtitle to send.
    tab.subtitleListWidget->setCurrentRow(0);
    EventCatch<CLoaclCGInfo> sent(&EventManager::InputLocalCGInfo);
    tab.m_pbPGMSend->click();
    ASSERT_EQ(sent.count(), 1);
    // Having switched moving on in the dialog, the record carries -1 in place of a fixed position.
    EXPECT_EQ(sent.at(0).nAlignment, -1);
    EXPECT_EQ(sent.at(0).nRepeat, 2);
    // The absolute value is compared, so the test accepts either sign for the duration.
    EXPECT_EQ(std::abs(sent.at(0).nDuration), 15);
    EXPECT_TRUE(sent.at(0).bItalic);
    EXPECT_EQ(SubtitleStyle().MoveSpeed, 15);
}

TEST_F(OverlayPagesTest, LogoPicturesAreFittedInto320By240)
{
    // Both sides shrink by one factor and fractions are cut: 330 x 100 scales by 320/330, and
    // 96.97 becomes 96. For 200 x 480 the height is the limit, giving 100 x 240. A 100 x 100
    // picture already fits and is not enlarged.
    const struct { QSize in, out; } cases[] = {
        {{640, 480}, {320, 240}}, {{1000, 200}, {320, 64}}, {{330, 100}, {320, 96}}, {{100, 100}, {100, 100}},
        {{200, 480}, {100, 240}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZVCornerMarkBaseWidget::FittedSize(c.in), c.out) << c.in.width() << "x" << c.in.height();
}

TEST_F(OverlayPagesTest, LogosSitFlushInTheCornersAndFollowTheirOwnPositionRecords)
{
    // The pictures and paths are in place before the panels are built, since a panel takes its
    // path from the project on construction.
    SetLogoPath(1, Picture(QStringLiteral("logo.png"), 640, 480));
    SetLogoPath(2, Picture(QStringLiteral("mark.png"), 640, 480));
    ZVCornerMarkBaseWidget one(1);
    ZVCornerMarkBaseWidget two(2);
    EventCatch<CLoaclCGInfo> sent(&EventManager::InputLocalCGInfo);
    one.right_bottomPushButton->click();
    EXPECT_EQ(sent.count(), 0);
    one.PGMcheckBox->setChecked(true);
    ASSERT_EQ(sent.count(), 1);
    // The 640 x 480 picture is fitted to 320 x 240, so the corner is 1920 - 320 and 1080 - 240.
    // Unlike the clock, a logo has no margin.
    EXPECT_EQ(sent.at(0).ptPos, QPoint(1600, 840));
    EXPECT_EQ(QSize(sent.at(0).nWidth, sent.at(0).nHeight), QSize(320, 240));
    EXPECT_EQ(sent.at(0).nCGIndex, 1);
    EXPECT_EQ(sent.at(0).nCGType, 2);
    one.right_topPushButton->click();
    EXPECT_EQ(sent.at(1).ptPos, QPoint(1600, 0));

    two.PVMcheckBox->setChecked(true);
    CChangeSizeInfo record;
    record.nType = 0;
    record.nIndex = 2;
    record.dbX = 0.25;
    record.dbY = 0.5;
    record.dbSize = 0.5;
    const int before = sent.count();
    // Both panels receive the same record and the index in it decides which one reacts. Panel 2
    // moves to 0.25 of 1920 and 0.5 of 1080, with its fitted box halved to 160 x 120.
    one.slotinputChangeSize(record);
    two.slotinputChangeSize(record);
    ASSERT_EQ(sent.count(), before + 1) << "only panel 2 moves";
    EXPECT_EQ(sent.at(before).nCGIndex, 2);
    EXPECT_EQ(sent.at(before).ptPos, QPoint(480, 540));
    EXPECT_EQ(QSize(sent.at(before).nWidth, sent.at(before).nHeight), QSize(160, 120));

    // The programme key toggles panel 1 only.
    one.slotSuperScripit();
    two.slotSuperScripit();
    EXPECT_FALSE(one.PGMcheckBox->isChecked());
    EXPECT_FALSE(two.PGMcheckBox->isChecked());
    EXPECT_FALSE(sent.at(sent.count() - 1).bShow);
}

// "自定义" runs the owner's position dialog; every slider move places the overlay at once. A logo
// panel's dialog scales the picture too; the clock's dialog has no size row.
TEST_F(OverlayPagesTest, TheCustomButtonsRunThePositionDialogWhoseSlidersMoveTheOverlay)
{
    SetLogoPath(2, Picture(QStringLiteral("mark.png"), 640, 480));
    ZVCornerMarkBaseWidget panel(2);
    ZVCkockTabChildWidget clock;
    panel.PGMcheckBox->setChecked(true);
    clock.PGMCheckBox->setChecked(true);
    EventCatch<CLoaclCGInfo> sent(&EventManager::InputLocalCGInfo);
    const auto slider = [](ZVLocationSetDlg* d, const char* name) {
        return d->findChild<QSlider*>(QLatin1String(name));
    };
    // Both flags start at the opposite of the expected value, so a handler that never ran would
    // fail the checks.
    bool logoSizeRow = false;
    bool clockSizeRow = true;
    // The handlers are used in order, one for each dialog: the first answers the logo panel and
    // the second the clock.
    zvtest::ModalAnswerer<ZVLocationSetDlg> answer({
        [&](ZVLocationSetDlg* d) {
            // Visibility is read while the dialog is open, because a closed dialog would report
            // its children as hidden.
            logoSizeRow = slider(d, "sizeHorizontalSlider")->isVisible();
            // The position and size sliders count in thousandths, so 250 means 0.25.
            slider(d, "posXHorizontalSlider")->setValue(250);
            slider(d, "posYHorizontalSlider")->setValue(500);
            slider(d, "sizeHorizontalSlider")->setValue(500);
            // The dialog is modal, so the handler has to close it or the click that opened it
            // would not return.
            d->findChild<QPushButton*>(QStringLiteral("locationSetDlgCloscepushButton"))->click();
        },
        [&](ZVLocationSetDlg* d) {
            clockSizeRow = slider(d, "sizeHorizontalSlider")->isVisible();
            slider(d, "posXHorizontalSlider")->setValue(100);
            slider(d, "posYHorizontalSlider")->setValue(200);
            d->findChild<QPushButton*>(QStringLiteral("locationSetDlgCloscepushButton"))->click();
        }});

    panel.user_definePushButton->click();
    ASSERT_EQ(answer.Count(), 1);
    EXPECT_TRUE(logoSizeRow);
    // One record per move: x 0.25 of 1920, then y 0.5 of 1080, then half the 320 x 240 picture.
    ASSERT_EQ(sent.count(), 3);
    // The y slider has not moved yet, so the first record still has y 0 and the full fitted size.
    EXPECT_EQ(sent.at(0).ptPos, QPoint(480, 0));
    EXPECT_EQ(QSize(sent.at(0).nWidth, sent.at(0).nHeight), QSize(320, 240));
    EXPECT_EQ(sent.at(1).ptPos, QPoint(480, 540));
    EXPECT_EQ(sent.at(2).ptPos, QPoint(480, 540));
    EXPECT_EQ(QSize(sent.at(2).nWidth, sent.at(2).nHeight), QSize(160, 120));
    EXPECT_EQ(sent.at(2).nCGIndex, 2);
    // The corner buttons still work afterwards, at the chosen scale.
    panel.right_bottomPushButton->click();
    // The scale of one half survives the dialog: 1920 - 160 is 1760 and 1080 - 120 is 960.
    EXPECT_EQ(sent.at(3).ptPos, QPoint(1760, 960));

    clock.m_pbUserDefine->click();
    ASSERT_EQ(answer.Count(), 2);
    EXPECT_FALSE(clockSizeRow);
    // Six records: three slider moves and one corner click for the logo, then two slider moves for
    // the clock.
    ASSERT_EQ(sent.count(), 6);
    EXPECT_EQ(sent.at(5).nCGType, 0);
    // 0.1 of 1920 is 192 and 0.2 of 1080 is 216.
    EXPECT_EQ(sent.at(5).ptPos, QPoint(192, 216));
}

TEST_F(OverlayPagesTest, LogoPathsGoBackToTheProjectAndAResetTakesTheLogoOff)
{
    // The path points to a file that was not created, so the panel has a name to show but no
    // picture to measure.
    SetLogoPath(3, m_files.FilePath(QStringLiteral("missing.png")));
    ZVCornerMarkBaseWidget panel(3);
    EXPECT_EQ(panel.m_lePicPath->text(), m_files.FilePath(QStringLiteral("missing.png")));
    EventCatch<CLoaclCGInfo> sent(&EventManager::InputLocalCGInfo);
    panel.PGMcheckBox->setChecked(true);
    ASSERT_EQ(sent.count(), 1);
    EXPECT_EQ(QSize(sent.at(0).nWidth, sent.at(0).nHeight), QSize(0, 0)) << "an unreadable picture still goes out";

    panel.m_lePicPath->clear();
    // Saving writes the emptied field to the project. Just the path changes in the entry, so the
    // flag set by SetLogoPath() remains.
    panel.SavePicturePath();
    {
        QMutexLocker lock(&m_model.ProjectMutex());
        EXPECT_TRUE(m_model.GetSurface().GetSubscript(2).Path.isEmpty());
        EXPECT_TRUE(m_model.GetSurface().GetSubscript(2).DrawToPvm) << "the flags stay";
    }
    SetLogoPath(3, Picture(QStringLiteral("new.png"), 100, 50));
    // The reset reads the path from the project again, replacing what the field showed, and then
    // unchecks the bus. That order produces two records: the 100 x 50 picture first, then the
    // take-off.
    panel.ResetState();
    EXPECT_EQ(panel.m_lePicPath->text(), m_files.FilePath(QStringLiteral("new.png")));
    EXPECT_FALSE(panel.PGMcheckBox->isChecked());
    // The new picture reaches the still-checked bus, then goes off it.
    ASSERT_EQ(sent.count(), 3);
    EXPECT_TRUE(sent.at(1).bShow);
    EXPECT_EQ(QSize(sent.at(1).nWidth, sent.at(1).nHeight), QSize(100, 50));
    EXPECT_FALSE(sent.at(2).bShow);
    EXPECT_TRUE(sent.at(2).bPGM);
}

} // namespace
