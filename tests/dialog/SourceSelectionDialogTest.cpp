// The source dialog: what it lists for each kind (the lives of the current activity before the
// capture devices, the virtual devices and a fake DeckLink card among them), how OK turns the
// chosen texts into names (a live's entry into its trimmed address), the DeckLink rule, and
// the file chooser of the "file" and "image" kinds run against a real folder.
#include "dialog/SourceSelectionDialog.h"

#include "config/ZvMainConfiguration.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "service/ZvJavaGlobal.h"
#include "tests/support/FakeDeckLinkCard.h"
#include "tests/support/FileDialogAnswerer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/VirtualCaptureDevices.h"
#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListView>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Sample data for one live of the activity. The texts are UTF-8 literals and are converted to
// QString only when the session is built.
struct Live {
    // Zero means the live is not running: the dialog lists it as "不在线 -- name", and one with a
    // non-zero id as "在线 -- name".
    quint64 id;
    const char* name;
    // May carry blanks or tabs at either end. The tests use that to check that the dialog trims
    // it.
    const char* hdlUrl;
};

// The session as after a login whose activity has these parallel lives.
class SessionWithLives
{
public:
    // Fills the process-wide ZvJavaGlobal, so a session has to exist before the dialog is built,
    // because the dialog reads the lives in its constructor.
    explicit SessionWithLives(const std::vector<Live>& lives)
    {
        // The token is what counts as being logged in. With an empty token the dialog leaves the
        // lives out even if the list is filled.
        ZvJavaGlobal::instance()->SetToken(QStringLiteral("token"));
        QList<Activity> list;
        for (const Live& l : lives) {
            Activity a;
            a.id = l.id;
            a.name = QString::fromUtf8(l.name);
            a.urlGroup.hdlUrl = QString::fromUtf8(l.hdlUrl);
            list << a;
        }
        ZvJavaGlobal::instance()->SetLiveList(list);
    }
    // Leaves the global empty rather than restoring what was there before, so the next test starts
    // logged out. Two sessions must not overlap: the end of the inner one would also wipe the
    // outer one's lives.
    ~SessionWithLives()
    {
        ZvJavaGlobal::instance()->ClearLiveList();
        ZvJavaGlobal::instance()->SetToken(QString());
    }
};

// Texts in index order, so that the tests can check positions with mid() and last() as well as
// membership.
QStringList Items(const QComboBox* box)
{
    QStringList out;
    for (int i = 0; i < box->count(); ++i)
        out << box->itemText(i);
    return out;
}

// What the next file chooser showed, and its answer.
struct ChooserSeen {
    // The flags start at the values that fail the tests. If no chooser opens, or its list view is
    // not found, shown and mediaListed stay false and otherListed stays true.
    bool shown = false;
    QString caption;
    QString folder;
    QString filter;
    bool mediaListed = false;  // the file that matches the filter is listed
    bool otherListed = true;   // a file that does not match is not
};

// Answers the next file chooser with `path` (empty: cancel), after noting what it lists of
// `media` and `other` in its folder.
void AnswerChooser(ChooserSeen& seen, const QString& path, const QString& media, const QString& other)
{
    // A chooser blocks its caller in a nested event loop, so the answer is queued first and runs
    // inside that loop. AnswerChooser must therefore be called before the step that opens the
    // chooser. The strings are copied, but `seen` is held by reference and has to outlive the
    // chooser.
    QTimer::singleShot(0, [&seen, path, media, other] {
        // The timer can fire before the chooser has become the active modal widget, hence the
        // wait.
        zvtest::WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; },
                        5000);
        auto* chooser = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        // Returning here leaves seen.shown false, which the tests assert on.
        if (!chooser)
            return;
        seen.shown = true;
        seen.caption = chooser->windowTitle();
        seen.folder = chooser->directory().absolutePath();
        seen.filter = chooser->selectedNameFilter();
        // What the chooser's list shows of its folder.
        if (auto* view = chooser->findChild<QListView*>(QStringLiteral("listView"))) {
            // Reads the rows below the view's root index, which are the entries of the current
            // folder that are left after the name filter.
            auto listed = [view] {
                QStringList names;
                for (int row = 0; row < view->model()->rowCount(view->rootIndex()); ++row)
                    names << view->model()->index(row, 0, view->rootIndex()).data().toString();
                return names;
            };
            const QString mediaName = QFileInfo(media).fileName();
            // The file system model loads a folder in the background. Waiting for the matching
            // file first gives meaning to the absence of the other one, which would also be
            // missing from a list that is not loaded yet.
            zvtest::WaitFor([&] { return listed().contains(mediaName); }, 5000);
            seen.mediaListed = listed().contains(mediaName);
            seen.otherListed = listed().contains(QFileInfo(other).fileName());
        }
        if (path.isEmpty()) {
            chooser->reject();
            return;
        }
        // The typed name is what the chooser answers with, whatever its list holds.
        zvtest::ChooseInFileDialog(chooser, path);
        // QFileDialog redeclares done() as protected, so the call goes through the public QDialog
        // one. It is virtual, so the chooser's own version still runs.
        static_cast<QDialog*>(chooser)->done(QDialog::Accepted);
    });
}

