// The channel strip as a player: sources opened from its menu (file, picture, network stream,
// capture device) play through the real graph; the clip player's commands and the end-of-file
// modes; per-channel recording of a capture device to MP4 (checked with ffprobe). Network streams
// have a file of their own (ChannelStreamPlaybackTest).

#include "tests/ui/channel/ChannelPlaybackFixture.h"

namespace {

using namespace channeltest;

TEST_F(ChannelPlayback, MediaFileAndPictureOpenFromTheMenuAndPlay)
{
    // The name holds printf conversions: the log takes the path as an argument only.
    const QString clip = Clip(QStringLiteral("clip%n%s.mp4"), 5);
    const QString png = m_media.Image(QStringLiteral("still.png"), 64, 32, Qt::red);
    ClipPlayerLog clipPlayer;

    RunMenu(1, clip);
    // The source types as these tests meet them: -1 none, 0 picture, 1 capture device, 2 file, 3
    // network stream, 5 DeckLink card.
    EXPECT_EQ(m_strip->GetSourceType(), 2);
    EXPECT_EQ(m_strip->PlayList(), QList<QString>{clip});
    EXPECT_EQ(m_strip->CurrentIndex(), 0);
    EXPECT_EQ(m_strip->SelectedFile(), clip);
    EXPECT_TRUE(m_strip->IsPlaying());
    EXPECT_TRUE(m_strip->StartButton()->isEnabled() || WaitFor([&] { return m_strip->StartButton()->isEnabled(); }, 500));
    // Recording is offered for a capture device, not for a file; the capture test below finds this
    // button enabled.
    EXPECT_FALSE(m_strip->RecordButton()->isEnabled());
    // An idle channel takes the free programme bus.
    EXPECT_EQ(main_configuration()->m_iPGMIndex.load(), 1);
    // A line reads "file", channel, name, index. A file opened from the menu is announced with
    // index -1, although CurrentIndex() is already 0; a reload announces the same file with 0.
    EXPECT_TRUE(clipPlayer.Has(QStringLiteral("file 1 clip%n%s.mp4 -1")));
    EXPECT_TRUE(clipPlayer.Has(QStringLiteral("type 1 clip%n%s.mp4 2")));
    EXPECT_TRUE(PicturesFlow());

    // Opening a picture replaces the file and also empties the play list that the file had filled.
    RunMenu(2, png);
    EXPECT_EQ(m_strip->GetSourceType(), 0);
    EXPECT_TRUE(m_strip->PlayList().isEmpty());
    EXPECT_TRUE(PicturesFlow());

    // A cancelled dialog changes nothing.
    RunMenu(1, QString());
    EXPECT_EQ(m_strip->GetSourceType(), 0);
    EXPECT_EQ(m_strip->SourceInfo().m_strPath, png);
}

// A file or picture that does not open says so once on the notice line, at each open, and the
// strip does not show it playing; a good one plays without a word.
TEST_F(ChannelPlayback, AFileThatDoesNotOpenIsToldOnceAndNotShownPlaying)
{
    const QString noVideo = m_media.Folder() + QStringLiteral("/notes.mp4");
    {
        // The block closes the file, and so flushes the text to disk, before it is copied and
        // opened below.
        QFile f(noVideo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("no video at all");
    }
    const QString noPicture = m_media.Folder() + QStringLiteral("/notes.png");
    QFile::copy(noVideo, noPicture);
    const QString clip = Clip(QStringLiteral("good.mp4"), 4);
    struct Case {
        const char* what;
        int entry;      // 1 file, 2 picture
        QString path;
        QString notice; // empty: none, it plays
    } cases[] = {
        {"a file that is no media", 1, noVideo, QStringLiteral("通道1：文件无法打开：notes.mp4")},
        {"a file that is gone", 1, m_media.Folder() + QStringLiteral("/gone.mp4"),
         QStringLiteral("通道1：文件无法打开：gone.mp4")},
        {"a picture that is no picture", 2, noPicture, QStringLiteral("通道1：文件无法打开：notes.png")},
        {"a media file", 1, clip, QString()},
    };
    // The good clip comes last, so it also shows that the strip recovers from the failed opens
    // before it. Each case has its own NoticeLine, and the whole list is compared, so a notice
    // given twice fails as well.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        zvtest::NoticeLine notices;
        RunMenu(c.entry, c.path);
        EXPECT_EQ(notices.Texts(), c.notice.isEmpty() ? QStringList() : QStringList{c.notice});
        EXPECT_EQ(m_strip->IsPlaying(), c.notice.isEmpty());
        if (c.notice.isEmpty())
            EXPECT_TRUE(PicturesFlow());
    }
    // Reopening the file that is no media tells again: the operator asked again.
    zvtest::NoticeLine notices;
    RunMenu(1, noVideo);
    // The first notice comes from the menu, the second from this reload of the same path: the
    // failed file stays the strip's source, and a repeated failure is not swallowed.
    m_strip->SlotsReloadSourceHand();
    EXPECT_EQ(notices.Starting(QStringLiteral("通道1：文件无法打开：notes.mp4")), 2);
    EXPECT_FALSE(m_strip->IsPlaying());
}

TEST_F(ChannelPlayback, ReloadReopensAndClearAsksOnProgramme)
{
    const QString clip = Clip(QStringLiteral("clip.mp4"), 5);
    RunMenu(1, clip);
    // The question asked before clearing names the programme bus, so channel 1 must be on it
    // before the rest means anything.
    ASSERT_EQ(main_configuration()->m_iPGMIndex.load(), 1);
    ClipPlayerLog clipPlayer;
    {
        // The entries are triggered directly because RunMenu expects a dialog to answer, while
        // reload opens none. Its answerer would also reject the message box that clear shows.
        // Without the separators, entry 5 is reload and entry 6 is clear.
        QList<QAction*> actions;
        for (QAction* a : m_strip->SourceMenu()->actions())
            if (!a->isSeparator())
                actions << a;
        actions.at(5)->trigger(); // reload
        EXPECT_FALSE(m_strip->IsSourceEmpty());
        EXPECT_TRUE(clipPlayer.Has(QStringLiteral("file 1 clip.mp4 0")));
        EXPECT_TRUE(PicturesFlow());

        zvtest::MessageBoxAnswerer no({QStringLiteral("No")});
        actions.at(6)->trigger(); // clear, refused
        EXPECT_EQ(no.Texts(), QStringList{QStringLiteral("是否清空PGM通道？")});
        EXPECT_FALSE(m_strip->IsSourceEmpty());
        EXPECT_EQ(m_strip->GetSourceType(), 2);

        // A time is put in by hand so that the zero expected after clearing can only come from the
        // clearing; the clip may not have shown anything else by then.
        m_strip->TimeLabel()->setText(QStringLiteral("00:00:04"));
        clipPlayer.log.clear();
        zvtest::MessageBoxAnswerer yes({QStringLiteral("Yes")});
        actions.at(6)->trigger(); // clear, confirmed
        EXPECT_TRUE(m_strip->IsSourceEmpty());
        EXPECT_EQ(m_strip->GetSourceType(), -1);
        EXPECT_TRUE(m_strip->PlayList().isEmpty());
        EXPECT_EQ(m_strip->CurrentIndex(), -1);
        EXPECT_EQ(m_strip->TimeLabel()->text(), QStringLiteral("00:00:00"));
        // A line reads "ddr", channel, playing as 0 or 1, type. Clearing sends type 1, while the
        // end of a file sends type 0.
        EXPECT_TRUE(clipPlayer.Has(QStringLiteral("ddr 1 0 1")));

        // Reloading an empty descriptor emits nothing.
        clipPlayer.log.clear();
        actions.at(5)->trigger();
        EXPECT_TRUE(m_strip->IsSourceEmpty());
        EXPECT_TRUE(clipPlayer.log.isEmpty()) << clipPlayer.log.join('\n').toStdString();
    }
}

TEST_F(ChannelPlayback, EndOfFileFollowsThePlaylistModes)
{
    // The clips last 0.6 seconds, so each case reaches the end of its file by really playing it.
    const QStringList clips = {Clip(QStringLiteral("a.mp4"), 0.6), Clip(QStringLiteral("b.mp4"), 0.6),
                               Clip(QStringLiteral("c.mp4"), 0.6)};
    struct Case {
        const char* name;
        bool single, list, repeat;
        int start;         // playlist entry playing when the file ends
        bool playsAgain;   // a file is open and playing after the end
        int index;         // current index afterwards
        const char* opened; // file opened after the end; "" none
    };
    // Starting at entry 2 of the list without repeat, the index goes back to 0 but no file is
    // opened; with repeat the same step opens a.mp4. In single mode the index stays at 1 and
    // repeat decides whether b.mp4 plays again. With neither mode, repeat has no effect.
    const Case cases[] = {
        {"list, last entry, no repeat", false, true, false, 2, false, 0, ""},
        {"list, last entry, repeat", false, true, true, 2, true, 0, "a.mp4"},
        {"list, middle entry", false, true, false, 1, true, 2, "c.mp4"},
        {"single with repeat", true, false, true, 1, true, 1, "b.mp4"},
        {"single without repeat", true, false, false, 1, false, 1, ""},
        {"no mode", false, false, true, 0, false, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The command numbers used from here on: 0 play, 1 add a file, 2 delete a file, 3 clear, 4
        // rate, 5 previous, 6 next, 7 stop, 8 mode, 9 set the play list, 10 seek, 11 open a file.
        // The list is set before the open, so that the path can be found in it and the index
        // becomes c.start.
        Command(9, [&](PlayControlEvents::PlayControl& p) { p.strPlayList = clips; });
        Command(8, [&](PlayControlEvents::PlayControl& p) {
            p.bSingle = c.single;
            p.bList = c.list;
            p.bRepeat = c.repeat;
        });
        ClipPlayerLog clipPlayer;
        Command(11, [&](PlayControlEvents::PlayControl& p) { p.strFile = clips.at(c.start); });
        ASSERT_EQ(m_strip->CurrentIndex(), c.start);
        ASSERT_TRUE(m_strip->IsPlaying());
        // A position of -1 is the report of the end of the file; the log keeps negative positions
        // only, so ordinary progress does not show up in it.
        ASSERT_TRUE(WaitFor([&] { return clipPlayer.Has(QStringLiteral("process 1 -1 0")); }, 8000));
        ASSERT_TRUE(WaitFor([&] { return clipPlayer.Has(QStringLiteral("ddr 1 0 0")); }, 1000));
        if (c.playsAgain) {
            // The end is announced before the next file is open, so the new state has to be waited
            // for.
            ASSERT_TRUE(WaitFor([&] { return !m_strip->IsSourceEmpty() && m_strip->IsPlaying(); }, 2000));
            EXPECT_TRUE(WaitFor([&] {
                return clipPlayer.Has(QStringLiteral("file 1 %1 %2").arg(QLatin1String(c.opened)).arg(c.index));
            }, 1000)) << clipPlayer.log.join('\n').toStdString();
            EXPECT_EQ(QFileInfo(m_strip->SourceInfo().m_strPath).fileName(), QLatin1String(c.opened));
        } else {
            EXPECT_TRUE(WaitFor([&] { return m_strip->IsSourceEmpty() && !m_strip->IsPlaying(); }, 5000))
                << "the strip still holds a source after the end of its file";
            // The descriptor stays: the play button opens the file again.
            EXPECT_EQ(m_strip->GetSourceType(), 2);
        }
        // When a file plays again, the index is read while that short clip is still running. In
        // the middle entry case the later end of c.mp4 would move it from 2 to 0, as the first
        // case of the table shows.
        EXPECT_EQ(m_strip->CurrentIndex(), c.index);
        // STOP closes whatever is still playing, so its end cannot be taken for the end of the
        // next case's file.
        Command(7);
    }
}

TEST_F(ChannelPlayback, ClipCommands)
{
    const QStringList clips = {Clip(QStringLiteral("a.mp4"), 5), Clip(QStringLiteral("b.mp4"), 5),
                               Clip(QStringLiteral("c.mp4"), 5)};
    // A rate set with nothing open is the rate of the next file.
    Command(4, [](PlayControlEvents::PlayControl& p) { p.dRate = 2.0; });
    EXPECT_EQ(m_strip->PlayRate(), 2.0);
    Command(9, [&](PlayControlEvents::PlayControl& p) { p.strPlayList = clips; });
    // PLAY with an index outside the list finds the file by its path.
    Command(0, [&](PlayControlEvents::PlayControl& p) {
        p.strFile = clips.at(1);
        p.nIndex = 7;
    });
    EXPECT_EQ(m_strip->CurrentIndex(), 1);
    EXPECT_EQ(m_strip->SourceInfo().m_dPlayRate, 2.0);
    EXPECT_TRUE(m_strip->IsPlaying());
    EXPECT_TRUE(PicturesFlow());

    struct Step {
        int type;
        const char* expectFile;
        int expectIndex;
    };
    // NEXT and PREVIOUS wrap around the list.
    const Step steps[] = {{6, "c.mp4", 2}, {6, "a.mp4", 0}, {5, "c.mp4", 2}, {5, "b.mp4", 1}};
    for (const Step& s : steps) {
        Command(s.type);
        EXPECT_EQ(QFileInfo(m_strip->SourceInfo().m_strPath).fileName(), QLatin1String(s.expectFile));
        EXPECT_EQ(m_strip->CurrentIndex(), s.expectIndex);
    }

    // MODE with single and list leaves list mode only.
    Command(8, [](PlayControlEvents::PlayControl& p) { p.bSingle = p.bList = p.bRepeat = true; });
    EXPECT_TRUE(m_strip->IsListMode());
    EXPECT_FALSE(m_strip->IsSingleMode());
    EXPECT_TRUE(m_strip->IsRepeat());

    // Pause and play keep the file; STOP closes it but keeps the descriptor; PLAY reopens it.
    Command(0, [&](PlayControlEvents::PlayControl& p) {
        p.strFile = clips.at(1);
        p.bPlay = false;
    });
    EXPECT_FALSE(m_strip->IsPlaying());
    EXPECT_FALSE(m_strip->IsSourceEmpty());
    Command(7);
    EXPECT_TRUE(m_strip->IsSourceEmpty());
    EXPECT_EQ(m_strip->GetSourceType(), 2);
    Command(0, [&](PlayControlEvents::PlayControl& p) { p.strFile = clips.at(1); });
    EXPECT_FALSE(m_strip->IsSourceEmpty());
    EXPECT_TRUE(m_strip->IsPlaying());

    // ADD_FILE appends duplicates; deleting another entry leaves the index.
    Command(1, [&](PlayControlEvents::PlayControl& p) { p.strFile = clips.at(0); });
    EXPECT_EQ(m_strip->PlayList().size(), 4);
    Command(2, [&](PlayControlEvents::PlayControl& p) { p.strFile = clips.at(2); });
    EXPECT_EQ(m_strip->PlayList(), (QList<QString>{clips.at(0), clips.at(1), clips.at(0)}));
    EXPECT_EQ(m_strip->CurrentIndex(), 1);
    // Deleting the open file opens the one that followed it.
    Command(2, [&](PlayControlEvents::PlayControl& p) { p.strFile = clips.at(1); });
    EXPECT_EQ(m_strip->PlayList(), (QList<QString>{clips.at(0), clips.at(0)}));
    EXPECT_EQ(m_strip->SourceInfo().m_strPath, clips.at(0));
    EXPECT_FALSE(m_strip->IsSourceEmpty());

    // CLEAR empties everything.
    Command(3);
    EXPECT_TRUE(m_strip->IsSourceEmpty());
    EXPECT_EQ(m_strip->GetSourceType(), -1);
    EXPECT_TRUE(m_strip->PlayList().isEmpty());

    // DELETE of the only entry, open, closes the channel and leaves index -1.
    Command(11, [&](PlayControlEvents::PlayControl& p) { p.strFile = clips.at(2); });
    Command(9, [&](PlayControlEvents::PlayControl& p) { p.strPlayList = {clips.at(2)}; });
    Command(2, [&](PlayControlEvents::PlayControl& p) { p.strFile = clips.at(2); });
    EXPECT_TRUE(m_strip->IsSourceEmpty());
    EXPECT_EQ(m_strip->CurrentIndex(), -1);

    // Commands for another channel or of an unknown type are ignored.
    Command(11, [&](PlayControlEvents::PlayControl& p) { p.strFile = clips.at(0); });
    // Command() always addresses channel 1, so this one is built by hand. Type 3 is the clearing
    // command: if the strip took it, the file opened just above would be gone.
    PlayControlEvents::PlayControl other;
    other.nChannel = 2;
    other.nType = 3;
    emit EventManager::instance()->signalChannelPlayStatus(other);
    Command(12);
    EXPECT_FALSE(m_strip->IsSourceEmpty());
}

TEST_F(ChannelPlayback, SeekOnlyOnFilesAndNeverToANegativePosition)
{
    const QString clip = Clip(QStringLiteral("long.mp4"), 10);
    Command(11, [&](PlayControlEvents::PlayControl& p) { p.strFile = clip; });
    ASSERT_TRUE(PicturesFlow());
    // The channel's position reports (ms into the file).
    QList<qlonglong> positions;
    // The receiver is the context of the connection and is declared after the list, so it is
    // destroyed first. The connection ends with it, before the list that the slot writes to goes
    // away.
    QObject receiver;
    QObject::connect(EventManager::instance(), &EventManager::inputPlayProcess, &receiver,
                     [&](qlonglong channel, qlonglong position, qlonglong) {
                         // Leaving out positions of 0 and below keeps the end report of -1 out of
                         // the list, which would otherwise look like a jump back.
                         if (channel == 1 && position > 0)
                             positions << position;
                     });
    // The file must be at least a second in; near its start, a wrong jump to the beginning could
    // not be told from normal progress.
    ASSERT_TRUE(WaitFor([&] { return !positions.isEmpty() && positions.last() >= 1000; }, 8000));

    // A negative position does not move the file: the reports that follow go on from where the
    // file was, none goes back towards its start.
    ClipPlayerLog clipPlayer;
    Command(10, [](PlayControlEvents::PlayControl& p) { p.dPosition = -0.5; });
    // The marks are taken after the command, and three further reports are awaited, so the
    // comparison rests on positions reported after the seek.
    const int atSeek = positions.size();
    const qlonglong before = positions.last();
    ASSERT_TRUE(WaitFor([&] { return positions.size() >= atSeek + 3; }, 8000));
    for (int i = atSeek; i < positions.size(); ++i)
        EXPECT_GE(positions.at(i), before) << "report " << i - atSeek << " after the negative seek";
    EXPECT_FALSE(clipPlayer.Has(QStringLiteral("process 1 -1 0")));

    // A ten-second file ends within a few seconds only when the seek moved it near its end.
    Command(10, [](PlayControlEvents::PlayControl& p) { p.dPosition = 0.85; });
    EXPECT_TRUE(WaitFor([&] { return clipPlayer.Has(QStringLiteral("process 1 -1 0")); }, 4500));

    // On anything but a file a seek does nothing (and breaks nothing).
    const QString png = m_media.Image(QStringLiteral("still.png"), 64, 32, Qt::red);
    RunMenu(2, png);
    Command(10, [](PlayControlEvents::PlayControl& p) { p.dPosition = 0.5; });
    EXPECT_EQ(m_strip->GetSourceType(), 0);
    EXPECT_TRUE(PicturesFlow());
}

// With a single entry, previous and next both show a message box and change nothing. The box runs
// an event loop inside the command, so a lock held by the command at that moment would still be
// held when other slots run.
TEST_F(ChannelPlayback, OneFilePreviousShowsItsBoxWithNoLockHeld)
{
    const QString clip = Clip(QStringLiteral("only.mp4"), 5);
    Command(11, [&](PlayControlEvents::PlayControl& p) { p.strFile = clip; });
    Command(9, [&](PlayControlEvents::PlayControl& p) { p.strPlayList = {clip}; });
    // While the box is open a slot of the nested event loop takes the strip's locks.
    bool nestedRan = false;
    // This runs on the same thread as the command that shows the box. Were the strip's locks held
    // there, these two calls could wait for good.
    QTimer::singleShot(150, [&] {
        nestedRan = !m_strip->IsSourceEmpty() && m_strip->PlayList().size() == 1;
    });
    zvtest::MessageBoxAnswerer box({}, QStringLiteral("Ok"));
    QTimer::singleShot(400, [&] {}); // keeps the box open past the nested slot
    Command(5);
    Command(6);
    EXPECT_EQ(box.Texts(), (QStringList{QStringLiteral("文件列表只有一个文件"), QStringLiteral("文件列表只有一个文件")}));
    EXPECT_TRUE(WaitFor([&] { return nestedRan; }, 1000));
    EXPECT_EQ(m_strip->CurrentIndex(), 0);
    EXPECT_EQ(m_strip->SourceInfo().m_strPath, clip);
}

TEST_F(ChannelPlayback, TimeLabel)
{
    struct Case {
        int type;
        const char* path;
        qlonglong position;
        const char* text;
    };
    // Positions are in milliseconds and are cut down to whole seconds: 3723000 is 3723 seconds, or
    // 1 hour, 2 minutes and 3 seconds, and 999 is still zero. Hours do not wrap at 24, so
    // 360000000 shows 100. A negative position, a picture and a ZVDC stream all show zero.
    const Case cases[] = {
        {2, "/clips/a.mp4", 3723000, "01:02:03"},   {2, "/clips/a.mp4", 999, "00:00:00"},
        {3, "rtmp://127.0.0.1:1/live/a", 59000, "00:00:59"}, {2, "/clips/a.mp4", 360000000, "100:00:00"},
        {2, "/clips/a.mp4", -1, "00:00:00"},        {3, "ZVDC://127.0.0.1:1/stream", 3723000, "00:00:00"},
        {0, "/pictures/a.png", 3723000, "00:00:00"},
    };
    for (const Case& c : cases) {
        if (c.type == 3) {
            RunMenu(3, QLatin1String(c.path));
        } else {
            // Slot 0 belongs to channel 1. The paths need not exist, as only the source type and
            // the path decide what the label shows; a stream goes through the network dialog
            // instead.
            ZvChannelSlot& slot = ZvProjectModel::Instance()->GetChannels()[0];
            slot.Type = c.type;
            slot.VideoName = QLatin1String(c.path);
            m_strip->LoadFromProject();
        }
        ASSERT_EQ(m_strip->GetSourceType(), c.type);
        // The placeholder proves that the report wrote the label, also where the expected text is
        // all zeros.
        m_strip->TimeLabel()->setText(QStringLiteral("x"));
        emit EventManager::instance()->inputPlayProcess(1, c.position, 0);
        EXPECT_EQ(m_strip->TimeLabel()->text(), QLatin1String(c.text)) << c.path << " " << c.position;
        // Five seconds on channel 2 would show as 00:00:05 here if the strip did not compare the
        // channel.
        emit EventManager::instance()->inputPlayProcess(2, 5000, 0);
        EXPECT_EQ(m_strip->TimeLabel()->text(), QLatin1String(c.text)) << "another channel";
    }
}

using VirtualDevices = zvtest::VirtualCaptureDevices;

// Names of the filters that channel 1's input feeds. Only "player-1" stands there normally, and a
// running recording adds a second one. The list is also empty when no input is registered.
QStringList NextOfInput()
{
    QStringList out;
    if (ZvFilter* f = ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("input-1")))
        if (auto list = f->GetNextSnapshot())
            for (ZvFilter* next : *list)
                out << next->GetName();
    return out;
}

TEST_F(ChannelPlayback, CaptureDeviceRecordsToPlayableMp4AndStopsCleanly)
{
    VirtualDevices devices;
    RunMenu(0, QStringLiteral("ZV Virtual Capture Card"));
    ASSERT_EQ(m_strip->GetSourceType(), 1);
    EXPECT_TRUE(m_strip->RecordButton()->isEnabled());
    ASSERT_TRUE(PicturesFlow(15000));

    m_strip->RecordButton()->click();
    ASSERT_TRUE(m_strip->IsRecording());
    EXPECT_TRUE(m_strip->RecordButton()->isChecked());
    const QString folder = QDir(m_records.Path()).filePath(QStringLiteral("1"));
    EXPECT_EQ(QDir::cleanPath(m_strip->RecordFolder()), QDir::cleanPath(folder));
    EXPECT_NE(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("mp4-1")), nullptr);
    EXPECT_EQ(NextOfInput().size(), 2);
    // Three seconds of pictures (25 a second) go into the recording.
    const int atStart = m_tap.pictures;
    ASSERT_TRUE(WaitFor([&] { return m_tap.pictures >= atStart + 75; }, 30000));

