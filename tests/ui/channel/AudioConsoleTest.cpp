// The audio console: the channel and programme fader strips and the sound console settings page,
// checked against the real programme audio mixer and real channel players fed with lavfi tones.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/SoundConsoleEvents.h"
#include "mixing/ZVPlayerFilter.h"
#include "mixing/ZvAudioMinExFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "platform/ZvClock.h"
#include "tests/support/MediaDecoder.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/PulseAudioServer.h"
#include "tests/support/ToneDetector.h"
#include "tests/support/WaitFor.h"
#include "ui/channel/ZVTuneDlg.h"
#include "ui/channel/ZVTuneSubWidget.h"
#include "ui/channel/ZVTuneSubWidgetForPGM.h"
#include "ui/channel/ZVWidget.h"

#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSlider>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using SoundConsoleEvents::ChangeVolume;
using SoundConsoleEvents::ChannelVolume;
using SoundConsoleEvents::SetMixAudio;

// Milliseconds on the hand-stepped clock. The tone test subtracts the mixer's delay from the clock
// as an unsigned number, so this start has to stay larger than that delay or the first stamp would
// wrap.
constexpr uint64_t kStart = 100000;

// A lavfi sine as the system's internal sound: s16le, 48 kHz, stereo.
QByteArray LavfiTone(int frequency, double seconds)
{
    // The two values are filled into a filter description, so LavfiTone(1000, 0.4) asks for
    // "sine=frequency=1000:duration=0.4:sample_rate=48000". The "-f lavfi" option makes the
    // decoder read that text as a filter graph instead of a file name.
    return zvtest::MediaDecoder::AudioPcm(
        QStringLiteral("sine=frequency=%1:duration=%2:sample_rate=48000").arg(frequency).arg(seconds), 48000, 2, 0,
        {QStringLiteral("-f"), QStringLiteral("lavfi")});
}

// Audio frames of 1024 sample pairs cut from `pcm`, stamped 1024/48 ms apart from `firstStamp`.
std::vector<ZvFrameHolder> Frames(int64_t channel, const QByteArray& pcm, uint32_t firstStamp)
{
    std::vector<ZvFrameHolder> frames;
    // One sample pair is two 16-bit samples, 4 bytes, so a block is 4096 bytes.
    const int bytes = 1024 * 4;
    // A tail shorter than a block is dropped: 0.4 s is 19200 pairs, or 18.75 blocks, and gives 18
    // frames; 1 s gives 46.
    for (int offset = 0, n = 0; offset + bytes <= pcm.size(); offset += bytes, ++n) {
        ZvFrameHolder f = CreateFrameHolder();
        f->m_iMediaType = ZV_MEDIA_AUDIO;
        f->m_llChannel = channel;
        // The stamp is worked out from the block number instead of adding a rounded step, so
        // rounding does not pile up: blocks 0 to 3 get offsets 0, 21, 42 and 64 ms, where steps of
        // 21 would have reached 63.
        f->m_uiTimestamp = firstStamp + uint32_t(n * 1024 * 1000 / 48000);
        f->m_iSampleRate = 48000;
        f->m_iAudioChannels = 2;
        f->m_iSampleBits = 16;
        // The buffer has to be allocated before the copy below, which writes a whole block through
        // m_pData.
        f->AllocData(bytes);
        std::memcpy(f->m_pData, pcm.constData() + offset, size_t(bytes));
        frames.push_back(f);
    }
    return frames;
}

// Copies the bus's list type into a plain QList in the same order, so that a test can compare it
// with a literal list.
QList<qint64> ToList(const SoundConsoleEvents::ChannelIndexList& l)
{
    QList<qint64> out;
    for (qint64 c : l)
        out << c;
    return out;
}

// Every mix record sent on the bus, as (add, remove).
struct MixRecords {
    MixRecords()
    {
        // The event manager outlives a test, so the connection is tied to `context`: when this
        // object goes, the connection goes with it and the captured `this` is not used afterwards.
        QObject::connect(EventManager::instance(), &EventManager::inputSetMixAudio, &context,
                         [this](const SetMixAudio& m) {
                             // Checked on each record as it arrives, so a test using this recorder
                             // also fails if a mix other than the programme mix, index 0, is
                             // addressed.
                             EXPECT_EQ(m.nMixIndex, 0);
                             records.push_back({ToList(m.listAdd), ToList(m.listRemove)});
                         });
    }
    QObject context;
    std::vector<std::pair<QList<qint64>, QList<qint64>>> records;
};

