// The screenshot tool under a private Xvfb: it photographs every window of its catalogue, and
// the main window's picture is a real one, with Chinese labels drawn in real glyphs (two labels
// that share their first two characters share those pixels and differ in the rest; missing-glyph
// boxes would make them alike).
#include "tests/support/ChildProcess.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/XvfbServer.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSet>

#include <gtest/gtest.h>

using namespace zvtest;

namespace {

QString Tool()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/zv_screenshots");
}

// The object boxes the tool reports: "object <name> <x> <y> <w> <h>".
QMap<QString, QRect> Boxes(const QByteArray& out)
{
    QMap<QString, QRect> boxes;
    for (const QByteArray& line : out.split('\n')) {
        const QList<QByteArray> f = line.split(' ');
        if (f.size() == 6 && f[0] == "object")
            boxes.insert(QString::fromLatin1(f[1]), QRect(f[2].toInt(), f[3].toInt(), f[4].toInt(), f[5].toInt()));
    }
    return boxes;
}

int DistinctColours(const QImage& image)
{
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 2) {
        for (int x = 0; x < image.width(); x += 2)
            colours.insert(image.pixel(x, y));
    }
    return colours.size();
}

// The text's pixels of a label: those that differ clearly from its most common colour (by more
// than `contrast`, summed over red, green and blue).
QImage Ink(const QImage& crop, int contrast = 90)
{
    QMap<QRgb, int> counts;
    for (int y = 0; y < crop.height(); ++y) {
        for (int x = 0; x < crop.width(); ++x)
            ++counts[crop.pixel(x, y)];
    }
    QRgb background = 0;
    int most = -1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            background = it.key();
        }
    }
    QImage ink(crop.size(), QImage::Format_Mono);
    ink.fill(0);
    for (int y = 0; y < crop.height(); ++y) {
        for (int x = 0; x < crop.width(); ++x) {
            const QRgb p = crop.pixel(x, y);
            const int d = qAbs(qRed(p) - qRed(background)) + qAbs(qGreen(p) - qGreen(background))
                          + qAbs(qBlue(p) - qBlue(background));
            ink.setPixel(x, y, d > contrast ? 1 : 0);
        }
    }
    return ink;
}

int InkPixels(const QImage& ink, int fromX, int toX)
{
    int n = 0;
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = fromX; x < toX; ++x)
            n += ink.pixelIndex(x, y);
    }
    return n;
}

QRect InkBounds(const QImage& ink)
{
    QRect bounds;
    for (int y = 0; y < ink.height(); ++y) {
        for (int x = 0; x < ink.width(); ++x) {
            if (ink.pixelIndex(x, y))
                bounds |= QRect(x, y, 1, 1);
        }
    }
    return bounds;
}

// The texts the tool reports after each picture it wrote: "wrote <file>", then
// "text <x> <y> <w> <h> <text>" for each shown label and button of that window.
struct ShownText {
    QRect box;
    QString text;
};
QMap<QString, QList<ShownText>> TextsByPicture(const QByteArray& out)
{
    QMap<QString, QList<ShownText>> texts;
    QString picture;
    for (const QByteArray& raw : out.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line.startsWith(QLatin1String("wrote "))) {
            picture = QFileInfo(line.mid(6)).completeBaseName();
            texts[picture];
            continue;
        }
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() >= 6 && f[0] == QLatin1String("text") && !picture.isEmpty())
            texts[picture].append({QRect(f[1].toInt(), f[2].toInt(), f[3].toInt(), f[4].toInt()),
                                   QStringList(f.mid(5)).join(QLatin1Char(' '))});
    }
    return texts;
}

} // namespace

