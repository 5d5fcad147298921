// The capture-device source: its rules on tables (automatic pixel format, format
// choice, sample-rate override, the frame dropper against a manual clock, the
// queue bound), and the real capture path with the virtual devices and the
// sources of a private PulseAudio server.
#include "CaptureFixtures.h"
#include "FrameRecorder.h"

#include "framework/ZVInputFilter.h"
#include "input/CInputDeviceSource.h"
#include "input/CZVInputSourceInterface.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "input/ZvFrameDropper.h"
#include "input/ZvSampleGrabber.h"
#include "platform/ZvClock.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/ToneDetector.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using capturetest::ScopedCaptureSettings;
using zvtest::Arrival;
using zvtest::FrameRecorder;

namespace {

// The chip name may stand anywhere in the device name but is matched with its case. When both
// chips appear, as in "TX8814 CY3014", CY3014 wins over the YV12 that TX8814 alone would give.
TEST(CaptureRules, AutomaticPixelFormatByDeviceName)
{
    const std::pair<const char*, const char*> cases[] = {
        {"USB3.0 Capture CY3014", "YUY2"}, {"TX8814 HDMI", "YV12"},    {"Grabber TX8813", "YUY2"},
        {"HD Pro Webcam C920", "RGB32"},   {"TX8814 CY3014", "YUY2"}, {"cy3014 (lower case)", "RGB32"},
        {"", "RGB32"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ZvSampleGrabber::AutomaticPixelFormat(c.first), c.second) << c.first;
}

TEST(CaptureRules, FormatChoiceTakesTheExactSizeElseTheNearestPixelCount)
{
    // Numbers the formats in list order, so the expected value of a case is the position of the
    // chosen size.
    auto formats = [](std::vector<std::pair<int, int>> sizes) {
        std::vector<ZvVideoFormatInfo> out;
        for (size_t i = 0; i < sizes.size(); ++i)
            out.push_back({static_cast<int32_t>(i), sizes[i].first, sizes[i].second, 30});
        return out;
    };
    // Without an exact match the pixel counts decide. 640x320 has 204800 pixels, nearer to the
    // 230400 of 640x360 than to 307200. 600x512 has exactly 307200, as do both sizes on offer, so
    // the first is taken. An empty list gives -1.
    struct Case {
        std::vector<std::pair<int, int>> sizes;
        int w, h, expected;
    } cases[] = {
        {{{640, 360}, {640, 480}, {1280, 720}}, 1280, 720, 2},
        {{{640, 480}, {1024, 768}}, 800, 600, 0},            // 307200 is nearer 480000 than 786432
        {{{640, 360}, {640, 480}, {1280, 720}}, 640, 320, 0}, // a device without a current size
        {{{480, 640}, {640, 480}}, 640, 480, 1},              // same pixel count, but only one is exact
        {{{640, 480}, {480, 640}}, 600, 512, 0},              // a tie goes to the first
        {{}, 640, 480, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZvSampleGrabber::ChooseFormat(formats(c.sizes), c.w, c.h), c.expected) << c.w << "x" << c.h;
}

// A number counts only when it lies above 20 and below 200000. Other text keeps the connected
// rate, and a connected rate of 0 becomes 44100.
TEST(CaptureRules, SampleRateTextRelabelsTheConnectedRate)
{
    struct Case {
        int32_t connected;
        const char* text;
        int32_t expected;
    } cases[] = {
        {44100, "48000", 48000}, {44100, "自动", 44100}, {44100, "20", 44100},   {44100, "21", 21},
        {44100, "199999", 199999}, {44100, "200000", 44100}, {44100, "", 44100}, {44100, "abc", 44100},
        {0, "自动", 44100},        {0, "32000", 32000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZvSampleGrabber::SampleRateFor(c.connected, c.text), c.expected) << c.text;
}

TEST(CaptureRules, FrameDropperHoldsTheAverageSinceItsStart)
{
    platform::ManualClock clock(1000000);
    platform::ScopedTestClock scoped(&clock);
    ZvFrameDropper dropper;
    // This is the target a dropper has before Init sets one.
    EXPECT_EQ(dropper.Target(), 12);
    dropper.Init(25);

    // 30 pictures a second for 4 s: everything passes in the first 100 ms, then
    // never more than 25 a second since the first picture.
    std::vector<int> passedPerSecond(4, 0);
    int passedEarly = 0;
    for (int k = 0; k < 120; ++k) {
        // The time is worked out afresh from k instead of adding 33 ms each round, so rounding
        // does not build up: k = 30 falls on exactly 1000 ms.
        clock.Set(1000000 + static_cast<uint64_t>(k) * 1000 / 30);
        const uint64_t t = clock.NowMs() - 1000000;
        if (dropper.enqueue()) {
            ++passedPerSecond[t / 1000];
            passedEarly += t <= 100;
            // The four extra pictures are allowed only up to 100 ms. At 133 ms the limit is 3.3 +
            // 1 = 4.3 with four already passed, so a fifth there would fail. At 166 ms it is 5.15,
            // and the fifth may pass.
            ASSERT_LE(dropper.Accepted(), 25.0 * t / 1000.0 + 1.0 + (t <= 100 ? 4 : 0)) << "at " << t << " ms";
        }
    }
    EXPECT_EQ(passedEarly, 4) << "0, 33, 66 and 100 ms";
    for (int s = 1; s < 4; ++s)
        EXPECT_NEAR(passedPerSecond[static_cast<size_t>(s)], 25, 1) << "second " << s;
    // Refused pictures are counted as offered too.
    EXPECT_EQ(dropper.Offered(), 120u);

    // Init starts over: the first 100 ms pass again.
    dropper.Init(25);
    // Four pictures in 40 ms are far more than 25 a second, so they can all pass only if Init has
    // also restarted the opening 100 ms.
    for (int k = 0; k < 4; ++k) {
        clock.Advance(10);
        EXPECT_TRUE(dropper.enqueue());
    }
}

TEST(CaptureRules, PictureQueueHoldsThirtyOneWhileSoundFlows)
{
    ZVInputFilter input(2, 1);
    FrameRecorder recorder;
    input.AddNext(&recorder);
    ZvInputSourceInfo info;
    info.m_iSourceType = ZV_SOURCE_DEVICE;
    info.m_uiIndex = 2;
    info.m_pInputFilter = &input;
    CInputDeviceSource source(info); // never started: nothing pumps the queue
    // Offers 40 pictures and 40 sound blocks in turn. Pictures beyond the limit are discarded
    // without blocking the caller, while sound bypasses the queue and reaches the recorder during
    // the call.
    for (int i = 0; i < 40; ++i) {
        ZvFrameHolder picture = CreateFrameHolder();
        picture->m_iMediaType = ZV_MEDIA_VIDEO;
        source.OnCapturedFrame(picture);
        ZvFrameHolder sound = CreateFrameHolder();
        sound->m_iMediaType = ZV_MEDIA_AUDIO;
        sound->m_iSampleRate = 32000;
        sound->m_iAudioChannels = 1;
        source.OnCapturedFrame(sound);
    }
    EXPECT_EQ(source.GetQueueSize(), CInputDeviceSource::kMaxQueuedPictures);
    EXPECT_EQ(recorder.Of(ZV_MEDIA_AUDIO).size(), 40u);
    EXPECT_TRUE(recorder.Of(ZV_MEDIA_VIDEO).empty());
    // The rate and channel count come from the sound that went through. The width is still 0,
    // because it is set when a picture leaves the queue and not when one enters it.
    EXPECT_EQ(source.GetSampleRate(), 32000);
    EXPECT_EQ(source.GetChannels(), 1);
    EXPECT_EQ(source.GetWidth(), 0) << "no picture has been pumped";
}

// A channel with a capture device, as the channel strip opens it.
struct CaptureChannel {
    // A width and height of 0 ask for the size the device is already set to. An empty audio device
    // means that no separate sound device is named.
    CaptureChannel(const char* device, const QString& format, int width = 0, int height = 0,
                   const char* audioDevice = "", const char* sampleRate = "自动", bool deinterlace = false)
        : input(1, 1)
    {
        input.AddNext(&recorder);
        ZvInputSourceInfo info;
        info.m_iSourceType = ZV_SOURCE_DEVICE;
        info.m_uiIndex = 1;
        info.m_strPath = QString::fromUtf8(device);
        info.m_strAudioDevice = QString::fromUtf8(audioDevice);
        info.m_strVideoFormat = format;
        info.m_strCaptureOption = QString::fromUtf8(sampleRate);
        info.m_iWidth = width;
        info.m_iHeight = height;
        info.m_iFrameRate = 25;
        info.m_bDeinterlace = deinterlace;
        info.m_pInputFilter = &input;
        // The test keeps a plain pointer to reach the source's grabber, while the handle owns the
        // source. The pointer is valid only as long as the handle is.
        source = new CInputDeviceSource(info);
        handle = std::make_unique<CZVInputSourceInterface>(std::unique_ptr<ZVInputSource>(source));
    }
    // Capture has to end before the members go, since the source delivers to the filter and the
    // recorder. Tests that stopped the source themselves cause a second call here.
    ~CaptureChannel() { handle->StopService(); }

    // The recorder's lock is held while the condition runs: it reads what it is given.
    bool WaitFor(int mediaType, size_t count)
    {
        // Waits for at least count arrivals of the type. More may have come by the time it
        // returns, so callers must not take count as the exact number.
        return recorder.WaitUntil([&](const std::vector<Arrival>& all) {
            return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const Arrival& a) {
                       return a.frame->m_iMediaType == mediaType;
                   })) >= count;
        });
    }
    // Works on a list it is given and takes no lock, so it can be used inside a WaitUntil
    // condition as well as by Sound().
    static QByteArray SoundOf(const std::vector<Arrival>& all)
    {
        QByteArray pcm;
        for (const Arrival& a : all)
            if (a.frame->m_iMediaType == ZV_MEDIA_AUDIO)
                pcm.append(reinterpret_cast<const char*>(a.frame->m_pData), a.frame->m_iLength);
        return pcm;
    }
    QByteArray Sound() const { return SoundOf(recorder.All()); }

    ZVInputFilter input;
    FrameRecorder recorder;
    CInputDeviceSource* source = nullptr; // owned by the handle
    std::unique_ptr<CZVInputSourceInterface> handle;
};

class DeviceCaptureTest : public ::testing::Test {
protected:
    // Gets the shared sound server up once, before the first test of the suite opens a device.
    static void SetUpTestSuite() { zvtest::PulseAudioServer::Shared(); }
    // The settings member is built before SetUp runs, so the virtual devices are already switched
    // on when the lists are read.
    void SetUp() override { ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists(); }
    void TearDown() override
    {
        // The virtual devices have to be switched off before the refresh, otherwise they would
        // stay in the shared lists for the tests that follow.
        settings.SetVirtualDevices(false);
        ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
    }
    ScopedCaptureSettings settings{true};
};

TEST_F(DeviceCaptureTest, PicturesComeInThePixelFormatTheChannelAsksFor)
{
    struct Case {
        const char* text;
        // The size is kept in half bytes per pixel so that YV12, with 1.5 bytes, stays a whole
        // number: 640 * 360 * 3 / 2 = 345600 bytes. RGB24 also arrives as four-byte BGRA.
        int32_t pixelFormat, pictureKind, bytesPerPixelTimes2;
    } cases[] = {
        {"YUY2", ZV_PIXFMT_YUYV422, ZV_PICTURE_YUV, 4}, {"RGB32", ZV_PIXFMT_BGRA, ZV_PICTURE_RGB32, 8},
        {"RGB24", ZV_PIXFMT_BGRA, ZV_PICTURE_RGB32, 8}, {"YV12", ZV_PIXFMT_YUV420P, ZV_PICTURE_YUV, 3},
        {"自动", ZV_PIXFMT_BGRA, ZV_PICTURE_RGB32, 8},  // no known chip in the name: RGB32
        {"MJPG", ZV_PIXFMT_BGRA, ZV_PICTURE_RGB32, 8},  // an unknown text lets the name decide too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        CaptureChannel ch(capturetest::kVirtualCamera, QString::fromUtf8(c.text), 640, 360);
        ch.handle->StartService();
        ASSERT_TRUE(ch.source->Grabber()->IsRunning());
        ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 3));
        const CFrameHolder& p = *ch.recorder.Of(ZV_MEDIA_VIDEO).back().frame;
        EXPECT_EQ(p.m_iPixelFormat, c.pixelFormat);
        EXPECT_EQ(p.m_iPictureKind, c.pictureKind);
        EXPECT_EQ(p.m_iWidth, 640);
        EXPECT_EQ(p.m_iHeight, 360);
        EXPECT_EQ(p.m_iLength, 640 * 360 * c.bytesPerPixelTimes2 / 2);
        EXPECT_EQ(p.m_llChannel, 1);
        EXPECT_FALSE(p.m_bDeinterlace);
        // The size is known to the handle only now that pictures have been pumped to the channel.
        EXPECT_EQ(ch.handle->GetWidth(), 640);
        EXPECT_EQ(ch.handle->GetHeight(), 360);
        EXPECT_TRUE(ch.recorder.Of(ZV_MEDIA_AUDIO).empty()) << "the camera has no sound and none was named";
    }
}