    // A reload keeps the recording going on the reopened device.
    m_strip->SlotsReloadSource();
    EXPECT_TRUE(m_strip->IsRecording());
    const int atReload = m_tap.pictures;
    ASSERT_TRUE(WaitFor([&] { return m_tap.pictures >= atReload + 25; }, 30000));

    m_strip->RecordButton()->click();
    EXPECT_FALSE(m_strip->IsRecording());
    EXPECT_FALSE(m_strip->RecordButton()->isChecked());
    // Stopping both takes the recorder out of the registry and unlinks it from the input, leaving
    // the player as the only follower.
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("mp4-1")), nullptr);
    EXPECT_EQ(NextOfInput(), QStringList{QStringLiteral("player-1")});

    const QStringList files = QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files);
    // Exactly one file proves that the reload did not begin a second one.
    ASSERT_EQ(files.size(), 1) << files.join(',').toStdString();
    // The name is fourteen digits, a dash and the channel number.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{14}-1\\.mp4$")).match(files.first()).hasMatch())
        << files.first().toStdString();
    zvtest::FfprobeReader probe(QDir(folder).filePath(files.first()));
    EXPECT_EQ(probe.Video().codec, QStringLiteral("h264"));
    EXPECT_EQ(probe.Video().width, 1280);
    EXPECT_EQ(probe.Video().height, 720);
    EXPECT_EQ(probe.Audio().codec, QStringLiteral("aac"));
    // About four seconds of pictures went in, 75 and then 25 at 25 a second. The limit is kept
    // well below that, as the encoder and the reopening take some of the time.
    EXPECT_GT(probe.Duration(), 2.0);

    // Opening another source while recording stops the recording first.
    m_strip->RecordButton()->click();
    ASSERT_TRUE(m_strip->IsRecording());
    const QString clip = Clip(QStringLiteral("clip.mp4"), 3);
    RunMenu(1, clip);
    EXPECT_FALSE(m_strip->IsRecording());
    EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("mp4-1")), nullptr);
    EXPECT_EQ(NextOfInput(), QStringList{QStringLiteral("player-1")});
}

