// The text layer: picture size from the font's own metrics, where the glyphs
// land, their colour and style, vertical text and the text settings in JSON.
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGWord.h"
#include "tests/support/CgTestEnvironment.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QJsonDocument>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// The picture size a text must get, from the font's integer metrics: line
// pitch 1.2 x line height, 1.2 x the lines' pitch high; widest line plus 0.8 x
// the first character's width (+4 below 50 pixels) wide. The rule itself is
// pinned by sizes worked out by hand (PictureSizesWorkedOutByHandFromTheInstalledFont);
// this form lets the other tests cover any text and size.
QSize ExpectedSize(const QFont& font, const QString& shown)
{
    const QFontMetrics metrics(font);
    const int pitch = int(std::trunc(metrics.height() * 1.2));
    const QStringList lines = shown.split('\n');
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const int w8 = int(std::trunc(0.8 * metrics.horizontalAdvance(shown.isEmpty() ? QChar(0) : shown.at(0))));
    const int textHeight = int(lines.size()) * pitch;
    return QSize(widest + w8 + (widest < 50 ? 4 : 0), int(std::trunc(textHeight * 1.2)));
}

// Bounding box of the pixels that carry any coverage.
QRect InkBox(const QImage& image)
{
    QRect box;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                box |= QRect(x, y, 1, 1);
    return box;
}

int InkCount(const QImage& image)
{
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            count += qAlpha(image.pixel(x, y)) > 0 ? 1 : 0;
    return count;
}

void Style(ZVCGWord& layer, const QString& text, int points, int alignment, const QColor& colour)
{
    layer.SetText(text);
    layer.SetFontSize(points);
    layer.SetAlignment(alignment);
    layer.SetColor(colour);
    layer.UpdateImage();
}

class CGTextLayer : public ::testing::Test {
protected:
    void SetUp() override { zvtest::ResetCgStore(); }
};

TEST_F(CGTextLayer, NewLayerShowsTheSampleTextInTheMiddleOfThePicture)
{
    ZVCGWord layer(1);
    EXPECT_EQ(layer.GetType(), 2);
    EXPECT_EQ(layer.GetText(), QString("这是个测试例子！\n泽沃带你看世界！~"));
    EXPECT_EQ(layer.GetAlignment(), 132);
    EXPECT_EQ(layer.GetColor(), QColor(255, 255, 255, 255));
    EXPECT_EQ(layer.GetFont().pointSize(), 12);
    // The Windows family name maps to an installed CJK font.
    EXPECT_TRUE(QFontInfo(layer.GetFont()).family().contains("CJK"));

    const QSize size = ExpectedSize(layer.GetFont(), layer.GetText());
    EXPECT_EQ(layer.GetImage().size(), size);
    EXPECT_EQ(layer.GetSize(), QSizeF(size));
    EXPECT_EQ(layer.GetPos(), QPoint(int((1920 - size.width()) * 0.5f), int((1080 - size.height()) * 0.5f)));
    EXPECT_EQ(layer.GetImage().format(), QImage::Format_ARGB32);
}

TEST_F(CGTextLayer, PictureSizeFollowsTheFontMetrics)
{
    const char* texts[] = {"A", "AB\nC", "WWWWWWWWWWWW", "", "\n\n", "标题 Title\n第二行"};
    for (int points : {9, 12, 40, 72}) {
        for (const char* text : texts) {
            SCOPED_TRACE(QString("%1 pt \"%2\"").arg(points).arg(text).toStdString());
            ZVCGWord layer(1);
            layer.SetFontSize(points);
            layer.SetText(QString::fromUtf8(text));
            layer.UpdateImage();
            EXPECT_EQ(layer.GetImage().size(), ExpectedSize(layer.GetFont(), QString::fromUtf8(text)));
            EXPECT_EQ(layer.GetSize(), QSizeF(layer.GetImage().size()));
        }
    }
}