TEST_F(DeviceCaptureTest, TheCaptureSizeFollowsTheRequestAndTheDevicesFormats)
{
    struct Case {
        // 1920x1200 has 2304000 pixels and is not offered, so the nearest count wins, the 2073600
        // of 1920x1080. The picture keeps the device's size and is not scaled to the request.
        int w, h, expectedW, expectedH;
    } cases[] = {
        {0, 0, 1280, 720},    // the size the device is set to
        {640, 480, 640, 480}, // offered exactly
        {800, 600, 640, 480}, // the nearest pixel count
        {1920, 1200, 1920, 1080},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        CaptureChannel ch(capturetest::kVirtualCamera, "YUY2", c.w, c.h, "", "自动", true);
        ch.handle->StartService();
        ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 2));
        const CFrameHolder& p = *ch.recorder.Of(ZV_MEDIA_VIDEO).back().frame;
        EXPECT_EQ(p.m_iWidth, c.expectedW);
        EXPECT_EQ(p.m_iHeight, c.expectedH);
        EXPECT_EQ(p.m_iLength, c.expectedW * c.expectedH * 2);
        // The source only marks the frame here. The length above is still that of a full picture.
        EXPECT_TRUE(p.m_bDeinterlace) << "the descriptor asked for deinterlacing";
    }
}