// Fixture that puts the widgets and the mixer on one hand-stepped clock and lets them talk over
// the process-wide event bus. A test calls MakeConsole, MakeMixer or both. When a test checks the
// mix, it makes the mixer first, so the mixer is already there when the console starts to send.
class AudioConsole : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { zvtest::PulseAudioServer::Shared(); }

    void SetUp() override
    {
        // The configuration is made once and kept for later tests, which is why the fields below
        // are set back each time: a test that turns follow off or sets a programme index would
        // otherwise change the next one.
        if (!main_configuration())
            new ZvMainConfiguration; // published process-wide by its constructor
        main_configuration()->m_iPGMIndex = 0;
        main_configuration()->m_audioFollowVideo = true;
        main_configuration()->m_exclusiveAudio = false;
    }

    // The console row as the main window makes it: the programme strip, then channels 1 to 4.
    void MakeConsole()
    {
        pgm = std::make_unique<ZVTuneSubWidgetForPGM>();
        for (int i = 1; i <= 4; ++i)
            strips.push_back(std::make_unique<ZVTuneSubWidget>(QString::number(i), i));
    }
    // A programme mixer with its own clock stepped by hand and the noise suppressor off, so
    // what goes in is what comes out.
    void MakeMixer()
    {
        // With manual clocking the mixer works when a test calls Step on its clock, so the amount
        // of output depends on the time the test has advanced and not on the machine's speed.
        mixer = std::make_unique<ZvAudioMixFilter>(48000, 2, 16, 1024, ZvAudioMixFilter::Clocking::Manual);
        mixer->SetName("mix", 0);
        ASSERT_EQ(mixer->Start(), 0);
        // The sink is attached before the first step, so what the mixer passes on from then on
        // lands in sink.pcm.
        mixer->AddNext(&sink);
        clock.Set(kStart);
        mixer->Clock()->Step();
        // The switch travels over the bus, so it has to be sent after the mixer exists.
        emit EventManager::instance()->inputAGC(0, false);
    }
    void TearDown() override
    {
        // Members are destroyed in reverse order, so `sink` goes before `mixer`. Stopping here
        // ends the mixing while the sink still exists. Tests that did not call MakeMixer have no
        // mixer to stop.
        if (mixer)
            mixer->Stop();
    }
    // Takes the channel number, 1 to 4, not the list position: Strip(3) is strips[2]. The index is
    // not checked, and MakeConsole must have run.
    ZVTuneSubWidget& Strip(int channel) { return *strips[size_t(channel - 1)]; }

    // Declared ahead of the widgets and the mixer so that it is destroyed after them. The scoped
    // override below takes its address and therefore has to follow it.
    platform::ManualClock clock{kStart};
    platform::ScopedTestClock scopedClock{&clock};
    std::unique_ptr<ZVTuneSubWidgetForPGM> pgm;
    std::vector<std::unique_ptr<ZVTuneSubWidget>> strips;
    std::unique_ptr<ZvAudioMixFilter> mixer;
    struct Sink : ZvFilter {
        int InputData(ZvFrameHolder& f) override
        {
            // Empty holders and frames without data are passed over; the rest are joined into one
            // run of samples for measuring.
            if (f && f->m_pData)
                pcm.append(reinterpret_cast<const char*>(f->m_pData), f->m_iLength);
            return 0;
        }
        QByteArray pcm;
    } sink;
};

} // namespace

