// The three pages of the input-format dialog on their own: the capture-device page (its sizes
// read from the device catalogue, the confirmed choice restored on each showing), the DeckLink
// page (every mode name one the DeckLink capture knows) and the deinterlace page.
#include "dialog/BlackMagicConfigDialog.h"
#include "dialog/DeviceConfigDialog.h"
#include "dialog/InputSourceConfigDialog.h"

#include "input/ZvDecklinkCapturer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/VirtualCaptureDevices.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

namespace {

QStringList Items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

void Choose(QComboBox* box, const QString& text)
{
    const int index = box->findText(text);
    ASSERT_GE(index, 0) << text.toStdString();
    box->setCurrentIndex(index);
}

// Shows and hides a page as its owner's stack does when the operator comes back to it.
void ShowAgain(QWidget* page)
{
    page->hide();
    page->show();
}

TEST(DeviceConfigPage, SizeEntriesCarryTheReducedAspectRatio)
{
    const struct {
        int width, height;
        const char* text;
    } cases[] = {
        {1920, 1080, "1920 x 1080(16:9)"}, {720, 576, "720 x 576(5:4)"}, {1366, 768, "1366 x 768(683:384)"},
        {640, 480, "640 x 480(4:3)"},      {0, 0, "0 x 0(0:0)"},         {0, 480, "0 x 480(0:0)"},
        {1080, 1920, "1080 x 1920(9:16)"}, {7, 7, "7 x 7(1:1)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DeviceConfigDialog::ResolutionText(c.width, c.height), QLatin1String(c.text));
}

TEST(DeviceConfigPage, ListsTheDevicesOwnFormats)
{
    zvtest::VirtualCaptureDevices devices;
    DeviceConfigDialog known(1, QStringLiteral("ZV Virtual Capture Card"), QString(), nullptr, nullptr);
    EXPECT_EQ(Items(known.m_pstResolutionList),
              (QStringList{QStringLiteral("自动"), QStringLiteral("640 x 360(16:9)"), QStringLiteral("640 x 480(4:3)"),
                           QStringLiteral("1280 x 720(16:9)"), QStringLiteral("1920 x 1080(16:9)")}));
    EXPECT_EQ(Items(known.m_pstColorSpaceList),
              (QStringList{QStringLiteral("自动"), QStringLiteral("RGB32"), QStringLiteral("RGB24"), QStringLiteral("YUY2")}));
    EXPECT_EQ(Items(known.m_pstSampleRateList).join(','), QStringLiteral("自动,8000,11025,16000,22050,32000,44100,48000,96000"));
    for (QComboBox* box : {known.m_pstResolutionList, known.m_pstColorSpaceList, known.m_pstSampleRateList})
        EXPECT_EQ(box->currentIndex(), 0);

    DeviceConfigDialog unknown(1, QStringLiteral("No Such Camera"), QString(), nullptr, nullptr);
    EXPECT_EQ(Items(unknown.m_pstResolutionList), QStringList{QStringLiteral("自动")});
    EXPECT_EQ(unknown.m_pstSampleRateList->count(), 9);
}

TEST(DeviceConfigPage, OkConfirmsTheChoiceAndEachShowingRestoresIt)
{
    zvtest::VirtualCaptureDevices devices;
    DeviceConfigDialog page(1, QStringLiteral("ZV Virtual Capture Card"), QString(), nullptr, nullptr);
    page.show();
    QSignalSpy filter(&page, &DeviceConfigDialog::SignalVedioCaptureFilter);
    page.m_pbFilter->click();
    EXPECT_EQ(filter.count(), 1);
    EXPECT_EQ(page.m_pstResolutionList->currentIndex(), 0) << "the filter button changes no choice";

    // Cancel after changing a box confirms nothing.
    Choose(page.m_pstResolutionList, QStringLiteral("640 x 480(4:3)"));
    page.m_pstCloseButton->click();
    EXPECT_FALSE(page.m_bChanged);
    EXPECT_EQ(page.GetWidth(), 0);

    page.show();
    Choose(page.m_pstResolutionList, QStringLiteral("640 x 480(4:3)"));
    Choose(page.m_pstColorSpaceList, QStringLiteral("YUY2"));
    Choose(page.m_pstSampleRateList, QStringLiteral("44100"));
    zvtest::MessageBoxAnswerer boxes;
    page.m_pstStartButton->click();
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("设置成功")});
    EXPECT_TRUE(page.m_bChanged);
    EXPECT_EQ(page.GetWidth(), 640);
    EXPECT_EQ(page.GetHeight(), 480);
    EXPECT_EQ(page.GetColorFormat(), QStringLiteral("YUY2"));
    EXPECT_EQ(page.GetSampleRate(), QStringLiteral("44100"));
    EXPECT_FALSE(page.isVisible()) << "without an owner the page closes itself";

    // A change made without OK is replaced by the confirmed choice on the next showing.
    Choose(page.m_pstResolutionList, QStringLiteral("1920 x 1080(16:9)"));
    Choose(page.m_pstSampleRateList, QStringLiteral("8000"));
    ShowAgain(&page);
    EXPECT_EQ(page.m_pstResolutionList->currentText(), QStringLiteral("640 x 480(4:3)"));
    EXPECT_EQ(page.m_pstSampleRateList->currentText(), QStringLiteral("44100"));

    // "自动" confirms the device's own size.
    page.m_bChanged = false;
    Choose(page.m_pstResolutionList, QStringLiteral("自动"));
    page.m_pstStartButton->click();
    EXPECT_EQ(page.GetWidth(), 0);
    EXPECT_EQ(page.GetHeight(), 0);
    EXPECT_TRUE(page.m_bChanged);
}

TEST(DeviceConfigPage, SetCurrentFormatSelectsTheMatchingEntries)
{
    zvtest::VirtualCaptureDevices devices;
    DeviceConfigDialog page(1, QStringLiteral("ZV Virtual Camera"), QString(), nullptr, nullptr);
    page.SetCurrentFormat(1280, 720, QStringLiteral("RGB24"), QStringLiteral("48000"));
    EXPECT_EQ(page.m_pstResolutionList->currentText(), QStringLiteral("1280 x 720(16:9)"));
    EXPECT_EQ(page.m_pstColorSpaceList->currentText(), QStringLiteral("RGB24"));
    EXPECT_EQ(page.m_pstSampleRateList->currentText(), QStringLiteral("48000"));
    EXPECT_EQ(page.GetWidth(), 1280);
    // Values no entry has are kept but select nothing new.
    page.SetCurrentFormat(800, 600, QStringLiteral("rgb24"), QStringLiteral("12345"));
    EXPECT_EQ(page.m_pstResolutionList->currentText(), QStringLiteral("1280 x 720(16:9)"));
    EXPECT_EQ(page.m_pstColorSpaceList->currentText(), QStringLiteral("RGB24"));
    EXPECT_EQ(page.GetWidth(), 800);
    EXPECT_EQ(page.GetSampleRate(), QStringLiteral("12345"));
}

TEST(DeckLinkModePage, EveryNameIsOneTheCaptureKnows)
{
    const QStringList names = BlackMagicConfigDialog::ModeNames();
    ASSERT_EQ(names.size(), 33);
    std::set<ZvDeckLinkDisplayMode> codes;
    const ZvDeckLinkDisplayMode ntsc = ZvDecklinkCapturer::DisplayModeFromName("NTSC");
    for (const QString& name : names) {
        const ZvDeckLinkDisplayMode code = ZvDecklinkCapturer::DisplayModeFromName(name.toStdString());
        // An unknown name would open NTSC.
        EXPECT_TRUE(code != ntsc || name == QLatin1String("NTSC")) << name.toStdString();
        codes.insert(code);
    }
    EXPECT_EQ(codes.size(), 33u);
    BlackMagicConfigDialog page(1, QStringLiteral("Blackmagic DeckLink Mini Recorder"), nullptr, nullptr);
    EXPECT_EQ(Items(page.m_pstDeviceModeList), names);
    EXPECT_EQ(names.at(10), QStringLiteral("HD 1080i 50"));
    EXPECT_EQ(names.at(32), QStringLiteral("4k DCI 25"));
}

TEST(DeckLinkModePage, PrimingShowingAndConfirming)
{
    const struct {
        const char* primed;
        int shownIndex;        // after priming and showing
        const char* kept;      // GetDisplayMode before OK
        int afterCancel;       // shown after choosing entry 5, cancelling and showing again
    } cases[] = {
        {"HD 1080i 50", 10, "HD 1080i 50", 10},
        {"4K DCI 25", 0, "4K DCI 25", 5},   // upper-case K: no entry has it, so nothing is undone
        {"", 0, "", 0},                     // shows "NTSC"
        {"HD 720p 60", 18, "HD 720p 60", 18},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.primed);
        BlackMagicConfigDialog page(1, QString(), nullptr, nullptr);
        page.SetDisplayMode(QString::fromUtf8(c.primed));
        page.show();
        EXPECT_EQ(page.m_pstDeviceModeList->currentIndex(), c.shownIndex);
        EXPECT_EQ(page.GetDisplayMode(), QString::fromUtf8(c.kept));
        // Cancel confirms nothing; the next showing undoes the unconfirmed choice where it can.
        page.m_pstDeviceModeList->setCurrentIndex(5);
        page.m_pstCloseButton->click();
        EXPECT_FALSE(page.m_bChanged);
        page.show();
        EXPECT_EQ(page.m_pstDeviceModeList->currentIndex(), c.afterCancel);
        EXPECT_EQ(page.GetDisplayMode(), QString::fromUtf8(c.kept));
        // OK confirms the shown entry, even unchanged.
        zvtest::MessageBoxAnswerer boxes({QStringLiteral("Yes")});
        page.m_pstStartButton->click();
        EXPECT_EQ(boxes.Buttons(), QStringList{QStringLiteral("Yes+No")});
        EXPECT_TRUE(page.m_bChanged);
        EXPECT_EQ(page.GetDisplayMode(), BlackMagicConfigDialog::ModeNames().at(c.afterCancel));
    }
}