TEST_F(DeviceCaptureTest, ACaptureCardBringsItsOwnSoundLabelledAsTheChannelSays)
{
    for (const char* rateText : {"自动", "44100"}) {
        SCOPED_TRACE(rateText);
        // A separate sound device named beside a card with sound of its own is not used.
        CaptureChannel ch(capturetest::kVirtualCard, "YUY2", 640, 360, capturetest::kSinkMonitor, rateText);
        ch.handle->StartService();
        ASSERT_EQ(ch.source->Grabber()->AudioMode(), ZvSampleGrabber::kAudioFromDevice);
        // Sixty blocks of 1024 samples are 61440 samples, or 1.28 s at 48 kHz, enough to measure
        // the tone below.
        ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 60));
        // Only the label follows the channel's text. Left to the device, the rate is 48000.
        const int32_t labelled = std::string(rateText) == "44100" ? 44100 : 48000;
        for (const Arrival& a : ch.recorder.Of(ZV_MEDIA_AUDIO)) {
            ASSERT_EQ(a.frame->m_iSampleRate, labelled);
            ASSERT_EQ(a.frame->m_iAudioChannels, 2);
            ASSERT_EQ(a.frame->m_iSampleBits, 16);
            ASSERT_EQ(a.frame->m_llChannel, 1);
            // A block holds 1024 samples of two 16-bit channels, 4096 bytes, under either label.
            ASSERT_EQ(a.frame->m_iLength, 1024 * 4) << "blocks as the device makes them";
        }
        EXPECT_EQ(ch.handle->GetSampleRate(), labelled);
        EXPECT_EQ(ch.handle->GetChannels(), 2);
        // The samples are not converted: the 1 kHz tone is still there at 48 kHz.
        const QByteArray pcm = ch.Sound();
        // The tone is measured at 48000 even when the label says 44100. Had the samples been
        // converted to 44100, the 1 kHz tone would show up near 1088 Hz here.
        EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 0, 48000, 1000), 0.08);
        EXPECT_GT(zvtest::ToneDetector::Amplitude(pcm, 2, 1, 48000, 1000), 0.08);
    }
}

