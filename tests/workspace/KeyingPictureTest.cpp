// Pictures through the keying workspace: a moving figure on a green screen, made by ffmpeg, keyed
// by the panel's hosts and laid over a background channel; a blue screen keyed once blue is
// picked; the scene buttons placing the keyed picture; and the keying parameter page's values
// reaching the keying filter.
#include "workspace/ZVMatting.h"

#include "config/ZvMainConfiguration.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "ui/cg/ZVAdvancedConfig.h"

#include "tests/mixing/EffectPictures.h"
#include "tests/mixing/FrameSink.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/ToolProcess.h"
#include "tests/support/WaitFor.h"

#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSlider>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using mixtest::Bgra;
using mixtest::FrameSink;
using mixtest::NamedSink;
using mixtest::PixelAt;

const int kWidth = 160;
const int kHeight = 96;
const int kFigureW = 32;
const int kFigureH = 40;
const int kFigureY = 28;
int FigureX(int frame) { return 16 + 8 * frame; }
const Bgra kBackground{200, 60, 40, 255};

// A picture of `channel` as a channel's input delivers it (BGRA).
ZvFrameHolder FromImage(const QImage& image, int64_t channel, uint32_t ts)
{
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    ZvFrameHolder f = mixtest::Picture(rgb.width(), rgb.height(), [&](int x, int y) {
        const QRgb p = rgb.pixel(x, y);
        return Bgra{uint8_t(qBlue(p)), uint8_t(qGreen(p)), uint8_t(qRed(p)), 255};
    });
    f->m_llChannel = channel;
    f->m_uiTimestamp = ts;
    return f;
}

// Channel 1 keyed and channel 2 as background, chosen through the panel's menus; the composite
// read after fusionshow-9.
class KeyingPictureTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int i = 1; i <= 2; ++i) {
            inputs.push_back(std::make_unique<ZVInputFilter>(i, 1));
            inputs.back()->SetName(QStringLiteral("input"), i);
            inputs.back()->Start();
            players.push_back(std::make_unique<NamedSink>("player", i));
            ZvTotalFilterMap::GetInstance()->AddFilterNext("input", i, "player", i);
        }
        panel = std::make_unique<ZVMatting>(&window);
        panel->CreateChannels();
        Choose(panel->MattingMenu(), QStringLiteral("通道1"));
        Choose(panel->BackgroundMenu(), QStringLiteral("通道2"));
        ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("fusionshow-9"), &composites);
        ZvTotalFilterMap::GetInstance()->AddFilterNext(QStringLiteral("matting-8"), &keyed);
    }
    void TearDown() override
    {
        ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("matting-8"), &keyed);
        ZvTotalFilterMap::GetInstance()->RemoveFilterNext(QStringLiteral("fusionshow-9"), &composites);
        panel.reset();
        for (auto& in : inputs)
            in->Stop();
    }
    static void Choose(QMenu* menu, const QString& text)
    {
        for (QAction* a : menu->actions())
            if (a->text() == text)
                a->trigger();
    }
    void SendBackground()
    {
        ZvFrameHolder bg = mixtest::Solid(kWidth, kHeight, kBackground);
        bg->m_llChannel = 2;
        inputs[1]->InputData(bg);
    }
    // Gives the keyed channel a picture and waits for its composite (the keying filter repeats it).
    ZvFrameHolder Composite(ZvFrameHolder keyed)
    {
        const uint32_t ts = keyed->m_uiTimestamp;
        composites.Take();
        inputs[0]->InputData(keyed);
        ZvFrameHolder found;
        zvtest::WaitFor(
            [&] {
                for (auto& a : composites.Take())
                    if (a.timestamp == ts)
                        found = a.frame;
                return bool(found);
            },
            10000);
        return found;
    }

    ZvMainConfiguration cfg;
    QWidget window;
    std::vector<std::unique_ptr<ZVInputFilter>> inputs;
    std::vector<std::unique_ptr<NamedSink>> players;
    std::unique_ptr<ZVMatting> panel;
    FrameSink composites;
    FrameSink keyed; // what the keying filter sends on
};

