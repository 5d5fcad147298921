/*
 * Holds the table that pairs each screenshot name with a function building its window, together
 * with many of those builders. Nothing is constructed until an entry's function is called. The
 * builders feed their windows through process-wide state: the ZvProjectModel instance,
 * main_configuration(), the event bus and a temporary program folder. What a window reads while it
 * is constructed is therefore set beforehand, and what it learns from signals is emitted
 * afterwards. This state outlives a single entry, so builders set the values their picture depends
 * on instead of expecting defaults.
 */
#include "tools/screenshots/ScreenshotCatalogue.h"
#include "tools/screenshots/SharedWidgetShots.h"
#include "tools/screenshots/OverlayShots.h"
#include "tools/screenshots/PipEditorShots.h"
#include "tools/screenshots/CGPageWindowShots.h"
#include "tools/screenshots/StandaloneFormShots.h"

#include "core/ZvIniConfig.h"
#include "dialog/CCheckDialog.h"
#include "dialog/CFirstOpenDialog.h"
#include "dialog/MediaConfigDialog.h"
#include "mainwindow/ZVCorvanta.h"
#include "mainwindow/ZVCorvantaClass.h"
#include "shell/ZVAddNewProjectDlg.h"
#include "shell/ZVBlackFrame.h"
#include "shell/ZVLogInDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZVMsgDlg.h"
#include "shell/ZVNewProjectDlg.h"
#include "shell/ZvStartProject.h"
#include "ui/cg/ZVCornerMarkBaseWidget.h"
#include "core/EventManager.h"
#include "core/ZvProjectData.h"
#include "core/ZvProjectModel.h"
#include "shell/ZvCheckVersionDlg.h"
#include "shell/ZVAboutSoftwareDlg.h"
#include "shell/ZVAudioOutputSetDlg.h"
#include "shell/ZVCodingParameterSetDlg.h"
#include "shell/ZVDispatchMsgDlg.h"
#include "shell/ZVProjectAttributeDlg.h"
#include "config/ZvMainConfiguration.h"
#include "core/events/PlayControlEvents.h"
#include "framework/CFrameHolder.h"
#include "mixing/ZVPlayerFilter.h"
#include "platform/ZvClock.h"
#include "settings/ZVInputFormatSetDlg.h"
#include "tools/screenshots/SourceDialogShots.h"
#include "tools/screenshots/KeyingShots.h"
#include "tools/screenshots/CGItemWindowShots.h"
#include "tools/screenshots/GuestPanelShots.h"
#include "tools/screenshots/LiveActivityShots.h"
#include "tools/screenshots/WorkspaceFormShots.h"
#include "dialog/mp4_config/Mp4ConfigDialog.h"
#include "dialog/mp4_config/mp4outdialog.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "settings/ZVSetDlg.h"
#include "settings/ZVSystemConfigDlg.h"
#include "PushLineShots.h"
#include "settings/ZVUserDefineLiveDlg.h"
#include "dialog/display/ZVDisplayViewItem.h"
#include "platform/ZvDeckLinkCard.h"
#include "platform/ZvDeckLinkDiscovery.h"
#include "platform/ZvDeckLinkDriver.h"
#include "settings/ZVMP4OutputConfigDlg.h"
#include "settings/ZVOutputDelayDlg.h"
#include "settings/ZVSubtitleTabChildWidget.h"
#include "ui/channel/ZVDDR2TabChildWidget.h"
#include "ui/channel/ZVDDR2TabPlayControlWidget.h"
#include "ui/channel/ZVTuneDlg.h"
#include "ui/channel/ZVTuneSubWidget.h"
#include "ui/channel/ZVTuneSubWidgetForPGM.h"
#include "ui/channel/ZvBigScreenDlg.h"
#include "ui/channel/ZVWidget.h"
#include "ui/layout/EffectButton.h"
#include "ui/layout/ZVEffectsDlg.h"
#include "ui/layout/ZVLocationSetDlg.h"

#include <cstring>

#include <QCheckBox>
#include <QImage>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QStackedWidget>
#include <QProcess>
#include <QPushButton>
#include <QSlider>
#include <QTableWidget>
#include <QTest>

#include <QDir>
#include <QFile>
#include <QMainWindow>
#include <QProcess>
#include <QTemporaryDir>