TEST_F(ChannelPlayback, RecordingIntoAFolderThatCannotBeMadeShowsTheFailureAndStaysOff)
{
    VirtualDevices devices;
    RunMenu(0, QStringLiteral("ZV Virtual Camera"));
    ASSERT_EQ(m_strip->GetSourceType(), 1);
    zvtest::TempFolder blocked;
    // An ordinary file stands where the record folder should be. No folder can be made below a
    // file, whatever rights the user has, so the failure does not depend on the account running
    // the tests.
    QFile file(blocked.FilePath(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    {
        const QString root = blocked.FilePath(QStringLiteral("not-a-folder"));
        {
            // The mutex guards the project's media settings and is released at the end of the
            // block, so it is not held while the click below runs.
            QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
            ZvProjectModel::Instance()->GetMedia().RecordPath = root;
        }
        zvtest::MessageBoxAnswerer box;
        m_strip->RecordButton()->click();
        EXPECT_EQ(box.Texts(), QStringList{QStringLiteral("创建录像目录失败")}) << root.toStdString();
        // The click has already toggled the button, so the failure must switch it back. Nothing of
        // the recorder may remain either, in the registry or behind the input.
        EXPECT_FALSE(m_strip->IsRecording());
        EXPECT_FALSE(m_strip->RecordButton()->isChecked());
        EXPECT_EQ(ZvTotalFilterMap::GetInstance()->GetFilter(QStringLiteral("mp4-1")), nullptr);
        EXPECT_EQ(NextOfInput(), QStringList{QStringLiteral("player-1")});
    }
}

// Compared as a whole with the text of the message box, for an address typed in the network dialog
// and for one that comes from an activity.
const QString kRefusedAddress = QStringLiteral("不支持该地址：只能打开网络流地址（rtmp、http、https、rtsp、zvdc 等）");

TEST_F(ChannelPlayback, CaptureFormatAndDeinterlacingChosenInTheFormatDialogReachTheCapture)
{
    VirtualDevices devices;
    RunMenu(0, QStringLiteral("ZV Virtual Capture Card"));
    ASSERT_EQ(m_strip->GetSourceType(), 1);
    ASSERT_TRUE(PicturesFlow(15000));
    EXPECT_TRUE(WaitFor([&] { return m_tap.width == 1280 && m_tap.height == 720; }, 3000)) << "the device's own size";
    EXPECT_FALSE(m_tap.deinterlace);

    zvtest::MessageBoxAnswerer boxes;
    RunMenuWith(4, [](QWidget* modal) {
        auto* dialog = qobject_cast<ZVInputFormatSetDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_FALSE(dialog->m_pbColorSpace->isHidden());
        dialog->m_pbColorSpace->click();
        DeviceConfigDialog* page = dialog->DevicePage();
        // Both texts must match list entries letter for letter. The chosen sample rate ends up in
        // the capture option of the source, as the string "44100".
        page->m_pstResolutionList->setCurrentText(QStringLiteral("640 x 480(4:3)"));
        page->m_pstSampleRateList->setCurrentText(QStringLiteral("44100"));
        page->m_pstStartButton->click();
    });
    EXPECT_EQ(m_strip->SourceInfo().m_iWidth, 640);
    EXPECT_EQ(m_strip->SourceInfo().m_iHeight, 480);
    EXPECT_EQ(m_strip->SourceInfo().m_strCaptureOption, QStringLiteral("44100"));
    // The descriptor has the new size at once, while the pictures follow only when the capture
    // delivers in it, so this one is waited for.
    EXPECT_TRUE(WaitFor([&] { return m_tap.width == 640 && m_tap.height == 480; }, 15000))
        << m_tap.width << "x" << m_tap.height;

    // Deinterlacing switched on; then, on the other device (a new format dialog), the page confirmed
    // untouched: it stays on.
    for (bool tick : {true, false}) {
        if (!tick) {
            RunMenu(0, QStringLiteral("ZV Virtual Camera"));
            ASSERT_TRUE(PicturesFlow(15000));
        }
        RunMenuWith(4, [tick](QWidget* modal) {
            auto* dialog = qobject_cast<ZVInputFormatSetDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            if (tick)
                dialog->DeinterlacePage()->m_pstDeinterlaceCheckBox->setChecked(true);
            dialog->DeinterlacePage()->m_pstAcceptButton->click();
        });
        EXPECT_TRUE(m_strip->SourceInfo().m_bDeinterlace) << tick;
        EXPECT_TRUE(WaitFor([&] { return m_tap.deinterlace.load(); }, 8000)) << tick;
    }
}

TEST_F(ChannelPlayback, StreamTypedIntoTheNetworkDialogPlaysAndLocalAddressesAreRefused)
{
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::FfmpegStreamer publisher;
    publisher.Start(Clip(QStringLiteral("live.mp4"), 4), nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam2")));
    // The stream must be on the server before the strip opens it, otherwise there would be nothing
    // to play yet.
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("cam2"), 10000));
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("cam2"));

    RunMenuWith(3, [url](QWidget* modal) {
        auto* dialog = qobject_cast<ZVNetFlowInputDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // Real key presses with blanks around the address: the stored path must equal the bare
        // address, so the blanks are cut off on the way.
        QTest::keyClicks(dialog->m_pInputLineEdit, QStringLiteral("  ") + url + QStringLiteral(" "));
        dialog->m_pTimeLineEdit->clear();
        QTest::keyClicks(dialog->m_pTimeLineEdit, QStringLiteral("800"));
        dialog->m_ptypeComboBox->setCurrentIndex(0);
        dialog->m_pSureButton->click();
    });
    EXPECT_EQ(m_strip->GetSourceType(), 3);
    EXPECT_EQ(m_strip->SourceInfo().m_strPath, url);
    EXPECT_EQ(m_strip->SourceInfo().m_iBufferMs, 800);
    EXPECT_EQ(m_strip->SourceInfo().m_iBufferMode, 0);
    ASSERT_TRUE(PicturesFlow(15000));

    // A local file address, a joined list of files and a plain path. The last has "rtmp" in its
    // file name, so looking for that word anywhere in the address is not enough to tell a stream.
    const char* const refused[] = {"file:///etc/passwd", "concat:/tmp/a.flv|/tmp/b.flv", "/tmp/rtmp.flv"};
    for (const char* address : refused) {
        SCOPED_TRACE(address);
        zvtest::MessageBoxAnswerer boxes;
        QString shownUrl, shownBuffer, shownType;
        RunMenuWith(3, [&](QWidget* modal) {
            auto* dialog = qobject_cast<ZVNetFlowInputDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            // The fields are read before SetUrl() replaces the address, since they have to show
            // what the dialog was opened with.
            shownUrl = dialog->m_pInputLineEdit->text();
            shownBuffer = dialog->m_pTimeLineEdit->text();
            shownType = dialog->m_ptypeComboBox->currentText();
            dialog->SetUrl(QLatin1String(address));
            dialog->m_pSureButton->click();
        });
        // The dialog came up with the running stream's settings.
        EXPECT_EQ(shownUrl, url);
        EXPECT_EQ(shownBuffer, QStringLiteral("800"));
        EXPECT_EQ(shownType, QStringLiteral("速度"));
        EXPECT_EQ(boxes.Texts(), QStringList{kRefusedAddress});
        EXPECT_EQ(m_strip->SourceInfo().m_strPath, url);
        EXPECT_EQ(m_strip->PlayList(), QList<QString>{url});
    }
    EXPECT_TRUE(PicturesFlow()) << "the stream kept playing";
}

