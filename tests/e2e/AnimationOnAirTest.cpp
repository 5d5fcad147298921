// Animations chosen in a layer's settings panel, on air end to end. A page is edited as an
// operator does it: its two picture layers hold a still animation, and in each layer's settings
// panel a fly-in is picked from the effect list (a green box "向右飞入", a red box "向下飞入") and
// the green box's duration is typed and committed with Return. The page, written out the way
// the page window sends it, goes to the programme bus; its overlay builds its own layers and
// panels from it and moves the boxes on every programme picture. The recording is decoded with
// ffmpeg: before the page the channel is alone; then the green box enters from the left edge and
// slides right along its row, the red box drops in from the top edge along its column, each for
// as many pictures as its duration lasts, and both then stay at their places.
#include "tests/e2e/OnAirProgramme.h"

#include "cg/CGBinaryJson.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZVCartoon.h"
#include "cg/ZvCGProcessFilter.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "ui/cg/ZVCartoonSetWidget.h"
#include "ui/cg/ZVTreeWidget.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QJsonArray>
#include <QLineEdit>
#include <QTest>
#include <QTreeWidgetItem>
#include <QUuid>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

using zvtest::WaitFor;

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;
constexpr int kFps = 25;
constexpr int kWaitMs = 60000;
// Where the boxes stand once their animations are over (120 x 80 each, apart from each other
// and from every path the other one takes).
const QRect kGreenBox(400, 220, 120, 80);
const QRect kRedBox(100, 140, 120, 80);

bool Green(QRgb p) { return qGreen(p) > 150 && qRed(p) < 100 && qBlue(p) < 100; }
bool Red(QRgb p) { return qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100; }

// A picture layer (kind 1) showing a solid PNG at `box`, with one still animation lasting
// `seconds`.
QJsonObject PictureLayer(int index, const QRect& box, const QColor& colour, const QString& seconds)
{
    QImage picture(box.size(), QImage::Format_RGB32);
    picture.fill(colour);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    const QJsonObject still{{"cartoonindex", "1"}, {"duration", seconds}, {"delaytime", "0"}, {"repeat", "1"},
                            {"effecttype", "0"}, {"effectargs", QJsonObject()}, {"preview", false},
                            {"isdetach", false}};
    return QJsonObject{
        {"BaseSet", QJsonObject{{"Layer_Name", QStringLiteral("box%1").arg(index)}, {"Layer_Index", index},
                                {"type", 1}, {"x", box.x()}, {"y", box.y()}, {"width", box.width()},
                                {"height", box.height()}, {"hide", true}}},
        {"AdvancedSet",
         QJsonObject{{"framerate", 0},
                     {"ImageArray", QJsonArray{QJsonObject{{"imageindex", 0}, {"imagepath", "box.png"},
                                                           {"imageformat", "PNG"},
                                                           {"imagedata", QString::fromLatin1(png.constData(), png.size())}}}}}},
        {"CartoonArray", QJsonArray{still}}};
}

// The part of the picture in one colour, scanned along a row (the left and right ends) or a
// column (the top and bottom ends); an empty span when the colour is not on that line.
struct Span {
    int first = -1;
    int last = -1;
    bool Empty() const { return first < 0; }
};

Span LineSpan(const QImage& picture, Qt::Orientation along, int at, bool (*is)(QRgb))
{
    Span span;
    const int length = along == Qt::Horizontal ? picture.width() : picture.height();
    for (int i = 0; i < length; ++i)
        if (is(along == Qt::Horizontal ? picture.pixel(i, at) : picture.pixel(at, i))) {
            span.last = i;
            if (span.first < 0)
                span.first = i;
        }
    return span;
}

Span RowSpan(const QImage& picture, int y, bool (*is)(QRgb))
{
    return LineSpan(picture, Qt::Horizontal, y, is);
}

Span ColumnSpan(const QImage& picture, int x, bool (*is)(QRgb))
{
    return LineSpan(picture, Qt::Vertical, x, is);
}

// The settings panel of a layer's only animation, with the effect picked from its list.
ZVCartoonSetWidget* PickEffect(ZVCGSubItem* layer, const QString& effect)
{
    const QList<ZVCartoon*> cartoons = layer->GetCartoons();
    if (cartoons.size() != 1 || !cartoons[0]->GetSetWidget())
        return nullptr;
    ZVCartoonSetWidget* panel = cartoons[0]->GetSetWidget();
    auto* list = panel->findChild<QComboBox*>(QStringLiteral("m_uiEffect"));
    if (!list || list->currentText() != QStringLiteral("静止") || list->findText(effect) < 0)
        return nullptr;
    list->setCurrentIndex(list->findText(effect));
    return panel;
}

} // namespace

