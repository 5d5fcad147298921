// The media-file input: files made with ffmpeg at test time are played into a
// channel's input filter, paced by a manual millisecond clock so every release
// can be checked against the time it was due.
#include "FrameRecorder.h"

#include "framework/ZVInputFilter.h"
#include "input/CInputFileSource.h"
#include "input/CZVInputSourceInterface.h"
#include "platform/ZvClock.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/WaitFor.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <string>

using zvtest::Arrival;
using zvtest::FrameRecorder;
using zvtest::MediaFixtures;

namespace {

constexpr int kAudioBlockMs = 22; // an AAC block of 1024 samples lasts 21.3 ms
constexpr int kPictureMs = 40;    // the test videos run at 25 pictures per second

int32_t Rel(uint32_t ts, uint32_t base)
{
    return static_cast<int32_t>(ts - base);
}

// A channel as the channel strip builds it: input filter, then (here) a recorder
// in place of the player, and the file source feeding the input filter.
struct FileChannel {
    explicit FileChannel(const QString& path, double playRate = 1.0) : input(1, 1)
    {
        input.AddNext(&recorder);
        ZvInputSourceInfo info;
        info.m_iSourceType = ZV_SOURCE_FILE;
        info.m_uiIndex = 1;
        info.m_strPath = path;
        info.m_pInputFilter = &input;
        info.m_dPlayRate = playRate;
        source = new CInputFileSource(info);
        handle = std::make_unique<CZVInputSourceInterface>(std::unique_ptr<ZVInputSource>(source));
    }
    ~FileChannel() { handle->StopService(); }

    std::vector<Arrival> Audio(int phase = -1) const { return recorder.Of(ZV_MEDIA_AUDIO, phase); }
    std::vector<Arrival> Pictures(int phase = -1) const { return recorder.Of(ZV_MEDIA_VIDEO, phase); }

    // Waits until at least `count` frames of the kind have arrived in the phase.
    bool WaitFor(int mediaType, size_t count, int phase = -1)
    {
        return recorder.WaitUntil([&](const std::vector<Arrival>& all) {
            return static_cast<size_t>(std::count_if(all.begin(), all.end(), [&](const Arrival& a) {
                       return a.frame->m_iMediaType == mediaType && (phase < 0 || a.phase == phase);
                   })) >= count;
        });
    }
    bool WaitFinished()
    {
        return recorder.WaitUntil([&](const std::vector<Arrival>&) { return handle->IsFinished(); });
    }

    ZVInputFilter input;
    FrameRecorder recorder;
    CInputFileSource* source = nullptr; // owned by the handle
    std::unique_ptr<CZVInputSourceInterface> handle;
};

// The media time (ms since `base`) that the frames of one kind in one phase (-1: any) have reached.
int32_t ReachedMs(const std::vector<Arrival>& all, int mediaType, int phase, uint32_t base)
{
    int32_t reached = INT32_MIN;
    for (const Arrival& a : all) {
        if (a.frame->m_iMediaType == mediaType && (phase < 0 || a.phase == phase))
            reached = std::max(reached, Rel(a.frame->m_uiTimestamp, base));
    }
    return reached;
}

using Done = std::function<bool(const std::vector<Arrival>&)>;

// What Play waits for after each step of the clock: the frames of one kind in one
// phase, on the media timeline that starts at `base`, up to `endTs` where the kind ends.
struct Track {
    int mediaType;
    int spacingMs; // time between two frames of the kind
    uint32_t base;
    uint32_t endTs;
    int slackMs = 0;     // how far the kind may trail the clock (pictures trail the audio they follow)
    int32_t startMs = 0; // where the kind starts on the timeline
};

Track AudioTrack(uint32_t base, uint32_t endTs)
{
    return {ZV_MEDIA_AUDIO, kAudioBlockMs, base, endTs};
}
Track PictureTrack(uint32_t base, uint32_t endTs, int slackMs = 0)
{
    return {ZV_MEDIA_VIDEO, kPictureMs, base, endTs, slackMs};
}
// Pictures that follow the audio of the same timeline.
std::vector<Track> AudioLed(uint32_t base, uint32_t audioEnd, uint32_t pictureEnd)
{
    return {AudioTrack(base, audioEnd), PictureTrack(base, pictureEnd, kAudioBlockMs)};
}

// Moves the test clock on in steps of stepMs (the pacers' clocks started when it
// read `startClock`); after each step waits until every track has caught up with
// the clock (scaled by the speed), then goes on until `done` holds for what has
// arrived. Once the clock has passed the end of every track, each step also gives
// the source's threads a moment to finish.
void Play(FileChannel& ch, platform::ManualClock& clock, const std::vector<Track>& tracks, int phase,
          uint32_t startClock, int stepMs, double speed, const Done& done)
{
    for (int step = 0; step < 1000 && !done(ch.recorder.All()); ++step) {
        clock.Advance(stepMs);
        const int32_t elapsed = static_cast<int32_t>(Rel(platform::timeGetTime(), startClock) * speed);
        bool ended = true;
        ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>& all) {
            if (done(all))
                return true;
            for (const Track& t : tracks) {
                const int32_t target = std::min<int32_t>(elapsed, Rel(t.endTs, t.base));
                ended = ended && elapsed >= Rel(t.endTs, t.base);
                if (target < t.startMs)
                    continue;
                if (ReachedMs(all, t.mediaType, phase, t.base) < target - t.spacingMs - t.slackMs - 1)
                    return false;
            }
            return true;
        })) << "frames due " << elapsed << " ms after the start never came";
        if (ended)
            ch.recorder.WaitUntil(done, 50);
    }
    ASSERT_TRUE(done(ch.recorder.All()));
}

