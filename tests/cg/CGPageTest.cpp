// The CG page: layer indices and the layer list, selection, drawing onto a
// picture (clipping, stacking, hidden layers), its frame clock, its canvas and
// the page object it writes.
#include "cg/ZVCG.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZVCGWord.h"
#include "cg/ZVCartoon.h"
#include "tests/support/CgTestEnvironment.h"
#include "ui/cg/ZVCGItemWindow.h"
#include "ui/cg/ZVCGShowWidget.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

ZVCGLayerParam Text(const QString& text, const QColor& colour = Qt::white)
{
    ZVCGLayerParam param;
    param.text = text;
    param.colour = colour;
    return param;
}

// Describes a text layer for AddLayerFromJson and PasteLayer, with the name used as its text.
// Despite the key's name, "hide" set to true goes with a layer that is drawn: the cropping test
// renders such a layer without calling ShowLayer.
QJsonObject TextEnvelope(const QString& name, int index, int x = 0, int y = 0)
{
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", name}, {"Layer_Index", index}, {"type", 2}, {"x", x}, {"y", y},
                                {"hide", true}}},
        {"AdvancedSet", QJsonObject{{"colour", "#ffff00"}, {"zt", "宋体"}, {"bondsize", 48}, {"alignment", 132},
                                    {"Word", name}, {"direction", true}}},
        {"CartoonArray", QJsonArray()}};
}

// An opaque, evenly coloured picture, so whatever a layer draws stands out against it. The base
// and current rectangles both cover the full 1920 by 1080 pixels.
ZVCGLayerPicture Target(const QColor& fill = QColor(10, 20, 60))
{
    ZVCGLayerPicture target;
    target.image = QImage(1920, 1080, QImage::Format_ARGB32);
    target.image.fill(fill);
    target.baseRect = QRectF(0, 0, 1920, 1080);
    target.curRect = target.baseRect;
    return target;
}

// Gives the layer indices in list order, which is the drawing order from bottom to top and need
// not be ascending.
std::vector<int> Indices(const ZVCG& page)
{
    std::vector<int> indices;
    for (ZVCGSubItem* layer : page.GetItems())
        indices.push_back(layer->GetLayerIndex());
    return indices;
}

class CGPage : public ::testing::Test {
protected:
    // Some tests change the frame rate or the picture size in the shared settings object, so each
    // test begins with a reset.
    void SetUp() override { zvtest::ResetCgStore(); }
};

// The next index is one above the highest ever used on the page. Deleting layers does not lower
// it, so an index held elsewhere cannot come to mean a different layer.
TEST_F(CGPage, LayerIndicesNeverGoBack)
{
    ZVCG page(1, "page");
    EXPECT_EQ(page.AddLayer(2, Text("a"))->GetLayerIndex(), 1);
    EXPECT_EQ(page.AddLayer(2, Text("b"))->GetLayerIndex(), 2);
    EXPECT_EQ(page.AddLayer(2, Text("c"))->GetLayerIndex(), 3);
    page.DeleteLayer(3);
    EXPECT_EQ(page.AddLayer(2, Text("d"))->GetLayerIndex(), 4);
    // A layer read from an object keeps its own index and pushes the counter forward: after 10 the
    // next new layer gets 11, and 5 to 9 stay unused.
    page.AddLayerFromJson(TextEnvelope("ten", 10));
    EXPECT_EQ(Indices(page), std::vector<int>({1, 2, 4, 10}));
    EXPECT_EQ(page.AddLayer(2, Text("e"))->GetLayerIndex(), 11);

    // An unknown kind gives no layer but still uses up an index.
    EXPECT_EQ(page.AddLayer(9, Text("x")), nullptr);
    // CreateLayer uses up an index on failure just as AddLayer does. The two failed calls take 12
    // and 13, which is why the next layer gets 14.
    EXPECT_EQ(page.CreateLayer(0, Text("x")), nullptr);
    EXPECT_EQ(page.AddLayer(2, Text("f"))->GetLayerIndex(), 14);
    // Emptying the page leaves the counter alone too, so numbering goes on with 15.
    page.RemoveAllLayers();
    EXPECT_TRUE(page.GetItems().isEmpty());
    EXPECT_EQ(page.GetCurrentItem(), nullptr);
    EXPECT_EQ(page.AddLayer(2, Text("g"))->GetLayerIndex(), 15);
}