// From -50 to 0 the gain is (fader + 50) / 50, and above 0 it is 1 + fader / 10. So -25 gives 0.5,
// -1 gives 49 / 50 = 0.98, 1 gives 1.1 and 20 gives 3. The cases at -1 and 1 would catch
// whole-number division, which would yield 0 and 1.
TEST_F(AudioConsole, FaderGainIsLinearInTwoPiecesInFloatingPoint)
{
    MakeConsole();
    std::vector<ChannelVolume> channelRecords;
    std::vector<ChangeVolume> mixRecords;
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::InputChannelVolume, &context,
                     [&](const ChannelVolume& v) { channelRecords.push_back(v); });
    QObject::connect(EventManager::instance(), &EventManager::inputChangeVolume, &context,
                     [&](const ChangeVolume& v) { mixRecords.push_back(v); });

    const struct {
        int fader;
        float gain;
    } cases[] = {{-50, 0.0f}, {-25, 0.5f}, {0, 1.0f}, {10, 2.0f}, {20, 3.0f}, {-1, 0.98f}, {1, 1.1f}};
    for (const auto& c : cases) {
        channelRecords.clear();
        mixRecords.clear();
        Strip(3).verticalSlider->setValue(c.fader == 0 ? 1 : 0); // start elsewhere so the move signals
        // Drops the record the preparing move may have sent, so that the count below covers the
        // measured move alone.
        channelRecords.clear();
        Strip(3).verticalSlider->setValue(c.fader);
        pgm->verticalSlider->setValue(c.fader == 0 ? 1 : 0);
        mixRecords.clear();
        pgm->verticalSlider->setValue(c.fader);

        // The count is asserted, not just expected, because the lines below index the first
        // record.
        ASSERT_EQ(channelRecords.size(), 1u) << c.fader;
        EXPECT_FLOAT_EQ(channelRecords[0].fVolume, c.gain) << c.fader;
        EXPECT_EQ(channelRecords[0].nChannel, 3);
        // A fader record marks its volume as valid and leaves the balance neutral: 100 with side
        // 0.
        EXPECT_TRUE(channelRecords[0].bVolumeValid);
        EXPECT_EQ(channelRecords[0].nBalance, 100);
        EXPECT_EQ(channelRecords[0].nBalanceType, 0);
        ASSERT_EQ(mixRecords.size(), 1u) << c.fader;
        EXPECT_FLOAT_EQ(mixRecords[0].fVolume, c.gain) << c.fader;
        EXPECT_EQ(mixRecords[0].nMixIndex, 0);
        EXPECT_EQ(mixRecords[0].nChannel, 0);
        EXPECT_TRUE(mixRecords[0].bVolumeValid);
        EXPECT_EQ(mixRecords[0].nBalanceType, 0);
    }
}