// Done when the source has handed on the whole file.
Done Finished(FileChannel& ch)
{
    return [&ch](const std::vector<Arrival>&) { return ch.handle->IsFinished(); };
}

// Done when the frames of a kind have reached `ms` after `base`.
Done Reached(int mediaType, uint32_t base, int32_t ms)
{
    return [=](const std::vector<Arrival>& all) {
        int32_t reached = INT32_MIN;
        for (const Arrival& a : all) {
            if (a.frame->m_iMediaType == mediaType)
                reached = std::max(reached, Rel(a.frame->m_uiTimestamp, base));
        }
        return reached >= ms;
    };
}

// No frame of the list was released more than `earlyMs` before it was due, nor
// more than `lateMs` after: due = clock at the first frame + (timestamp - first
// timestamp) / speed.
void ExpectPaced(const std::vector<Arrival>& frames, uint32_t base, uint32_t startClock, double speed, int lateMs,
                 const char* what, int earlyMs = 0)
{
    for (const Arrival& a : frames) {
        const int32_t due = static_cast<int32_t>(Rel(a.frame->m_uiTimestamp, base) / speed);
        const int32_t at = Rel(a.clock, startClock);
        EXPECT_GE(at, due - earlyMs) << what << " stamped " << a.frame->m_uiTimestamp << " released early";
        EXPECT_LE(at, due + lateMs) << what << " stamped " << a.frame->m_uiTimestamp << " released late";
    }
}

// The frame number coded in a test picture, read from the luma plane of an I420 frame.
int FrameCode(const ZvFrameHolder& picture)
{
    QImage luma(picture->m_pData, picture->m_iWidth, picture->m_iHeight, picture->m_iWidth,
                QImage::Format_Grayscale8);
    return MediaFixtures::ReadFrameCode(luma.copy());
}

std::vector<int> FrameCodes(const std::vector<Arrival>& pictures)
{
    std::vector<int> codes;
    for (const Arrival& a : pictures)
        codes.push_back(FrameCode(a.frame));
    return codes;
}

std::vector<int> Range(int first, int last)
{
    std::vector<int> v;
    for (int i = first; i <= last; ++i)
        v.push_back(i);
    return v;
}

void ExpectAudioFormat(const std::vector<Arrival>& audio)
{
    for (const Arrival& a : audio) {
        const CFrameHolder& f = *a.frame;
        ASSERT_EQ(f.m_iSampleRate, 48000);
        ASSERT_EQ(f.m_iAudioChannels, 2);
        ASSERT_EQ(f.m_iSampleBits, 16);
        ASSERT_EQ(f.m_llChannel, 1);
        ASSERT_GT(f.m_iLength, 0);
        ASSERT_EQ(f.m_iLength % 4, 0);
        ASSERT_NE(f.m_pData, nullptr);
    }
}