TEST_F(CGPage, FactoryNamesAndFillsATextLayer)
{
    ZVCG page(1, "page");
    // The cast checks the class the factory chose for kind 2 as well as the fact that a layer came
    // back.
    auto* layer = qobject_cast<ZVCGWord*>(page.AddLayer(2, Text("比分 2:1", QColor(255, 0, 0, 100))));
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(layer->GetType(), 2);
    EXPECT_EQ(layer->GetLayerName(), "文字_1");
    EXPECT_EQ(layer->GetText(), "比分 2:1");
    // The transparency of the requested colour is dropped: alpha 100 goes in and 255 comes out.
    EXPECT_EQ(layer->GetColor(), QColor(255, 0, 0, 255));
    EXPECT_EQ(page.GetCurrentItem(), layer);
    EXPECT_TRUE(layer->IsSelected());
    EXPECT_EQ(page.GetLayerName(1), "文字_1");
    // An index without a layer gives an empty name, not an error.
    EXPECT_EQ(page.GetLayerName(5), "");
    page.RenameLayer(1, "Score");
    EXPECT_EQ(page.GetLayerName(1), "Score");
}

TEST_F(CGPage, PastedLayerTakesTheNextIndexAndASuffixedName)
{
    ZVCG page(1, "page");
    for (int i = 0; i < 3; ++i)
        page.AddLayer(2, Text("x"));
    // The pasted object says index 1, which is already in use. The page assigns 4 instead and
    // appends it to the name, while the position is kept as it was copied.
    ZVCGSubItem* pasted = page.PasteLayer(TextEnvelope("Logo", 1, 30, 40));
    ASSERT_NE(pasted, nullptr);
    EXPECT_EQ(pasted->GetLayerIndex(), 4);
    EXPECT_EQ(pasted->GetLayerName(), "Logo_4");
    EXPECT_EQ(pasted->GetPos(), QPoint(30, 40));
    EXPECT_EQ(page.GetCurrentItem(), pasted);
    EXPECT_EQ(page.PasteLayer(QJsonObject{{"BaseSet", QJsonObject{{"type", 12}}}}), nullptr);
}

TEST_F(CGPage, DeletingTheCurrentLayerSelectsTheOneThatTookItsPlace)
{
    struct Case {
        int layers;
        int current;
        int deleted;
        int currentAfter; // 0: none
    };
    const Case cases[] = {
        {3, 2, 2, 3},  // from the middle: the next one
        {3, 3, 3, 2},  // the last one: the new last one
        {1, 1, 1, 0},  // the only one: nothing
        {3, 1, 3, 1},  // another layer: the current one stays
        {3, 2, -1, 3}, // -1 means the current layer
        {3, 2, 7, 2},  // no such layer: nothing changes
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.layers << " layers, current " << c.current << ", delete " << c.deleted);
        ZVCG page(1, "page");
        for (int i = 0; i < c.layers; ++i)
            page.AddLayer(2, Text("x"));
        // Adding a layer makes it the current one, so the starting selection has to be set
        // explicitly. On a new page the layers are numbered from 1, which lets the table name them
        // by index.
        page.SelectItemByIndex(c.current);
        page.DeleteLayer(c.deleted);
        ZVCGSubItem* current = page.GetCurrentItem();
        // Layer indices start at 1, so 0 is free to mean that no layer is current.
        EXPECT_EQ(current ? current->GetLayerIndex() : 0, c.currentAfter);
        if (current) {
            // The current layer and its own selected flag are separate pieces of state; a deletion
            // has to move both.
            EXPECT_TRUE(current->IsSelected());
        }
    }
}