TEST_F(ChannelPlayback, LiveOfTheCurrentActivityChosenInTheSourceDialogPlays)
{
    VirtualDevices devices;
    zvtest::NginxRtmpServer nginx;
    nginx.Start();
    zvtest::FfmpegStreamer publisher;
    const QString url = nginx.RtmpUrl(QStringLiteral("live"), QStringLiteral("sub1"));
    publisher.Start(Clip(QStringLiteral("sub.mp4"), 4), url);
    ASSERT_TRUE(nginx.WaitForPublishing(QStringLiteral("live"), QStringLiteral("sub1"), 10000));

    // The service's activity has two parallel lives; the console learns them through its client.
    zvstandin::ServiceStandIn standIn;
    QString error;
    ASSERT_TRUE(standIn.Start({}, &error)) << error.toStdString();
    standIn.Service().AddAccount(QStringLiteral("abc"), QStringLiteral("pw-abc-1"));
    zvstandin::StandInActivity activity;
    activity.name = QStringLiteral("发布会");
    activity.hasMultiList = 1;
    // The second live has a local file address, so an address sent by the service must pass the
    // same check as one typed by hand.
    activity.lives = {{31, QStringLiteral("分会场1"), url}, {32, QStringLiteral("坏地址"), QStringLiteral("file:///etc/passwd")}};
    const quint64 id = standIn.Service().AddActivity(activity);
    const QString ini = QDir(devices.Folder()).filePath(QStringLiteral("config.ini"));
    WriteIniValue(ini, QStringLiteral("config"), QStringLiteral("service_host"), standIn.HostPort());
    WriteIniValue(ini, QStringLiteral("config"), QStringLiteral("service_ca_file"), standIn.CaFile());
    // The session is one object for the whole process. It is reset before the login and again at
    // the end, so that neither an earlier login nor this one reaches into another test.
    servicetest::ResetSession();
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    session->SetAccount(QStringLiteral("abc"));
    session->SetPassword(QStringLiteral("pw-abc-1"));
    session->SetAutoLogin(true);
    session->SetLoginRequested(true);
    ZvLogin login;
    ASSERT_EQ(login.Login(), 0);
    // Never called directly: it has to exist before the signal below is emitted, because a signal
    // without a listener is lost.
    ZvActivityOp requests;
    CMulitListInfo ask;
    ask.id = id;
    emit EventManager::instance()->inputMulitActivityList(ask);
    QList<Activity> lives;
    ASSERT_TRUE(WaitFor([&] { return session->GetLiveList(lives) == 0 && lives.size() == 2; }, 10000));

    zvtest::MessageBoxAnswerer boxes;
    // The refused live is tried first, while the strip is still empty, so a type of -1 shows that
    // nothing was opened at all.
    RunMenu(0, QStringLiteral("在线 -- 坏地址"));
    EXPECT_EQ(boxes.Texts(), QStringList{kRefusedAddress});
    EXPECT_EQ(m_strip->GetSourceType(), -1) << "nothing was opened";

    RunMenu(0, QStringLiteral("在线 -- 分会场1"));
    EXPECT_EQ(m_strip->GetSourceType(), 3);
    EXPECT_EQ(m_strip->SourceInfo().m_strPath, url);
    EXPECT_TRUE(m_strip->SourceInfo().m_bRemoteGuest);
    // The guest id is the id of the chosen live, 31, and not its place in the list.
    EXPECT_EQ(m_strip->SourceInfo().m_llGuestId, 31);
    EXPECT_TRUE(PicturesFlow(15000));
    m_strip->SlotsCloseSource();
    servicetest::ResetSession();
}