// Audio blocks follow each other without gaps or repeats.
void ExpectContinuousAudio(const std::vector<Arrival>& audio)
{
    for (size_t i = 1; i < audio.size(); ++i) {
        const int32_t gap = Rel(audio[i].frame->m_uiTimestamp, audio[i - 1].frame->m_uiTimestamp);
        const int32_t length = audio[i - 1].frame->m_iLength / 4 * 1000 / 48000;
        EXPECT_NEAR(gap, length, 2) << "audio block " << i;
    }
}

int64_t TotalSamples(const std::vector<Arrival>& audio)
{
    int64_t samples = 0;
    for (const Arrival& a : audio)
        samples += a.frame->m_iLength / 4;
    return samples;
}

class FileInputTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { s_media = new MediaFixtures; }
    static void TearDownTestSuite()
    {
        delete s_media;
        s_media = nullptr;
        s_files.clear();
    }

    // A 320x240 H.264/AAC clip at 25 pictures per second, made once per test run.
    static QString Clip(const QString& name, double seconds, bool audio = true, bool video = true,
                        double audioOffset = 0)
    {
        auto found = s_files.find(name);
        if (found != s_files.end())
            return found->second;
        MediaFixtures::VideoParams params;
        params.seconds = seconds;
        params.gop = 10;
        params.toneHz = audio ? 1000 : 0;
        params.video = video;
        params.audioOffsetSeconds = audioOffset;
        const QString path = s_media->Video(name, params);
        s_files[name] = path;
        return path;
    }

    // Starts a channel of the two-second clip and plays it on the test clock until its sound has
    // reached `reachMs`; `base` gets the time stamp of the first sound block. Use under
    // ASSERT_NO_FATAL_FAILURE.
    void StartTwoSecondClip(FileChannel& ch, int reachMs, uint32_t& base)
    {
        const uint32_t start = platform::timeGetTime();
        ch.handle->StartService();
        ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
        base = ch.Audio()[0].frame->m_uiTimestamp;
        Play(ch, m_clock, AudioLed(base, base + 2000, base + 1960), 0, start, 50, 1.0,
             Reached(ZV_MEDIA_AUDIO, base, reachMs));
    }

    platform::ManualClock m_clock{1000000};
    platform::ScopedTestClock m_scopedClock{&m_clock};

    static MediaFixtures* s_media;
    static std::map<QString, QString> s_files;
};

MediaFixtures* FileInputTest::s_media = nullptr;
std::map<QString, QString> FileInputTest::s_files;

TEST_F(FileInputTest, AudioAndVideoPlayInRealTimeWithPicturesFollowingTheAudio)
{
    FileChannel ch(Clip("av.mp4", 2.0));
    const uint32_t start = platform::timeGetTime();
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
    EXPECT_EQ(ch.source->GetSyncMode(), 0);
    const uint32_t base = ch.Audio()[0].frame->m_uiTimestamp;
    Play(ch, m_clock, AudioLed(base, base + 2000, base + 1960), 0, start, 50, 1.0, Finished(ch));

    const auto audio = ch.Audio();
    const auto pictures = ch.Pictures();
    ExpectAudioFormat(audio);
    ExpectContinuousAudio(audio);
    ExpectPaced(audio, base, start, 1.0, 50 + kAudioBlockMs, "audio");
    EXPECT_NEAR(TotalSamples(audio), 2 * 48000, 1024);
    EXPECT_NEAR(audio.front().frame->m_llDuration, 2000, 50);

    // Every picture once, in order, including those the decoder held back at the end.
    EXPECT_EQ(FrameCodes(pictures), Range(0, 49));
    // The sound starts with the first picture (it waits for it), so that picture may be handed on
    // just before the first sound: the sound counts as reached at its start.
    int32_t audioReached = 0;
    for (const Arrival& a : ch.recorder.All()) {
        const CFrameHolder& f = *a.frame;
        if (f.m_iMediaType == ZV_MEDIA_AUDIO) {
            audioReached = std::max(audioReached, Rel(f.m_uiTimestamp, base));
            continue;
        }
        EXPECT_EQ(f.m_iWidth, 320);
        EXPECT_EQ(f.m_iHeight, 240);
        EXPECT_EQ(f.m_iLength, 320 * 240 * 3 / 2);
        EXPECT_EQ(f.m_iPictureKind, ZV_PICTURE_YUV);
        EXPECT_EQ(f.m_iPixelFormat, ZV_PIXFMT_YUV420P);
        EXPECT_EQ(f.m_llChannel, 1);
        EXPECT_NEAR(f.m_llDuration, 2000, 50);
        // A picture goes out once the audio has reached its time (the audio pacer
        // marks the block it waits for, so the picture may lead by one block).
        EXPECT_LE(Rel(f.m_uiTimestamp, base), audioReached + kAudioBlockMs) << "picture " << f.m_uiTimestamp;
    }
    ExpectPaced(pictures, base, start, 1.0, 2 * 50 + kAudioBlockMs + kPictureMs, "picture", kAudioBlockMs);
    EXPECT_EQ(ch.handle->GetWidth(), 0);
    EXPECT_EQ(ch.handle->GetHeight(), 0);
    EXPECT_DOUBLE_EQ(ch.handle->GetDuration(), 1000.0);
}

