// Item windows render their layer for the outputs: scaled, faded and turned by
// the layer's settings, from any thread, while the widget itself only changes
// on the GUI thread.
#include "cg/ZVCG.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGWord.h"
#include "tests/support/CgTestEnvironment.h"
#include "ui/cg/ZVCGItemWindow.h"
#include "ui/cg/ZVCGShowWidget.h"
#include "ui/cg/ZVCGWordWindow.h"

#include <QApplication>
#include <QPixmap>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <cmath>
#include <thread>

namespace {

// Odd pixels are opaque and even ones half transparent, so every pixel differs from its direct
// neighbours and a shift by one pixel, a blend or a wrongly handled alpha shows up in a pixel
// comparison.
QImage Checker(int width, int height)
{
    QImage image(width, height, QImage::Format_ARGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, (x + y) % 2 ? qRgba(200, 100, 50, 255) : qRgba(10, 255, 0, 128));
    return image;
}

TEST(CGItemWindow, TransformScalesFadesAndTurns)
{
    const QImage source = Checker(40, 20);
    struct Case {
        QSizeF layerSize;
        double transparency;
        double angle;
        QSize size;
    };
    // The layer size is rounded, not cut: 80.4 x 10.6 gives 80 x 11. A quarter turn swaps the
    // sides. The size {0, 0} of the last case is only a filler, since the 30 degree branch does
    // not read it.
    const Case cases[] = {
        {{40, 20}, 0, 0, {40, 20}},  {{80.4, 10.6}, 0, 0, {80, 11}}, {{40, 20}, 100, 0, {40, 20}},
        {{40, 20}, 50, 0, {40, 20}}, {{40, 20}, 0, 90, {20, 40}},    {{40, 20}, 0, 30, {0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layerSize.width() << "x" << c.layerSize.height() << " T"
                                        << c.transparency << " A" << c.angle);
        const QImage picture = ZVCGItemWindow::Transform(source, c.layerSize, c.transparency, c.angle);
        // By geometry a 40 x 20 picture turned by 30 degrees needs about 44.6 x 37.3, so both
        // sides must grow; the exact rounding is left open.
        if (c.angle == 30) {
            // Turned by a non-right angle: the bounding box of the turned picture.
            EXPECT_GT(picture.width(), 40);
            EXPECT_GT(picture.height(), 20);
            continue;
        }
        // An ASSERT, because the pixel loops below index both pictures by this size.
        ASSERT_EQ(picture.size(), c.size);
        if (c.angle != 0)
            continue;
        // The expected picture is scaled without smoothing, so a Transform that blended
        // neighbouring pixels would fail the 80 x 11 case.
        const QImage scaled = source.scaled(c.size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb in = scaled.pixel(x, y);
                const QRgb out = picture.pixel(x, y);
                const double keep = 1.0 - c.transparency / 100.0;
                // Colour and alpha are faded alike. At transparency 50 an even pixel (10, 255, 0,
                // 128) becomes (5, 128, 0, 64), because lround takes 127.5 up to 128; at 100 all
                // four channels become 0.
                const auto faded = [&](int channel) { return qBound(0, int(std::lround(channel * keep)), 255); };
                ASSERT_EQ(out, qRgba(faded(qRed(in)), faded(qGreen(in)), faded(qBlue(in)), faded(qAlpha(in))))
                    << x << "," << y;
            }
    }
    EXPECT_TRUE(ZVCGItemWindow::Transform(QImage(), QSizeF(40, 20), 0, 0).isNull());
}

TEST(CGItemWindow, PictureRenderedOnAnotherThreadReachesTheLabelOnTheGuiThread)
{
    zvtest::ResetCgStore();
    ZVCGShowWidget canvas;
    ZVCGWord layer(1);
    // Locals are destroyed in reverse order, so the window goes while the layer and the canvas it
    // was given still exist.
    ZVCGWordWindow window(&canvas, &layer);
    const QSize before = window.pixmap(Qt::ReturnByValue).size();
    EXPECT_EQ(before, window.CopyImage().size());

    layer.SetText("一行更长的文字 for the output thread");
    QImage rendered;
    // The join orders the write to `rendered` before the reads below. This thread handles no
    // events between the start and processEvents(), so an update queued for the label is still
    // waiting when the old size is checked.
    std::thread output([&] { rendered = window.CopyImage(); });
    output.join();
    EXPECT_EQ(rendered.size(), layer.GetImage().size());
    EXPECT_NE(rendered.size(), before);
    // The label has not been touched by the output thread ...
    EXPECT_EQ(window.pixmap(Qt::ReturnByValue).size(), before);
    // ... and shows the new picture once the GUI thread has run.
    QApplication::processEvents();
    EXPECT_EQ(window.pixmap(Qt::ReturnByValue).size(), rendered.size());
    EXPECT_EQ(window.size(), rendered.size());
}

TEST(CGItemWindow, MovingTheWindowMovesTheLayer)
{
    zvtest::ResetCgStore();
    ZVCG page(1, "page");
    ZVCGSubItem* layer = page.AddLayer(2, ZVCGLayerParam());
    page.CreateCanvas();
    page.GetCanvas()->resize(1920, 1080);
    // Qt holds back the move event of a hidden widget until it is shown, so the canvas has to be
    // visible for the move below to reach the layer.
    page.GetCanvas()->show();
    auto* window = qobject_cast<ZVCGItemWindow*>(layer->GetWindow());
    ASSERT_NE(window, nullptr);
    // Cleared after the set-up, so that the flag found set below comes from the move.
    ZVCGGlobalSetting::GetInstance()->SetFileChanged(false);

    window->move(300, 240);
    QApplication::processEvents();
    EXPECT_EQ(layer->GetPos(), QPoint(300, 240));
    EXPECT_EQ(window->PicturePos(), QPoint(300, 240));
    EXPECT_TRUE(ZVCGGlobalSetting::GetInstance()->IsFileChanged());
    EXPECT_EQ(layer->GetPlainFrame().curRect.topLeft(), QPointF(300, 240));
}

TEST(CGItemWindow, WindowFollowsTheLayerVisibility)
{
    zvtest::ResetCgStore();
    ZVCG page(1, "page");
    ZVCGSubItem* layer = page.AddLayer(2, ZVCGLayerParam());
    page.CreateCanvas();
    QWidget* window = layer->GetWindow();
    // The 1 is the layer's number on the page, while the 2 given to AddLayer is its kind. The
    // canvas itself is not shown, so isVisible() would be false in both states; isVisibleTo()
    // tells them apart.
    page.ShowLayer(1, false);
    EXPECT_FALSE(window->isVisibleTo(page.GetCanvas()));
    page.ShowLayer(1, true);
    EXPECT_TRUE(window->isVisibleTo(page.GetCanvas()));
}

TEST(CGCanvas, KeysBecomeLayerCommands)
{
    struct Case {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        const char* signal; // "" = none
        int argument;
    };
    const Case cases[] = {
        {Qt::Key_C, Qt::ControlModifier, "copy", -1},
        {Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier, "", 0},
        {Qt::Key_C, Qt::NoModifier, "", 0},
        {Qt::Key_V, Qt::ControlModifier, "paste", 0},
        {Qt::Key_Up, Qt::NoModifier, "y", -1},
        {Qt::Key_Up, Qt::ControlModifier, "y", -1},
        {Qt::Key_Down, Qt::NoModifier, "y", 1},
        {Qt::Key_Left, Qt::NoModifier, "x", -1},
        {Qt::Key_Right, Qt::ShiftModifier, "x", 1},
        {Qt::Key_Delete, Qt::NoModifier, "delete", -1},
        {Qt::Key_A, Qt::NoModifier, "", 0},
    };
    for (const Case& c : cases) {
        // A new canvas for each case lets every spy start from zero.
        ZVCGShowWidget canvas;
        QSignalSpy copy(&canvas, &ZVCGShowWidget::signalCopyLayer);
        QSignalSpy paste(&canvas, &ZVCGShowWidget::signalPasteLayer);
        QSignalSpy y(&canvas, &ZVCGShowWidget::signalUpdataYPos);
        QSignalSpy x(&canvas, &ZVCGShowWidget::signalUpdataXPos);
        QSignalSpy del(&canvas, &ZVCGShowWidget::signalDelteLayer);
        QTest::keyClick(&canvas, c.key, c.modifiers);
        const QString which(c.signal);
        SCOPED_TRACE(testing::Message() << QKeySequence(int(c.modifiers) | c.key).toString().toStdString());
        const std::pair<QString, QSignalSpy*> spies[] = {{"copy", &copy}, {"paste", &paste}, {"y", &y}, {"x", &x}, {"delete", &del}};
        // All five spies are checked for each key, so a key that sends a second command fails too.
        // A case that expects no signal matches none of the names and needs five zero counts.
        for (const auto& [name, spy] : spies) {
            ASSERT_EQ(spy->count(), name == which ? 1 : 0) << name.toStdString();
            // The argument is compared only when the signal carries one.
            if (name == which && !spy->at(0).isEmpty()) {
                EXPECT_EQ(spy->at(0).at(0).toInt(), c.argument);
            }
        }
    }
}

TEST(CGCanvas, DrawsTheGuideRectangleOfTheSettings)
{
    zvtest::ResetCgStore();
    // A reference into the shared settings object: the change is seen by every later user, which
    // is why a copy is kept and put back at the end.
    ZVCGBorderSetting& guide = ZVCGGlobalSetting::GetInstance()->BorderSetting();
    const ZVCGBorderSetting saved = guide;
    guide = ZVCGBorderSetting{true, 20, 10, 2, QColor("#000000"), QColor("#ff0000")};

    ZVCGShowWidget canvas;
    canvas.resize(1920, 1080);
    QImage picture(canvas.size(), QImage::Format_ARGB32);
    // Starts fully transparent, and render() is called without the flag that draws the window
    // background, so a pixel the canvas does not paint stays 0.
    picture.fill(0);
    canvas.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    const QRgb red = qRgb(255, 0, 0);
    // The frame runs from (20, 10) to (1899, 1069), two pixels wide.
    EXPECT_EQ(picture.pixel(960, 10), red);
    EXPECT_EQ(picture.pixel(960, 1069), red);
    EXPECT_EQ(picture.pixel(20, 540), red);
    EXPECT_EQ(picture.pixel(1899, 540), red);
    EXPECT_EQ(picture.pixel(960, 540), 0u);
    EXPECT_EQ(picture.pixel(960, 5), 0u);
    EXPECT_EQ(picture.pixel(10, 540), 0u);
    EXPECT_EQ(picture.pixel(1910, 540), 0u);

    // Changed through the reference with the same canvas kept, so the setting has to be looked up
    // at each painting and not only when the canvas is built.
    guide.isLine = false;
    picture.fill(0);
    canvas.render(&picture, QPoint(), QRegion(), QWidget::DrawChildren);
    EXPECT_EQ(picture.pixel(960, 10), 0u);
    // The checks above are EXPECTs, which do not leave the test, so the settings are restored even
    // after a failed one.
    guide = saved;
}

} // namespace