TEST(DeinterlacePage, ConfirmedStateSurvivesAndCancelUndoes)
{
    InputSourceConfigDialog page(nullptr, nullptr, false);
    EXPECT_FALSE(page.m_pstDeinterlaceCheckBox->isChecked());
    EXPECT_EQ(page.m_pstDeinterlaceCheckBox->text(), QStringLiteral("反交错"));

    // Checked, then cancelled: rejected, nothing confirmed, unchecked again on the next showing.
    page.m_pstDeinterlaceCheckBox->setChecked(true);
    QTimer::singleShot(0, [&] { page.m_pstRejectButton->click(); });
    EXPECT_EQ(page.exec(), QDialog::Rejected);
    EXPECT_FALSE(page.m_bChanged);
    page.show();
    EXPECT_FALSE(page.m_pstDeinterlaceCheckBox->isChecked());
    page.hide();

    // Checked and confirmed: accepted, the choice and the flag set.
    zvtest::MessageBoxAnswerer boxes;
    QTimer::singleShot(0, [&] {
        page.m_pstDeinterlaceCheckBox->setChecked(true);
        page.m_pstAcceptButton->click();
    });
    EXPECT_EQ(page.exec(), QDialog::Accepted);
    EXPECT_EQ(boxes.Texts(), QStringList{QStringLiteral("设置成功")});
    EXPECT_TRUE(page.GetDeinterlace());
    EXPECT_TRUE(page.m_bChanged);

    // OK without a change still confirms (the owner writes the unchanged choice).
    page.m_bChanged = false;
    QTimer::singleShot(0, [&] { page.m_pstAcceptButton->click(); });
    page.exec();
    EXPECT_TRUE(page.m_bChanged);
    EXPECT_TRUE(page.GetDeinterlace());
}

TEST(DeinterlacePage, ButtonsCloseTheOwner)
{
    // An owner that holds the page in a stack, as the input-format dialog does.
    QDialog owner;
    auto* stack = new QStackedWidget(&owner);
    auto* page = new InputSourceConfigDialog(&owner, nullptr, true);
    stack->addWidget(page);
    EXPECT_TRUE(page->m_pstDeinterlaceCheckBox->isChecked()) << "the page starts from the state it is given";
    owner.show();
    page->m_pstRejectButton->click();
    EXPECT_FALSE(owner.isVisible());
    EXPECT_FALSE(page->m_bChanged);

    // Escape on the page cancels like the button: the owner closes, the page stays in it.
    owner.show();
    QTest::keyClick(page->m_pstDeinterlaceCheckBox, Qt::Key_Escape);
    EXPECT_FALSE(owner.isVisible());
    EXPECT_FALSE(page->isHidden());
}

} // namespace