// A filter beside the recorder that notes, when the first sound of the file arrives, how many
// of the file's pictures were decoded by then (handed on already, or waiting in the source).
class FirstSoundWitness : public ZvFilter {
public:
    explicit FirstSoundWitness(CInputFileSource* source) : m_source(source) {}
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame->m_iMediaType == ZV_MEDIA_VIDEO)
            ++m_pictures;
        else if (frame->m_iMediaType == ZV_MEDIA_AUDIO && m_readyAtFirstSound < 0)
            m_readyAtFirstSound = m_pictures.load() + m_source->GetQueueSize();
        return 0;
    }
    // -1 until the first sound came.
    int PicturesReadyAtFirstSound() const { return m_readyAtFirstSound.load(); }

private:
    CInputFileSource* const m_source;
    std::atomic<int> m_pictures{0};
    std::atomic<int> m_readyAtFirstSound{-1};
};

// The decoder starts on the file's first picture only once the source has primed, and on a busy
// machine that picture takes long: the sound must not start before it, or it runs ahead of every
// picture of the start (the programme's first flash came up to a quarter second after its beep).
TEST_F(FileInputTest, TheSoundStartsOnlyOnceTheFirstPictureIsDecoded)
{
    for (const char* name : {"av.mp4", "short.mp4"}) {
        SCOPED_TRACE(name);
        FileChannel ch(Clip(name, name == std::string("av.mp4") ? 2.0 : 0.4));
        FirstSoundWitness witness(ch.source);
        ch.input.AddNext(&witness);
        ch.handle->StartService();
        ASSERT_TRUE(zvtest::WaitFor([&] { return witness.PicturesReadyAtFirstSound() >= 0; }, 30000));
        EXPECT_GE(witness.PicturesReadyAtFirstSound(), 1);
        ch.handle->StopService();
        ch.input.RemoveNext(&witness);
    }
}

TEST_F(FileInputTest, VideoOnlyFilePlaysOnTheVideoClock)
{
    FileChannel ch(Clip("video-only.mp4", 2.0, /*audio=*/false));
    const uint32_t start = platform::timeGetTime();
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 1));
    EXPECT_EQ(ch.source->GetSyncMode(), 1);
    const uint32_t base = ch.Pictures()[0].frame->m_uiTimestamp;
    Play(ch, m_clock, {PictureTrack(base, base + 1960)}, 0, start, 40, 1.0, Finished(ch));

    const auto pictures = ch.Pictures();
    EXPECT_TRUE(ch.Audio().empty());
    EXPECT_EQ(FrameCodes(pictures), Range(0, 49));
    ExpectPaced(pictures, base, start, 1.0, 40 + kPictureMs, "picture");
}

TEST_F(FileInputTest, StreamsStartingSecondsApartPlayOnIndependentClocks)
{
    // The audio starts 3.5 s after the pictures: were the pictures to wait for the
    // audio they would all come at once; on their own clock they come in time.
    FileChannel ch(Clip("offset.mp4", 2.0, true, true, 3.5));
    const uint32_t start = platform::timeGetTime();
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 1));
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
    EXPECT_EQ(ch.source->GetSyncMode(), 2);
    const uint32_t videoBase = ch.Pictures()[0].frame->m_uiTimestamp;
    const uint32_t audioBase = ch.Audio()[0].frame->m_uiTimestamp;
    EXPECT_NEAR(Rel(audioBase, videoBase), 3500, 50);
    Play(ch, m_clock, {PictureTrack(videoBase, videoBase + 1960), AudioTrack(audioBase, audioBase + 2000)}, 0,
         start, 40, 1.0, Finished(ch));

    EXPECT_EQ(FrameCodes(ch.Pictures()), Range(0, 49));
    ExpectPaced(ch.Pictures(), videoBase, start, 1.0, 40 + kPictureMs, "picture");
    const auto audio = ch.Audio();
    ExpectContinuousAudio(audio);
    // The audio clock started with the first block, released at once.
    EXPECT_EQ(Rel(audio.front().clock, start), 0);
    for (const Arrival& a : audio)
        EXPECT_GE(Rel(a.clock, start), Rel(a.frame->m_uiTimestamp, audioBase)) << "audio released early";
}