// Waits for a picture from `sink` (arrived from now on) for which `test` holds; null when none
// comes.
ZvFrameHolder WaitForPicture(FrameSink& sink, const std::function<bool(const ZvFrameHolder&)>& test)
{
    sink.Take();
    ZvFrameHolder found;
    zvtest::WaitFor(
        [&] {
            for (auto& a : sink.Take())
                if (!found && a.frame && test(a.frame))
                    found = a.frame;
            return bool(found);
        },
        10000);
    return found;
}

TEST_F(KeyingPictureTest, AFigureOnAGreenScreenIsLaidOverTheBackgroundWithNoGreenLeft)
{
    // ffmpeg: a red figure with a white band moving 8 px a frame across pure green, H.264 4:2:0.
    zvtest::MediaFixtures media;
    const QString clip = media.FilePath(QStringLiteral("greenscreen.mp4"));
    const int frames = 10;
    zvtest::ToolProcess::RunChecked(
        QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
         QStringLiteral("color=c=0x00FF00:s=%1x%2:r=10:d=1").arg(kWidth).arg(kHeight), "-f", "lavfi", "-i",
         QStringLiteral("color=c=0xE02020:s=%1x%2:r=10:d=1,drawbox=x=0:y=16:w=%1:h=8:color=white:t=fill")
             .arg(kFigureW)
             .arg(kFigureH),
         "-filter_complex", QStringLiteral("[0][1]overlay=x='16+80*t':y=%1").arg(kFigureY), "-frames:v",
         QString::number(frames), "-pix_fmt", "yuv420p", "-c:v", "libx264", "-crf", "12", "-y", clip},
        120000);
    const QVector<QImage> pictures = zvtest::MediaDecoder::VideoFrames(clip, frames);
    ASSERT_EQ(pictures.size(), frames);

    SendBackground();
    for (int n = 0; n < frames; ++n) {
        SCOPED_TRACE(n);
        ZvFrameHolder out = Composite(FromImage(pictures[n], 1, uint32_t(100 + n)));
        ASSERT_TRUE(out);
        ASSERT_EQ(out->m_iWidth, kWidth);
        ASSERT_EQ(out->m_iHeight, kHeight);
        const QRect figure(FigureX(n), kFigureY, kFigureW, kFigureH);
        const QRect band(FigureX(n), kFigureY + 16, kFigureW, 8);
        int greenish = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const Bgra p = PixelAt(out, x, y);
                // No pixel keeps the screen's green: green never rises more than 24 above red and
                // blue (the partly keyed figure edge, spill reduced), and never above blue at all
                // away from the edge.
                if (p.g > std::max(p.r, p.b) + 24)
                    ++greenish;
                const QPoint at(x, y);
                if (!figure.adjusted(-2, -2, 2, 2).contains(at)) {
                    ASSERT_EQ(p, kBackground) << "screen at " << x << "," << y;
                } else if (band.adjusted(2, 2, -2, -2).contains(at)) {
                    ASSERT_GE(std::min({p.r, p.g, p.b}), 235) << "white band at " << x << "," << y;
                } else if (figure.adjusted(2, 2, -2, -2).contains(at) && !band.adjusted(0, -2, 0, 2).contains(at)) {
                    ASSERT_NEAR(p.r, 0xE0, 12) << "figure at " << x << "," << y;
                    ASSERT_NEAR(p.g, 0x20, 12);
                    ASSERT_NEAR(p.b, 0x20, 12);
                }
            }
        }
        EXPECT_EQ(greenish, 0);
    }
    // The keyed channel's own player shows the composite: its strip carries the keyed picture.
    EXPECT_TRUE(zvtest::WaitFor([&] { return players[0]->Count() > 0; }, 10000));
    for (const auto& a : players[0]->Take())
        EXPECT_EQ(a.frame->m_iWidth, kWidth);
}

