// Picture, image-sequence and GIF layers: frames decoded from real files (PNG
// written by Qt, GIF made by ffmpeg), the rate a GIF brings, playing through the
// frames, files that do not decode, and the files carried inside the JSON.
#include "cg/CGBinaryJson.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGImageSerise.h"
#include "tests/support/CgTestEnvironment.h"
#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"
#include "ui/cg/CZvCGImageSeriseWindow.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>

#include <gtest/gtest.h>


namespace {

// Feeds image layers with files made on the spot and checks the frames, rates and JSON that come
// out. The fixture resets the titles store before each test and writes its pictures into a
// temporary folder. SetImageFiles or FromLayerJson fills a layer's sources and frames; each
// onTimer call then moves a playing layer one frame on, and GetImage returns the frame it shows.
// Most tests call onTimer by hand to control the steps, while the last one leaves the layer to its
// own timer.
class ImageLayerTest : public ::testing::Test {
protected:
    void SetUp() override { zvtest::ResetCgStore(); }

    // A still PNG of one colour.
    QString Png(const QString& name, QColor colour, QSize size = QSize(40, 30))
    {
        QImage image(size, QImage::Format_RGB32);
        image.fill(colour);
        const QString path = m_folder.FilePath(name);
        // A helper that returns a value cannot use ASSERT, which returns without one, so a failed
        // save is recorded and the test goes on.
        EXPECT_TRUE(image.save(path, "PNG"));
        return path;
    }

    // A GIF of `frames` frames of 100 ms (ffmpeg's test pattern at 10 fps).
    QString Gif(const QString& name, int frames)
    {
        const QString path = m_folder.FilePath(name);
        zvtest::ToolProcess::RunChecked(
            "ffmpeg", {"-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
                       "testsrc=size=32x24:rate=10", "-frames:v", QString::number(frames), path});
        return path;
    }

    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = m_folder.FilePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        // The QFile is closed, and its buffer written out, when it goes out of scope here, so the
        // caller finds the complete file.
        return path;
    }

    zvtest::TempFolder m_folder;
};

} // namespace

TEST_F(ImageLayerTest, StillPictureShowsItsOneFramePlayingOrNot)
{
    ZVCGImageSerise layer(1);
    layer.SetImageFiles({Png("red.png", Qt::red)});
    ASSERT_EQ(layer.GetFrameCount(), 1);
    EXPECT_EQ(layer.GetSize(), QSizeF(40, 30));
    EXPECT_EQ(layer.GetPos(), QPoint(940, 525)); // centred on 1920 x 1080
    // Two ticks in each mode show that a playing layer with one frame comes back to that frame
    // instead of running past it. The PNG was saved without alpha, yet the shown image must have
    // an alpha channel.
    for (bool playing : {false, true}) {
        layer.SetPlaying(playing);
        layer.onTimer();
        layer.onTimer();
        const QImage shown = layer.GetImage();
        ASSERT_EQ(shown.size(), QSize(40, 30));
        EXPECT_TRUE(shown.hasAlphaChannel());
        EXPECT_EQ(shown.pixel(5, 5), qRgba(255, 0, 0, 255)) << playing;
    }
}

TEST_F(ImageLayerTest, GifBringsItsRateAndPlaysItsFramesInTurn)
{
    ZVCGImageSerise layer(1);
    layer.SetImageFiles({Gif("ten.gif", 10)});
    ASSERT_EQ(layer.GetFrameCount(), 10);
    EXPECT_DOUBLE_EQ(layer.GetFrameRate(), 10.0);
    EXPECT_EQ(layer.GetInterval(), 100);

    // Stopped: the first frame, index -1.
    const QImage first = layer.GetImage();
    layer.onTimer();
    EXPECT_EQ(layer.GetCurrentIndex(), -1);
    EXPECT_EQ(layer.GetImage(), first);

    layer.SetPlaying(true);
    QList<QImage> shown;
    // The index counts shown frames from 1: ten ticks reach 10 and the eleventh starts again at 1.
    // So shown[0] and shown[10] are the same frame.
    for (int i = 0; i < 11; ++i) {
        layer.onTimer();
        shown << layer.GetImage();
    }
    EXPECT_EQ(layer.GetCurrentIndex(), 1);
    EXPECT_EQ(shown[0], first);
    EXPECT_NE(shown[1], shown[0]);
    EXPECT_EQ(shown[10], shown[0]); // round again after the tenth

    // The interval is 1000 divided by the rate. A rate of 0 has none and gives -1, and the layer
    // holds its picture; rate 4 gives 250 ms.
    layer.SetFrameRate(0);
    EXPECT_EQ(layer.GetInterval(), -1);
    EXPECT_EQ(layer.GetImage(), shown[10]); // keeps the frame it showed
    layer.SetFrameRate(4);
    EXPECT_EQ(layer.GetInterval(), 250);
}

