/*
 * Checks audio monitoring in three layers: a stream that cuts frames into chunks, a player that
 * remakes the stream when the format changes, and a filter that runs the player. The stream and
 * player tests push frames by hand and read the waiting chunks and leftover bytes. The filter
 * tests play into a PulseAudio server and judge the recording by tone and length, or count threads
 * and open streams. Sound is mostly 48000 Hz, stereo, 16 bits, which is 192000 bytes a second.
 */
#include "player/PCMWaveOutAudioOutputStream.h"
#include "player/ZvAudioPlayerFilter.h"
#include "player/ZvMediaAudioPlayer.h"

#include "tests/support/PulseAudioServer.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"

#include <QDir>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstring>

namespace {

ZvFrameHolder MakePcm(const QByteArray& bytes, int rate = 48000, int channels = 2, int bits = 16)
{
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_AUDIO;
    f->m_iSampleRate = rate;
    f->m_iAudioChannels = channels;
    f->m_iSampleBits = bits;
    // The buffer has to be allocated before the copy below. The frame then owns its bytes and does
    // not depend on the caller's array.
    f->AllocData(bytes.size());
    memcpy(f->m_pData, bytes.constData(), size_t(bytes.size()));
    return f;
}

ZvFrameHolder MakePcm(int length, int rate = 48000, int channels = 2)
{
    // Filled with ones and not zeros, so a test can notice if the stream alters the writer's
    // frame.
    return MakePcm(QByteArray(length, char(1)), rate, channels);
}

int ThreadCount()
{
    // Linux keeps one directory per living thread here, so counting the directories counts the
    // threads.
    return QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size();
}

// Asks the test's own server which playback streams are open. The text is empty when there are
// none, which is how the tests see that the device was released.
QString SinkInputs(const zvtest::PulseAudioServer& pulse)
{
    QProcess pactl;
    pactl.setProcessEnvironment(pulse.ClientEnvironment());
    pactl.start(QStringLiteral("pactl"), {QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")});
    pactl.waitForFinished(30000);
    return QString::fromUtf8(pactl.readAllStandardOutput()).trimmed();
}

// Pushes `pcm` in 4096-byte frames, each once the monitor has taken the frames before and has
// fewer than `maxWaiting` chunks waiting (maxWaiting 0: all at once).
void Feed(ZvAudioPlayerFilter& monitor, const QByteArray& pcm, int maxWaiting)
{
    for (int offset = 0; offset < pcm.size(); offset += 4096) {
        if (maxWaiting > 0) {
            auto ready = [&] {
                ZvMediaAudioPlayer* player = monitor.Player();
                return player->QueuedFrames() == 0 && player->WaitingChunks() < maxWaiting;
            };
            // A failed ASSERT leaves only Feed, not the test that called it; the caller carries on
            // and fails on what was recorded.
            ASSERT_TRUE(zvtest::WaitFor(ready, 10000, 1));  // keep the output fed on a slow machine
        }
        ZvFrameHolder frame = MakePcm(pcm.mid(offset, 4096));
        monitor.InputData(frame);
    }
}

} // namespace

TEST(AudioMonitorStream, CutsFramesIntoWholeChunksAndKeepsTheRest)
{
    // The stream is never opened here, so nothing takes chunks away and the counts are exact. A
    // chunk is 6144 bytes, or 32 ms at 192000 bytes a second.
    PCMWaveOutAudioOutputStream stream(48000, 2, 16);
    EXPECT_EQ(stream.BufferSize(), 768000u);
    // Each step writes 4096 bytes. The second makes 8192, one chunk and 2048 left. The third makes
    // 6144, which is not cut because a chunk is taken only when more than that is there. The
    // fourth makes 10240, a second chunk and 4096 left.
    struct Step {
        bool result;
        int chunks, leftover;
    } steps[] = {
        {false, 0, 4096},
        {true, 1, 2048},
        {true, 1, 6144},  // exactly one chunk stays a leftover until more data comes
        {true, 2, 4096},
    };
    for (const Step& s : steps) {
        EXPECT_EQ(stream.Write(MakePcm(4096)), s.result);
        EXPECT_EQ(stream.WaitingChunks(), s.chunks);
        EXPECT_EQ(stream.LeftoverBytes(), s.leftover);
    }
    stream.Flush();  // drops the chunks, keeps the leftover
    EXPECT_EQ(stream.WaitingChunks(), 0);
    EXPECT_EQ(stream.LeftoverBytes(), 4096);
}

TEST(AudioMonitorStream, BoundsTheWaitingAudioByDroppingWholeFrames)
{
    PCMWaveOutAudioOutputStream stream(48000, 2, 16);
    // The extra byte matters: exactly ten chunks' worth would leave the tenth as leftover. With
    // 61441 bytes ten chunks are cut and one byte remains.
    ZvFrameHolder big = MakePcm(10 * 6144 + 1);
    EXPECT_TRUE(stream.Write(big));
    EXPECT_EQ(stream.WaitingChunks(), 10);
    // The leftover byte goes in front: 1 + 6144 = 6145, so one more chunk is cut and one byte is
    // left again.
    EXPECT_TRUE(stream.Write(MakePcm(6144)));  // ten waiting: still taken
    EXPECT_EQ(stream.WaitingChunks(), 11);
    EXPECT_EQ(stream.LeftoverBytes(), 1);
    // The limit is checked before the frame is joined to the leftover, so a refused frame changes
    // neither count.
    EXPECT_FALSE(stream.Write(MakePcm(6144)));  // eleven waiting: dropped whole
    EXPECT_EQ(stream.WaitingChunks(), 11);
    EXPECT_EQ(stream.LeftoverBytes(), 1);
    // The writer's frame is never changed.
    for (int i = 0; i < big->m_iLength; ++i)
        ASSERT_EQ(big->m_pData[i], 1);
}

TEST(AudioMonitorStream, LeftoverOfAnotherFormatIsDiscarded)
{
    PCMWaveOutAudioOutputStream stream(48000, 2, 16);
    stream.Write(MakePcm(4096, 48000, 2));
    stream.Write(MakePcm(1000, 44100, 2));
    // 1000 and not 5096: the 4096 bytes at 48000 Hz are thrown away, since one chunk cannot mix
    // two rates. Below, a change in the channel count alone has the same effect.
    EXPECT_EQ(stream.LeftoverBytes(), 1000);
    stream.Write(MakePcm(500, 44100, 1));
    EXPECT_EQ(stream.LeftoverBytes(), 500);
    stream.Write(MakePcm(500, 44100, 1));
    // Compared with the leftover's format and not with the one the stream was made for, so two
    // equal 44100 Hz mono frames add up: 500 + 500.
    EXPECT_EQ(stream.LeftoverBytes(), 1000);
}

TEST(AudioMonitorStream, OpensOnlyOnceAndMovesThroughItsStates)
{
    zvtest::PulseAudioServer::Shared();
    PCMWaveOutAudioOutputStream stream(48000, 2, 16);
    EXPECT_EQ(stream.State(), PCMWaveOutAudioOutputStream::kStateNew);
    stream.Start();  // not ready: nothing happens
    EXPECT_EQ(stream.State(), PCMWaveOutAudioOutputStream::kStateNew);
    ASSERT_TRUE(stream.Open());
    EXPECT_EQ(stream.State(), PCMWaveOutAudioOutputStream::kStateReady);
    // A second Open() fails but leaves the ready stream as it was.
    EXPECT_FALSE(stream.Open());
    EXPECT_EQ(stream.State(), PCMWaveOutAudioOutputStream::kStateReady);
    stream.Start();
    EXPECT_EQ(stream.State(), PCMWaveOutAudioOutputStream::kStatePlaying);
    stream.Stop();
    EXPECT_EQ(stream.State(), PCMWaveOutAudioOutputStream::kStateReady);
    stream.Start();
    EXPECT_EQ(stream.State(), PCMWaveOutAudioOutputStream::kStatePlaying);
    // Close() is final, while Stop() leads back to ready and allows another Start().
    stream.Close();
    EXPECT_EQ(stream.State(), PCMWaveOutAudioOutputStream::kStateClosed);
    EXPECT_FALSE(stream.Open());

    // A format with no channels cannot be opened, and the failure leaves the stream in its first
    // state.
    PCMWaveOutAudioOutputStream unplayable(48000, 0, 16);
    EXPECT_FALSE(unplayable.Open());
    EXPECT_EQ(unplayable.State(), PCMWaveOutAudioOutputStream::kStateNew);
}

TEST(AudioMonitorPlayer, RemakesTheStreamWhenTheFormatChanges)
{
    zvtest::PulseAudioServer::Shared();
    ZvMediaAudioPlayer player;
    // Starts at -1 so that the zero reported before any audio arrives is seen to be written by the
    // call.
    int rate = -1, channels = -1, bits = -1;
    player.CurrentFormat(rate, channels, bits);
    EXPECT_EQ(rate, 0);

    // Nine chunks: the stream plays at once, but the device takes only a few chunks ahead and
    // then one per 32 ms, so some still wait when the format changes below.
    player.PushAudio(MakePcm(6144 * 9 + 1, 48000, 2));
    // Pushing and playing are separate steps, both done by hand here. The 55297 bytes give nine
    // chunks, 288 ms of sound, and one leftover byte.
    player.slotsPlayAudio();
    player.CurrentFormat(rate, channels, bits);
    EXPECT_EQ(rate, 48000);
    EXPECT_EQ(channels, 2);
    EXPECT_EQ(bits, 16);
    EXPECT_GT(player.WaitingChunks(), 0);

    // A 44100 Hz frame: a new stream, nothing of the old one's audio carried over.
    player.PushAudio(MakePcm(4096, 44100, 2));
    player.slotsPlayAudio();
    player.CurrentFormat(rate, channels, bits);
    EXPECT_EQ(rate, 44100);
    EXPECT_EQ(player.WaitingChunks(), 0);

    player.PushAudio(MakePcm(4096, 44100, 2));
    // Cleared between push and play, so the frame must never reach the stream.
    player.ClearAudio();
    player.slotsPlayAudio();
    EXPECT_EQ(player.WaitingChunks(), 0);
}

TEST(AudioMonitor, PlaysTheChannelToneOnTheSoundOutput)
{
    auto& pulse = zvtest::PulseAudioServer::Shared();
    ZvAudioPlayerFilter monitor(1);
    monitor.Start();
    // Polled, because the output need not be open yet when Start() returns.
    ASSERT_TRUE(zvtest::WaitFor([&] { return monitor.Player()->IsOpen(); }, 10000));
    pulse.StartRecording();

    // With fewer than four chunks waiting before each frame, the stream's limit is never reached
    // and the whole 1.5 seconds is played.
    Feed(monitor, zvtest::ToneDetector::Sine(1000, 0.5, 1.5), 4);
    // 384000 bytes are two seconds of recording, longer than the tone itself; the silence around
    // it is trimmed next.
    ASSERT_TRUE(pulse.WaitForRecordedBytes(48000 * 4 * 2, 20000));
    const QByteArray recorded = zvtest::ToneDetector::TrimSilence(pulse.StopRecording(), 2);
    monitor.Stop();

    ASSERT_GT(recorded.size(), 48000 * 4);  // at least one second came out
    const double at1k = zvtest::ToneDetector::Amplitude(recorded, 2, 0, 48000, 1000);
    EXPECT_GT(at1k, 0.3);
    EXPECT_GT(zvtest::ToneDetector::Amplitude(recorded, 2, 1, 48000, 1000), 0.3);
    // 440 Hz was never played, so it serves as a control: noise or distortion spread over many
    // frequencies would raise it too.
    EXPECT_LT(zvtest::ToneDetector::Amplitude(recorded, 2, 0, 48000, 440), at1k / 10);
}

TEST(AudioMonitor, DropsAudioThatWouldWaitTooLong)
{
    auto& pulse = zvtest::PulseAudioServer::Shared();
    ZvAudioPlayerFilter monitor(2);
    monitor.Start();
    ASSERT_TRUE(zvtest::WaitFor([&] { return monitor.Player()->IsOpen(); }, 10000));
    pulse.StartRecording();

    // Three seconds at once: only what fits in the waiting chunks (and the device) is heard.
    Feed(monitor, zvtest::ToneDetector::Sine(1000, 0.5, 3.0), 0);
    ASSERT_TRUE(pulse.WaitForRecordedBytes(48000 * 4 * 2, 20000));
    const QByteArray heard = zvtest::ToneDetector::TrimSilence(pulse.StopRecording(), 2);
    monitor.Stop();

    // The bounds are 19200 bytes, 0.1 seconds, and 153600 bytes, 0.8 seconds. The space above 352
    // ms allows for what the device buffers itself.
    EXPECT_GT(heard.size(), 48000 * 4 / 10);
    EXPECT_LT(heard.size(), 48000 * 4 * 8 / 10) << "more than 0.8 s of 3 s came out";
}

TEST(AudioMonitor, StopReleasesThePlayerItsThreadsAndTheDevice)
{
    auto& pulse = zvtest::PulseAudioServer::Shared();
    // A first round brings up the process's sound backend, which stays.
    {
        ZvAudioPlayerFilter warmUp(3);
        warmUp.Start();
        ZvFrameHolder frame = MakePcm(zvtest::ToneDetector::Sine(1000, 0.5, 0.2));
        warmUp.InputData(frame);
        ASSERT_TRUE(zvtest::WaitFor([&] { return !SinkInputs(pulse).isEmpty(); }, 10000));
        warmUp.Stop();
    }
    ASSERT_TRUE(zvtest::WaitFor([&] { return SinkInputs(pulse).isEmpty(); }, 10000));
    // Taken only once the warm-up stream has left the server, so the baseline counts the lasting
    // backend threads.
    const int threadsBefore = ThreadCount();

    ZvAudioPlayerFilter monitor(4);
    // The second round shows that the same filter can start again after Stop(), and that nothing
    // piles up from round to round.
    for (int round = 0; round < 2; ++round) {
        monitor.Start();
        ZvFrameHolder frame = MakePcm(zvtest::ToneDetector::Sine(1000, 0.5, 0.2));
        monitor.InputData(frame);
        ASSERT_TRUE(zvtest::WaitFor([&] { return !SinkInputs(pulse).isEmpty(); }, 10000)) << round;
        EXPECT_GT(ThreadCount(), threadsBefore);
        monitor.Stop();
        // Stop() destroys the player, so a pointer fetched from Player() earlier must not be used
        // after it.
        EXPECT_EQ(monitor.Player(), nullptr);
        ASSERT_TRUE(zvtest::WaitFor([&] { return SinkInputs(pulse).isEmpty(); }, 10000))
            << "the sound device stays open after Stop";
        EXPECT_EQ(ThreadCount(), threadsBefore) << "a feeder or device thread outlived Stop";
    }
    // Frames after Stop go nowhere.
    ZvFrameHolder late = MakePcm(4096);
    // With no player left the frame is ignored and the call returns 0.
    EXPECT_EQ(monitor.InputData(late), 0);
}