TEST_F(DeviceCaptureTest, ACameraTakesItsSoundFromTheNamedSoundDevice)
{
    zvtest::PulseAudioServer& pulse = zvtest::PulseAudioServer::Shared();
    CaptureChannel ch(capturetest::kVirtualCamera, "YUY2", 640, 360, capturetest::kSinkMonitor);
    ch.handle->StartService();
    ASSERT_EQ(ch.source->Grabber()->AudioMode(), ZvSampleGrabber::kAudioFromSeparateDevice);
    // The first block shows that capture from the monitor is running. Playing the tone before that
    // could lose its beginning.
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
    pulse.PlayPcm(zvtest::ToneDetector::Sine(440, 0.5, 1.5));
    // A second of the tone has come through the sink's monitor.
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>& all) {
        // One second is 48000 samples of 4 bytes, 192000 bytes. Silence is trimmed first, because
        // the blocks recorded before the tone started must not count towards it.
        return zvtest::ToneDetector::TrimSilence(CaptureChannel::SoundOf(all), 2).size() >= 48000 * 4;
    }));
    EXPECT_FALSE(ch.recorder.Of(ZV_MEDIA_VIDEO).empty());
    for (const Arrival& a : ch.recorder.Of(ZV_MEDIA_AUDIO)) {
        ASSERT_EQ(a.frame->m_iSampleRate, 48000);
        ASSERT_EQ(a.frame->m_iAudioChannels, 2);
    }
    const QByteArray heard = zvtest::ToneDetector::TrimSilence(ch.Sound(), 2);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(heard, 2, 0, 48000, 440), 0.3);
}