TEST_F(FileInputTest, PicturesOutlastingTheAudioPlayOnTheirOwnClock)
{
    // Pictures for 3 s, audio for 2 s: the audio leads, then ends.
    FileChannel ch(Clip("audio-ends-first.mp4", 2.0, true, true, -1.0));
    const uint32_t start = platform::timeGetTime();
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
    EXPECT_EQ(ch.source->GetSyncMode(), 0);
    const uint32_t base = ch.Audio()[0].frame->m_uiTimestamp;
    const uint32_t pictureEnd = base + 2960;
    Play(ch, m_clock, AudioLed(base, base + 2000, pictureEnd), 0, start, 50, 1.0,
         Reached(ZV_MEDIA_AUDIO, base, 2000 - kAudioBlockMs - 1));
    const auto audio = ch.Audio();
    const uint32_t audioEnd = audio.back().frame->m_uiTimestamp;
    EXPECT_NEAR(Rel(audioEnd, base), 2000 - kAudioBlockMs, kAudioBlockMs);

    // With the audio used up the decoder hands the pictures their own clock, which
    // goes on from where the audio stopped.
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return ch.source->GetSyncMode() == 2; }));
    const uint32_t switched = platform::timeGetTime();
    Play(ch, m_clock, {PictureTrack(audioEnd, pictureEnd)}, -1, switched, 40, 1.0, Finished(ch));

    // Every picture of the file once, in order (the first picture is repeated for
    // the second the video starts late).
    const auto pictures = ch.Pictures();
    const std::vector<int> codes = FrameCodes(pictures);
    EXPECT_EQ(pictures.size(), 75u);
    EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
    EXPECT_EQ(codes.back(), 49);
    EXPECT_EQ(pictures.back().frame->m_uiTimestamp, pictureEnd);
    std::vector<Arrival> during, after;
    for (const Arrival& a : pictures)
        (Rel(a.frame->m_uiTimestamp, audioEnd) <= 0 ? during : after).push_back(a);
    EXPECT_GE(after.size(), 20u);
    ExpectPaced(during, base, start, 1.0, 2 * 50 + kAudioBlockMs + kPictureMs, "picture", kAudioBlockMs);
    // No burst and no stall after the audio.
    ExpectPaced(after, audioEnd, switched, 1.0, 40 + kPictureMs, "picture after the audio");
}

TEST_F(FileInputTest, PicturesFarOutlastingTheAudioDoNotStall)
{
    // Audio for 2 s, pictures for 8 s: when the audio ends, more pictures remain
    // than the reader queues, so it never reaches the end of the file by itself.
    FileChannel ch(Clip("audio-ends-long-before.mp4", 2.0, true, true, -6.0));
    const uint32_t start = platform::timeGetTime();
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
    const uint32_t base = ch.Audio()[0].frame->m_uiTimestamp;
    const uint32_t pictureEnd = base + 7960;
    Play(ch, m_clock, AudioLed(base, base + 2000, pictureEnd), 0, start, 100, 1.0,
         Reached(ZV_MEDIA_AUDIO, base, 2000 - kAudioBlockMs - 1));
    ASSERT_TRUE(ch.recorder.WaitUntil([&](const std::vector<Arrival>&) { return ch.source->GetSyncMode() == 2; }));
    const uint32_t audioEnd = ch.Audio().back().frame->m_uiTimestamp;
    Play(ch, m_clock, {PictureTrack(audioEnd, pictureEnd)}, -1, platform::timeGetTime(), 100, 1.0, Finished(ch));

    const auto pictures = ch.Pictures();
    EXPECT_EQ(pictures.size(), 200u);
    EXPECT_EQ(pictures.back().frame->m_uiTimestamp, pictureEnd);
    for (size_t i = 1; i < pictures.size(); ++i)
        ASSERT_EQ(Rel(pictures[i].frame->m_uiTimestamp, pictures[i - 1].frame->m_uiTimestamp), kPictureMs);
}