TEST_F(CGPage, SelectionKeepsOneLayerSelected)
{
    ZVCG page(1, "page");
    ZVCGSubItem* a = page.AddLayer(2, Text("a"));
    ZVCGSubItem* b = page.AddLayer(2, Text("b"));
    // Adding b took the selection away from a.
    EXPECT_FALSE(a->IsSelected());
    EXPECT_EQ(page.SelectItemByIndex(1), a);
    EXPECT_TRUE(a->IsSelected());
    EXPECT_FALSE(b->IsSelected());
    // -1 returns the current layer and leaves the selection as it is.
    EXPECT_EQ(page.SelectItemByIndex(-1), a);
    // An unknown index does not keep the old selection: it returns null and deselects the layer
    // that was current.
    EXPECT_EQ(page.SelectItemByIndex(42), nullptr);
    EXPECT_FALSE(a->IsSelected());
    page.SelectItemByIndex(2);
    page.ClearSelection();
    EXPECT_EQ(page.GetCurrentItem(), nullptr);
    EXPECT_FALSE(b->IsSelected());
}

TEST_F(CGPage, EmptyPageLeavesThePictureAsItWas)
{
    ZVCG page(1, "page");
    const ZVCGLayerPicture target = Target();
    // QImage shares its pixels between copies, so a deep copy is taken to have a reference that
    // drawing cannot reach.
    const QImage before = target.image.copy();
    const ZVCGLayerPicture drawn = page.RenderAt(1000, target);
    EXPECT_EQ(drawn.image, before);
    EXPECT_EQ(drawn.baseRect, target.baseRect);
}

TEST_F(CGPage, LayerReachingPastTheEdgeIsCroppedToTheVisiblePart)
{
    ZVCG page(1, "page");
    page.AddLayerFromJson(TextEnvelope("Crop me", 1, -50, 300));
    // Layers have no windows until the canvas exists, and the reference picture below is taken
    // from the layer's window.
    page.CreateCanvas();
    auto* window = qobject_cast<ZVCGItemWindow*>(page.GetLayerWindow(1));
    ASSERT_NE(window, nullptr);
    const QImage picture = window->CopyImage();
    // The layer starts 50 pixels left of the picture. A width above 100 guarantees that a part of
    // it remains visible and that the comparison means something.
    ASSERT_GT(picture.width(), 100);

    const ZVCGLayerPicture target = Target();
    const QImage drawn = page.RenderAt(0, target).image;
    // QPainter's own clipping of the whole picture drawn at (-50, 300) is the
    // expected result: the right-hand part, starting at x 0.
    QImage expected = target.image.copy();
    {
        // The inner block ends the painter before the image is compared.
        QPainter painter(&expected);
        painter.drawImage(QPoint(-50, 300), picture);
    }
    EXPECT_EQ(drawn, expected);
    // Rules out that the two images above are equal merely because nothing was drawn on either.
    EXPECT_NE(drawn, target.image);
    EXPECT_EQ(target.image.pixel(0, 300), QColor(10, 20, 60).rgb()); // the caller's picture stays
}

TEST_F(CGPage, HiddenAndOffPictureLayersAreNotDrawn)
{
    ZVCG page(1, "page");
    // Three reasons for not being drawn: layer 1 is switched off below, layer 2 starts at x 1930,
    // beyond the width of 1920, and layer 3 stands 400 pixels above the top edge, which is more
    // than its height.
    page.AddLayerFromJson(TextEnvelope("hidden", 1, 100, 100));
    page.AddLayerFromJson(TextEnvelope("outside", 2, 1930, 100));
    page.AddLayerFromJson(TextEnvelope("above", 3, 100, -400));
    page.CreateCanvas();
    page.ShowLayer(1, false);
    const ZVCGLayerPicture target = Target();
    EXPECT_EQ(page.RenderAt(0, target).image, target.image);

    // Switching layer 1 back on changes the picture, so it was the switch that kept it out before
    // and not an empty layer.
    page.ShowLayer(1, true);
    EXPECT_NE(page.RenderAt(0, target).image, target.image);
}