TEST_F(ImageLayerTest, FilesThatDoNotDecode)
{
    ZVCGImageSerise layer(1);
    const QString blue = Png("blue.png", Qt::blue);
    // Of the four files only the last decodes. The text file and the absent one leave no source,
    // so the broken PNG gets key 0 and the blue picture key 1.
    layer.SetImageFiles({File("notes.xyz", "not an image"), File("broken.png", "not a png at all"),
                         m_folder.FilePath("absent.png"), blue});
    // The unknown format leaves no entry (keys move up); the rejected PNG
    // stays as a source without frames.
    const QMap<int, ZVCGImageSerise::Source> sources = layer.GetSources();
    ASSERT_EQ(sources.keys(), (QList<int>{0, 1}));
    EXPECT_TRUE(sources[0].path.endsWith("broken.png"));
    EXPECT_EQ(sources[0].format, "PNG");
    EXPECT_EQ(sources[1].path, blue);
    EXPECT_EQ(layer.GetFrameCount(), 1);
    // The rejected PNG still counts with its bytes, because its data stays in the source even
    // without frames.
    EXPECT_EQ(layer.GetTotalBytes(), sources[0].data.size() + sources[1].data.size());
    EXPECT_EQ(layer.GetImage().pixel(1, 1), qRgba(0, 0, 255, 255));
}

TEST_F(ImageLayerTest, TheSameFilesAreDecodedOnce)
{
    ZVCGImageSerise layer(1);
    const QStringList files{Png("a.png", Qt::green), Png("b.png", Qt::yellow)};
    layer.SetImageFiles(files);
    // The load time marks a decode. Two decodes could fall on the same clock reading, so the
    // removed file below gives the stronger proof: decoding again would leave one frame.
    const QDateTime stamp = layer.GetLoadTime();
    ASSERT_EQ(layer.GetFrameCount(), 2);
    QFile::remove(files[0]); // a second decode would now lose a frame
    layer.SetImageFiles(files);
    EXPECT_EQ(layer.GetFrameCount(), 2);
    EXPECT_EQ(layer.GetLoadTime(), stamp);
}

TEST_F(ImageLayerTest, JsonCarriesTheFilesByteForByte)
{
    // Latin-1 maps the bytes 0 to 255 one to one onto characters, so binary data survives as a
    // JSON string. The explicit size matters too, because the very first byte is a zero that would
    // otherwise end the string.
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    QJsonObject advanced{{"framerate", 12.5},
                         {"ImageArray", QJsonArray{QJsonObject{{"imageindex", 3},
                                                               {"imagepath", "C:/old/all.bin"},
                                                               {"imageformat", "PNG"},
                                                               {"imagedata", QString::fromLatin1(everyByte.constData(), everyByte.size())}}}}};
    QJsonObject envelope{{"AdvancedSet", advanced}};
    // Through the binary JSON a page travels in.
    const QJsonObject travelled = QJsonDocument::fromBinaryData(QJsonDocument(envelope).toBinaryData()).object();
    // The bytes are no real PNG, so there are no frames, yet the source must keep its data, path
    // and index 3 to be written out again. Rate 12.5 gives an interval of 1000 / 12.5 = 80 ms.
    ZVCGImageSerise layer(1);
    layer.FromLayerJson(travelled);
    EXPECT_EQ(layer.GetSources().value(3).data, everyByte);
    EXPECT_EQ(layer.GetFrameCount(), 0);
    EXPECT_DOUBLE_EQ(layer.GetFrameRate(), 12.5);
    EXPECT_EQ(layer.GetInterval(), 80);
    const QJsonObject written = layer.ToLayerJson().value("AdvancedSet").toObject();
    const QJsonObject image = written.value("ImageArray").toArray().at(0).toObject();
    EXPECT_EQ(image.value("imageindex").toInt(), 3);
    EXPECT_EQ(image.value("imagepath").toString(), "C:/old/all.bin");
    EXPECT_EQ(image.value("imagedata").toString().toLatin1(), everyByte);

    // With no image array at all the layer stays empty and returns a null image.
    ZVCGImageSerise empty(2);
    empty.FromLayerJson(QJsonObject{{"AdvancedSet", QJsonObject{{"framerate", 25}}}});
    EXPECT_EQ(empty.GetFrameCount(), 0);
    EXPECT_TRUE(empty.GetImage().isNull());
}