TEST_F(FileInputTest, AudioFileWithCoverArtPlaysItsAudioOnly)
{
    const QString path = s_media->ToneWithCover("cover.MP3", 440, 1.0);
    FileChannel ch(path);
    const uint32_t start = platform::timeGetTime();
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
    const uint32_t base = ch.Audio()[0].frame->m_uiTimestamp;
    Track mp3 = AudioTrack(base, base + 1000);
    mp3.spacingMs = 27; // MP3 blocks of 1152 samples
    Play(ch, m_clock, {mp3}, 0, start, 50, 1.0, Finished(ch));

    EXPECT_TRUE(ch.Pictures().empty());
    const auto audio = ch.Audio();
    ExpectAudioFormat(audio);
    ExpectContinuousAudio(audio);
    // 44.1 kHz in the file, 48 kHz out; the MP3 coder adds a little padding.
    EXPECT_NEAR(TotalSamples(audio), 48000, 2400);
}

TEST_F(FileInputTest, FileShorterThanThePrimingThresholdsStillPlays)
{
    // 0.4 s: 10 video packets and 400 ms of audio never fill the priming thresholds.
    FileChannel ch(Clip("short.mp4", 0.4));
    const uint32_t start = platform::timeGetTime();
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
    const uint32_t base = ch.Audio()[0].frame->m_uiTimestamp;
    Play(ch, m_clock, AudioLed(base, base + 400, base + 360), 0, start, 50, 1.0, Finished(ch));
    EXPECT_EQ(FrameCodes(ch.Pictures()), Range(0, 9));
    EXPECT_NEAR(TotalSamples(ch.Audio()), 0.4 * 48000, 1024);
}

TEST_F(FileInputTest, PauseHoldsEverythingAndResumingReleasesNoBurst)
{
    FileChannel ch(Clip("av.mp4", 2.0));
    uint32_t base = 0;
    ASSERT_NO_FATAL_FAILURE(StartTwoSecondClip(ch, 500, base));

    ch.handle->SetPlaying(false);
    ch.recorder.SetPhase(1);
    const int32_t pausedAt = Rel(ch.Audio().back().frame->m_uiTimestamp, base);
    m_clock.Advance(5000);
    ch.recorder.SetPhase(2);
    ch.handle->SetPlaying(true);
    const uint32_t resumed = platform::timeGetTime();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1, 2));
    const uint32_t resumeBase = ch.Audio(2).front().frame->m_uiTimestamp;
    Play(ch, m_clock, AudioLed(resumeBase, base + 2000, base + 1960), 2, resumed, 50, 1.0, Finished(ch));

    // While paused at most the block already due when the pause came went out.
    EXPECT_LE(ch.Audio(1).size(), 1u);
    for (const Arrival& a : ch.Audio(1))
        EXPECT_LE(Rel(a.frame->m_uiTimestamp, base), pausedAt + kAudioBlockMs);
    // After the pause the clock starts again with the next block: the 5 s spent
    // paused are not made up for.
    EXPECT_LE(Rel(resumeBase, base), pausedAt + 2 * kAudioBlockMs);
    // (A block the pacer was already releasing when the pause came may go out
    // first, so the new clock may start with the block after it.)
    ExpectPaced(ch.Audio(2), resumeBase, resumed, 1.0, 50 + kAudioBlockMs, "audio after the pause", kAudioBlockMs);
    // Nothing was lost or repeated across the pause.
    ExpectContinuousAudio(ch.Audio());
    EXPECT_EQ(FrameCodes(ch.Pictures()), Range(0, 49));
}