// Colour of the top layer where two layers of solid blocks overlap.
QRgb OverlapColour(ZVCG& page)
{
    const QImage drawn = page.RenderAt(0, Target()).image;
    // Layer images have their own coordinates, so a pixel at (x, y) is found at (200 + x, 200 + y)
    // in the drawn picture. Both layers hold the same text and differ in colour only, so the
    // bounds of the first serve for both.
    const QImage first = page.FindLayer(1)->GetImage();
    // A pixel fully covered in both layers (both stand at (200, 200)).
    for (int y = 0; y < first.height(); ++y)
        for (int x = 0; x < first.width(); ++x)
            if (qAlpha(first.pixel(x, y)) == 255 && qAlpha(page.FindLayer(2)->GetImage().pixel(x, y)) == 255)
                return drawn.pixel(200 + x, 200 + y);
    // Reached when no pixel is opaque in both layers. 0 has alpha 0 and so cannot equal the opaque
    // qRgb values the caller expects; the test then fails instead of passing by accident.
    return 0;
}

TEST_F(CGPage, LaterLayersCoverEarlierOnesAndMoveLayerRestacks)
{
    ZVCG page(1, "page");
    for (const char* colour : {"#ff0000", "#00ff00"}) {
        // Solid block characters give large opaque areas, which the overlap search needs. The
        // index follows the number of layers already present, giving 1 and 2.
        QJsonObject layer = TextEnvelope("■■■■", page.GetItems().size() + 1, 200, 200);
        QJsonObject advanced = layer.value("AdvancedSet").toObject();
        advanced.insert("colour", colour);
        layer.insert("AdvancedSet", advanced);
        page.AddLayerFromJson(layer);
    }
    page.CreateCanvas();
    QWidget* canvas = page.GetCanvas();
    // Qt keeps sibling widgets in stacking order within children(), with the topmost last, so a
    // larger position means nearer to the front. The test compares it with the drawing order,
    // because MoveLayer has to keep the two in step.
    const auto stackPosition = [&](int layerIndex) { return canvas->children().indexOf(page.GetLayerWindow(layerIndex)); };

    EXPECT_EQ(OverlapColour(page), qRgb(0, 255, 0));
    EXPECT_LT(stackPosition(1), stackPosition(2));

    page.MoveLayer(2, 1); // green goes just below red
    // The layers change places but keep their indices; only the list order tells which one is on
    // top.
    EXPECT_EQ(Indices(page), std::vector<int>({2, 1}));
    EXPECT_EQ(OverlapColour(page), qRgb(255, 0, 0));
    EXPECT_LT(stackPosition(2), stackPosition(1));

    page.MoveLayer(2, -1); // and back on top
    EXPECT_EQ(Indices(page), std::vector<int>({1, 2}));
    EXPECT_EQ(OverlapColour(page), qRgb(0, 255, 0));
    EXPECT_LT(stackPosition(1), stackPosition(2));

    page.MoveLayer(5, 1); // no such layer
    EXPECT_EQ(Indices(page), std::vector<int>({1, 2}));
}

TEST_F(CGPage, ClockAdvancesOneFrameIntervalPerDrawnFrame)
{
    struct Case {
        int frameRate;
        quint64 afterTenFrames;
    };
    // The interval is a whole number of milliseconds: 1000 / 30 gives 33, so ten frames make 330
    // and not 333. A rate of 0 runs at 40 ms, the same as 25.
    const Case cases[] = {{25, 400}, {30, 330}, {50, 200}, {0, 400}};
    for (const Case& c : cases) {
        ZVCGGlobalSetting::GetInstance()->SetFrameRate(c.frameRate);
        ZVCG page(1, "page");
        page.AddLayer(2, Text("x"));
        page.StartPlay(true);
        EXPECT_EQ(page.GetPlayTime(), 0u);
        ZVCGLayerPicture target = Target();
        // Each result is the input of the next call. The clock advances through Render itself,
        // without real time passing.
        for (int i = 0; i < 10; ++i)
            target = page.Render(target);
        EXPECT_EQ(page.GetPlayTime(), c.afterTenFrames) << c.frameRate << " fps";
    }
}