// Chooses an entry as a user would. Qt does not emit textActivated when the index is set from
// code, so the signal is sent by hand. If it opens a chooser, the call returns only after the
// chooser has been answered.
void Activate(QComboBox* box, const QString& text)
{
    box->setCurrentIndex(box->findText(text));
    emit box->textActivated(text);
}

class SourceSelectionDialogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The pointer is not kept here: the constructor makes the object available through
        // main_configuration(), which is used right below. Later tests in the same process reuse
        // it.
        if (!main_configuration())
            new ZvMainConfiguration;
        // The configuration outlives a test, so the folder where choosers open is set afresh for
        // each one.
        main_configuration()->m_strLastFolder = m_folder.Path();
    }
    // Built anew for each test before its body runs, so the catalogue has "ZV Virtual Camera" and
    // "ZV Virtual Capture Card" when a dialog is made.
    zvtest::VirtualCaptureDevices m_devices;
    zvtest::TempFolder m_folder;
};

TEST_F(SourceSelectionDialogTest, DeviceKindListsTheLivesBeforeTheCaptureDevices)
{
    SessionWithLives session({{7, "主会场", " rtmp://h/live/a "}, {0, "分会场", "http://h/b.flv"}});
    SourceSelectionDialog dialog(QStringLiteral("device"), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择音视频设备"));
    EXPECT_EQ(dialog.m_pstVideoDevice->text(), QStringLiteral("视频设备"));
    EXPECT_EQ(dialog.m_pstAudioDevice->text(), QStringLiteral("音频设备"));
    EXPECT_EQ(dialog.size(), QSize(506, 270));
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);

    const QStringList lives = {QStringLiteral("在线 -- 主会场"), QStringLiteral("不在线 -- 分会场")};
    const QStringList video = Items(dialog.m_pstVideoSourceCombo);
    const QStringList audio = Items(dialog.m_pstAudioSourceCombo);
    // Two lives and two virtual devices make at least 4. The machine may have real devices too, so
    // the number is a lower bound and the check of the device order filters by the "ZV Virtual"
    // prefix.
    ASSERT_GE(video.size(), 4);
    EXPECT_EQ(video.mid(0, 2), lives);
    EXPECT_EQ(audio.mid(0, 2), lives);
    // The devices follow, in the catalogue's order (by name).
    EXPECT_EQ(video.mid(2).filter(QStringLiteral("ZV Virtual")),
              (QStringList{QStringLiteral("ZV Virtual Camera"), QStringLiteral("ZV Virtual Capture Card")}));
    // The audio count is exact whatever hardware is present: with 3 devices in the catalogue the
    // box must hold 5 entries.
    std::vector<ZvAudioDeviceInfo> catalogueAudio;
    ZvDShowDeviceDiscovery::Instance()->GetAudioDeviceList(catalogueAudio);
    EXPECT_EQ(audio.size(), 2 + int(catalogueAudio.size()));
    // Nothing is chosen at first.
    EXPECT_EQ(dialog.m_pstVideoSourceCombo->currentIndex(), -1);
    // The edit text matters as much as the index, since OK works from the text in the boxes.
    EXPECT_TRUE(dialog.m_pstVideoSourceCombo->currentText().isEmpty());
    EXPECT_TRUE(dialog.m_pstAudioSourceCombo->currentText().isEmpty());
}