TEST_F(FileInputTest, SpeedScalesThePacingFromTheNextFrameOn)
{
    FileChannel ch(Clip("av.mp4", 2.0));
    uint32_t base = 0;
    ASSERT_NO_FATAL_FAILURE(StartTwoSecondClip(ch, 500, base));

    ch.recorder.SetPhase(1);
    ch.handle->SetPlaySpeed(2.0);
    const uint32_t changed = platform::timeGetTime();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1, 1));
    const uint32_t speedBase = ch.Audio(1).front().frame->m_uiTimestamp;
    Play(ch, m_clock, AudioLed(speedBase, base + 2000, base + 1960), 1, changed, 25, 2.0, Finished(ch));

    const auto fast = ch.Audio(1);
    // The rest of the file (about 1.5 s of media) took about 0.75 s of clock.
    EXPECT_NEAR(Rel(fast.back().clock, changed), Rel(fast.back().frame->m_uiTimestamp, speedBase) / 2, 25 + 11);
    // (A block already on its way when the speed changed may go out first.)
    ExpectPaced(fast, speedBase, changed, 2.0, 25 + kAudioBlockMs, "audio at speed 2", kAudioBlockMs);
    // The samples themselves are unchanged: speed only shortens the waits.
    ExpectContinuousAudio(ch.Audio());
    EXPECT_NEAR(TotalSamples(ch.Audio()), 2 * 48000, 1024);
    EXPECT_EQ(FrameCodes(ch.Pictures()), Range(0, 49));
}

TEST_F(FileInputTest, SeekMovesToAFractionOfTheFile)
{
    struct Case {
        const char* name;
        double position;      // what the channel asks for
        int32_t expectedMs;   // where the audio should go on (relative to the file start)
    };
    // The pictures have a key frame every 400 ms; a seek lands on one at most that far before the target.
    const Case cases[] = {
        {"to the middle", 0.5, 1000},
        {"to the start", 0.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileChannel ch(Clip("av.mp4", 2.0));
        uint32_t base = 0;
        ASSERT_NO_FATAL_FAILURE(StartTwoSecondClip(ch, 500, base));

        ch.recorder.SetPhase(1);
        ch.handle->SetSourceSeek(c.position);
        ch.recorder.SetPhase(2);
        const uint32_t seekClock = platform::timeGetTime();
        ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1, 2));
        const uint32_t seekBase = ch.Audio(2).front().frame->m_uiTimestamp;
        EXPECT_LE(Rel(seekBase, base), c.expectedMs + kAudioBlockMs);
        EXPECT_GE(Rel(seekBase, base), c.expectedMs - 400 - kAudioBlockMs);
        // The pictures start at a key frame, at most 400 ms before or after the audio.
        std::vector<Track> tracks = AudioLed(seekBase, base + 2000, base + 1960);
        tracks[1].startMs = 400;
        Play(ch, m_clock, tracks, 2, seekClock, 50, 1.0, Finished(ch));
        // The pictures go on from the key frame at or before the place asked for.
        ASSERT_FALSE(ch.Pictures(2).empty());
        const int firstCode = FrameCode(ch.Pictures(2).front().frame);
        EXPECT_LE(firstCode * kPictureMs, c.expectedMs);
        EXPECT_GE(firstCode * kPictureMs, c.expectedMs - 400);
        ExpectPaced(ch.Audio(2), seekBase, seekClock, 1.0, 50 + kAudioBlockMs, "audio after the seek");
        ExpectContinuousAudio(ch.Audio(2));
        EXPECT_EQ(FrameCodes(ch.Pictures(2)), Range(firstCode, 49));
        // At most a frame already on its way when the seek came arrives in between.
        EXPECT_LE(ch.Audio(1).size(), 1u);
        EXPECT_LE(ch.Pictures(1).size(), 1u);
    }
}

TEST_F(FileInputTest, SeekToTheEndFinishesTheFile)
{
    FileChannel ch(Clip("av.mp4", 2.0));
    uint32_t base = 0;
    ASSERT_NO_FATAL_FAILURE(StartTwoSecondClip(ch, 300, base));

    ch.recorder.SetPhase(1);
    ch.handle->SetSourceSeek(1.5);
    ch.recorder.SetPhase(2);
    ASSERT_TRUE(ch.WaitFinished());
    m_clock.Advance(3000);
    EXPECT_TRUE(ch.handle->IsFinished());
    EXPECT_EQ(ch.source->GetQueueSize(), 0);
    EXPECT_LE(ch.Audio(1).size() + ch.Audio(2).size(), 1u);
}