// Covers the three ways a level reaches a row, typing, dragging and the row's own signal, and the
// record each sends. Side 2 is left, side 1 is right, and the volume is marked as not valid, so a
// balance change leaves the fader's gain alone.
TEST_F(AudioConsole, LevelRowsSendOneSideAndStayWithinZeroToHundred)
{
    MakeConsole();
    std::vector<ChannelVolume> channelRecords;
    std::vector<ChangeVolume> mixRecords;
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::InputChannelVolume, &context,
                     [&](const ChannelVolume& v) { channelRecords.push_back(v); });
    QObject::connect(EventManager::instance(), &EventManager::inputChangeVolume, &context,
                     [&](const ChangeVolume& v) { mixRecords.push_back(v); });

    // Typed values outside 0..100, or none, are refused with a message where the typing ends
    // (Return, or the edit losing the focus): the row shows its value again and sends nothing.
    zvtest::MessageBoxAnswerer boxes;
    QLineEdit* left = Strip(2).m_leftBalance->lineEdit;
    struct Typed {
        const char* text;
        bool byReturn;
    } refused[] = {{"150", true}, {"999", true}, {"", true}, {"150", false}, {"999", false}};
    for (const Typed& t : refused) {
        SCOPED_TRACE(std::string(t.text) + (t.byReturn ? " Return" : " focus out"));
        // The answerer keeps the texts of earlier boxes, so each case waits for one more than were
        // there before it.
        const int shown = boxes.Texts().size();
        left->clear();
        QTest::keyClicks(left, QString::fromUtf8(t.text));
        if (t.byReturn) {
            QTest::keyClick(left, Qt::Key_Return);
        } else {
            // The window is never shown and the edit has no real focus to lose, so the event is
            // delivered by hand.
            QFocusEvent out(QEvent::FocusOut, Qt::MouseFocusReason);
            QApplication::sendEvent(left, &out);
        }
        ASSERT_TRUE(zvtest::WaitFor([&] { return boxes.Texts().size() == shown + 1; }, 10000));
        EXPECT_EQ(boxes.Texts().last(), QStringLiteral("电平无效，应在0到100之间"));
        // The row goes back to its last accepted value, still 100 because no case so far was
        // taken.
        EXPECT_EQ(left->text(), QStringLiteral("100"));
        EXPECT_TRUE(channelRecords.empty());
    }
    // 15 is taken.
    left->clear();
    QTest::keyClicks(left, QStringLiteral("15"));
    QTest::keyClick(left, Qt::Key_Return);
    ASSERT_EQ(channelRecords.size(), 1u);
    EXPECT_EQ(channelRecords[0].nChannel, 2);
    EXPECT_EQ(channelRecords[0].nBalance, 15);
    EXPECT_EQ(channelRecords[0].nBalanceType, 2);
    EXPECT_FALSE(channelRecords[0].bVolumeValid);

    // Dragging with a button held: the pointer's x in the row, clamped at 100 past the end.
    ZVWidget* right = Strip(2).m_rightBalance;
    // For a move event the held button is in the second button argument, the state of the buttons;
    // the first, the button that caused the event, is none. x is 130, past the end, so the level
    // becomes 100.
    QMouseEvent drag(QEvent::MouseMove, QPointF(130, 5), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(right, &drag);
    ASSERT_EQ(channelRecords.size(), 2u);
    EXPECT_EQ(channelRecords[1].nBalance, 100);
    EXPECT_EQ(channelRecords[1].nBalanceType, 1);
    EXPECT_EQ(right->lineEdit->text(), QStringLiteral("100"));
    QMouseEvent hover(QEvent::MouseMove, QPointF(30, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(right, &hover);
    EXPECT_EQ(channelRecords.size(), 2u) << "moving without a button changes nothing";

    // The programme rows: left 40 goes with right 100 and side 2.
    emit pgm->m_leftBalance->signalValueChanged(40);
    emit pgm->m_rightBalance->signalValueChanged(70);
    ASSERT_EQ(mixRecords.size(), 2u);
    // A programme record carries both sides, and the side that was not moved is given as 100. The
    // second record therefore says left 100, although left was set to 40 just before; nBalanceType
    // tells which side the record is about.
    EXPECT_EQ(std::make_tuple(mixRecords[0].nLeftPercent, mixRecords[0].nRightPercent, mixRecords[0].nBalanceType,
                              mixRecords[0].bVolumeValid),
              std::make_tuple(40, 100, 2, false));
    EXPECT_EQ(std::make_tuple(mixRecords[1].nLeftPercent, mixRecords[1].nRightPercent, mixRecords[1].nBalanceType),
              std::make_tuple(100, 70, 1));
}

// Walks one console through follow, mix and exclusive in sequence, so each step starts from the
// boxes the earlier ones left checked. After each change the mixer's own channel list is compared,
// not just the records sent to it.
TEST_F(AudioConsole, MixAndExclusiveBoxesKeepTheRealMixInStep)
{
    MakeMixer();
    MakeConsole();
    MixRecords sent;
    // Puts channel 3 on air by hand, in the configuration and in the mix, since no switcher runs
    // here. The record this sends is cleared below so that it does not count as one from the
    // console.
    main_configuration()->m_iPGMIndex = 3;
    emit EventManager::instance()->inputSetMixAudio([] {
        SetMixAudio m;
        m.listAdd.append(3);
        return m;
    }());
    sent.records.clear();

    // Audio follows video at start: the boxes are out of use.
    EXPECT_FALSE(Strip(1).audioMixCheckBox->isEnabled());
    EXPECT_FALSE(Strip(1).monopolizeCheckBox->isEnabled());
    EXPECT_TRUE(pgm->m_pbFollow->isChecked());

    // Follow off: nothing is mixed until boxes are checked.
    pgm->m_pbFollow->click();
    EXPECT_FALSE(main_configuration()->m_audioFollowVideo.load());
    EXPECT_TRUE(Strip(1).audioMixCheckBox->isEnabled());
    // Channel 3 is still on air, but with follow off that no longer puts it in the mix.
    EXPECT_EQ(mixer->MixedChannels(), std::vector<int64_t>{});

    Strip(1).audioMixCheckBox->click();
    Strip(3).audioMixCheckBox->click();
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{1, 3}));

    // Channel 2 exclusive, then channel 4 takes over: channel 2's box is unchecked without a record.
    Strip(2).monopolizeCheckBox->click();
    // Channels 1 and 3 leave the mix but their boxes stay checked, which is what brings them back
    // later.
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{2}));
    EXPECT_TRUE(main_configuration()->m_exclusiveAudio.load());
    sent.records.clear();
    Strip(4).monopolizeCheckBox->click();
    EXPECT_FALSE(Strip(2).monopolizeCheckBox->isChecked());
    // A single record shows that unchecking channel 2's box sent none of its own.
    ASSERT_EQ(sent.records.size(), 1u);
    EXPECT_EQ(sent.records[0].first, QList<qint64>{4});
    // The new channel is in the remove list as well. The mix still ends as channel 4 alone, so the
    // additions have to win over the removals: clear 1 to 4, then add 4.
    EXPECT_EQ(sent.records[0].second, (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{4}));

    // While a channel is exclusive, mix boxes send nothing.
    sent.records.clear();
    Strip(1).audioMixCheckBox->click();
    // The second click puts box 1 back to checked, which the return to channels 1 and 3 below
    // depends on.
    Strip(1).audioMixCheckBox->click();
    EXPECT_TRUE(sent.records.empty());

    // The exclusive box unchecked: the mixed channels come back.
    Strip(4).monopolizeCheckBox->click();
    EXPECT_FALSE(main_configuration()->m_exclusiveAudio.load());
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{1, 3}));

    // Follow on with channel 3 on air: channel 3 alone.
    sent.records.clear();
    pgm->m_pbFollow->click();
    ASSERT_FALSE(sent.records.empty());
    EXPECT_EQ(sent.records[0].first, QList<qint64>{3});
    EXPECT_EQ(sent.records[0].second, (QList<qint64>{1, 2, 3, 4}));
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{3}));
    EXPECT_FALSE(Strip(1).audioMixCheckBox->isEnabled());
    EXPECT_TRUE(main_configuration()->m_audioFollowVideo.load());

    // Follow off again with channel 2's exclusive box checked: channel 2 is exclusive at once.
    pgm->m_pbFollow->click();
    // The mix boxes kept their state while follow had them out of use, so channels 1 and 3 return
    // without being checked again.
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{1, 3}));
    Strip(2).monopolizeCheckBox->click();
    // Follow goes on and then off again; the exclusive box has to keep its check through both
    // clicks.
    pgm->m_pbFollow->click();
    pgm->m_pbFollow->click();
    EXPECT_EQ(mixer->MixedChannels(), (std::vector<int64_t>{2}));
}