TEST_F(DeviceCaptureTest, PicturesArePacedToTwentyFiveASecond)
{
    // The virtual device delivers by the millisecond clock, so a manual clock drives
    // the real capture path picture by picture.
    platform::ManualClock clock(20000000);
    platform::ScopedTestClock scoped(&clock);
    CaptureChannel ch(capturetest::kVirtualCamera, "YUY2", 640, 360);
    ch.handle->StartService();
    ZvSampleGrabber* grabber = ch.source->Grabber();
    ASSERT_TRUE(grabber->IsRunning());

    // The device makes 30 pictures a second: picture k is due k * 1000 / 30 ms (to the
    // nearest millisecond) after the first.
    auto madeBy = [](int ms) {
        // Counts the pictures due up to and including ms. Adding 15 before dividing by 30 rounds
        // to the nearest millisecond: picture 1 is due at 33, picture 2 at 67 and picture 3 at
        // 100, so madeBy(0) is 1 and madeBy(100) is 4.
        uint64_t n = 0;
        while ((n * 1000 + 15) / 30 <= static_cast<uint64_t>(ms))
            ++n;
        return n;
    };
    std::vector<size_t> passedBy(31, 0); // pictures passed by each 100 ms
    // The clock moves a single millisecond at a time, and each step waits until the device has
    // made what is due. No picture is skipped or merged with the next, however slowly the capture
    // thread runs.
    for (int ms = 0; ms <= 3000; ++ms) {
        if (ms > 0)
            clock.Advance(1);
        const uint64_t due = madeBy(ms);
        ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return grabber->VideoSamples() >= due; }))
            << "at " << ms << " ms";
        // The wait accepts more pictures than are due. This check makes sure that none was made
        // early.
        ASSERT_EQ(grabber->VideoSamples(), due) << "at " << ms << " ms";
        if (ms % 100 == 0)
            passedBy[static_cast<size_t>(ms / 100)] = grabber->PicturesPassed();
    }
    // Every picture that passed goes through the queue to the channel.
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, passedBy[30]));
    // WaitFor only proves that enough pictures arrived. This shows that the channel got no more
    // than the grabber let pass.
    EXPECT_EQ(ch.recorder.Of(ZV_MEDIA_VIDEO).size(), passedBy[30]);
    EXPECT_EQ(grabber->TargetFrameRate(), 25);
    EXPECT_EQ(passedBy[1], 4u) << "everything passes in the first 100 ms: 0, 33, 67 and 100 ms";
    // The limit is the average since the start plus one for the picture at 0 ms: 26, 51 and 76
    // pictures after one, two and three seconds.
    for (int s = 1; s <= 3; ++s)
        EXPECT_LE(passedBy[static_cast<size_t>(s * 10)], 25u * s + 1) << "by " << s << " s";
    EXPECT_NEAR(static_cast<double>(passedBy[20] - passedBy[10]), 25.0, 1.0);
    EXPECT_NEAR(static_cast<double>(passedBy[30] - passedBy[20]), 25.0, 1.0);
    // 90 pictures in three seconds, and the one at 0 ms.
    EXPECT_EQ(grabber->VideoSamples(), 91u);
}

TEST_F(DeviceCaptureTest, AMissingDeviceLeavesTheSourceOpenAndSilent)
{
    CaptureChannel ch("No Such Camera", "YUY2");
    ch.handle->StartService();
    // Opening fails without an error to the caller: the grabber exists but does not run, so code
    // using it has to ask IsRunning and not just test the pointer.
    ASSERT_NE(ch.source->Grabber(), nullptr);
    EXPECT_FALSE(ch.source->Grabber()->IsRunning());
    EXPECT_EQ(ch.handle->GetWidth(), 0);
    EXPECT_DOUBLE_EQ(ch.handle->GetDuration(), -1.0);
    ch.handle->StopService();
    // StopService also gives up the grabber, so a grabber pointer fetched earlier must not be used
    // after it.
    EXPECT_EQ(ch.source->Grabber(), nullptr);
    EXPECT_TRUE(ch.recorder.All().empty());
}

} // namespace