TEST_F(SourceSelectionDialogTest, NobodyLoggedInListsOnlyDevices)
{
    SessionWithLives session({{7, "主会场", "rtmp://h/live/a"}});
    // Only the token is removed and the live stays in the list, so its absence from the box is due
    // to the missing login.
    ZvJavaGlobal::instance()->SetToken(QString());
    SourceSelectionDialog dialog(QStringLiteral("device"), nullptr);
    // "在线" is also part of "不在线", so this one filter catches both kinds of live entry.
    EXPECT_EQ(Items(dialog.m_pstVideoSourceCombo).filter(QStringLiteral("在线")), QStringList());
    EXPECT_TRUE(Items(dialog.m_pstVideoSourceCombo).contains(QStringLiteral("ZV Virtual Camera")));
}

TEST_F(SourceSelectionDialogTest, OkTurnsTheChosenTextsIntoNames)
{
    struct Case {
        const char* name;
        std::vector<Live> lives;
        const char* video;  // edit text of the video box at OK
        const char* audio;
        const char* expectVideo;
        const char* expectAudio;
        // Kept apart from the id because a live that is not running is still an activity source
        // with id 0, the same id that a plain device gives.
        bool activity;
        quint64 id;
    };
    // A live's entry is matched by its whole text. "不在线 -- A" finds the live, and its address,
    // without the blanks, becomes both names, so the typed "音频" is dropped. Either mark finds the
    // live whatever its state. Of two lives named A the first wins, giving id 3. Text that matches
    // no entry is kept exactly as typed: " 麦克风 " keeps its blanks, and so does "在线 -- A " with its
    // trailing one.
    const Case cases[] = {
        {"offline live", {{0, "A", "  rtmp://h/live/a \t"}}, "不在线 -- A", "音频", "rtmp://h/live/a", "rtmp://h/live/a",
         true, 0},
        {"online mark on an offline live", {{0, "A", "rtmp://h/live/a"}}, "在线 -- A", "", "rtmp://h/live/a",
         "rtmp://h/live/a", true, 0},
        {"online live", {{9, "A", "http://h/a.flv"}}, "在线 -- A", "", "http://h/a.flv", "http://h/a.flv", true, 9},
        {"same name twice: the first", {{3, "A", "rtmp://h/first"}, {4, "A", "rtmp://h/second"}}, "在线 -- A", "",
         "rtmp://h/first", "rtmp://h/first", true, 3},
        {"a device and a typed audio name", {{3, "A", "rtmp://h/a"}}, "ZV Virtual Camera", " 麦克风 ",
         "ZV Virtual Camera", " 麦克风 ", false, 0},
        {"an entry with a blank after it is no entry", {{3, "A", "rtmp://h/a"}}, "在线 -- A ", "", "在线 -- A ", "",
         false, 0},
        {"nothing chosen", {}, "", "", "", "", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SessionWithLives session(c.lives);
        SourceSelectionDialog dialog(QStringLiteral("device"), nullptr);
        // Setting the edit text selects no entry, so the names have to come from the text and not
        // from the current index.
        dialog.m_pstVideoSourceCombo->setEditText(QString::fromUtf8(c.video));
        dialog.m_pstAudioSourceCombo->setEditText(QString::fromUtf8(c.audio));
        dialog.m_pstOkButton->click();
        // OK accepts even when both boxes are empty, and the names are then empty.
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.GetVideoName(), QString::fromUtf8(c.expectVideo));
        EXPECT_EQ(dialog.GetAudioName(), QString::fromUtf8(c.expectAudio));
        EXPECT_EQ(dialog.IsActivitySource(), c.activity);
        EXPECT_EQ(dialog.GetActivityId(), c.id);
    }
}

TEST_F(SourceSelectionDialogTest, LivesAreCopiedWhenTheDialogIsBuilt)
{
    SessionWithLives session({{5, "A", "rtmp://h/old"}});
    SourceSelectionDialog dialog(QStringLiteral("device"), nullptr);
    QList<Activity> replaced;
    // The global list is now empty, so the old address can come only from the dialog's own copy.
    ZvJavaGlobal::instance()->SetLiveList(replaced);
    dialog.m_pstVideoSourceCombo->setEditText(QStringLiteral("在线 -- A"));
    dialog.m_pstOkButton->click();
    EXPECT_EQ(dialog.GetVideoName(), QStringLiteral("rtmp://h/old"));
}