TEST_F(ChannelPlayback, DeckLinkCardChosenInTheSourceDialogCapturesInTheModeOfItsPage)
{
    auto card = std::make_shared<zvtest::FakeDeckLinkCard>("DeckLink Mini Recorder");
    auto driver = std::make_unique<zvtest::ScopedFakeDeckLinkDriver>(std::vector<std::shared_ptr<ZvDeckLinkCard>>{card});
    // The device lists are read again once the fake driver is in place, otherwise the source
    // dialog would not offer the card.
    ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
    // All calls made on the card's input so far, one on each line, so that a single call can be
    // looked for by its text.
    auto calls = [&] {
        QStringList out;
        for (const std::string& call : card->Input()->Calls())
            out << QString::fromStdString(call);
        return out.join(QLatin1Char('\n'));
    };

    RunMenu(0, QStringLiteral("Blackmagic DeckLink Mini Recorder"));
    EXPECT_EQ(m_strip->GetSourceType(), 5);
    EXPECT_EQ(m_strip->SourceInfo().m_strDeckLinkDevice, QStringLiteral("Blackmagic DeckLink Mini Recorder"));
    EXPECT_TRUE(WaitFor([&] { return calls().contains(QStringLiteral("EnableVideoInput Hi50")); }, 5000))
        << calls().toStdString();

    zvtest::MessageBoxAnswerer boxes({QStringLiteral("Yes")});
    RunMenuWith(4, [](QWidget* modal) {
        auto* dialog = qobject_cast<ZVInputFormatSetDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        // A card shows the DeckLink page button and hides the colour space one; for the virtual
        // capture card above, the colour space button is the one on show.
        ASSERT_FALSE(dialog->m_pbBalckMagic->isHidden());
        ASSERT_TRUE(dialog->m_pbColorSpace->isHidden());
        dialog->m_pbBalckMagic->click();
        EXPECT_EQ(dialog->DeckLinkPage()->m_pstDeviceModeList->currentText(), QStringLiteral("HD 1080i 50"));
        dialog->DeckLinkPage()->m_pstDeviceModeList->setCurrentText(QStringLiteral("HD 720p 50"));
        dialog->DeckLinkPage()->m_pstStartButton->click();
    });
    EXPECT_EQ(m_strip->SourceInfo().m_strDeckLinkMode, QStringLiteral("HD 720p 50"));
    // The card started in Hi50, shown on the page as "HD 1080i 50". The call log keeps the earlier
    // calls, but hp50 can only appear once the new mode has been applied.
    EXPECT_TRUE(WaitFor([&] { return calls().contains(QStringLiteral("EnableVideoInput hp50")); }, 5000))
        << calls().toStdString();
    // The order matters: the strip lets go of the card first, then the driver is taken away, and
    // the last refresh drops the card from the device lists for later tests.
    m_strip->SlotsCloseSource();
    driver.reset();
    ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
}