TEST_F(AudioConsole, ProgrammeFaderScalesTheMixedToneAndMuteReachesTheLamp)
{
    MakeMixer();
    MakeConsole();
    // Needed before the next line: while follow is on the mix box is disabled, and a click on a
    // disabled box does nothing.
    pgm->m_pbFollow->click(); // follow off
    Strip(1).audioMixCheckBox->click();
    const QByteArray tone = LavfiTone(1000, 0.4);

    // Plays the same tone through the mixer at one fader position and returns the strength of its
    // 1000 Hz part. The fader is set before the frames go in, and the sink is emptied so that an
    // earlier run does not count.
    auto measure = [&](int fader) {
        pgm->verticalSlider->setValue(fader);
        sink.pcm.clear();
        // The mixer runs kMixDelayMs behind the clock, so frames stamped that much in the past are
        // due from now on. The 18 frames last 384 ms and fit into the 400 ms advanced below.
        const uint32_t first = uint32_t(clock.NowMs()) - uint32_t(ZvAudioMixFilter::kMixDelayMs);
        for (ZvFrameHolder& f : Frames(1, tone, first))
            mixer->InputData(f);
        clock.Advance(400);
        mixer->Clock()->Step();
        // Skip the first and last blocks, where the tone starts and ends.
        const QByteArray middle = sink.pcm.mid(8 * 1024, sink.pcm.size() - 16 * 1024);
        // The cut above removes 8 * 1024 bytes, two blocks of 4096, from each end.
        return zvtest::ToneDetector::Amplitude(middle, 2, 0, 48000, 1000);
    };
    const double unity = measure(0);
    // The later checks divide by this value, so a silent run has to show up here first.
    EXPECT_GT(unity, 0.05) << "lavfi's sine is heard";
    EXPECT_NEAR(measure(-25) / unity, 0.5, 0.03);
    // Doubling holds because lavfi's sine peaks far below full scale, which leaves room before
    // 16-bit samples clip.
    EXPECT_NEAR(measure(10) / unity, 2.0, 0.1);
    EXPECT_LT(measure(-50), unity / 100);

    // Hot keys move the fader by 5 within its range; at the end a press sends nothing.
    pgm->verticalSlider->setValue(18);
    // Attached after the fader is placed at 18, so that this move is not counted.
    QSignalSpy volumes(EventManager::instance(), &EventManager::inputChangeVolume);
    // 1 is up and 2 is down. 18 + 5 would be 23 and stops at 20; the next press has nowhere to go,
    // so the count stays at 1.
    pgm->slotChangePgmVol(1);
    EXPECT_EQ(pgm->verticalSlider->value(), 20);
    pgm->slotChangePgmVol(1);
    EXPECT_EQ(volumes.count(), 1);
    pgm->slotChangePgmVol(2);
    EXPECT_EQ(pgm->verticalSlider->value(), 15);

    // Mute from the control keyboard toggles the button, which tells the bus and the lamp.
    QSignalSpy lamp(pgm.get(), &ZVTuneSubWidgetForPGM::signalMutePGM);
    QSignalSpy outAudio(EventManager::instance(), &EventManager::signalUpdateChannelOutAudio);
    pgm->slotMutePGM();
    EXPECT_TRUE(pgm->m_pbSlience->isChecked());
    ASSERT_EQ(outAudio.count(), 1);
    // Channel 0 stands for the programme on this signal, and the second value is true for silent.
    EXPECT_EQ(outAudio[0][0].toLongLong(), 0);
    EXPECT_TRUE(outAudio[0][1].toBool());
    ASSERT_EQ(lamp.count(), 1);
    EXPECT_TRUE(lamp[0][0].toBool());
    QSignalSpy monitorLamp(pgm.get(), &ZVTuneSubWidgetForPGM::signalMonitorPGM);
    QSignalSpy monitor(EventManager::instance(), &EventManager::signalUpdateChannelAudio);
    pgm->slotMonitorPGM();
    ASSERT_EQ(monitor.count(), 1);
    EXPECT_EQ(monitor[0][0].toLongLong(), 0);
    EXPECT_FALSE(monitor[0][1].toBool()) << "monitoring on: not silent";
    ASSERT_EQ(monitorLamp.count(), 1);
}