TEST_F(KeyingPictureTest, ABlueScreenIsKeyedOnceBlueIsPicked)
{
    // ffmpeg: a red figure with a white band on pure blue, H.264 4:2:0.
    zvtest::MediaFixtures media;
    const QString clip = media.FilePath(QStringLiteral("bluescreen.mp4"));
    zvtest::ToolProcess::RunChecked(
        QStringLiteral("ffmpeg"),
        {"-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
         QStringLiteral("color=c=0x0000FF:s=%1x%2:r=10:d=1").arg(kWidth).arg(kHeight), "-f", "lavfi", "-i",
         QStringLiteral("color=c=0xE02020:s=%1x%2:r=10:d=1,drawbox=x=0:y=16:w=%1:h=8:color=white:t=fill")
             .arg(kFigureW)
             .arg(kFigureH),
         "-filter_complex", QStringLiteral("[0][1]overlay=x=%1:y=%2").arg(FigureX(0)).arg(kFigureY), "-frames:v",
         "1", "-pix_fmt", "yuv420p", "-c:v", "libx264", "-crf", "12", "-y", clip},
        120000);
    const QVector<QImage> pictures = zvtest::MediaDecoder::VideoFrames(clip, 1);
    ASSERT_EQ(pictures.size(), 1);
    const QPoint screen(4, 4);
    const QPoint figure(FigureX(0) + 8, kFigureY + 4);
    const QPoint band(FigureX(0) + 8, kFigureY + 20);

    SendBackground();
    ZvFrameHolder picture = FromImage(pictures[0], 1, 500);
    ZvFrameHolder out = Composite(picture);
    ASSERT_TRUE(out);
    // Green is keyed until a colour is picked: the blue screen covers the background.
    ZvFrameHolder before = WaitForPicture(keyed, [](const ZvFrameHolder&) { return true; });
    ASSERT_TRUE(before);
    EXPECT_EQ(PixelAt(before, screen.x(), screen.y()).a, 255);
    EXPECT_GT(PixelAt(out, screen.x(), screen.y()).b, 200);

    // The eyedropper hands the swatch the screen's colour as the preview shows it.
    const QColor picked = pictures[0].pixelColor(screen);
    ASSERT_GT(picked.blue(), 200);
    panel->setColorButtons(picked.name());
    EXPECT_EQ(panel->KeyColour(), picked);
    ZvFrameHolder after = WaitForPicture(keyed, [&](const ZvFrameHolder& f) {
        return PixelAt(f, screen.x(), screen.y()).a == 0;
    });
    ASSERT_TRUE(after) << "the blue screen was never keyed out";
    const QRect figureArea(FigureX(0), kFigureY, kFigureW, kFigureH);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const uint8_t alpha = PixelAt(after, x, y).a;
            if (!figureArea.adjusted(-2, -2, 2, 2).contains(QPoint(x, y)))
                ASSERT_EQ(alpha, 0) << "screen at " << x << "," << y;
            else if (figureArea.adjusted(2, 2, -2, -2).contains(QPoint(x, y)))
                ASSERT_EQ(alpha, 255) << "figure at " << x << "," << y;
        }
    }
    EXPECT_NEAR(PixelAt(after, figure.x(), figure.y()).r, 0xE0, 12);
    EXPECT_GE(PixelAt(after, band.x(), band.y()).g, 235) << "white keeps its colour";
    // On the composite the background shows wherever the screen was, and the figure keeps no blue.
    ZvFrameHolder composite = WaitForPicture(composites, [&](const ZvFrameHolder& f) {
        return PixelAt(f, screen.x(), screen.y()) == kBackground;
    });
    ASSERT_TRUE(composite);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Bgra p = PixelAt(composite, x, y);
            if (!figureArea.adjusted(-2, -2, 2, 2).contains(QPoint(x, y)))
                ASSERT_EQ(p, kBackground) << "screen at " << x << "," << y;
            else if (figureArea.adjusted(2, 2, -2, -2).contains(QPoint(x, y)))
                ASSERT_LE(p.b, std::max(p.r, p.g) + 24) << "blue on the figure at " << x << "," << y;
        }
    }

    // The panel's reset clears the swatch: green is keyed again and the blue screen is back.
    panel->resetSlot();
    EXPECT_EQ(panel->KeyColour(), QColor(0, 255, 0));
    EXPECT_TRUE(WaitForPicture(keyed, [&](const ZvFrameHolder& f) {
        return PixelAt(f, screen.x(), screen.y()).a == 255;
    }));
}