TEST_F(FileInputTest, SeekAfterTheEndPlaysTheFileAgain)
{
    FileChannel ch(Clip("av.mp4", 2.0));
    const uint32_t start = platform::timeGetTime();
    ch.handle->StartService();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
    const uint32_t base = ch.Audio()[0].frame->m_uiTimestamp;
    Play(ch, m_clock, AudioLed(base, base + 2000, base + 1960), 0, start, 100, 1.0, Finished(ch));
    ASSERT_EQ(FrameCodes(ch.Pictures()), Range(0, 49));

    ch.recorder.SetPhase(1);
    ch.handle->SetSourceSeek(0.0);
    EXPECT_FALSE(ch.handle->IsFinished());
    EXPECT_EQ(ch.source->GetSyncMode(), 0); // the audio leads again
    const uint32_t again = platform::timeGetTime();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1, 1));
    const uint32_t againBase = ch.Audio(1).front().frame->m_uiTimestamp;
    EXPECT_EQ(againBase, base);
    Play(ch, m_clock, AudioLed(againBase, base + 2000, base + 1960), 1, again, 100, 1.0, Finished(ch));
    EXPECT_EQ(FrameCodes(ch.Pictures(1)), Range(0, 49));
    EXPECT_NEAR(TotalSamples(ch.Audio(1)), 2 * 48000, 1024);
}

TEST_F(FileInputTest, PausingAfterTheEndAndSettingTheSpeedChangeNothing)
{
    FileChannel ch(Clip("short.mp4", 0.4));
    ch.handle->StartService();
    const uint32_t start = platform::timeGetTime();
    ASSERT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
    const uint32_t base = ch.Audio()[0].frame->m_uiTimestamp;
    Play(ch, m_clock, AudioLed(base, base + 400, base + 360), 0, start, 100, 1.0, Finished(ch));
    const size_t frames = ch.recorder.All().size();
    ch.handle->SetPlaying(false);
    ch.handle->SetPlaySpeed(2.0);
    ch.handle->SetPlaying(true);
    m_clock.Advance(1000);
    EXPECT_TRUE(ch.handle->IsFinished());
    EXPECT_EQ(ch.recorder.All().size(), frames);
}

TEST_F(FileInputTest, NonAsciiAndColonFileNamesOpen)
{
    for (const char* name : {"测试视频.mp4", "片段:第1段.mp4"}) {
        SCOPED_TRACE(name);
        const QString path = s_media->FilePath(QString::fromUtf8(name));
        ASSERT_TRUE(QFile::copy(Clip("short.mp4", 0.4), path));
        FileChannel ch(path);
        ch.handle->StartService();
        EXPECT_TRUE(ch.WaitFor(ZV_MEDIA_AUDIO, 1));
        EXPECT_TRUE(ch.WaitFor(ZV_MEDIA_VIDEO, 1));
    }
}

TEST_F(FileInputTest, FilesThatCannotPlayStartNothing)
{
    const QString text = s_media->FilePath("not-media.mp4");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("this is not a media file\n");
    }
    const QString paths[] = {s_media->FilePath("missing.mp4"), text, QString()};
    for (const QString& path : paths) {
        SCOPED_TRACE(path.toStdString());
        FileChannel ch(path);
        EXPECT_EQ(ch.source->Open(), -1);
        ch.handle->StartService();
        EXPECT_EQ(ch.source->Close(), 0);
        EXPECT_FALSE(ch.handle->IsFinished());
        EXPECT_EQ(ch.source->GetQueueSize(), 0);
        ch.handle->SetSourceSeek(0.5); // harmless on a source that did not open
        ch.handle->StopService();
        EXPECT_TRUE(ch.recorder.All().empty());
    }
}

TEST_F(FileInputTest, TheFactoryOpensAFileSourceForTypeTwo)
{
    ZVInputFilter input(2, 1);
    FrameRecorder recorder;
    input.AddNext(&recorder);
    ZvInputSourceInfo info;
    info.m_iSourceType = ZV_SOURCE_FILE;
    info.m_uiIndex = 2;
    info.m_strPath = Clip("short.mp4", 0.4);
    info.m_pInputFilter = &input;
    CZVInputSourceInterface handle(info);
    ASSERT_TRUE(handle.HasSource());
    EXPECT_DOUBLE_EQ(handle.GetDuration(), 1000.0);
    handle.StartService();
    ASSERT_TRUE(recorder.WaitUntil([](const std::vector<Arrival>& all) { return !all.empty(); }));
    handle.StopService();
    EXPECT_EQ(recorder.All().front().frame->m_llChannel, 2);
}

} // namespace