// Listens to the levels the player reports rather than to the strip's records, so the fader has to
// reach the player over the bus for the numbers to change.
TEST_F(AudioConsole, ChannelFaderAndMuteShowInThePlayersRealLevels)
{
    MakeConsole();
    // Channel 2, to match the strip used below. With manual pacing the player moves on when
    // PacingStep is called.
    ZVPlayerFilter player(2, nullptr, ZVPlayerFilter::kSystemClockMode, ZVPlayerFilter::Pacing::Manual);
    emit EventManager::instance()->NotifySlider(true);
    const QByteArray tone = LavfiTone(440, 1.0);
    std::vector<double> levels;
    QObject context;
    QObject::connect(EventManager::instance(), &EventManager::NotifyChannelVol, &context,
                     [&](qlonglong channel, double left, double) {
                         if (channel == 2)
                             levels.push_back(left);
                     });
    // Returns the highest left level reported while one second of tone plays at the given fader
    // position, or 0 if no level arrives.
    auto peak = [&](int fader) {
        Strip(2).SetVolume(fader);
        levels.clear();
        // Each run stamps its frames from 5000 again, so what is left of the previous run is
        // thrown away first.
        player.ClearData();
        for (ZvFrameHolder& f : Frames(2, tone, 5000))
            player.InputData(f);
        // Steps of 1 ms let each frame come due in its turn; 46 frames last about 981 ms and fit
        // into the 1001 steps.
        for (int ms = 0; ms <= 1000; ++ms) {
            clock.Advance(1);
            player.PacingStep();
        }
        double top = 0;
        for (double l : levels)
            top = std::max(top, l);
        return top;
    };
    const double unity = peak(0);
    ASSERT_GT(unity, 0.05) << "lavfi's sine is heard";
    EXPECT_NEAR(peak(-25), unity / 2, 0.005);
    // At -40 the gain is 10 / 50, a fifth.
    EXPECT_NEAR(peak(-40), unity / 5, 0.005);
    EXPECT_EQ(peak(-50), 0.0);

    // Headset: the channel's monitor is told first, then the control keyboard's lamp.
    std::vector<QString> order;
    QObject::connect(EventManager::instance(), &EventManager::signalUpdateChannelAudio, &context,
                     [&](qlonglong channel, bool silent) {
                         order.push_back(QStringLiteral("silent %1 %2").arg(channel).arg(silent));
                     });
    QObject::connect(EventManager::instance(), &EventManager::signalMonitor, &context,
                     [&](int channel, bool on) { order.push_back(QStringLiteral("monitor %1 %2").arg(channel).arg(on)); });
    Strip(2).ToggleChannelAudio();
    // One toggle sends both signals with opposite flags: silent 0 and monitor 1 both mean that
    // channel 2 is now heard. The shared list is what shows their order.
    EXPECT_EQ(order, (std::vector<QString>{QStringLiteral("silent 2 0"), QStringLiteral("monitor 2 1")}));
}

