// The channel crop dialog: it loads a live-channel layer's channel, resolution and crop, lets the
// operator draw, drag or type the rectangle on a paint area of exactly that resolution, and on
// "应用" stores them clipped to the picture; the layer then shows that part of its channel, and
// its window takes the cropped size. Resolutions outside 1 to 8192 are refused.
#include "cg/ZVCGChannel.h"
#include "cg/ZvCGChannelPicture.h"
#include "tests/support/WaitFor.h"
#include "ui/cg/CZvCGChannelWindow.h"
#include "ui/layout/ZVPaintWidget.h"
#include "ui/layout/ZVScreenClipingDlg.h"

#include <QApplication>
#include <QComboBox>
#include <QMouseEvent>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using zvtest::WaitFor;

class CropDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_layer.SetResolution(QSize(1920, 1080));
        m_layer.SetClipRect(QRect(100, 50, 640, 360));
        m_layer.SetChannel(3);
    }
    // Waits for the paint area's next repaint to show `rect` in the four edits.
    bool EditsShow(ZVScreenClipingDlg& d, const QRect& rect)
    {
        d.PaintWidget()->update();
        return WaitFor([&] {
            return d.m_uiX->text().toInt() == rect.x() && d.m_uiY->text().toInt() == rect.y()
                   && d.m_uiWidth->text().toInt() == rect.width() && d.m_uiHeight->text().toInt() == rect.height();
        }, 5000);
    }
    // What a click on the group's check box does.
    static void StartCropping(ZVScreenClipingDlg& d)
    {
        d.m_uiClipingGroup->setChecked(true);
        emit d.m_uiClipingGroup->clicked(true);
    }
    // A left-button drag on the paint area.
    static void Drag(QWidget* area, const QPoint& from, const QPoint& to)
    {
        QMouseEvent press(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &press);
        QMouseEvent move(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(area, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(area, &release);
    }
    static void Type(QLineEdit* edit, const QString& text)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    ZVCGChannel m_layer{1};
};

TEST_F(CropDialogTest, TheLayersCropComesBackUnchangedThroughApply)
{
    ZVScreenClipingDlg dialog(&m_layer);
    dialog.show();
    EXPECT_EQ(dialog.PaintWidget()->size(), QSize(1920, 1080)) << "one pixel of the area is one of the picture";
    EXPECT_EQ(dialog.PaintWidget()->GetSelectRect(), QRect(100, 50, 640, 360));
    EXPECT_TRUE(EditsShow(dialog, QRect(100, 50, 640, 360)));
    EXPECT_EQ(dialog.m_uiChannelcomboBox->currentText(), QStringLiteral("3"));
    EXPECT_EQ(dialog.m_uiResolutionW->text(), QStringLiteral("1920"));
    EXPECT_FALSE(dialog.m_uiX->isEnabled());
    EXPECT_TRUE(dialog.m_uiClipingReset->isEnabled());
    dialog.m_uiChannelcomboBox->setCurrentIndex(7);
    dialog.m_pApply->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(m_layer.GetClipRect(), QRect(100, 50, 640, 360));
    EXPECT_EQ(m_layer.GetResolution(), QSize(1920, 1080));
    EXPECT_EQ(m_layer.GetChannel(), 8);
}

TEST_F(CropDialogTest, TheMouseDrawsAndDragsOnlyWhileCroppingIsOn)
{
    ZVScreenClipingDlg dialog(&m_layer);
    dialog.show();
    ZVPaintWidget* area = dialog.PaintWidget();
    Drag(area, QPoint(900, 900), QPoint(1000, 1000));
    EXPECT_EQ(area->GetSelectRect(), QRect(100, 50, 640, 360)) << "cropping is off";

    StartCropping(dialog);
    ASSERT_TRUE(dialog.m_uiClipingGroup->isChecked());
    EXPECT_TRUE(dialog.m_uiX->isEnabled());
    Drag(area, QPoint(10, 10), QPoint(210, 110));
    EXPECT_EQ(area->GetSelectRect(), QRect(10, 10, 200, 100));
    EXPECT_TRUE(EditsShow(dialog, QRect(10, 10, 200, 100)));

    // Dragged half out past the right edge: only the part inside is stored.
    Drag(area, QPoint(50, 50), QPoint(1810, 90));
    EXPECT_EQ(area->GetSelectRect(), QRect(1770, 50, 200, 100));
    dialog.m_pApply->click();
    EXPECT_EQ(m_layer.GetClipRect(), QRect(1770, 50, 150, 100));
    EXPECT_EQ(dialog.GetClipRect(), QRect(1770, 50, 150, 100));
}

TEST_F(CropDialogTest, TypedValuesMoveTheRectangleAndAreDroppedWithoutApply)
{
    ZVScreenClipingDlg dialog(&m_layer);
    dialog.show();
    StartCropping(dialog);
    ASSERT_TRUE(EditsShow(dialog, QRect(100, 50, 640, 360)));
    Type(dialog.m_uiX, QStringLiteral("300"));
    EXPECT_EQ(dialog.PaintWidget()->GetSelectRect().topLeft(), QPoint(300, 50));
    Type(dialog.m_uiWidth, QStringLiteral("4000"));
    EXPECT_EQ(dialog.PaintWidget()->GetSelectRect().width(), 4000) << "it may grow past the area";
    Type(dialog.m_uiY, QStringLiteral("abc"));
    EXPECT_EQ(dialog.PaintWidget()->GetSelectRect().y(), 50) << "only digits are taken";

    // Not applied: the next showing reloads the layer's values.
    dialog.m_pCancel->click();
    EXPECT_EQ(m_layer.GetClipRect(), QRect(100, 50, 640, 360));
    dialog.show();
    EXPECT_EQ(dialog.PaintWidget()->GetSelectRect(), QRect(100, 50, 640, 360));
    ASSERT_TRUE(EditsShow(dialog, QRect(100, 50, 640, 360)));
    Type(dialog.m_uiWidth, QStringLiteral("4000"));
    dialog.m_pApply->click();
    EXPECT_EQ(m_layer.GetClipRect(), QRect(100, 50, 1820, 360)) << "clipped to the picture";
}

TEST_F(CropDialogTest, ResolutionsAreOneTo8192AndAWholeAreaSelectionFollowsThem)
{
    m_layer.SetClipRect(QRect(0, 0, 1920, 1080));
    ZVScreenClipingDlg dialog(&m_layer);
    dialog.show();
    const struct { const char* typed; bool taken; } cases[] = {
        {"100000", false}, {"0", false}, {"8193", false}, {"8192", true}, {"1", true}, {"1280", true},
    };
    for (const auto& c : cases) {
        dialog.m_uiResolutionW->setText(QStringLiteral("1920"));
        int pos = 0;
        QString text = QString::fromLatin1(c.typed);
        EXPECT_EQ(dialog.m_uiResolutionW->validator()->validate(text, pos) == QValidator::Acceptable, c.taken)
            << c.typed;
        EXPECT_EQ(dialog.m_uiResolutionH->validator()->validate(text, pos) == QValidator::Acceptable, c.taken)
            << c.typed;
    }

    // A refused width on Apply keeps the area's size; nothing huge is built.
    dialog.m_uiResolutionW->setText(QStringLiteral("100000"));
    dialog.m_uiResolutionH->setText(QStringLiteral("100000"));
    dialog.m_pApply->click();
    EXPECT_EQ(m_layer.GetResolution(), QSize(1920, 1080));
    EXPECT_EQ(dialog.PaintWidget()->size(), QSize(1920, 1080));

    // A rectangle covering the whole area keeps covering it at the new resolution.
    dialog.show();
    Type(dialog.m_uiResolutionW, QStringLiteral("1280"));
    Type(dialog.m_uiResolutionH, QStringLiteral("720"));
    EXPECT_EQ(dialog.PaintWidget()->size(), QSize(1280, 720));
    EXPECT_EQ(dialog.PaintWidget()->GetSelectRect(), QRect(0, 0, 1280, 720));
    dialog.m_pApply->click();
    EXPECT_EQ(m_layer.GetResolution(), QSize(1280, 720));
    EXPECT_EQ(m_layer.GetClipRect(), QRect(0, 0, 1280, 720));
}

TEST_F(CropDialogTest, TheCroppedLayerShowsThatAreaAndItsWindowTakesItsSize)
{
    // A channel picture of four coloured quarters, 1920 x 1080.
    QImage quarters(1920, 1080, QImage::Format_RGB32);
    quarters.fill(Qt::red);
    for (int y = 0; y < 540; ++y)
        for (int x = 960; x < 1920; ++x)
            quarters.setPixel(x, y, qRgb(0, 200, 0));
    for (int y = 540; y < 1080; ++y)
        for (int x = 0; x < 1920; ++x)
            quarters.setPixel(x, y, x < 960 ? qRgb(0, 0, 200) : qRgb(200, 200, 0));
    ZvCGChannelPicture channel;
    channel.picture = quarters;
    m_layer.AttachChannelPicture(&channel);

    auto window = std::make_unique<CZvCGChannelWindow>(nullptr, &m_layer);
    ZVScreenClipingDlg* dialog = window->ClipingDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(m_layer.GetCropDialog(), dialog) << "the layer knows its window's crop dialog";
    dialog->show();
    StartCropping(*dialog);
    ASSERT_TRUE(EditsShow(*dialog, QRect(100, 50, 640, 360)));
    // The top-right quarter, typed.
    Type(dialog->m_uiX, QStringLiteral("960"));
    Type(dialog->m_uiY, QStringLiteral("0"));
    Type(dialog->m_uiWidth, QStringLiteral("960"));
    Type(dialog->m_uiHeight, QStringLiteral("540"));
    dialog->m_pApply->click();

    const QImage shown = m_layer.GetImage();
    ASSERT_EQ(shown.size(), QSize(960, 540));
    for (const QPoint p : {QPoint(0, 0), QPoint(959, 539), QPoint(480, 270)})
        EXPECT_EQ(QColor(shown.pixel(p)), QColor(0, 200, 0)) << p.x() << "," << p.y();
    EXPECT_EQ(m_layer.GetSize(), QSizeF(960, 540)) << "the layer window took the cropped size";
    m_layer.AttachChannelPicture(nullptr);
    // The window takes its dialog with it, and the layer forgets it.
    QPointer<ZVScreenClipingDlg> gone(dialog);
    window.reset();
    EXPECT_TRUE(gone.isNull());
    EXPECT_EQ(m_layer.GetCropDialog(), nullptr);
}

} // namespace