TEST_F(CGTextLayer, PictureSizesWorkedOutByHandFromTheInstalledFont)
{
    // The default face (the CJK serif the Windows name maps to) at 12 and 40 points, with the
    // metrics it has here: line height 25 and 82 pixels. Line pitch trunc(1.2 x height) = 30 and
    // 98; the picture is trunc(1.2 x lines x pitch) high: 36 or 72, and 117 or 235. It is as wide
    // as the widest line plus trunc(0.8 x the first character's advance), plus 4 when the widest
    // line is under 50 pixels.
    struct Case {
        int points;
        const char* text;
        int lineHeight, widest, first; // what the font says
        int width, height;             // worked out from them
    } const cases[] = {
        {12, "A", 25, 12, 12, 12 + 9 + 4, 36},
        {12, "AB\nC", 25, 23, 12, 23 + 9 + 4, 72},
        {12, "WWWW", 25, 72, 18, 72 + 14, 36},
        {12, "标题", 25, 34, 17, 34 + 13 + 4, 36},
        {12, "i", 25, 6, 6, 6 + 4 + 4, 36},
        {40, "A", 82, 40, 40, 40 + 32 + 4, 117},
        {40, "AB\nC", 82, 77, 40, 77 + 32, 235},
        {40, "WWWW", 82, 236, 59, 236 + 47, 117},
        {40, "标题", 82, 112, 56, 112 + 44, 117},
        {40, "i", 82, 19, 19, 19 + 15 + 4, 117},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(QString("%1 pt \"%2\"").arg(c.points).arg(text).toStdString());
        ZVCGWord layer(1);
        layer.SetFontSize(c.points);
        layer.SetText(text);
        layer.UpdateImage();
        const QFontMetrics metrics(layer.GetFont());
        int widest = 0;
        for (const QString& line : text.split('\n'))
            widest = std::max(widest, metrics.horizontalAdvance(line));
        ASSERT_EQ(metrics.height(), c.lineHeight) << "the installed font is not the one the table was worked for";
        ASSERT_EQ(widest, c.widest) << "the installed font is not the one the table was worked for";
        ASSERT_EQ(metrics.horizontalAdvance(text.at(0)), c.first);
        EXPECT_EQ(layer.GetImage().size(), QSize(c.width, c.height));
    }
}

TEST_F(CGTextLayer, RightMarginGrowsWithTheFirstCharacter)
{
    struct Case {
        int width, w8, margin;
    };
    const Case cases[] = {
        {56, 12, 6}, {29, 40, 0}, {30, 1, 0}, {100, 14, 7}, {100, 15, 9},
        {100, 23, 9}, {100, 24, 11}, {100, 39, 11}, {100, 40, 19}, {300, 90, 19},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVCGWord::RightMargin(c.width, c.w8), c.margin) << c.width << " " << c.w8;
}

TEST_F(CGTextLayer, GlyphsLandInTheAlignedBoxInExactlyTheLayerColour)
{
    struct Case {
        int alignment;
        const char* where;
    };
    const Case cases[] = {{Qt::AlignLeft, "left"}, {Qt::AlignRight, "right"}, {Qt::AlignHCenter, "centre"}};
    const QColor colour(20, 200, 90);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        ZVCGWord layer(1);
        Style(layer, "HHH\nH", 40, c.alignment, colour);
        const QImage picture = layer.GetImage();
        const QFontMetrics metrics(layer.GetFont());
        const int w8 = int(0.8 * metrics.horizontalAdvance('H'));
        const int margin = ZVCGWord::RightMargin(picture.width(), w8);
        const int boxRight = picture.width() - margin; // exclusive
        const int blockHeight = 2 * metrics.height();
        const int blockTop = (picture.height() - blockHeight) / 2;

        const QRect ink = InkBox(picture);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GE(ink.left(), 1);
        EXPECT_LE(ink.right(), boxRight - 1);
        EXPECT_GE(ink.top(), blockTop - 1);
        EXPECT_LE(ink.bottom(), blockTop + blockHeight + 1);
        const int wide = metrics.horizontalAdvance("HHH");
        if (c.alignment == Qt::AlignLeft) {
            EXPECT_LE(ink.left(), 1 + wide / 6);
        } else if (c.alignment == Qt::AlignRight) {
            EXPECT_GE(ink.right(), boxRight - 1 - wide / 6);
        } else {
            EXPECT_LE(std::abs((ink.left() - 1) - (boxRight - 1 - ink.right())), 3);
        }

        // Glyph cores are fully covered and exactly the colour; edge pixels carry
        // partial coverage of the same colour.
        int opaque = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) {
                const QRgb pixel = picture.pixel(x, y);
                if (qAlpha(pixel) == 255) {
                    ++opaque;
                    ASSERT_EQ(pixel, colour.rgb()) << x << "," << y;
                } else if (qAlpha(pixel) >= 64) {
                    ASSERT_LE(std::abs(qGreen(pixel) - 200), 3) << x << "," << y;
                    ASSERT_LE(std::abs(qRed(pixel) - 20), 3) << x << "," << y;
                }
            }
        EXPECT_GT(opaque, InkCount(picture) / 3);
    }
}