// A project without a record path records into "record" under the program's folder, made
// when missing, keeps that folder as its record path, and the notice line says where.
TEST_F(ChannelPlayback, RecordingWithoutARecordPathGoesUnderTheProgramFolder)
{
    VirtualDevices devices;
    RunMenu(0, QStringLiteral("ZV Virtual Capture Card"));
    ASSERT_EQ(m_strip->GetSourceType(), 1);
    ASSERT_TRUE(PicturesFlow(15000));
    zvtest::TempFolder program;
    // Set before the click, because the record folder is worked out when recording starts. The
    // folder then falls inside the temporary one.
    SetExeDirectoryForTesting(program.Path().toStdString());
    {
        QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
        ZvProjectModel::Instance()->GetMedia().RecordPath.clear();
    }
    QStringList notices;
    // The slot writes to a local list and has no context object, so the connection is kept and cut
    // right after the click. This also limits the list to what the click itself announced.
    auto c = QObject::connect(EventManager::instance(), &EventManager::NotifyMsg,
                              [&](const QString& text, int) { notices << text; });
    zvtest::MessageBoxAnswerer box;
    m_strip->RecordButton()->click();
    QObject::disconnect(c);
    const QString folder = program.FilePath(QStringLiteral("record/1"));
    EXPECT_TRUE(box.Texts().isEmpty());
    ASSERT_TRUE(m_strip->IsRecording());
    EXPECT_EQ(QDir::cleanPath(m_strip->RecordFolder()), folder);
    EXPECT_TRUE(QFileInfo(folder).isDir());
    EXPECT_EQ(notices, QStringList{QStringLiteral("通道1录像保存在：") + folder});
    {
        QMutexLocker lock(&ZvProjectModel::Instance()->ProjectMutex());
        // The project keeps "record" without the channel's own subfolder "1", which is added for
        // each recording; otherwise the next one would go into "record/1/1".
        EXPECT_EQ(QDir::cleanPath(ZvProjectModel::Instance()->GetMedia().RecordPath), program.FilePath("record"));
    }
    // The recording's file appears there.
    EXPECT_TRUE(WaitFor([&] { return !QDir(folder).entryList({QStringLiteral("*.mp4")}, QDir::Files).isEmpty(); },
                        15000));
    m_strip->RecordButton()->click();
    EXPECT_FALSE(m_strip->IsRecording());
    SetExeDirectoryForTesting("");
}

} // namespace
