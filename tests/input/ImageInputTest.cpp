// The still-image input: pictures made at test time (PNG with alpha, JPEG, GIF,
// an animation) are shown on a channel with silent audio, paced by a manual clock.
#include "FrameRecorder.h"

#include "framework/ZVInputFilter.h"
#include "input/CInputImageSource.h"
#include "input/CZVInputSourceInterface.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvClock.h"
#include "tests/support/MediaFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <memory>
#include <set>

using zvtest::Arrival;
using zvtest::FrameRecorder;
using zvtest::MediaFixtures;

namespace {

// Wires one image source to an input filter with the recorder linked after it, so a test sees what
// the channel passes on. Construction does not call StartService, which leaves time to link more
// filters first. Members die in reverse order, so the handle goes before the recorder and the
// filter its info points to.
struct ImageChannel {
    explicit ImageChannel(const QString& path, ZVPlayerFilter* player = nullptr) : input(3, 1)
    {
        input.AddNext(&recorder);
        ZvInputSourceInfo info;
        info.m_iSourceType = ZV_SOURCE_IMAGE;
        info.m_uiIndex = 3;
        info.m_strPath = path;
        info.m_pInputFilter = &input;
        info.m_pPlayerFilter = player;
        handle = std::make_unique<CZVInputSourceInterface>(info);
    }
    // Runs after an early ASSERT return too, and again after tests that already called
    // StopService, so a second stop has to be harmless.
    ~ImageChannel() { handle->StopService(); }

    // Counts everything recorded since construction, so a caller waiting for new frames adds to
    // the present count. The lambda runs with the recorder's mutex held and must not call Of or
    // All, which would lock it again.
    bool WaitFor(int mediaType, size_t count, int timeoutMs = 20000)
    {
        return recorder.WaitUntil(
            [&](const std::vector<Arrival>& all) {
                size_t n = 0;
                for (const Arrival& a : all)
                    n += a.frame->m_iMediaType == mediaType;
                return n >= count;
            },
            timeoutMs);
    }

    ZVInputFilter input;
    FrameRecorder recorder;
    std::unique_ptr<CZVInputSourceInterface> handle;
};

struct Bgra {
    int b, g, r, a;
};

// Relies on four bytes per pixel and rows without padding: in a 64 wide picture (8, 16) starts at
// byte (16 * 64 + 8) * 4 = 4128. The coordinates are not checked against the picture's size.
Bgra PixelAt(const CFrameHolder& picture, int x, int y)
{
    const uint8_t* p = picture.m_pData + (y * picture.m_iWidth + x) * 4;
    return {p[0], p[1], p[2], p[3]};
}

void ExpectPixel(const CFrameHolder& picture, int x, int y, Bgra expected, int tolerance, const char* where)
{
    const Bgra got = PixelAt(picture, x, y);
    EXPECT_NEAR(got.b, expected.b, tolerance) << where << " blue";
    EXPECT_NEAR(got.g, expected.g, tolerance) << where << " green";
    EXPECT_NEAR(got.r, expected.r, tolerance) << where << " red";
    EXPECT_NEAR(got.a, expected.a, tolerance) << where << " alpha";
}

class ImageInputTest : public ::testing::Test {
protected:
    MediaFixtures m_media;
    platform::ManualClock m_clock{5000000};
    // Declared after m_clock, so it is destroyed first and the clock it points to outlives it.
    platform::ScopedTestClock m_scopedClock{&m_clock};
};

TEST_F(ImageInputTest, PicturesBecomePremultipliedBgraOfTheirOwnSize)
{
    struct Case {
        const char* name;
        QString path;
        Bgra left, right; // expected pixels of the left and right halves
        int tolerance;
    };
    // Premultiplying gives red 255 * 128 / 255 = 128, hence the expected {0, 0, 128, 128}.
    const QColor halfRed(255, 0, 0, 128);
    // Blue under zero alpha: if the colour were not scaled by alpha, blue would read 255 instead
    // of 0.
    const QColor clear(0, 0, 255, 0);
    const Case cases[] = {
        // Colour scaled by alpha; fully transparent pixels are all zero.
        {"png with alpha", m_media.Image("alpha.png", 64, 32, halfRed, clear), {0, 0, 128, 128}, {0, 0, 0, 0}, 1},
        {"jpeg", m_media.Image("photo.jpg", 64, 32, QColor(0, 200, 0), QColor(0, 0, 200)), {0, 200, 0, 255},
         {200, 0, 0, 255}, 12},
        {"gif with a transparent half", m_media.Image("logo.gif", 64, 32, QColor(255, 255, 0), clear),
         {0, 255, 255, 255}, {0, 0, 0, 0}, 1},
        // An animation shows its last picture.
        {"animated gif", m_media.AnimatedGif("anim.gif", 64, 32, {Qt::red, Qt::green, Qt::blue}),
         {255, 0, 0, 255}, {255, 0, 0, 255}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ImageChannel ch(c.path);
        ch.handle->StartService();
        ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 1));
        EXPECT_EQ(ch.handle->GetWidth(), 64);
        EXPECT_EQ(ch.handle->GetHeight(), 32);
        // The vector Of returns is gone after this line, so f relies on the recorder's own arrival
        // keeping the same frame alive.
        const CFrameHolder& f = *ch.recorder.Of(ZV_MEDIA_VIDEO).front().frame;
        EXPECT_EQ(f.m_iWidth, 64);
        EXPECT_EQ(f.m_iHeight, 32);
        EXPECT_EQ(f.m_iLength, 64 * 32 * 4);
        EXPECT_EQ(f.m_iPictureKind, ZV_PICTURE_RGB32);
        EXPECT_EQ(f.m_iPixelFormat, ZV_PIXFMT_BGRA);
        EXPECT_EQ(f.m_llChannel, 3);
        // Holds for whichever pass sent the frame, because this test does not advance the clock.
        EXPECT_EQ(f.m_uiTimestamp, platform::timeGetTime());
        // Both samples lie 24 pixels from the seam at x = 32, clear of JPEG blur between the
        // halves.
        ExpectPixel(f, 8, 16, c.left, c.tolerance, "left half");
        ExpectPixel(f, 56, 16, c.right, c.tolerance, "right half");
    }
}

