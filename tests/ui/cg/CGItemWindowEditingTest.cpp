// Editing on the canvas: grab zones, resizing a live-channel layer by its edges,
// selecting with a press, in-place text editing, and drops that do not come
// from the canvas's own drags.
#include "cg/ZVCG.h"
#include "cg/ZVCGChannel.h"
#include "cg/ZVCGWord.h"
#include "tests/support/CgTestEnvironment.h"
#include "ui/cg/CZvCGChannelWindow.h"
#include "ui/cg/ZVCGItemWindow.h"
#include "ui/cg/ZVCGShowWidget.h"
#include "ui/cg/ZVCGWordWindow.h"

#include <QApplication>
#include <QDataStream>
#include <QMimeData>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

ZVCGLayerParam Channel(int channel)
{
    ZVCGLayerParam param;
    param.channel = channel;
    return param;
}

// A mouse move with the left button held (QTest's own move only places the
// cursor, which the offscreen platform does not turn into events).
void DragTo(QWidget* widget, const QPoint& pos)
{
    QMouseEvent move(QEvent::MouseMove, pos, widget->mapToGlobal(pos), Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

} // namespace

TEST(CGItemWindowEditing, ZonesFollowTheBandWidths)
{
    struct Case {
        QPoint point;
        int zone;
        Qt::CursorShape cursor;
    };
    const QSize size(100, 40);
    const Case cases[] = {
        {{4, 20}, 21, Qt::SizeHorCursor},   {{5, 20}, 22, Qt::ArrowCursor},   {{95, 20}, 22, Qt::ArrowCursor},
        {{96, 20}, 23, Qt::SizeHorCursor},  {{0, 0}, 11, Qt::SizeFDiagCursor}, {{99, 0}, 13, Qt::SizeBDiagCursor},
        {{50, 2}, 12, Qt::SizeVerCursor},   {{50, 36}, 32, Qt::SizeVerCursor}, {{0, 39}, 31, Qt::SizeBDiagCursor},
        {{99, 39}, 33, Qt::SizeFDiagCursor},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ZVCGItemWindow::Zone(c.point, size), c.zone) << c.point.x() << "," << c.point.y();
        EXPECT_EQ(ZVCGItemWindow::ZoneCursor(c.zone), c.cursor) << c.zone;
    }
}

TEST(CGItemWindowEditing, DraggingAnEdgeResizesTheLayerAndTheTopLeftCornerMovesIt)
{
    zvtest::ResetCgStore();
    ZVCG page(1, "page");
    ZVCGSubItem* layer = page.AddLayer(4, Channel(2));
    ASSERT_NE(layer, nullptr);
    layer->SetSize(QSizeF(200, 100));
    layer->SetPos(QPoint(300, 200));
    page.CreateCanvas();
    page.GetCanvas()->resize(1920, 1080);
    page.GetCanvas()->show();
    auto* window = qobject_cast<CZvCGChannelWindow*>(layer->GetWindow());
    ASSERT_NE(window, nullptr);
    window->setGeometry(300, 200, 200, 100);
    QSignalSpy chosen(window, &ZVCGItemWindow::signalChoose);

    // The right edge, 20 pixels to the right.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(198, 50));
    EXPECT_EQ(chosen.count(), 1);
    DragTo(window, QPoint(218, 50));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(218, 50));
    EXPECT_EQ(layer->GetSize(), QSizeF(220, 100));
    EXPECT_EQ(layer->GetPos(), QPoint(300, 200));

    // The top-left corner, 10 up and 10 left: the window and the layer move.
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
    DragTo(window, QPoint(-9, -9));
    QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, QPoint(-9, -9));
    QApplication::processEvents();
    EXPECT_EQ(layer->GetPos(), QPoint(290, 190));
    EXPECT_EQ(layer->GetSize(), QSizeF(230, 110));

    // A text layer is sized by its text: moving over its edge does nothing.
    ZVCGSubItem* text = page.AddLayer(2, ZVCGLayerParam());
    auto* textWindow = qobject_cast<ZVCGItemWindow*>(text->GetWindow());
    const QSizeF before = text->GetSize();
    QTest::mousePress(textWindow, Qt::LeftButton, Qt::NoModifier, QPoint(textWindow->width() - 2, 5));
    DragTo(textWindow, QPoint(textWindow->width() + 30, 5));
    EXPECT_EQ(text->GetSize(), before);
    EXPECT_EQ(textWindow->cursor().shape(), Qt::ArrowCursor);
}

TEST(CGItemWindowEditing, DoubleClickEditsTextUntilTheNextSelection)
{
    zvtest::ResetCgStore();
    ZVCG page(1, "page");
    auto* word = static_cast<ZVCGWord*>(page.AddLayer(2, ZVCGLayerParam()));
    page.CreateCanvas();
    page.GetCanvas()->show();
    auto* window = qobject_cast<ZVCGWordWindow*>(word->GetWindow());
    ASSERT_NE(window, nullptr);

    QTest::mouseDClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(10, 10));
    ASSERT_TRUE(window->IsEditing());
    EXPECT_TRUE(window->GetEditor()->isVisible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window->GetEditor()->toPlainText(), word->GetText());
    window->UpdateVisible();
    EXPECT_FALSE(window->isVisible()) << "hidden while the edit runs";

    window->GetEditor()->setPlainText(QStringLiteral("新标题"));
    window->OnChoose(false);
    EXPECT_FALSE(window->IsEditing());
    EXPECT_EQ(word->GetText(), QStringLiteral("新标题"));
    EXPECT_FALSE(window->GetEditor()->isVisible());
    EXPECT_TRUE(window->isVisible());
}

TEST(CGCanvasDrop, DropsThatDoNotComeFromTheCanvasAreRefused)
{
    zvtest::ResetCgStore();
    ZVCG page(1, "page");
    ZVCGSubItem* layer = page.AddLayer(2, ZVCGLayerParam());
    page.CreateCanvas();
    page.GetCanvas()->resize(800, 600);
    QWidget* window = layer->GetWindow();
    const QPoint before = window->pos();

    // A payload naming the canvas's own window, but from no drag of this canvas
    // (another program, or a made-up address): nothing moves.
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream << QPoint(0, 0) << qint64(reinterpret_cast<qint64>(window));
    QMimeData data;
    data.setData(ZVCGShowWidget::MimeType(), payload);
    QDropEvent drop(QPointF(50, 50), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(page.GetCanvas(), &drop);
    EXPECT_FALSE(drop.isAccepted());
    EXPECT_EQ(window->pos(), before);
}