namespace {

// The main window's form on a bare window, until the main window itself can be shown here.
class FormWindow : public QMainWindow
{
public:
    // setupUi makes this window the parent of the form's widgets, so the pointers in ui stay valid
    // as long as the window does.
    FormWindow() { ui.setupUi(this); }
    Ui::ZVCorvantaClass ui;
};

// The windows that read "config.ini" and the project folder beside the program see a program
// folder of their own, made once per run: three recent projects and no stored login. The
// pictures then show the same thing on every machine, and no real settings are touched.
QString DemoProgramFolder()
{
    // Static, so every caller shares one folder and the paths handed out stay valid until the
    // program ends, when QTemporaryDir removes the folder with its contents.
    static QTemporaryDir folder;
    static bool made = false;
    // Only the first call does the work. Later calls just return the path, so files that other
    // builders have added to the folder, such as the clips and the logo, are kept.
    if (!made) {
        made = true;
        const QDir dir(folder.path());
        dir.mkpath(QStringLiteral("project"));
        const QString ini = dir.filePath(QStringLiteral("config.ini"));
        const QStringList names = {QStringLiteral("晚间新闻"), QStringLiteral("体育直播"), QStringLiteral("产品发布会")};
        for (int i = 0; i < names.size(); ++i) {
            const QString path = dir.filePath(QStringLiteral("project/") + names[i] + QStringLiteral(".xml"));
            ZvProjectData project;
            project.InitNewProject(4, 2, 1280, 720, 25);
            project.SaveProject(path);
            // The keys count from 1: the three names become file1, file2 and file3, and
            // RecentOpenCount is then 3. Adding a name to the list keeps keys and count in step.
            WriteIniValue(ini, QStringLiteral("RecentFile"), QStringLiteral("file%1").arg(i + 1), path);
        }
        WriteIniValue(ini, QStringLiteral("RecentFile"), QStringLiteral("RecentOpenCount"),
                      QString::number(names.size()));
        // The style file of the picture-in-picture panel, as beside the program.
        dir.mkpath(QStringLiteral("qss"));
        // The source is the folder of the running program, not the demo folder. QFile::copy never
        // overwrites, which does not matter in a fresh folder, and it returns false when the
        // source is absent; the windows then simply have no style file to read.
        QFile::copy(QCoreApplication::applicationDirPath() + QStringLiteral("/qss/default.qss"),
                    dir.filePath(QStringLiteral("qss/default.qss")));
        // Comes last, when the settings, projects and style file are in place. A builder whose
        // window looks beside the program has to call DemoProgramFolder() before constructing that
        // window, even if it has no use for the returned path.
        SetExeDirectoryForTesting(folder.path().toStdString());
    }
    return folder.path();
}

// The real main window on a new project, with its production graph built, as after a login.
std::unique_ptr<QWidget> MakeMainWindow()
{
    // This name is not among the three projects that DemoProgramFolder() writes, so it stands for
    // a project not saved before, and the size and rate come from the constructor arguments below.
    const QString project = QDir(DemoProgramFolder()).filePath(QStringLiteral("project/演播室.xml"));
    auto window = std::make_unique<ZVCorvanta>(nullptr, 1280, 720, 25, project);
    window->InitChannels();
    return window;
}

// The console as the program starts it: the recent project taken without a page, the window
// and its graph built, then the service's word that the login succeeded (the account's name on
// the login button, the login signal the window answers by showing itself).
std::unique_ptr<ZVCorvanta> MakeConsoleAfterLogin()
{
    // Has to precede the chooser, which takes its recent project from the settings in the demo
    // folder.
    const QDir folder(DemoProgramFolder());
    // The chooser is never shown. It is only asked which project it would select, and it goes away
    // when this function returns.
    ZVNewProjectDlg chooser(nullptr);
    ZvStartProject start(chooser.GetSelectedProject(), folder.filePath(QStringLiteral("default.xml")));
    // Run() comes before the window because the size, frame rate and path given to the window are
    // read from start afterwards.
    start.Run();
    auto window = std::make_unique<ZVCorvanta>(nullptr, start.Width(), start.Height(), start.Fps(), start.Path());
    // Kept hidden while the graph is built; the login signal further down is what brings it up.
    window->hide();
    window->InitChannels();
    EventManager* bus = EventManager::instance();
    // Both signals go out after the window is constructed, since a signal reaches only receivers
    // that are already connected.
    emit bus->setBtnText(QStringLiteral("operator"));
    emit bus->inputRemoteLogin();
    return window;
}

// The console after the login with its corner-logo page open: panel 1 puts a station logo on
// the programme.
std::unique_ptr<QWidget> MakeConsoleCornerLogoPage()
{
    // Held as ZVCorvanta, not as QWidget, because the code below needs its ui and its list of
    // corner marks; the return converts it.
    std::unique_ptr<ZVCorvanta> window = MakeConsoleAfterLogin();
    window->ui.cornerMarkPushButton->click();
    QImage logo(240, 120, QImage::Format_ARGB32);
    logo.fill(QColor(255, 85, 0));
    const QString path = QDir(DemoProgramFolder()).filePath(QStringLiteral("station_logo.png"));
    // CornerLogoPanelsShot writes an identical picture to the same file name, so the two entries
    // can run in either order without changing each other's result.
    logo.save(path);
    // value(0) yields a null pointer when there is no such panel, where an index could not, hence
    // the test before use.
    ZVCornerMarkBaseWidget* first = window->m_listCornerMarks.value(0);
    if (first) {
        first->m_lePicPath->setText(path);
        first->PGMcheckBox->setChecked(true);
    }
    return window;
}

// Four clips made by ffmpeg from its own test sources, one per channel.
QStringList DemoClips()
{
    const QDir dir(DemoProgramFolder());
    const char* const sources[] = {"testsrc2=size=640x360:rate=25", "smptehdbars=size=640x360:rate=25",
                                   "mandelbrot=size=640x360:rate=25", "gradients=size=640x360:rate=25:speed=0.05"};
    QStringList clips;
    for (int i = 0; i < 4; ++i) {
        const QString clip = dir.filePath(QStringLiteral("clip%1.mp4").arg(i + 1));
        // Each clip is encoded once per run. A second call finds the files in the demo folder and
        // returns at once with the same four paths.
        if (!QFile::exists(clip)) {
            QProcess ffmpeg;
            // Both lavfi inputs are endless, so -t 30 after them is what ends the clip at 30
            // seconds. With -g 25 at 25 frames a second there is a keyframe at least every second.
            // The wait is blocking and allows up to two minutes for each clip.
            ffmpeg.start(QStringLiteral("ffmpeg"),
                         {"-v", "error", "-y", "-f", "lavfi", "-i", QLatin1String(sources[i]), "-f", "lavfi", "-i",
                          "sine=frequency=440:sample_rate=48000", "-t", "30", "-c:v", "libx264", "-preset",
                          "ultrafast", "-pix_fmt", "yuv420p", "-g", "25", "-c:a", "aac", "-shortest", clip});
            ffmpeg.waitForFinished(120000);
        }
        // Added whatever became of the encoding, so the list has four entries and the caller can
        // index it from 0 to 3.
        clips << clip;
    }
    return clips;
}

// The real main window on a project whose four channels play those clips, channel 1 on
// programme and channel 2 on preview.
std::unique_ptr<QWidget> MakeMainWindowWithFourChannels()
{
    const QStringList clips = DemoClips();
    ZvProjectData data;
    data.InitNewProject(4, 2, 1280, 720, 25);
    for (int i = 0; i < 4; ++i) {
        // Taken by reference so that the assignments reach the project itself. Index i holds
        // channel i + 1, and the four slots come from the 4 passed to InitNewProject.
        ZvChannelSlot& slot = data.GetChannels()[i];
        slot.Type = 2;
        slot.VideoName = clips.at(i);
        slot.VideoList = QStringList{clips.at(i)};
        slot.AudioList = slot.VideoList;
        // Index 0 becomes programme and index 1 preview, which the project file spells "PVM"; the
        // other two channels get an empty role.
        slot.SetRole(i == 0 ? "PGM" : i == 1 ? "PVM" : "");
    }
    const QString project = QDir(DemoProgramFolder()).filePath(QStringLiteral("project/四机位.xml"));
    // The window is given only the path, so the channels reach it through this file, which must be
    // written before the window is constructed.
    data.SaveProject(project);
    auto window = std::make_unique<ZVCorvanta>(nullptr, 1280, 720, 25, project);
    window->InitChannels();
    return window;
}

// Builds a T and returns it as a QWidget pointer, so that entries for different classes share one
// return type. Arguments are taken by value and passed on as copies, which suits the null
// pointers, numbers and strings used here; a move-only argument would not compile.
template <class T, class... Args>
std::unique_ptr<QWidget> Make(Args... args)
{
    return std::make_unique<T>(args...);
}

// A capture device's format page: deinterlacing on, the device's 1280 x 720 capture size.
std::unique_ptr<QWidget> InputFormat()
{
    ZvInputSourceInfo info;
    info.m_iSourceType = ZV_SOURCE_DEVICE;
    info.m_bDeinterlace = true;
    info.m_iWidth = 1280;
    info.m_iHeight = 720;
    return std::make_unique<ZVInputFormatSetDlg>(info, nullptr);
}

// The attributes of a typical production, for the project attributes dialog.
std::unique_ptr<QWidget> ProjectAttributes()
{
    // The model is created once and then shared by later entries, so it may already hold values
    // from another builder. The fields this picture depends on are assigned each time for that
    // reason.
    if (!ZvProjectModel::Instance())
        ZvProjectModel::SetInstance(new ZvProjectModel);
    ZvProjectModel* model = ZvProjectModel::Instance();
    model->GetMedia().Width = 1920;
    model->GetMedia().Height = 1080;
    model->GetMedia().Fps = 25;
    model->SetProjectPath(QStringLiteral("/home/director/ZVCorvanta/project/晚间新闻直播.xml"));
    // The dialog receives no arguments, so the model has to be filled before this line.
    return std::make_unique<ZVProjectAttributeDlg>();
}

// The dispatch panel after two guests came online, a notice and two messages.
std::unique_ptr<QWidget> DispatchMessages()
{
    // Built before the signals below, because the dialog learns of guests and notices from them
    // and would miss anything emitted earlier.
    auto dialog = std::make_unique<ZVDispatchMsgDlg>();
    EventManager* bus = EventManager::instance();
    emit bus->NotifyApps(101, QStringLiteral("现场记者"), true);
    emit bus->NotifyApps(205, QStringLiteral("嘉宾 王老师"), true);
    emit bus->NotifyMsg(QStringLiteral("嘉宾 王老师 已上线"), 1);
    dialog->m_pDispatchMsglineEdit->setText(QStringLiteral("30秒后连线，请准备"));
    dialog->slotsSendMsg();
    // The first message went out with the choice the box starts with; index 1 makes the second
    // message go to the next entry.
    dialog->m_pDispatchComBox->setCurrentIndex(1);
    dialog->m_pDispatchMsglineEdit->setText(QStringLiteral("请面向镜头"));
    dialog->slotsSendMsg();
    // Left unsent on purpose, so the input field shows a text being typed beneath the messages.
    dialog->m_pDispatchMsglineEdit->setText(QStringLiteral("准备结束"));
    return dialog;
}

// Uses the same dialog as UpdateDownloadShot but stops after the version details, so no download
// has begun and the offer itself is seen.
std::unique_ptr<QWidget> UpdateOffer()
{
    auto dialog = std::make_unique<ZvCheckVersionDlg>();
    dialog->SetDlgInfo(QStringLiteral("5.2.0.1"), QStringLiteral("5.3.0.0"), QStringLiteral("5.2.0.1"),
                       QStringLiteral("https://updates.example/ZVCorvanta-5.3.0.0.deb"),
                       QStringLiteral("新增调度消息记录；修复录制文件名问题。"), false);
    return dialog;
}

// The clip player with channel 1 playing the second file of a list of four, 12 minutes in.
std::unique_ptr<QWidget> ClipPlayer()
{
    // The new object registers itself as the one main_configuration() returns, which is why the
    // pointer is not kept. The test avoids making a second one when an earlier entry already did.
    if (!main_configuration())
        new ZvMainConfiguration;
    auto panel = std::make_unique<ZVDDR2TabChildWidget>();
    EventManager* bus = EventManager::instance();
    const QStringList files = {QStringLiteral("/home/director/素材/片头.mp4"),
                               QStringLiteral("/home/director/素材/新闻导语.mp4"),
                               QStringLiteral("/home/director/素材/现场采访.mov"),
                               QStringLiteral("/home/director/素材/天气预报.mp4")};
    PlayControlEvents::SetControlType source;
    // The channel number is repeated in each signal below and has to be the same in all of them,
    // or the list, the play state and the position would belong to different channels.
    source.nChannel = 1;
    source.nSourceType = 2;
    // Counted from 0, so files[1] is the second file; the file name signal below carries the same
    // name and index.
    source.strName = files[1];
    emit bus->UpdatePlayList(1, files, source);
    emit bus->NotifyDDR(1, true, 0);
    emit bus->NotifyDDRPlayFileName(1, files[1], 1);
    // In milliseconds: 725000 is 12 min 5 s into a clip of 1830000, which is 30 min 30 s.
    emit bus->inputPlayProcess(1, 725000, 1830000);
    return panel;
}

// The audio console row: the programme strip, then channels 1 to 4, with audio follow switched
// off, channels 1 and 3 mixed and a few faders moved.
std::unique_ptr<QWidget> AudioConsole()
{
    if (!main_configuration())
        new ZvMainConfiguration;
    // Set to on before the strips are built, so that the click on m_pbFollow below switches it
    // off. Both settings are assigned outright because an earlier entry may have left the shared
    // configuration different.
    main_configuration()->m_audioFollowVideo = true;
    main_configuration()->m_exclusiveAudio = false;
    auto row = std::make_unique<QWidget>();
    row->setStyleSheet(QStringLiteral("background-color:#3a3a3a;"));
    auto* layout = new QHBoxLayout(row.get());
    layout->setAlignment(Qt::AlignLeft);
    layout->setContentsMargins(2, 2, 6, 2);
    layout->setSpacing(2);
    auto* pgm = new ZVTuneSubWidgetForPGM;
    layout->addWidget(pgm);
    // Plain pointers for the adjustments below; the strips belong to row once the layout has taken
    // them. Index 0 is channel 1, so strips[0] and strips[2] are channels 1 and 3.
    std::vector<ZVTuneSubWidget*> strips;
    const QStringList names = {QStringLiteral("通道1"), QStringLiteral("主机位"), QStringLiteral("通道3"),
                               QStringLiteral("片头")};
    for (int i = 1; i <= 4; ++i) {
        auto* strip = new ZVTuneSubWidget(QString::number(i), i);
        strip->SetChannelName(names[i - 1]);
        layout->addWidget(strip);
        strips.push_back(strip);
    }
    pgm->m_pbFollow->click();
    // click() is used where setChecked would not do: it emits clicked, so the strip's own handling
    // of the button runs as it does for an operator.
    strips[0]->audioMixCheckBox->click();
    strips[2]->audioMixCheckBox->click();
    strips[0]->SetVolume(-10);
    strips[1]->SetVolume(8);
    strips[3]->SetVolume(-30);
    strips[1]->headsetPushButton->setChecked(true);
    // Emitting the control's signal passes the value to its listeners but does not write it in the
    // field, so the next line puts the same number there.
    emit strips[2]->m_leftBalance->signalValueChanged(80);
    strips[2]->m_leftBalance->lineEdit->setText(QStringLiteral("80"));
    return row;
}

// One channel's fader strip on its own: its fader lowered and its left level row moved.
std::unique_ptr<QWidget> FaderStrip()
{
    if (!main_configuration())
        new ZvMainConfiguration;
    auto strip = std::make_unique<ZVTuneSubWidget>(QStringLiteral("2"), 2);
    strip->SetChannelName(QStringLiteral("主机位"));
    strip->SetVolume(-12);
    // The same two steps as in AudioConsole, the signal and then the text, with one value for
    // both.
    emit strip->m_leftBalance->signalValueChanged(60);
    strip->m_leftBalance->lineEdit->setText(QStringLiteral("60"));
    return strip;
}

// One picture of a lavfi source, as a channel would deliver it.
ZvFrameHolder LavfiPicture(const QString& source, int width, int height, int64_t channel)
{
    QProcess ffmpeg;
    // Asks for a single frame as raw BGRA on standard output, which comes without header or row
    // padding. A 640 x 360 picture is therefore exactly 640 * 360 * 4 = 921600 bytes.
    ffmpeg.start(QStringLiteral("ffmpeg"),
                 {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-f"), QStringLiteral("lavfi"),
                  QStringLiteral("-i"), QStringLiteral("%1=size=%2x%3").arg(source).arg(width).arg(height),
                  QStringLiteral("-frames:v"), QStringLiteral("1"), QStringLiteral("-pix_fmt"), QStringLiteral("bgra"),
                  QStringLiteral("-f"), QStringLiteral("rawvideo"), QStringLiteral("-")});
    ffmpeg.waitForFinished(30000);
    const QByteArray bytes = ffmpeg.readAllStandardOutput();
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = width;
    f->m_iHeight = height;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_llChannel = channel;
    f->AllocData(width * height * 4);
    // Output of any other length, such as none at all when ffmpeg could not run, is not copied.
    // The frame is still returned with its size and channel set, and this test keeps the copy
    // inside both buffers.
    if (bytes.size() == width * height * 4)
        std::memcpy(f->m_pData, bytes.constData(), size_t(bytes.size()));
    return f;
}

// A 4-view big screen showing four channels that play lavfi pictures. It owns the channel
// players it hangs its views behind and takes the views off before they go.
class BigScreenShot : public ZvBigScreenDlg
{
public:
    BigScreenShot()
    {
        if (!ZvProjectModel::Instance())
            ZvProjectModel::SetInstance(new ZvProjectModel);
        const QStringList sources = {QStringLiteral("testsrc2"), QStringLiteral("smptehdbars"),
                                     QStringLiteral("rgbtestsrc"), QStringLiteral("mandelbrot")};
        // Sized up front because list collects the addresses of its elements; a vector growing
        // inside the loop would move them.
        std::vector<ZvDisplayView> cells(4);
        QList<ZvDisplayView*> list;
        for (int c = 1; c <= 4; ++c) {
            auto* player = new ZVPlayerFilter(c, nullptr, ZVPlayerFilter::kSystemClockMode);
            player->SetName("player", c);
            player->Start();
            // Kept in channel order, so channel c is found at index c - 1 when its picture is
            // delivered below.
            m_channels.push_back(player);
            ZvDisplayView& cell = cells[size_t(c - 1)];
            cell.Channel = c;
            cell.Width = 640;
            cell.Height = 360;
            // Places the cells two by two: channel 2 lies at (640, 0), channel 3 at (0, 360) and
            // channel 4 at (640, 360). Together they fill the 1280 x 720 screen set below.
            cell.X = (c - 1) % 2 * 640;
            cell.Y = (c - 1) / 2 * 360;
            list << &cell;
        }
        ZvProjectModel::Instance()->SetDisplayViews(list);
        SetViewCount(4);
        SetScreenRect(0, 0, 1280, 720);
        // Follows the view count and the screen size, so the views exist before the players are
        // connected to them, and precedes the pictures, so these reach views that are already
        // attached.
        AttachPlayers();
        // Read once, so the four pictures carry the same time although they are made one after
        // another.
        const uint32_t now = platform::timeGetTime();
        for (int c = 1; c <= 4; ++c) {
            ZvFrameHolder picture = LavfiPicture(sources[c - 1], 640, 360, c);
            picture->m_uiTimestamp = now;
            m_channels[size_t(c - 1)]->InputData(picture);
        }
        QTest::qWait(500); // the players release the pictures and the views draw them
    }
    ~BigScreenShot() override
    {
        // The base class destructor runs only after this body, when the players are already
        // deleted. Without this call the views would still be attached to them at that point.
        DetachPlayers();
        for (ZVPlayerFilter* p : m_channels) {
            p->Stop();
            delete p;
        }
    }

private:
    // Owning pointers: the constructor creates the players, and the destructor stops and deletes
    // them.
    std::vector<ZVPlayerFilter*> m_channels;
};

// The transition panel with the left wipe chosen (its icon animating).
std::unique_ptr<QWidget> TransitionPanel()
{
    auto panel = std::make_unique<ZVEffectsDlg>(ZVEffectsDlg::StandardIconPaths());
    // Clicking the button, not just marking it, runs the panel's own handling of a choice.
    panel->EffectAt(1)->click();
    return panel;
}

// A left-down corner's position dialog at its preset.
std::unique_ptr<QWidget> PositionDialog()
{
    auto dlg = std::make_unique<ZVLocationSetDlg>(nullptr, 1, 0, false);
    dlg->SetLocation(0, 1, 0.3);
    return dlg;
}

// A project with the two default encoders and one of the operator's, the main stream recording
// with "编码器1" into a folder of the demo program folder, and the encoder registry.
void EncoderDemoProject()
{
    // Called for its effect alone: the program folder is redirected before anything below is built
    // or a dialog reads its settings.
    DemoProgramFolder();
    if (!ZvProjectModel::Instance())
        ZvProjectModel::SetInstance(new ZvProjectModel);
    ZvProjectModel* model = ZvProjectModel::Instance();
    QList<ZvEncoderSetting> settings = ZvDefaultEncoderSettings(false);
    // A copy of the first default, so each field not assigned below keeps a working value.
    // Appending it leaves the defaults in front, where at(0) is used again further down.
    ZvEncoderSetting own = settings.at(0);
    own.codername = QStringLiteral("1734567890");
    own.showname = QStringLiteral("竖屏直播");
    own.videoParam.Width = 750;
    own.videoParam.Height = 1334;
    own.videoParam.BitRate = 1500000;
    own.videoParam.H264Profile = "high";
    own.bRtmpUse = true;
    settings << own;
    {
        // The braces keep the lock to the one assignment. The encoder settings and the encoder
        // configurations have a mutex each, and the two are never held together here.
        QMutexLocker lock(&model->EncoderSettingsMutex());
        model->SetEncoderSettings(settings);
    }
    // Index 0 is the main stream and index 1 the sub stream, which keeps its default values.
    std::vector<ZvEncoderConfig> configs(2);
    configs[0].recordSetting = settings.at(0);
    // Changes only the copy held in configs[0]; the entry in settings stays as it was, so the list
    // of encoders does not show itself as recording.
    configs[0].recordSetting.bEnableB = true;
    configs[0].recordSetting.target = QDir(DemoProgramFolder()).filePath(QStringLiteral("录像/主码流"));
    {
        QMutexLocker lock(&model->EncoderConfigMutex());
        model->SetEncoderConfigs(configs);
    }
    if (!main_configuration())
        new ZvMainConfiguration;
}

std::unique_ptr<QWidget> EncoderSettingsDialog()
{
    EncoderDemoProject();
    // Used without a null test because EncoderDemoProject() has just made sure that the
    // configuration exists. It is assigned before the dialog is constructed.
    main_configuration()->m_encoderTypeByChoice = {{0, 0}};
    auto dialog = std::make_unique<Mp4ConfigDialog>(nullptr);
    dialog->m_leEncoderName->setText(QStringLiteral("演播室高清"));
    return dialog;
}

std::unique_ptr<QWidget> SettingsWindow(int page)
{
    EncoderDemoProject();
    auto hub = std::make_unique<ZVSystemConfigDlg>();
    // The order has to follow the page numbers of stackedWidget, because page indexes both. A page
    // inserted in the window needs its button at the same position here, and page must lie between
    // 0 and 8.
    const QList<QPushButton*> buttons{hub->shortcutPushButton, hub->delayLivePushButton, hub->cgSubtitlePushButton,
                                      hub->soundConsolePushButton, hub->encoderPushButton, hub->vedioPushButton,
                                      hub->routeSetPushButton, hub->uiKeyboardSet, hub->blackFrameButton};
    buttons.at(page)->setChecked(true);
    // setChecked above emits no clicked signal, so the page is turned explicitly as well; the
    // checked button and the visible page then agree.
    hub->stackedWidget->setCurrentIndex(page);
    return hub;
}

// Two DeckLink cards for the output page's picture (this machine has no DeckLink driver).
class DemoDeckLinkCard : public ZvDeckLinkCard
{
public:
    explicit DemoDeckLinkCard(std::string name) : m_name(std::move(name)) {}
    // The name is the only thing the demo card can supply; the two queries below return null, so
    // it has neither an input nor an output to open.
    ZvDeckLinkResult GetModelName(std::string& name) override
    {
        name = m_name;
        return kZvDeckLinkOk;
    }
    std::shared_ptr<ZvDeckLinkInput> QueryInput() override { return nullptr; }
    std::shared_ptr<ZvDeckLinkOutput> QueryOutput() override { return nullptr; }

private:
    std::string m_name;
};

class DemoDeckLinkDriver : public ZvDeckLinkDriver
{
public:
    // Makes new card objects on every call, and the returned pointers share their ownership, so
    // the driver keeps nothing between calls.
    std::vector<std::shared_ptr<ZvDeckLinkCard>> Cards() override
    {
        return {std::make_shared<DemoDeckLinkCard>("DeckLink Mini Monitor 4K"),
                std::make_shared<DemoDeckLinkCard>("DeckLink Duo 2")};
    }
};

std::unique_ptr<QWidget> DeckLinkOutputPage()
{
    // Static because the discovery is given a bare pointer, which must not refer to an object that
    // ends with this function.
    static DemoDeckLinkDriver driver;
    ZvDeckLinkDiscovery::InstallDriverForTesting(&driver);
    auto page = std::make_unique<ZvDelinkConfigDlg>(nullptr);
    // Taken off again as soon as the page is constructed, so later entries do not meet the demo
    // cards. The page therefore has to read the card list in its constructor.
    ZvDeckLinkDiscovery::InstallDriverForTesting(nullptr);
    return page;
}

// Sound devices as a studio machine lists them (the picture does not depend on this machine's).
void DemoSoundDevices(AudioOutputSelectionDialog& page)
{
    // Removes the devices the page found on this machine before the fixed names go in. Row 1,
    // selected below, is the second of them.
    page.listWidget->clear();
    page.listWidget->addItems({QStringLiteral("alsa_output.pci-0000_00_1f.3.analog-stereo"),
                               QStringLiteral("alsa_output.usb-Focusrite_Scarlett_2i2.analog-stereo"),
                               QStringLiteral("alsa_output.pci-0000_01_00.1.hdmi-stereo")});
    page.listWidget->setCurrentRow(1);
    page.m_pstBufferCounterLineEdit->setText(QStringLiteral("5"));
}

// The output settings window on its display page (a four-channel project) or its sound page.
std::unique_ptr<QWidget> OutputSettings(bool soundPage)
{
    if (!ZvProjectModel::Instance())
        ZvProjectModel::SetInstance(new ZvProjectModel);
    // The shared model may hold another number of channels from an earlier entry. It is set before
    // the window is constructed so that the display page finds four.
    ZvProjectModel::Instance()->GetChannels().resize(4);
    auto window = std::make_unique<ZVSetDlg>();
    // The sound page is a member of the window, so it is filled in place, and this happens
    // whichever page is shown.
    DemoSoundDevices(window->m_audioPage);
    if (soundPage)
        window->m_pbAudioDevice->click();
    return window;
}

std::unique_ptr<QWidget> AudioOutputChooser()
{
    auto dialog = std::make_unique<AudioOutputSelectionDialog>(nullptr, nullptr, false);
    DemoSoundDevices(*dialog);
    return dialog;
}

// The display page on its own, in the four-cell grid with the programme and preview chosen.
std::unique_ptr<QWidget> DisplaySelection()
{
    if (!ZvProjectModel::Instance())
        ZvProjectModel::SetInstance(new ZvProjectModel);
    ZvProjectModel::Instance()->GetChannels().resize(4);
    auto dialog = std::make_unique<QDisplaySelectionDialog>(nullptr);
    // Switches to the four-cell grid first, because the search below looks only in the page that
    // is current.
    dialog->slotFourScreen();
    // Searching the current page instead of the whole dialog leaves the cells of the other grids
    // out.
    const QList<ZVDisplayViewItem*> items = dialog->stackedWidget->currentWidget()->findChildren<ZVDisplayViewItem*>();
    const QStringList choices = {QStringLiteral("PGM"), QStringLiteral("PVW"), QStringLiteral("1"), QStringLiteral("2")};
    // Stops at the shorter of the two lists, so a grid with more cells than choices leaves the
    // rest as they are.
    for (int i = 0; i < items.size() && i < choices.size(); ++i)
        items[i]->setCurrentText(choices[i]);
    return dialog;
}

std::unique_ptr<QWidget> UserDefinedPush()
{
    // All values are invented, and the address comes from a range reserved for documentation, so
    // the picture names no real server.
    return std::make_unique<ZVUserDefineLiveDlg>(QStringLiteral("pass-word"), QStringLiteral("publisher"),
                                                 QString(), QStringLiteral("rtmp://203.0.113.10/live/studio-a"));
}

// The start page with the most recent of the demo projects.
std::unique_ptr<QWidget> StartPage()
{
    // One of the files DemoProgramFolder() writes, the one stored as file1, so the page refers to
    // a project that exists.
    const QString recent = QDir(DemoProgramFolder()).filePath(QStringLiteral("project/晚间新闻.xml"));
    auto page = std::make_unique<CFirstOpenDialog>();
    // Given before BuildPage(), so the recent project is known while the page is put together.
    page->SetRecentFile(recent);
    page->BuildPage();
    return page;
}

// Both recordings running: the main stream in full HD, the sub stream at 640 x 360.
std::unique_ptr<QWidget> RecordingStatus()
{
    auto dialog = std::make_unique<ZVMP4OutputConfigDlg>();
    const struct { int index; int width; int height; const char* folder; } lines[] = {
        {0, 1920, 1080, "/home/director/ZVCorvanta/record/主码流"},
        {1, 640, 360, "/home/director/ZVCorvanta/record/子码流"},
    };
    for (const auto& line : lines) {
        OutputEvents::EncodeStauts status;
        // The index ties both reports to a stream: 0 is the main stream and 1 the sub stream. Each
        // pass first reports that the recording is on, then sends its size and folder.
        status.index = line.index;
        status.mp4On = true;
        dialog->slotsEncodeStauts(status);
        OutputEvents::MP4EncodeInfo info;
        info.index = line.index;
        info.width = line.width;
        info.height = line.height;
        info.path = QString::fromUtf8(line.folder);
        dialog->slotsMP4EncodeInfo(info);
    }
    return dialog;
}

// The delayed output an hour and a bit into the programme.
std::unique_ptr<QWidget> OutputDelay()
{
    auto dialog = std::make_unique<ZVOutputDelayDlg>();
    // In seconds: 3725 is 1 h 2 min 5 s.
    dialog->slotsNotifyDealyChannel(3725);
    return dialog;
}

// A subtitle list of an evening programme, the second line selected.
std::unique_ptr<QWidget> SubtitleList()
{
    auto tab = std::make_unique<ZVSubtitleTabChildWidget>();
    for (const char* line : {"欢迎收看晚间新闻", "今晚八点整 现场直播", "本节目由ZVCorvanta制作", "感谢收看，下期再见"})
        tab->subtitleListWidget->addItem(QString::fromUtf8(line));
    // Rows count from 0, so this is the second line.
    tab->subtitleListWidget->setCurrentRow(1);
    // Only typed into the field, not added to the list, so the picture shows the next line being
    // prepared.
    tab->subtitleInputLineEdit->setText(QStringLiteral("明日天气：晴"));
    return tab;
}

} // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference. An entry holds a name and a builder; some add a number, and some also a function that
// takes the photograph itself. Such a function must stay with its own builder:
// PhotographKeyingBlue casts the window to ZVMatting, which KeyingPanelBlueShot returns.
const std::vector<ScreenshotEntry>& ScreenshotCatalogue()
{
    // Where a builder reads "DemoProgramFolder(), Make<...>", the comma operator runs the left
    // side first and returns the right side, so the folder is ready before the window is
    // constructed. EncoderDemoProject() is used in the same way.
    static const std::vector<ScreenshotEntry> catalogue = {
        {"main_window", [] { return Make<FormWindow>(); }},
        {"console_main_window", [] { return MakeMainWindow(); }},
        {"main_window_four_channels", [] { return MakeMainWindowWithFourChannels(); }, 3000},
        {"console_after_login", [] { return std::unique_ptr<QWidget>(MakeConsoleAfterLogin()); }},
        {"console_corner_logo_page", [] { return MakeConsoleCornerLogoPage(); }},
        {"project_chooser", [] { return DemoProgramFolder(), Make<ZVNewProjectDlg>(nullptr); }},
        {"new_project_dialog", [] { return DemoProgramFolder(), Make<ZVAddNewProjectDlg>(nullptr); }},
        {"login_dialog", [] { return DemoProgramFolder(), Make<ZVLogInDlg>(nullptr); }},
        {"message_box", [] { return Make<ZVMessageBoxDlg>(nullptr, QStringLiteral("提示"), QStringLiteral("正在直播，确定要退出吗？"), QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes); }},
        {"project_attributes", [] { return ProjectAttributes(); }},
        {"about", [] { return Make<ZVAboutSoftwareDlg>(); }},
        {"encoder_parameters", [] { return Make<ZVCodingParameterSetDlg>(); }},
        {"audio_output", [] { return Make<ZVAudioOutputSetDlg>(); }},
        {"dispatch_messages", [] { return DispatchMessages(); }},
        {"update_offer", [] { return UpdateOffer(); }},
        {"update_download", [] { return UpdateDownloadShot(); }},
        {"create_activity", [] { return CreateActivityShot(); }},
        {"activity_info", [] { return ActivityInfoShot(); }},
        {"live_push_info", [] { return LivePushInfoShot(); }},
        {"cg_message_box", [] { return Make<ZVMsgDlg>(QStringLiteral("警告!原始素材大小超过限定大小(50M)."), 2); }},
        {"cg_material_warning", [] { return CGMaterialWarningShot(); }},
        {"cg_sequence_speed_menu", [] { return CGSequenceCanvasShot(); }, 300, PhotographSequenceSpeedMenu},
        {"cg_ticker_insert_menu", [] { return CGTickerCanvasShot(); }, 300, PhotographTickerMenu},
        {"black_frame_page", [] { return Make<ZVBlackFrame>(nullptr); }},
        {"clip_player", [] { return ClipPlayer(); }},
        {"audio_console", [] { return AudioConsole(); }},
        {"sound_console_settings", [] { return Make<ZVTuneDlg>(); }},
        {"input_format_set", [] { return InputFormat(); }},
        {"source_selection", [] { return SourceSelectionShot(DemoProgramFolder()); }},
        {"capture_format_page", [] { return DevicePageShot(DemoProgramFolder()); }},
        {"decklink_mode_page", [] { return DeckLinkPageShot(); }},
        {"source_options_page", [] { return SourceOptionsPageShot(); }},
        {"network_stream_input", [] { return NetworkStreamShot(); }},
        {"keying_panel", [] { return KeyingPanelShot(); }},
        {"keying_panel_blue", [] { return KeyingPanelBlueShot(); }, 300, PhotographKeyingBlue},
        {"keying_parameters", [] { return KeyingParameterPageShot(); }},
        {"keying_advanced_form", [] { return KeyingAdvancedFormShot(); }},
        {"guest_link_panel", [] { return GuestPanelShot(); }},
        {"slider_guest_row", [] { return SliderGuestRowShot(); }},
        {"fader_strip", [] { return FaderStrip(); }},
        {"big_screen_4_views", [] { return Make<BigScreenShot>(); }},
        {"encoder_settings_dialog", [] { return EncoderSettingsDialog(); }},
        {"encoder_choice", [] { return EncoderDemoProject(), Make<selectcoderdialog>(nullptr); }},
        {"recording_folders", [] { return EncoderDemoProject(), Make<mp4outdialog>(nullptr); }},
        {"settings_shortcut_page", [] { return SettingsWindow(ZVSystemConfigDlg::kShortcutPage); }},
        {"settings_delay_live_page", [] { return SettingsWindow(ZVSystemConfigDlg::kDelayLivePage); }},
        {"settings_sound_console_page", [] { return SettingsWindow(ZVSystemConfigDlg::kSoundConsolePage); }},
        {"settings_encoder_page", [] { return SettingsWindow(ZVSystemConfigDlg::kEncoderPage); }},
        {"settings_recording_page", [] { return SettingsWindow(ZVSystemConfigDlg::kRecordingPage); }},
        {"settings_black_frame_page", [] { return SettingsWindow(ZVSystemConfigDlg::kBlackFramePage); }},
        {"settings_route_set_page", [] { return WithPushLines(SettingsWindow(ZVSystemConfigDlg::kRouteSetPage)); }},
        {"output_settings", [] { return OutputSettings(false); }},
        {"output_settings_sound", [] { return OutputSettings(true); }},
        {"audio_output_selection", [] { return AudioOutputChooser(); }},
        {"decklink_output", [] { return DeckLinkOutputPage(); }},
        {"display_selection", [] { return DisplaySelection(); }},
        {"user_defined_push", [] { return UserDefinedPush(); }},
        {"start_page", [] { return StartPage(); }},
        {"media_config_dialog", [] { return DemoProgramFolder(), Make<MediaConfigDialog>(nullptr); }},
        {"overwrite_question", [] { return Make<CCheckDialog>(nullptr); }},
        {"recording_status", [] { return RecordingStatus(); }},
        {"output_delay", [] { return OutputDelay(); }},
        {"subtitle_list", [] { return SubtitleList(); }},
        {"small_controls", [] { return SmallControlsShot(); }},
        {"date_time_editor", [] { return DateTimeEditorShot(); }, 800},
        {"selection_rectangle", [] { return SelectionRectangleShot(); }, 800},
        {"drag_scroll_area", [] { return DragScrollAreaShot(); }, 300},
        {"transition_panel", [] { return TransitionPanel(); }, 500},
        {"position_dialog", [] { return PositionDialog(); }},
        {"cg_page_window", [] { return CGPageWindowShot(DemoProgramFolder()); }, 300},
        {"cg_edit_dialog", [] { return CGEditDialogShot(DemoProgramFolder()); }, 300},
        {"clock_page", [] { return ClockPageShot(); }},
        {"corner_logo_panels", [] { return CornerLogoPanelsShot(DemoProgramFolder()); }},
        {"clock_font_dialog", [] { return ClockFontDialogShot(); }},
        {"subtitle_style_dialog", [] { return SubtitleStyleDialogShot(); }},
        {"channel_crop_dialog", [] { return ChannelCropDialogShot(); }},
        {"corner_logo_bare_page", [] { return CornerLogoBarePageShot(); }},
        {"device_selection", [] { return DeviceSelectionShot(); }},
        {"shadow_settings", [] { return ShadowSettingsShot(); }},
        {"subtitle_style", [] { return SubtitleStyleShot(); }},
        {"system_set", [] { return SystemSetShot(); }},
        {"video_output_settings", [] { return VideoOutputSettingsShot(); }},
        {"camera_delay", [] { return CameraDelayShot(); }},
        {"cg_channel_page", [] { return CGChannelPageShot(); }},
        {"cg_clock_page", [] { return CGClockPageShot(); }},
        {"cg_image_page", [] { return CGImagePageShot(); }},
        {"cg_tool_page", [] { return CGToolPageShot(); }},
        {"multiview_tab", [] { return MultiviewTabShot(); }},
        {"push_route", [] { return RouteSetShot(); }},
        {"recording_formats", [] { return RecordSetShot(); }},
        {"start_form", [] { return InitShot(); }},
        {"media_browser", [] { return MedioBrowserShot(); }},
        {"grab_picture", [] { return GrabPictureShot(); }},
        {"live_activity_info", [] { return LiveActivityMsgShot(); }},
        {"pip_panel", [] { return PipPanelShot(); }},
        {"pip_model_list", [] { return PipModelListShot(); }},
        {"pip_template_chooser", [] { return PipTemplateChooserShot(); }},
        {"pip_settings_window", [] { return PipSettingsWindowShot(); }},
    };
    return catalogue;
}