TEST_F(KeyingPictureTest, TheSceneButtonsPlaceTheKeyedPicture)
{
    SendBackground();
    const Bgra red{0, 0, 200, 255};
    ZvFrameHolder keyedPicture = mixtest::Solid(kWidth, kHeight, red);
    keyedPicture->m_llChannel = 1;
    keyedPicture->m_uiTimestamp = 9;
    ASSERT_TRUE(Composite(keyedPicture));
    const struct {
        const char* button;
        QPoint red;         // inside the keyed picture
        QPoint background;  // outside it
    } scenes[] = {
        // Two thirds of the picture standing at the left: x 8..111, y 33..95.
        {"m_pSceneTwoButton", {10, 40}, {130, 20}},
        // A small picture in the bottom-right corner: x 96..159, y 57..95.
        {"m_pSceneThreeButton", {100, 60}, {90, 50}},
        // The whole picture.
        {"m_pSceneOneButton", {2, 2}, {-1, -1}},
    };
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.button);
        auto* button = panel->findChild<QPushButton*>(QString::fromLatin1(scene.button));
        ASSERT_TRUE(button);
        button->click();
        EXPECT_TRUE(button->isChecked());
        ZvFrameHolder out = WaitForPicture(composites, [&](const ZvFrameHolder& f) {
            return PixelAt(f, scene.red.x(), scene.red.y()) == red &&
                   (scene.background.x() < 0 || PixelAt(f, scene.background.x(), scene.background.y()) == kBackground);
        });
        EXPECT_TRUE(out) << "the keyed picture never took the scene's place";
    }
}

TEST_F(KeyingPictureTest, TheParameterPageReachesTheKeyingFilter)
{
    SendBackground();
    // A dull green, further from the key colour than pure green: keyed out at the start
    // similarity (400), kept when the similarity drops to 200.
    const Bgra dull{60, 160, 60, 255};
    ZvFrameHolder out = Composite([&] {
        ZvFrameHolder f = mixtest::Solid(kWidth, kHeight, dull);
        f->m_llChannel = 1;
        f->m_uiTimestamp = 1;
        return f;
    }());
    ASSERT_TRUE(out);
    EXPECT_EQ(PixelAt(out, 10, 10), kBackground);

    ZVAdvancedConfig* page = panel->AdvancedConfig();
    auto* similarity = page->findChild<QLineEdit*>(QStringLiteral("m_pSimilarityLineEdit"));
    ASSERT_TRUE(similarity);
    similarity->setText(QStringLiteral("200"));
    emit similarity->editingFinished();
    // The same held picture is keyed again: wait for a repeat with the dull green kept.
    composites.Take();
    ZvFrameHolder changed;
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            for (auto& a : composites.Take())
                if (PixelAt(a.frame, 10, 10) != kBackground)
                    changed = a.frame;
            return bool(changed);
        },
        10000));
    // Opaque: the spill cut takes a tenth of the green's excess of 100 over red and blue.
    EXPECT_EQ(PixelAt(changed, 10, 10), (Bgra{60, 150, 60, 255}));

    // The panel's reset puts the similarity back: keyed out again.
    QMetaObject::invokeMethod(panel.get(), "resetSlot");
    composites.Take();
    EXPECT_TRUE(zvtest::WaitFor(
        [&] {
            auto got = composites.Take();
            return !got.empty() && PixelAt(got.back().frame, 10, 10) == kBackground;
        },
        10000));
    EXPECT_EQ(page->findChild<QSlider*>(QStringLiteral("m_pSimilaritySlider"))->value(), 400);
}

} // namespace
