// What the item windows add to their context menu and what it does, driven through the real
// menus with the keyboard: the speed submenu of an image sequence, the ticker's "插入" submenu;
// a ticker's in-place edit stored as its shown text; and the warning a window gives for material
// over the size the sequence keeps (real files at the limit and one byte over it).
#include "cg/ZVCG.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGImageSerise.h"
#include "cg/ZVXData.h"
#include "shell/ZVMsgDlg.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/TempFolder.h"
#include "ui/cg/CZvCGImageSeriseWindow.h"
#include "ui/cg/ZVXDataWindow.h"

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// What a menu offered: its entries' texts, with a submenu's entries after "title>".
struct Offer {
    QStringList entries;
    QStringList submenu;  // of the first entry that has one
    QStringList checked;  // checked entries of that submenu
    bool submenuEmpty = false;
};

Offer Read(QMenu* menu)
{
    Offer offer;
    for (QAction* a : menu->actions()) {
        offer.entries << a->text();
        if (a->menu() && offer.submenu.isEmpty()) {
            for (QAction* s : a->menu()->actions()) {
                offer.submenu << s->text();
                if (s->isChecked())
                    offer.checked << s->text();
            }
            offer.submenuEmpty = a->menu()->actions().isEmpty();
        }
    }
    return offer;
}

// Right-presses `window`; while its menu is open, reads it and then presses `keys` one after
// another on whichever menu is open at that moment. Returns what the menu offered.
Offer RightPress(QWidget* window, const QList<int>& keys)
{
    Offer offer;
    bool opened = false;
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu)
            return;
        opened = true;
        offer = Read(menu);
        for (int key : keys) {
            QWidget* open = QApplication::activePopupWidget();
            if (!open)
                break;
            QTest::keyClick(open, Qt::Key(key));
        }
        // Whatever is still open closes, as a click elsewhere would do.
        while (QWidget* open = QApplication::activePopupWidget())
            open->close();
    });
    QTest::mousePress(window, Qt::RightButton, Qt::NoModifier, QPoint(10, 10));
    EXPECT_TRUE(opened) << "no menu opened";
    return offer;
}

class CGItemWindowMenusTest : public ::testing::Test {
protected:
    void SetUp() override { zvtest::ResetCgStore(1920, 1080, 25); }

    QString Png(const QString& name, QColor colour)
    {
        QImage image(64, 36, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_folder.FilePath(name);
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }
    // A PNG whose file is exactly `bytes` long: the picture, then zeros after its end.
    QString PaddedPng(const QString& name, qint64 bytes)
    {
        const QString path = Png(name, Qt::darkCyan);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::ReadWrite));
        EXPECT_TRUE(file.resize(bytes));
        return path;
    }
    ZVCGSubItem* Sequence(ZVCG& page, const QStringList& files, double rate)
    {
        ZVCGLayerParam param;
        param.imagePaths = files;
        param.frameRate = rate;
        ZVCGSubItem* layer = page.AddLayer(files.size() > 1 ? 3 : 1, param);
        page.CreateCanvas();
        page.GetCanvas()->resize(800, 450);
        page.GetCanvas()->show();
        return layer;
    }
    static QList<ZVMsgDlg*> MessageBoxes()
    {
        QList<ZVMsgDlg*> boxes;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<ZVMsgDlg*>(w); box && box->isVisible())
                boxes << box;
        return boxes;
    }

    zvtest::TempFolder m_folder;
};

TEST_F(CGItemWindowMenusTest, ASequenceOffersItsSpeedAndTheChosenRateIsStored)
{
    ZVCG page(1, "page");
    auto* layer = static_cast<ZVCGImageSerise*>(
        Sequence(page, {Png("a.png", Qt::red), Png("b.png", Qt::green), Png("c.png", Qt::blue)}, 12.7));
    ASSERT_TRUE(layer);
    ASSERT_EQ(layer->GetFrameCount(), 3);
    auto* window = qobject_cast<CZvCGImageSeriseWindow*>(layer->GetWindow());
    ASSERT_TRUE(window);
    ZVCGGlobalSetting::GetInstance()->SetFileChanged(false);

    QStringList rates;
    for (int n = 1; n <= 25; ++n)
        rates << QString::number(n);
    // Down to the submenu, Right opens it on "1", four more Downs reach "5", Return chooses it.
    const Offer offer = RightPress(window, {Qt::Key_Down, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down, Qt::Key_Down,
                                            Qt::Key_Down, Qt::Key_Return});
    EXPECT_EQ(offer.entries, (QStringList{QStringLiteral("修改播放速率（N张每秒）"), QStringLiteral("复制"),
                                          QStringLiteral("删除")}));
    EXPECT_EQ(offer.submenu, rates) << "one entry per whole rate up to the CG frame rate";
    EXPECT_EQ(offer.checked, QStringList{QStringLiteral("12")}) << "the layer's rate, 12.7, cut to 12";
    EXPECT_DOUBLE_EQ(layer->GetFrameRate(), 5.0);
    EXPECT_TRUE(ZVCGGlobalSetting::GetInstance()->IsFileChanged());

    // Opened again: the same three entries (nothing left over from the first time), now with 5
    // checked; Escape twice closes it without a change.
    const Offer again = RightPress(window, {Qt::Key_Down, Qt::Key_Right, Qt::Key_Escape, Qt::Key_Escape});
    EXPECT_EQ(again.entries.size(), 3);
    EXPECT_EQ(again.checked, QStringList{QStringLiteral("5")});
    EXPECT_DOUBLE_EQ(layer->GetFrameRate(), 5.0);
    page.DestroyCanvas();
}