TEST_F(ImageInputTest, SilentAudioFollowsTheClockInWholeBlocks)
{
    ImageChannel ch(m_media.Image("still.png", 32, 16, Qt::white));
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 1));
    const uint32_t start = ch.recorder.Of(ZV_MEDIA_VIDEO).front().frame->m_uiTimestamp;
    EXPECT_TRUE(ch.recorder.Of(ZV_MEDIA_AUDIO).empty());

    // 10 s give 480000 samples: 468 whole blocks (479232 samples), the rest waits.
    m_clock.Advance(10000);
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 468));
    // Two more passes at the same clock add nothing.
    const size_t pictures = ch.recorder.Of(ZV_MEDIA_VIDEO).size();
    // Pictures repeat while the clock stands still, so they serve to count passes. The first new
    // one may belong to a pass already under way, hence two.
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, pictures + 2));
    const auto audio = ch.recorder.Of(ZV_MEDIA_AUDIO);
    ASSERT_EQ(audio.size(), 468u);
    for (size_t n = 0; n < audio.size(); ++n) {
        const CFrameHolder& b = *audio[n].frame;
        // The time comes from the total sample count, so rounding does not add up: block 1 is at
        // 21 ms and block 3 at 64, where adding 21 each time would give 63.
        ASSERT_EQ(b.m_uiTimestamp, start + static_cast<uint32_t>(n * 1024 * 1000 / 48000)) << "block " << n;
        // 1024 samples * 2 channels * 2 bytes.
        ASSERT_EQ(b.m_iLength, 4096);
        ASSERT_EQ(b.m_iAudioChannels, 2);
        ASSERT_EQ(b.m_iSampleRate, 48000);
        ASSERT_EQ(b.m_iSampleBits, 16);
        ASSERT_EQ(b.m_llChannel, 3);
        for (int i = 0; i < b.m_iLength; ++i)
            ASSERT_EQ(b.m_pData[i], 0);
    }
    EXPECT_EQ(audio[3].frame->m_uiTimestamp - start, 64u);

    // 768 samples wait; block 469 needs 256 more: 5 ms (240 samples) are not
    // enough, 6 ms are.
    m_clock.Advance(5);
    const size_t later = ch.recorder.Of(ZV_MEDIA_VIDEO).size();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, later + 2));
    EXPECT_EQ(ch.recorder.Of(ZV_MEDIA_AUDIO).size(), 468u);
    // 768 + 288 = 1056 samples: one more block, with 32 left over.
    m_clock.Advance(1);
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 469));
    // 9984 ms, although the clock stands at 10006: the stamp follows the samples sent, not the
    // time of sending.
    EXPECT_EQ(ch.recorder.Of(ZV_MEDIA_AUDIO).back().frame->m_uiTimestamp - start, 468u * 1024 * 1000 / 48000);
}