TEST_F(ImageLayerTest, APageOfPicturesSurvivesItsJson)
{
    ZVCG page(1, "pictures");
    ZVCGLayerParam param;
    const QString gifPath = Gif("anim.gif", 4);
    param.imagePaths = QStringList{gifPath};
    param.frameRate = 25;
    // Type 7 makes a GIF layer and type 1 a still picture, both of the same class. The number in
    // the name counts across the page, so the first still picture ends in 2.
    ZVCGSubItem* gif = page.CreateLayer(7, param);
    param.imagePaths = QStringList{Png("p.png", Qt::magenta, QSize(8, 6))};
    ZVCGSubItem* still = page.CreateLayer(1, param);
    ASSERT_TRUE(gif && still);
    EXPECT_EQ(gif->GetType(), 7);
    EXPECT_EQ(gif->GetLayerName(), "GIF动图_1");
    EXPECT_EQ(still->GetLayerName(), "图片_2");
    // The GIF's own delays win over the rate handed in first.
    EXPECT_DOUBLE_EQ(static_cast<ZVCGImageSerise*>(gif)->GetFrameRate(), 10.0);

    const QByteArray bytes = QJsonDocument(page.ToJson(false)).toBinaryData();
    // The page no longer needs the files.
    QFile::remove(gifPath);
    // The parameter was reused, so its path is now that of the PNG. With both files gone, the copy
    // can only draw on the data inside the JSON.
    QFile::remove(param.imagePaths[0]);
    ZVCG copy(2, "copy");
    for (const QJsonValue& layer : QJsonDocument::fromBinaryData(bytes).object().value("LayerS").toArray())
        copy.PasteLayer(layer.toObject());
    // The size is asserted first because the lines below index into the list; pasting keeps the
    // order, GIF before still picture.
    ASSERT_EQ(copy.GetItems().size(), 2);
    auto* gifCopy = static_cast<ZVCGImageSerise*>(copy.GetItems()[0]);
    auto* stillCopy = static_cast<ZVCGImageSerise*>(copy.GetItems()[1]);
    EXPECT_EQ(gifCopy->GetFrameCount(), 4);
    EXPECT_DOUBLE_EQ(gifCopy->GetFrameRate(), 10.0);
    EXPECT_EQ(stillCopy->GetImage().pixel(2, 2), qRgba(255, 0, 255, 255));
    EXPECT_EQ(stillCopy->GetPos(), still->GetPos());
}

TEST_F(ImageLayerTest, WindowDeliversEveryNewFrame)
{
    ZVCG page(1, "page");
    // The canvas is created before the layer is added, and the test then expects the layer to have
    // a window of the image type.
    page.CreateCanvas();
    ZVCGLayerParam param;
    param.imagePaths = QStringList{Gif("w.gif", 3)};
    auto* layer = static_cast<ZVCGImageSerise*>(page.AddLayer(7, param));
    ASSERT_TRUE(layer);
    auto* window = qobject_cast<CZvCGImageSeriseWindow*>(layer->GetWindow());
    ASSERT_TRUE(window);
    layer->SetPlaying(true);
    QList<QImage> pictures;
    for (int i = 0; i < 3; ++i) {
        layer->onTimer();
        // The window's picture is copied after each tick, so each entry is the frame delivered by
        // that tick. Neighbouring frames of the test pattern differ, so a window that missed an
        // update would show the same picture twice.
        pictures << window->CopyImage();
    }
    EXPECT_NE(pictures[0], pictures[1]);
    EXPECT_NE(pictures[1], pictures[2]);
    EXPECT_EQ(pictures[0].size(), QSize(32, 24));
    page.DestroyCanvas();
}

TEST_F(ImageLayerTest, AGifPlaysByItsOwnTimer)
{
    ZVCGImageSerise layer(1);
    layer.SetImageFiles({Gif("timer.gif", 5)});
    layer.SetPlaying(true);
    QList<int> seen;
    // The frames follow each other at the GIF's rate and start again after
    // the last: index 5 (the fifth frame shown) is followed by 1.
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            // The condition is polled far more often than frames change, so an index is noted only
            // when it differs from the last. The wait ends once a 1 appears after the first 5, for
            // example 1 2 3 4 5 1, which proves a full round.
            if (seen.isEmpty() || seen.last() != layer.GetCurrentIndex())
                seen << layer.GetCurrentIndex();
            return seen.contains(5) && seen.lastIndexOf(1) > seen.indexOf(5);
        },
        10000));
    EXPECT_EQ(layer.GetInterval(), 100);
}