TEST_F(CGTextLayer, BoldUnderlineAndItalicChangeTheGlyphs)
{
    ZVCGWord plain(1);
    Style(plain, "Title", 40, Qt::AlignLeft, Qt::white);

    ZVCGWord bold(2);
    bold.SetBold(true);
    Style(bold, "Title", 40, Qt::AlignLeft, Qt::white);
    EXPECT_EQ(bold.GetImage().width(), ExpectedSize(bold.GetFont(), "Title").width());
    EXPECT_GT(InkCount(bold.GetImage()), InkCount(plain.GetImage()) * 11 / 10);

    ZVCGWord underlined(3);
    underlined.SetUnderline(true);
    Style(underlined, "Title", 40, Qt::AlignLeft, Qt::white);
    const QImage picture = underlined.GetImage();
    const int advance = QFontMetrics(underlined.GetFont()).horizontalAdvance("Title");
    int longestRun = 0;
    for (int y = picture.height() / 2; y < picture.height(); ++y) {
        int run = 0;
        for (int x = 0; x < picture.width(); ++x) {
            run = qAlpha(picture.pixel(x, y)) == 255 ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
    }
    EXPECT_GE(longestRun, advance * 9 / 10);

    ZVCGWord italic(4);
    italic.SetItalic(true);
    Style(italic, "Title", 40, Qt::AlignLeft, Qt::white);
    EXPECT_EQ(italic.GetFont().style(), QFont::StyleItalic);
    EXPECT_NE(italic.GetImage(), plain.GetImage());
}

TEST_F(CGTextLayer, VerticalTextTurnsLinesIntoColumns)
{
    struct Case {
        const char* text;
        const char* vertical;
    };
    const Case cases[] = {
        {"AB\nC", "AC\nB "}, {"", ""}, {"ABC", "A\nB\nC"}, {"A\n\nBC", "A B\n  C"}, {"标题\n副", "标副\n题 "},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZVCGWord::VerticalText(QString::fromUtf8(c.text)), QString::fromUtf8(c.vertical)) << c.text;

    ZVCGWord layer(1);
    layer.SetText("竖排");
    layer.SetDirection(false);
    layer.UpdateImage();
    EXPECT_EQ(layer.GetShownText(), QString("竖\n排"));
    EXPECT_EQ(layer.GetImage().size(), ExpectedSize(layer.GetFont(), "竖\n排"));
    const QRect ink = InkBox(layer.GetImage());
    EXPECT_GT(ink.height(), ink.width() * 3 / 2);
}

TEST_F(CGTextLayer, DirectionAndAlignment)
{
    ZVCGWord layer(1);
    layer.SetAlignment(Qt::AlignLeft | Qt::AlignTop);
    layer.SetDirection(false);
    EXPECT_EQ(layer.GetAlignment(), 132);

    // Read from JSON, a vertical text keeps the alignment it was given.
    layer.FromLayerJson(QJsonDocument::fromJson(R"({"AdvancedSet":{"alignment":33,"direction":false}})").object());
    EXPECT_EQ(layer.GetAlignment(), 33);
    EXPECT_FALSE(layer.GetDirection());
}

// A text layer whose font weight can be set to any value, as a font picked in
// an editor can carry.
class WeightedWord : public ZVCGWord {
public:
    using ZVCGWord::ZVCGWord;
    void SetWeight(int weight) { m_font.setWeight(weight); }
};

TEST_F(CGTextLayer, BoldIsWrittenForWeightsAbove57AndReadsBackAs75)
{
    struct Case {
        int weight;
        bool bold;
        int readBack;
    };
    const Case cases[] = {{63, true, 75}, {58, true, 75}, {57, false, 50}, {25, false, 50}, {87, true, 75}};
    for (const Case& c : cases) {
        WeightedWord layer(1);
        layer.SetWeight(c.weight);
        const QJsonObject written = layer.ToAdvancedJson();
        EXPECT_EQ(written.value("jc").toBool(), c.bold) << c.weight;
        ZVCGWord back(2);
        back.FromAdvancedJson(written);
        EXPECT_EQ(back.GetFont().weight(), c.readBack) << c.weight;
    }
}

TEST_F(CGTextLayer, NewLayerWritesItsTextSettings)
{
    ZVCGWord layer(1);
    const QJsonObject advanced = layer.ToAdvancedJson();
    EXPECT_EQ(advanced.value("colour").toString(), "#ffffff");
    EXPECT_EQ(advanced.value("zt").toString(), "宋体");
    EXPECT_FALSE(advanced.value("jc").toBool());
    EXPECT_FALSE(advanced.value("xt").toBool());
    EXPECT_FALSE(advanced.value("changeworld").toBool());
    EXPECT_EQ(advanced.value("bondsize").toInt(), 12);
    EXPECT_EQ(advanced.value("alignment").toInt(), 132);
    EXPECT_EQ(advanced.value("Word").toString(), layer.GetText());
    EXPECT_TRUE(advanced.value("direction").toBool());
}

TEST_F(CGTextLayer, TextCacheReportsChangesOnce)
{
    ZVCGWord layer(1);
    QString cache;
    EXPECT_TRUE(layer.GetTextIfChanged(cache));
    EXPECT_EQ(cache, layer.GetText());
    EXPECT_FALSE(layer.GetTextIfChanged(cache));
    layer.SetText("new");
    EXPECT_TRUE(layer.GetTextIfChanged(cache));
    EXPECT_EQ(cache, "new");
}

} // namespace