// The word is removed wherever it stands, so "通道A通道" becomes "A". A name without it stays whole,
// and an empty name gives an empty label. The tool tip shows the same shortened text.
TEST_F(AudioConsole, ChannelNamesLoseTheWordChannel)
{
    MakeConsole();
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {{"通道2", "2"}, {"演播室", "演播室"}, {"通道A通道", "A"}, {"", ""}};
    for (const auto& c : cases) {
        Strip(1).SetChannelName(QString::fromUtf8(c.given));
        EXPECT_EQ(Strip(1).tuneSubWidgetNameLabel->text(), QString::fromUtf8(c.shown));
        EXPECT_EQ(Strip(1).tuneSubWidgetNameLabel->toolTip(), QString::fromUtf8(c.shown));
    }
}

TEST_F(AudioConsole, SettingsPageSendsTheAgcChoiceOnlyWhenConfirmed)
{
    MakeMixer();
    // Sent before the page exists, so the mixer's switch is on while the page has confirmed
    // nothing. The box is still expected unchecked: the page shows its own confirmed choice, not
    // the mixer's state.
    emit EventManager::instance()->inputAGC(0, true);
    QWidget window;
    // The window owns the stack and the stack owns its pages, so they go with the window and need
    // no delete. The buttons hide the whole window, which is why the page is not tested alone.
    auto* stack = new QStackedWidget(&window);
    auto* page = new ZVTuneDlg;
    stack->addWidget(new QWidget);
    stack->addWidget(page);
    stack->setCurrentWidget(page);
    QSignalSpy agc(EventManager::instance(), &EventManager::inputAGC);

    window.show();
    EXPECT_FALSE(page->m_pUsingACGCheckBox->isChecked()) << "the first showing shows the confirmed choice";

    page->m_pUsingACGCheckBox->setChecked(true);
    page->soundConsoleTabCancelPushButton->click();
    EXPECT_FALSE(window.isVisible());
    EXPECT_EQ(agc.count(), 0);
    window.show();
    EXPECT_FALSE(page->m_pUsingACGCheckBox->isChecked()) << "the cancelled change is gone";

    // Switches the mixer off again so that the confirmed choice makes a real change to test. The
    // spy sees this signal too, hence the clear below.
    emit EventManager::instance()->inputAGC(0, false);
    agc.clear();
    page->m_pUsingACGCheckBox->setChecked(true);
    page->soundConsoleTabConfirmPushButton->click();
    ASSERT_EQ(agc.count(), 1);
    EXPECT_EQ(agc[0][0].toLongLong(), 0);
    EXPECT_TRUE(agc[0][1].toBool());
    EXPECT_TRUE(mixer->IsPreprocessOn());
    EXPECT_FALSE(window.isVisible());
    // Showing the page again must keep a confirmed choice, where the cancelled one above was
    // dropped.
    window.show();
    EXPECT_TRUE(page->m_pUsingACGCheckBox->isChecked());

    page->m_pUsingACGCheckBox->setChecked(false);
    // Confirming works in the other direction as well: an unchecked box sends off, and the mixer's
    // preprocessing stops.
    page->soundConsoleTabConfirmPushButton->click();
    EXPECT_FALSE(mixer->IsPreprocessOn());
}