TEST_F(CGItemWindowMenusTest, APictureOfOneFrameOffersOnlyCopyAndDelete)
{
    ZVCG page(1, "page");
    ZVCGSubItem* layer = Sequence(page, {Png("one.png", Qt::yellow)}, 0);
    ASSERT_TRUE(layer);
    auto* window = qobject_cast<CZvCGImageSeriseWindow*>(layer->GetWindow());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->CreateSpeedMenu(), nullptr);
    const Offer offer = RightPress(window, {Qt::Key_Escape});
    EXPECT_EQ(offer.entries, (QStringList{QStringLiteral("复制"), QStringLiteral("删除")}));
    page.DestroyCanvas();
}

TEST_F(CGItemWindowMenusTest, EachRightPressOnATickerOffersOneEmptyInsertSubmenu)
{
    ZVCG page(1, "page");
    ZVCGSubItem* layer = page.AddLayer(8, ZVCGLayerParam());
    page.CreateCanvas();
    page.GetCanvas()->show();
    auto* window = qobject_cast<ZVXDataWindow*>(layer->GetWindow());
    ASSERT_TRUE(window);
    for (int time = 1; time <= 2; ++time) {
        SCOPED_TRACE(time);
        const Offer offer = RightPress(window, {Qt::Key_Escape});
        EXPECT_EQ(offer.entries, (QStringList{QStringLiteral("插入"), QStringLiteral("复制"), QStringLiteral("删除")}));
        EXPECT_TRUE(offer.submenuEmpty);
    }
    page.DestroyCanvas();
}

TEST_F(CGItemWindowMenusTest, ATickerEditedInPlaceShowsTheTypedTextAndKeepsItsFormat)
{
    ZVCG page(1, "page");
    auto* ticker = static_cast<ZVXData*>(page.AddLayer(8, ZVCGLayerParam()));
    ticker->SetFormat(QStringLiteral("今日：##数据源##"));
    page.CreateCanvas();
    page.GetCanvas()->show();
    auto* window = qobject_cast<ZVXDataWindow*>(ticker->GetWindow());
    ASSERT_TRUE(window);

    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(window->IsEditing());
    EXPECT_EQ(window->GetEditor()->toPlainText(), QStringLiteral("今日：##数据源##"));
    window->GetEditor()->setPlainText(QStringLiteral("明日：多云"));
    window->OnChoose(true);
    EXPECT_FALSE(window->IsEditing());
    EXPECT_EQ(ticker->GetText(), QStringLiteral("明日：多云"));
    EXPECT_EQ(ticker->GetFormat(), QStringLiteral("今日：##数据源##"));
    // The picture the outputs draw shows the new text.
    const QImage before = window->CopyImage();
    ticker->SetDisplayText(QStringLiteral("今日：##数据源##"));
    EXPECT_NE(window->CopyImage(), before);
    page.DestroyCanvas();
}

TEST_F(CGItemWindowMenusTest, MaterialOverTheLimitIsReportedInAModalBox)
{
    const qint64 half = CZvCGImageSeriseWindow::kMaterialLimit / 2;
    const struct {
        const char* what;
        qint64 second; // the first file is `half` bytes
        bool warned;
    } cases[] = {
        {"exactly the limit", half, false},
        {"one byte over", half + 1, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ZVCG page(1, "page");
        const QStringList files{PaddedPng(QStringLiteral("big1.png"), half),
                                PaddedPng(QStringLiteral("big2.png"), c.second)};
        ZVCGSubItem* layer = Sequence(page, files, 25);
        ASSERT_TRUE(layer);
        ASSERT_EQ(static_cast<ZVCGImageSerise*>(layer)->GetTotalBytes(), half + c.second);
        const QList<ZVMsgDlg*> boxes = MessageBoxes();
        if (!c.warned) {
            EXPECT_TRUE(boxes.isEmpty());
        } else {
            ASSERT_EQ(boxes.size(), 1);
            ZVMsgDlg* box = boxes[0];
            EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
            EXPECT_EQ(box->m_uiMsg->text(),
                      QStringLiteral("警告!原始素材大小超过限定大小(50M).\n\n请注意,程序只加载了部分素材."));
            EXPECT_TRUE(box->m_pYes->isVisible());
            EXPECT_FALSE(box->m_pNo->isVisible());
            EXPECT_FALSE(box->m_pCancle->isVisible());
            // The page went on without waiting: the window exists and shows the first frame.
            EXPECT_TRUE(layer->GetWindow());
            QPointer<ZVMsgDlg> gone(box);
            QTest::mouseClick(box->m_pYes, Qt::LeftButton);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            EXPECT_TRUE(gone.isNull()) << "the box is deleted once answered";
        }
        page.DestroyCanvas();
    }
}

} // namespace