TEST_F(ImageInputTest, PicturesPauseWhileThePlayerHoldsHalfASecondButSilenceFlows)
{
    // The channel's player, never paced here, so the pictures pile up in it.
    ZVPlayerFilter player(3, nullptr, ZVPlayerFilter::kSystemClockMode, ZVPlayerFilter::Pacing::Manual);
    ImageChannel ch(m_media.Image("held.png", 32, 16, Qt::gray), &player);
    // Linked before the start, so the player holds the pictures from the first one on.
    ch.input.AddNext(&player);
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 1));
    const uint32_t start = platform::timeGetTime();

    for (int step = 1; step <= 15; ++step) {
        m_clock.Advance(100);
        // A pass has run at the new clock once its silent audio is there.
        const size_t blocks = static_cast<size_t>(step * 100 * 48 / 1024);
        // Waiting at each step keeps the clock from jumping past a reading that no pass has seen.
        ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, blocks)) << "step " << step;
    }
    // A set, because several passes can send the picture at one clock reading.
    std::set<uint32_t> shown;
    for (const Arrival& a : ch.recorder.Of(ZV_MEDIA_VIDEO))
        shown.insert(a.frame->m_uiTimestamp - start);
    // Pictures went out while the player held 500 ms or less: up to the one that
    // made it hold 600 ms.
    EXPECT_EQ(shown, (std::set<uint32_t>{0, 100, 200, 300, 400, 500, 600}));
    // At 500 ms another picture is still let through; it brings the span to 600, and the later
    // steps add none.
    EXPECT_EQ(player.GetVideoQueueSpan(), 600u);
    // 72000 / 1024 gives 70 whole blocks, so silence covered the whole 1.5 s, pause included.
    EXPECT_EQ(ch.recorder.Of(ZV_MEDIA_AUDIO).size(), 1500u * 48 / 1024);
    ch.handle->StopService();
    ch.input.ClearNext();
}

TEST_F(ImageInputTest, NonAsciiPathsOpen)
{
    const QString path = m_media.FilePath(QString::fromUtf8("台标 图片:1.png"));
    ASSERT_TRUE(QFile::copy(m_media.Image("source.png", 16, 8, Qt::red), path));
    ImageChannel ch(path);
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 1));
    EXPECT_EQ(ch.handle->GetWidth(), 16);
    EXPECT_EQ(ch.handle->GetHeight(), 8);
}

TEST_F(ImageInputTest, AFileThatCannotBeOpenedStartsNothing)
{
    for (const QString& path : {m_media.FilePath("missing.png"), QString()}) {
        SCOPED_TRACE(path.toStdString());
        ImageChannel ch(path);
        ZvInputSourceInfo info;
        info.m_strPath = path;
        // A separate source is opened directly to see the failure code, since the channel's start
        // is not checked for a result.
        EXPECT_EQ(CInputImageSource(info).Open(), -1);
        ch.handle->StartService();
        m_clock.Advance(1000); // a running repeat thread would send silence now
        EXPECT_EQ(ch.handle->GetWidth(), 0);
        ch.handle->StopService();
        EXPECT_TRUE(ch.recorder.All().empty());
    }
}

TEST_F(ImageInputTest, AFileWithoutAPictureYetIsLoadedAgainUntilOneComes)
{
    // Named as a picture, so it opens with a picture decoder, but nothing decodes.
    const QString path = m_media.FilePath("later.png");
    {
        // The inner scope closes the file, so its bytes are written out before the source opens
        // it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a picture yet");
    }
    ImageChannel ch(path);
    ch.handle->StartService();
    EXPECT_EQ(ch.handle->GetWidth(), 0);
    // The channel's audio runs meanwhile (the clock moves until the first pass has
    // seen it move).
    bool silence = false;
    // An advance made before the first pass goes unnoticed, so the clock is moved repeatedly. Each
    // 100 ms is 4800 samples, more than one block, and 200 tries of 100 ms bound the wait.
    for (int i = 0; i < 200 && !silence; ++i) {
        m_clock.Advance(100);
        silence = ch.WaitFor(ZV_MEDIA_AUDIO, 1, 100);
    }
    ASSERT_TRUE(silence);
    EXPECT_TRUE(ch.recorder.Of(ZV_MEDIA_VIDEO).empty());

    // QFile::copy does not overwrite, so the old file has to go first; the source may find no file
    // at all in between.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::copy(m_media.Image("arrived.png", 24, 12, Qt::green), path));
    // The clock is not advanced again, so the reload cannot depend on it moving.
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 1));
    EXPECT_EQ(ch.handle->GetWidth(), 24);
    ExpectPixel(*ch.recorder.Of(ZV_MEDIA_VIDEO).front().frame, 3, 3, {0, 255, 0, 255}, 1, "picture");
}

TEST_F(ImageInputTest, ThePictureSourceKeepsTheInterfaceDefaults)
{
    ImageChannel ch(m_media.Image("plain.png", 16, 16, Qt::blue));
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 1));
    EXPECT_DOUBLE_EQ(ch.handle->GetDuration(), -1.0);
    EXPECT_FALSE(ch.handle->IsFinished());
    EXPECT_FALSE(ch.handle->NeedReload());
    // Pictures are pushed into the channel's input filter, so there is none to pull here.
    EXPECT_FALSE(ch.handle->GetVideoFrame());
}

} // namespace