TEST(AnimationOnAirTest, FlyInsChosenInThePanelsMoveTheLayersOnTheRecordedProgramme)
{
    zvtest::TempFolder recordings(QStringLiteral("zv-fly-in"));
    zve2e::OnAirProgramme onAir(kWidth, kHeight, kFps);
    const QString blue = onAir.SolidFile(QStringLiteral("blue.mp4"), QColor(30, 30, 220), 16);
    onAir.Build({blue}).StartRecording(recordings.Path());
    onAir.Start();
    ASSERT_TRUE(onAir.WaitForPictures(50));

    // The page as the editor holds it: with its canvas, each layer has an item window and so
    // its animation panels. The green box's animation lasts 4 s until its duration is typed.
    ZVCG editor(1, QStringLiteral("fly-in"));
    editor.AddLayerFromJson(PictureLayer(1, kGreenBox, QColor(20, 220, 20), QStringLiteral("4")));
    editor.AddLayerFromJson(PictureLayer(2, kRedBox, QColor(220, 20, 20), QStringLiteral("2")));
    editor.CreateCanvas();
    ASSERT_EQ(editor.GetItems().size(), 2);
    ZVCartoonSetWidget* greenPanel = PickEffect(editor.FindLayer(1), QStringLiteral("向右飞入"));
    ZVCartoonSetWidget* redPanel = PickEffect(editor.FindLayer(2), QStringLiteral("向下飞入"));
    ASSERT_NE(greenPanel, nullptr);
    ASSERT_NE(redPanel, nullptr);

    // The green box's duration typed into its field and committed with Return (the tree is
    // shown so that the field can hold the keyboard focus).
    ZVTreeWidget* tree = editor.FindLayer(1)->GetCartoonTree();
    ASSERT_NE(tree, nullptr);
    editor.FindLayer(1)->GetCartoons()[0]->GetTreeItem()->setExpanded(true);
    tree->show();
    QApplication::setActiveWindow(tree);
    ASSERT_TRUE(QTest::qWaitForWindowActive(tree));
    auto* duration = greenPanel->findChild<QLineEdit*>(QStringLiteral("m_uiDuration"));
    ASSERT_NE(duration, nullptr);
    duration->setFocus();
    ASSERT_TRUE(duration->hasFocus());
    duration->selectAll();
    QTest::keyClicks(duration, QStringLiteral("2"));
    QTest::keyClick(duration, Qt::Key_Return);
    ASSERT_FLOAT_EQ(editor.FindLayer(1)->GetCartoons()[0]->GetDuration(), 2.0f);
    tree->hide();

    auto* overlay = dynamic_cast<ZvCGProcessFilter*>(ZvTotalFilterMap::GetInstance()->GetFilter("PGM-CG", 0));
    ASSERT_NE(overlay, nullptr);
    const QUuid id = QUuid::createUuid();
    emit EventManager::instance()->inputPGMCGSend(CGBinaryJsonFromObject(editor.ToJson(true)), id);
    ASSERT_TRUE(WaitFor([&] { return overlay->GetPages().size() == 1; }, kWaitMs));
    ASSERT_TRUE(onAir.WaitForPictures(onAir.Pictures() + 100));
    const QStringList files = onAir.EndRecording();
    ASSERT_EQ(files.size(), 1);

    const QVector<QImage> frames = zvtest::MediaDecoder::VideoFrames(files.front(), 100000);
    ASSERT_GT(frames.size(), 120);
    // Each box is followed along the line it travels: the green one along the middle row of its
    // place, the red one along the middle column of its place.
    const int greenRow = kGreenBox.center().y();
    const int redColumn = kRedBox.center().x();
    std::vector<Span> green, red;
    for (const QImage& frame : frames) {
        ASSERT_EQ(frame.size(), QSize(kWidth, kHeight));
        green.push_back(RowSpan(frame, greenRow, Green));
        red.push_back(ColumnSpan(frame, redColumn, Red));
    }
    const auto firstShown = [](const std::vector<Span>& spans) {
        size_t i = 0;
        while (i < spans.size() && spans[i].Empty())
            ++i;
        return i;
    };
    const size_t start = firstShown(green);
    const size_t redStart = firstShown(red);
    ASSERT_LT(start, frames.size()) << "the green box never reached the programme";
    ASSERT_LT(redStart, frames.size()) << "the red box never reached the programme";
    ASSERT_GE(start, 20u) << "pictures before the page";

    // Entering: only a strip at the edge the effect names is on the first picture of the page
    // (the box stands just beyond the edge when the page's clock starts and moves one frame's
    // share: 520 px in 2 s for the green box, 220 px for the red one, whose first strip of 4 px
    // may be lost in the coding).
    EXPECT_EQ(green[start].first, 0);
    EXPECT_LE(green[start].last, 30);
    EXPECT_GE(redStart, start);
    EXPECT_LE(redStart, start + 2);
    EXPECT_EQ(red[redStart].first, 0);
    EXPECT_LE(red[redStart].last, 15);

    // Two pictures ten frames apart in the move: the green box keeps its row and is 104 px
    // further right; the red box keeps its column and is 44 px further down. The boxes keep
    // their size while fully inside the picture.
    const size_t a = start + 20;
    const size_t b = a + 10;
    const QImage& early = frames[a];
    const QImage& later = frames[b];
    const Span greenEarly = RowSpan(early, greenRow, Green);
    const Span greenLater = RowSpan(later, greenRow, Green);
    ASSERT_FALSE(greenEarly.Empty());
    ASSERT_FALSE(greenLater.Empty());
    EXPECT_NEAR(greenLater.first - greenEarly.first, 104, 12);
    EXPECT_NEAR(greenEarly.last - greenEarly.first + 1, kGreenBox.width(), 3);
    EXPECT_NEAR(greenLater.last - greenLater.first + 1, kGreenBox.width(), 3);
    const int greenMiddle = (greenEarly.first + greenEarly.last) / 2;
    const Span greenColumn = ColumnSpan(early, greenMiddle, Green);
    EXPECT_NEAR(greenColumn.first, kGreenBox.top(), 2) << "the green box keeps its row";
    EXPECT_NEAR(greenColumn.last, kGreenBox.bottom(), 2);
    const Span redEarly = ColumnSpan(early, redColumn, Red);
    const Span redLater = ColumnSpan(later, redColumn, Red);
    ASSERT_FALSE(redEarly.Empty());
    ASSERT_FALSE(redLater.Empty());
    EXPECT_NEAR(redLater.first - redEarly.first, 44, 6);
    EXPECT_NEAR(redEarly.last - redEarly.first + 1, kRedBox.height(), 3);
    const Span redRow = RowSpan(early, (redEarly.first + redEarly.last) / 2, Red);
    EXPECT_NEAR(redRow.first, kRedBox.left(), 2) << "the red box keeps its column";
    EXPECT_NEAR(redRow.last, kRedBox.right(), 2);

    // The whole move: never backwards, and it ends at the box's place after 50 pictures (2 s),
    // give or take a picture the encoder may have dropped.
    const auto settled = [](const std::vector<Span>& spans, size_t from, int at, bool byLast) {
        for (size_t i = from; i < spans.size(); ++i)
            if (std::abs((byLast ? spans[i].last : spans[i].first) - at) <= 2)
                return i;
        return spans.size();
    };
    const size_t greenEnd = settled(green, start, kGreenBox.left(), false);
    const size_t redEnd = settled(red, start, kRedBox.bottom(), true);
    EXPECT_NEAR(double(greenEnd - start), 49.0, 2.0);
    EXPECT_NEAR(double(redEnd - start), 49.0, 2.0);
    for (size_t i = start + 1; i < size_t(frames.size()); ++i) {
        EXPECT_GE(green[i].last, green[i - 1].last - 2) << "picture " << i;
        EXPECT_GE(red[i].last, red[i - 1].last - 2) << "picture " << i;
    }
    // And then both stand still at their places to the end of the recording.
    for (size_t i = std::max(greenEnd, redEnd); i < size_t(frames.size()); ++i) {
        EXPECT_NEAR(green[i].first, kGreenBox.left(), 2) << "picture " << i;
        EXPECT_NEAR(green[i].last, kGreenBox.right(), 2) << "picture " << i;
        EXPECT_NEAR(red[i].first, kRedBox.top(), 2) << "picture " << i;
        EXPECT_NEAR(red[i].last, kRedBox.bottom(), 2) << "picture " << i;
    }
}