TEST_F(CGPage, PreviewSwitchesOnOneAnimationOfOneLayer)
{
    ZVCG page(1, "page");
    for (int layer = 0; layer < 2; ++layer) {
        ZVCGSubItem* item = page.AddLayer(2, Text("x"));
        item->AddCartoon();
        item->AddCartoon();
    }
    const auto previewed = [&] {
        QStringList on;
        for (ZVCGSubItem* layer : page.GetItems())
            for (ZVCartoon* cartoon : layer->GetCartoons())
                if (cartoon->IsPreview())
                    on << QString("%1.%2").arg(layer->GetLayerIndex()).arg(cartoon->GetIndex());
        return on;
    };
    // -1 stands for every layer and every animation.
    page.PreviewCartoons(true, -1, -1);
    EXPECT_EQ(previewed(), QStringList({"1.1", "1.2", "2.1", "2.2"}));
    // Asking for one animation also switches off the three that were on, so a narrower request
    // replaces the previous one.
    page.PreviewCartoons(true, 2, 1);
    EXPECT_EQ(previewed(), QStringList({"2.1"}));
    // Switching off with layer 1 named also ends the preview "2.1" of the other layer, so nothing
    // stays on.
    page.PreviewCartoons(false, 1, -1);
    EXPECT_TRUE(previewed().isEmpty());
}

TEST_F(CGPage, PageObjectCarriesAThumbnailOnlyWhenAsked)
{
    // The thumbnail takes its size from the shared settings, so they are set before the page is
    // written.
    ZVCGGlobalSetting::GetInstance()->SetWidth(640);
    ZVCGGlobalSetting::GetInstance()->SetHeight(360);
    ZVCG page(1, "空页");
    const QJsonObject plain = page.ToJson(false);
    EXPECT_EQ(plain.value("CG_Name").toString(), "空页");
    EXPECT_FALSE(plain.contains("CG_TempletImage"));
    EXPECT_TRUE(plain.value("LayerS").isArray());
    EXPECT_TRUE(plain.value("LayerS").toArray().isEmpty());

    const QJsonObject withThumbnail = page.ToJson(true);
    const QImage thumbnail = QImage::fromData(
        QByteArray::fromBase64(withThumbnail.value("CG_TempletImage").toString().toLatin1()), "png");
    ASSERT_EQ(thumbnail.size(), QSize(640, 360));
    // Samples every seventh pixel in both directions. An empty page must give full transparency,
    // not a black background.
    for (int y = 0; y < thumbnail.height(); y += 7)
        for (int x = 0; x < thumbnail.width(); x += 7)
            ASSERT_EQ(qAlpha(thumbnail.pixel(x, y)), 0);

    page.AddLayer(2, Text("标题"));
    const QJsonObject withLayer = page.ToJson(true);
    EXPECT_EQ(withLayer.value("LayerS").toArray().size(), 1);
    // No canvas has been created in this test, so the thumbnail shows the new layer without
    // needing any layer window.
    EXPECT_NE(withLayer.value("CG_TempletImage"), withThumbnail.value("CG_TempletImage"));
    EXPECT_EQ(page.RenderThumbnail().size(), QSize(640, 360));
}