TEST(ScreenshotTest, MainWindowPictureShowsChineseLabelsInRealGlyphs)
{
    ASSERT_TRUE(QFileInfo::exists(Tool())) << "build zv_screenshots";
    XvfbServer x;
    x.Start();
    TempFolder out;
    const ToolResult r = ToolProcess::RunChecked(
        Tool(), {QStringLiteral("--out"), out.Path(), QStringLiteral("--report"), QStringLiteral("label,label_2,label_4,label_12"),
                 QStringLiteral("main_window")},
        60000, x.ClientEnvironment());

    const QImage shot(out.FilePath(QStringLiteral("main_window.png")));
    ASSERT_EQ(shot.size(), QSize(1911, 1040)) << r.err.toStdString();
    EXPECT_GT(DistinctColours(shot), 100) << "a blank picture";
    EXPECT_EQ(shot.pixelColor(shot.width() / 2, 3), QColor(83, 83, 83)) << "the top bar";

    const QMap<QString, QRect> boxes = Boxes(r.out);
    ASSERT_EQ(boxes.size(), 4) << r.out.toStdString();
    QMap<QString, QImage> inks;
    for (auto it = boxes.cbegin(); it != boxes.cend(); ++it) {
        const QImage ink = Ink(shot.copy(it.value()));
        const QRect bounds = InkBounds(ink);
        EXPECT_GT(InkPixels(ink, 0, ink.width()), 60) << it.key().toStdString();
        // Four characters (seven letters) of a 12 pt face are well over 40 pixels wide.
        EXPECT_GT(bounds.width(), 40) << it.key().toStdString();
        EXPECT_GT(bounds.height(), 10) << it.key().toStdString();
        inks.insert(it.key(), ink);
    }
    // "视频直播" and "视频录制" share their first two characters, "视频录制" and "音频录制" their
    // last three.
    const QImage live = inks.value(QStringLiteral("label")), video = inks.value(QStringLiteral("label_2")),
                 audio = inks.value(QStringLiteral("label_4"));
    ASSERT_EQ(live.size(), video.size());
    ASSERT_EQ(video.size(), audio.size());
    const QRect text = InkBounds(live) | InkBounds(video);
    const int half = text.left() + text.width() / 2;
    const int quarter = text.left() + text.width() / 4;
    EXPECT_EQ(live.copy(0, 0, half - 1, live.height()), video.copy(0, 0, half - 1, video.height()));
    EXPECT_NE(live.copy(half + 1, 0, live.width() - half - 1, live.height()),
              video.copy(half + 1, 0, video.width() - half - 1, video.height()));
    EXPECT_EQ(video.copy(quarter + 1, 0, video.width() - quarter - 1, video.height()),
              audio.copy(quarter + 1, 0, audio.width() - quarter - 1, audio.height()));
    EXPECT_NE(video.copy(0, 0, quarter - 1, video.height()), audio.copy(0, 0, quarter - 1, audio.height()));
}

TEST(ScreenshotTest, EveryWindowOfTheCatalogueIsPhotographed)
{
    ASSERT_TRUE(QFileInfo::exists(Tool())) << "build zv_screenshots";
    XvfbServer x;
    x.Start();
    TempFolder out;
    const QStringList names = QString::fromLocal8Bit(
                                  ToolProcess::RunChecked(Tool(), {QStringLiteral("--list")}, 30000, x.ClientEnvironment()).out)
                                  .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    ASSERT_GE(names.size(), 3);
    EXPECT_TRUE(names.contains(QStringLiteral("main_window")));
    // Every window of the catalogue takes about a minute on a quiet machine and twice that on a busy
    // one: the limit only catches a hang, just inside the test's own time limit.
    const ToolResult all = ToolProcess::RunChecked(Tool(), {QStringLiteral("--out"), out.Path(), QStringLiteral("--texts")},
                                                   280000, x.ClientEnvironment());
    const QMap<QString, QList<ShownText>> texts = TextsByPicture(all.out);
    // Pages that are an empty frame by design: only their background shows.
    const QSet<QString> plainByDesign = {QStringLiteral("corner_logo_bare_page")};
    // Windows with no label or button text: pictures, canvases and menus (whose entries are no
    // widgets). Every other window shows at least one text.
    const QSet<QString> withoutTexts = {QStringLiteral("big_screen_4_views"), QStringLiteral("cg_sequence_speed_menu"),
                                        QStringLiteral("cg_ticker_insert_menu"), QStringLiteral("cg_tool_page"),
                                        QStringLiteral("selection_rectangle")};
    for (const QString& name : names) {
        SCOPED_TRACE(name.toStdString());
        const QImage shot(out.FilePath(name + QStringLiteral(".png")));
        ASSERT_FALSE(shot.isNull());
        if (plainByDesign.contains(name)) {
            EXPECT_LE(DistinctColours(shot), 20);
            continue;
        }
        EXPECT_GT(DistinctColours(shot), 20);
        // The picture is of its own window: the window's texts are drawn where its labels and
        // buttons are (some ink in each text's box; headings drawn grey on grey count too). A
        // label or button shown with nothing of it visible (moved off its window, covered) is
        // reported with a box of no size: a text not drawn. One only scrolled out of view in a
        // scroll area is not reported.
        ASSERT_TRUE(texts.contains(name)) << "no picture reported";
        EXPECT_EQ(texts.value(name).isEmpty(), withoutTexts.contains(name)) << "texts shown: " << texts.value(name).size();
        int drawn = 0;
        QStringList missing;
        for (const ShownText& t : texts.value(name)) {
            const QRect box = t.box & shot.rect();
            if (!box.isEmpty() && InkPixels(Ink(shot.copy(box), 40), 0, box.width()) >= 3)
                ++drawn;
            else
                missing << t.text;
        }
        EXPECT_TRUE(missing.isEmpty()) << "texts not drawn: " << missing.join(QLatin1String(" | ")).toStdString()
                                       << " (" << drawn << " drawn)";
    }
    // An unknown name fails and says so.
    const ToolResult bad = ToolProcess::Run(Tool(), {QStringLiteral("--out"), out.Path(), QStringLiteral("no_such_window")},
                                            30000, x.ClientEnvironment());
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(bad.err.contains("no_such_window"));
}