TEST_F(SourceSelectionDialogTest, ADeckLinkCardBringsItsOwnSound)
{
    auto card = std::make_shared<zvtest::FakeDeckLinkCard>("DeckLink Mini Recorder");
    auto driver = std::make_unique<zvtest::ScopedFakeDeckLinkDriver>(
        std::vector<std::shared_ptr<ZvDeckLinkCard>>{card});
    // The catalogue holds the devices found by its last refresh, so this has to come after the
    // fake driver is in place and before the dialog is built.
    ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
    const QString cardName = QStringLiteral("Blackmagic DeckLink Mini Recorder");
    {
        SourceSelectionDialog dialog(QStringLiteral("device"), nullptr);
        ASSERT_TRUE(Items(dialog.m_pstVideoSourceCombo).contains(cardName));
        // A typed audio name is the starting point: activating the camera leaves it alone, while
        // activating the card replaces it with the card's own name.
        dialog.m_pstAudioSourceCombo->setEditText(QStringLiteral("麦克风"));
        Activate(dialog.m_pstVideoSourceCombo, QStringLiteral("ZV Virtual Camera"));
        EXPECT_EQ(dialog.m_pstAudioSourceCombo->currentText(), QStringLiteral("麦克风"));
        Activate(dialog.m_pstVideoSourceCombo, cardName);
        EXPECT_EQ(dialog.m_pstAudioSourceCombo->currentText(), cardName);
        dialog.m_pstOkButton->click();
        EXPECT_EQ(dialog.GetAudioName(), cardName);
        // True here for the card. The loop below shows that it is false for a camera, so it does
        // not mean that just any video device was chosen.
        EXPECT_TRUE(dialog.HasVideoDevice());
    }
    // A name with "Blackmagic" that the catalogue does not list, and a camera, are no card.
    for (const QString& name : {QStringLiteral("Blackmagic Other Card"), QStringLiteral("ZV Virtual Camera")}) {
        SourceSelectionDialog dialog(QStringLiteral("device"), nullptr);
        dialog.m_pstVideoSourceCombo->setEditText(name);
        dialog.m_pstOkButton->click();
        EXPECT_FALSE(dialog.HasVideoDevice()) << name.toStdString();
    }
    // The driver goes first and the refresh follows, so that the fake card does not stay in the
    // catalogue for later tests.
    driver.reset();
    ZvDShowDeviceDiscovery::Instance()->RefreshDeviceLists();
}

TEST_F(SourceSelectionDialogTest, FileKindAddsTheChosenFileToBothBoxes)
{
    // Empty files are enough, because the chooser lists them by name and the test does not open
    // them as media.
    QFile(m_folder.FilePath(QStringLiteral("clip.mp4"))).open(QIODevice::WriteOnly);
    QFile(m_folder.FilePath(QStringLiteral("notes.txt"))).open(QIODevice::WriteOnly);
    const QString clip = m_folder.FilePath(QStringLiteral("clip.mp4"));
    const QString other = m_folder.FilePath(QStringLiteral("notes.txt"));
    // The dialog is built with another folder set than the one expected later. The check of
    // seen.folder thus shows that the setting is read when the chooser opens, not when the dialog
    // is built.
    main_configuration()->m_strLastFolder = QStringLiteral("/");

    SourceSelectionDialog dialog(QStringLiteral("file"), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("选择文件"));
    EXPECT_EQ(dialog.m_pstVideoDevice->text(), QStringLiteral("视频文件地址"));
    // isHidden() is used because the dialog is never shown: isVisible() would be false for every
    // child, while isHidden() is true only for one hidden explicitly.
    EXPECT_TRUE(dialog.m_pstAudioSourceCombo->isHidden());
    EXPECT_EQ(Items(dialog.m_pstVideoSourceCombo), QStringList{QStringLiteral("File Source...")});

    // A cancelled chooser changes nothing, the last folder included.
    main_configuration()->m_strLastFolder = m_folder.Path();
    ChooserSeen cancelled;
    AnswerChooser(cancelled, QString(), clip, other);
    Activate(dialog.m_pstVideoSourceCombo, QStringLiteral("File Source..."));
    ASSERT_TRUE(cancelled.shown);
    EXPECT_EQ(Items(dialog.m_pstVideoSourceCombo).size(), 1);

    ChooserSeen seen;
    AnswerChooser(seen, clip, clip, other);
    main_configuration()->m_strLastFolder = m_folder.Path();
    Activate(dialog.m_pstVideoSourceCombo, QStringLiteral("File Source..."));
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("打开视频文件"));
    EXPECT_EQ(seen.folder, m_folder.Path());
    EXPECT_EQ(seen.filter, QStringLiteral("视频文件(*.mp4; *.rm; *.rmvb; *.avi; *.mkv; *.flv; *.3gp; *.mpg; *.mov; "
                                          "*.ts; *.mp3)"));
    EXPECT_TRUE(seen.mediaListed) << "the filter's patterns match the media file";
    EXPECT_FALSE(seen.otherListed);
    // The file is appended after "File Source...", which stays in the box so that another file can
    // be picked. The hidden audio box gets it as well, and OK takes the audio name from there.
    EXPECT_EQ(Items(dialog.m_pstVideoSourceCombo).last(), clip);
    EXPECT_EQ(Items(dialog.m_pstAudioSourceCombo).last(), clip);
    EXPECT_EQ(dialog.m_pstVideoSourceCombo->currentText(), clip);
    EXPECT_EQ(dialog.m_pstAudioSourceCombo->currentText(), clip);
    dialog.m_pstOkButton->click();
    EXPECT_EQ(dialog.GetVideoName(), clip);
    EXPECT_EQ(dialog.GetAudioName(), clip);
    EXPECT_EQ(main_configuration()->m_strLastFolder, m_folder.Path());
}

