// The images compiled into the program: every file the resource list names loads from ":/",
// the transition icons and the emergency-cut picture are real animations, and the pictures
// other parts of the console ask for by name are there.
#include "tests/support/QtPrinters.h"

#include <QDomDocument>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QMovie>

#include <gtest/gtest.h>

namespace {

// Builds each resource path by putting ":/" before the text of a file element, so "a/b.png"
// becomes ":/a/b.png". Prefix and alias attributes are not read, so a listed file is found only if
// it is registered under exactly that path. If the list cannot be opened the result is empty,
// which the size check in EveryListedImageLoads reports as a failure.
QStringList ListedFiles()
{
    QFile qrc(QStringLiteral(ZV_SOURCE_DIR "/resources/ZVCorvanta.qrc"));
    if (!qrc.open(QIODevice::ReadOnly))
        return {};
    QDomDocument doc;
    doc.setContent(&qrc);
    QStringList files;
    const QDomNodeList nodes = doc.elementsByTagName(QStringLiteral("file"));
    for (int i = 0; i < nodes.size(); ++i)
        files << QStringLiteral(":/") + nodes.at(i).toElement().text();
    return files;
}

} // namespace

TEST(ResourcesTest, EveryListedImageLoads)
{
    const QStringList files = ListedFiles();
    // With an empty list the loop would check nothing and pass; at least 91 entries are required
    // before it runs.
    ASSERT_GT(files.size(), 90);
    for (const QString& file : files) {
        // An explicit reader is used because its errorString says why a load failed, which a null
        // QImage alone cannot.
        QImageReader reader(file);
        const QImage image = reader.read();
        EXPECT_FALSE(image.isNull()) << file.toStdString() << ": " << reader.errorString().toStdString();
    }
}

TEST(ResourcesTest, AnimationsPlayTheirFrames)
{
    const char* const directions[] = {"right", "left", "down", "up", "right_down", "left_down", "right_up", "left_up"};
    QStringList effects;
    for (const char* group : {"erase", "slide"}) {
        for (const char* d : directions)
            effects << QStringLiteral("%1/%2.gif").arg(QLatin1String(group), QLatin1String(d));
    }
    // These names form resource paths and must match them letter for letter, spelling included.
    for (const char* n : {"input", "output", "input_output", "switch_input_outpu", "extension", "shrink",
                          "rotation_shrink", "horizontal_stretch"})
        effects << QStringLiteral("dissolve/%1.gif").arg(QLatin1String(n));
    for (const char* n : {"right_switch_stretch", "left_switch_extension", "down_switch_stretch", "up_switch_stretch",
                          "stretch", "extension", "horizontal_extension", "vertical_extension"})
        effects << QStringLiteral("stretch/%1.gif").arg(QLatin1String(n));
    // Two groups of eight directions give 16, and the dissolve and stretch lists add 8 each.
    ASSERT_EQ(effects.size(), 32);

    struct Animation { QString path; QSize size; };
    QVector<Animation> animations;
    for (const QString& e : effects)
        animations.push_back({QStringLiteral(":/ZVCorvanta/Resources/effect/") + e, QSize(60, 60)});
    animations.push_back({QStringLiteral(":/ZVCorvanta/Resources/stuido_781.gif"), QSize(30, 30)});

    for (const Animation& a : animations) {
        QMovie movie(a.path);
        ASSERT_TRUE(movie.isValid()) << a.path.toStdString();
        EXPECT_GT(movie.frameCount(), 1) << a.path.toStdString();
        // other stays null until some frame differs from frame 0, so a file of ten identical
        // frames passes the count check but fails after the loop.
        QImage first, other;
        for (int i = 0; i < movie.frameCount(); ++i) {
            // The jump must come before currentImage, which returns the frame the movie stands on.
            ASSERT_TRUE(movie.jumpToFrame(i)) << a.path.toStdString() << " frame " << i;
            const QImage frame = movie.currentImage();
            EXPECT_EQ(frame.size(), a.size) << a.path.toStdString();
            if (i == 0)
                first = frame;
            else if (frame != first)
                other = frame;
        }
        EXPECT_FALSE(other.isNull()) << a.path.toStdString() << " does not move";
    }
}

TEST(ResourcesTest, NamedPicturesAreThere)
{
    const struct { const char* path; QSize size; } pictures[] = {
        {":/ZVCorvanta/Resources/tv_ball.png", {1280, 720}},
        {":/ZVCorvanta/Resources/main_logo.png", {64, 64}},
        {":/ZVCorvanta/Resources/studio_messageBox.png", {40, 40}},
        {":/ZVCorvanta/Resources/effect/PIP/left_down.png", {60, 60}},
        {":/ZVCorvanta/Resources/effect/PIP/right_down.png", {60, 60}},
        {":/ZVCorvanta/Resources/effect/PIP/left_up.png", {60, 60}},
        {":/ZVCorvanta/Resources/effect/PIP/right_up.png", {60, 60}},
        {":/ZVLive_Studio/Resources/common/Close_1.png", {26, 26}},
        {":/ZVLive_Studio/Resources/common/Close_2.png", {26, 26}},
        {":/ZVLive_Studio/Resources/common/Close_3.png", {26, 26}},
    };
    // A picture that fails to load has size 0 x 0, so this comparison catches missing files as
    // well as wrong sizes.
    for (const auto& p : pictures)
        EXPECT_EQ(QImage(QString::fromLatin1(p.path)).size(), p.size) << p.path;

    // The colour bars: seven bars across the top.
    const QImage bars(QStringLiteral(":/ZVCorvanta/Resources/tv_ball.png"));
    // Seven equal bars over 1280 pixels are about 183 wide: x = 40 falls in the first and x = 1250
    // in the last, which starts near 1097. The match is exact, with no tolerance.
    EXPECT_EQ(bars.pixelColor(40, 100), QColor(191, 191, 191));
    EXPECT_EQ(bars.pixelColor(1250, 100), QColor(0, 0, 191));
}