TEST_F(CGPage, CanvasGivesEveryLayerAWindowAndTakesThemBack)
{
    ZVCG page(1, "page");
    page.AddLayerFromJson(TextEnvelope("one", 1, 120, 80));
    page.AddLayerFromJson(TextEnvelope("two", 2, 400, 500));
    EXPECT_EQ(page.GetLayerWindow(1), nullptr);

    page.CreateCanvas();
    // A QPointer turns null when its object is deleted, so these two can be checked after the
    // canvas is gone, where plain pointers would dangle.
    QPointer<QWidget> canvas = page.GetCanvas();
    QPointer<QWidget> first = page.GetLayerWindow(1);
    ASSERT_TRUE(canvas && first && page.GetLayerWindow(2));
    EXPECT_EQ(first->parentWidget(), canvas.data());
    EXPECT_EQ(first->pos(), QPoint(120, 80));
    EXPECT_NE(page.FindLayer(1)->GetCartoonTree(), nullptr);
    // A layer added now gets its window at once.
    ZVCGSubItem* third = page.AddLayer(2, Text("three"));
    EXPECT_NE(third->GetWindow(), nullptr);
    EXPECT_EQ(page.GetCurrentWindow(), third->GetWindow());

    page.DestroyCanvas();
    // Checked without running the event loop: DestroyCanvas has to delete the widgets before it
    // returns, and not merely schedule it.
    EXPECT_TRUE(canvas.isNull());
    EXPECT_TRUE(first.isNull());
    EXPECT_EQ(page.GetLayerWindow(2), nullptr);
    // The animation tree made for the layer goes with the canvas, while the layer itself stays in
    // the page.
    EXPECT_EQ(page.FindLayer(1)->GetCartoonTree(), nullptr);
    EXPECT_EQ(page.GetCanvas(), nullptr);
    page.CreateCanvas(); // and again, for a page put on air a second time
    EXPECT_NE(page.GetLayerWindow(1), nullptr);
}

TEST_F(CGPage, CanvasAndWindowRequestsReachThePageSignals)
{
    // The page index 7 differs from the layer index 1, so a mix-up of the two arguments of the
    // choice signal would show below.
    ZVCG page(7, "page");
    page.AddLayer(2, Text("x"));
    page.CreateCanvas();
    QSignalSpy deletions(&page, &ZVCG::signalDelLayer);
    QSignalSpy choices(&page, &ZVCG::signalChooseItemByIndex);
    QSignalSpy nudges(&page, &ZVCG::signalUpdataXPos);

    // The Delete key on the canvas names no layer and sends -1 for the current one, whereas the
    // window's own request further down carries its layer index.
    QTest::keyClick(page.GetCanvas(), Qt::Key_Delete);
    QTest::keyClick(page.GetCanvas(), Qt::Key_Right);
    auto* window = qobject_cast<ZVCGItemWindow*>(page.GetLayerWindow(1));
    window->slotDel();
    emit window->signalChoose(1);
    EXPECT_EQ(deletions.count(), 1); // the window's request arrives queued
    // The queued request may arrive during the wait or may already have been counted; either is
    // accepted.
    ASSERT_TRUE(deletions.wait(5000) || deletions.count() == 2);
    EXPECT_EQ(deletions.at(0).at(0).toInt(), -1);
    EXPECT_EQ(deletions.at(1).at(0).toInt(), 1);
    ASSERT_EQ(choices.count(), 1);
    EXPECT_EQ(choices.at(0).at(0).toInt(), 7);
    EXPECT_EQ(choices.at(0).at(1).toInt(), 1);
    ASSERT_EQ(nudges.count(), 1);
    // The right arrow key moves by +1 in x.
    EXPECT_EQ(nudges.at(0).at(0).toInt(), 1);
}

TEST_F(CGPage, CopyLayerStoresTheLayerObject)
{
    ZVCG page(1, "page");
    page.AddLayer(2, Text("first"));
    ZVCGSubItem* second = page.AddLayer(2, Text("second"));
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    // Starts from an empty object, so the first comparison cannot be met by an earlier copy.
    store->SetCopyLayer(QJsonObject());
    page.CopyLayer(-1);
    EXPECT_EQ(store->GetCopyLayer(), second->ToLayerJson());
    page.CopyLayer(1);
    EXPECT_EQ(store->GetCopyLayer(), page.FindLayer(1)->ToLayerJson());
    // An index without a layer leaves the stored copy untouched, so a failed copy does not lose
    // the previous one.
    page.CopyLayer(9);
    EXPECT_EQ(store->GetCopyLayer(), page.FindLayer(1)->ToLayerJson());
}

} // namespace