TEST_F(SourceSelectionDialogTest, ImageKindAsksForThePictureAtOnce)
{
    QFile(m_folder.FilePath(QStringLiteral("still.png"))).open(QIODevice::WriteOnly);
    QFile(m_folder.FilePath(QStringLiteral("clip.mp4"))).open(QIODevice::WriteOnly);
    const QString png = m_folder.FilePath(QStringLiteral("still.png"));
    ChooserSeen seen;
    // The dialog's constructor opens the chooser itself for this kind, so the answer has to be
    // queued before the dialog exists.
    AnswerChooser(seen, png, png, m_folder.FilePath(QStringLiteral("clip.mp4")));
    SourceSelectionDialog dialog(QStringLiteral("image"), nullptr);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.caption, QStringLiteral("打开图片文件"));
    EXPECT_TRUE(seen.mediaListed);
    EXPECT_FALSE(seen.otherListed);
    // No OK click is needed here: the names are set as soon as the constructor returns.
    EXPECT_EQ(dialog.GetVideoName(), png);
    EXPECT_EQ(dialog.GetAudioName(), png);
}

TEST_F(SourceSelectionDialogTest, UrlKindTrimsTheTypedAddress)
{
    SourceSelectionDialog dialog(QStringLiteral("url"), nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("输入网络地址:"));
    EXPECT_EQ(dialog.m_pstVideoDevice->text(), QStringLiteral("视频网络地址"));
    EXPECT_TRUE(dialog.m_pstAudioSourceCombo->isHidden());
    EXPECT_EQ(dialog.size(), QSize(500, 400));
    EXPECT_EQ(dialog.m_pstVideoSourceCombo->count(), 0);
    // Typed text is trimmed for this kind, unlike the device kind, and the one address serves as
    // both names.
    dialog.m_pstVideoSourceCombo->setEditText(QStringLiteral("  rtmp://h/live/a \t"));
    dialog.m_pstOkButton->click();
    EXPECT_EQ(dialog.GetVideoName(), QStringLiteral("rtmp://h/live/a"));
    EXPECT_EQ(dialog.GetAudioName(), QStringLiteral("rtmp://h/live/a"));
}

TEST_F(SourceSelectionDialogTest, CancelAndCloseReject)
{
    for (const char* button : {"m_pstCancelButton", "SourceSelectionDialogClosePushButton"}) {
        SourceSelectionDialog dialog(QStringLiteral("device"), nullptr);
        dialog.m_pstVideoSourceCombo->setEditText(QStringLiteral("ZV Virtual Camera"));
        // exec() blocks until the dialog closes, so the click is queued to run inside its event
        // loop. Capturing by reference works because exec() returns before the locals go away.
        QTimer::singleShot(0, [&] { dialog.findChild<QPushButton*>(QLatin1String(button))->click(); });
        EXPECT_EQ(dialog.exec(), QDialog::Rejected) << button;
        // The names are set by OK and not while typing, so the text entered above does not show up
        // after a rejection.
        EXPECT_TRUE(dialog.GetVideoName().isEmpty());
    }
}

} // namespace
