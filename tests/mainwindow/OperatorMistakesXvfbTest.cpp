// The console under an operator's mistakes, on a real X server: each case runs the main window as
// the program builds it, in a child process shown on a private Xvfb, and walks its windows as an
// operator would. Bad values are refused with their message and change nothing; the full-screen
// window, left by its own menu (a real right click and click, xdotool), stops the output once its
// menu handler has returned and the console goes on; an encoder that cannot start is reported and
// recording and push stay idle.
//
// The child reports on its standard output: "box <text>" for every message box it answered (in
// order), "<name> <value>" for what it found afterwards, then "done".
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProjectData.h"
#include "core/ZvProjectModel.h"
#include "core/events/OutputEvents.h"
#include "dialog/MediaConfigDialog.h"
#include "dialog/mp4_config/Mp4ConfigDialog.h"
#include "dialog/mp4_config/selectcoderdialog.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "mixing/ZvBusMixer.h"
#include "output/QGraphicsCardOutputWindow.h"
#include "output/ZvGraphicsCardFilter.h"
#include "platform/ZvInstanceMutex.h"
#include "settings/ZVEncoderDlg.h"
#include "settings/ZVSystemConfigDlg.h"
#include "settings/ZVUserDefineLiveDlg.h"
#include "shell/ZvUiEnvironment.h"
#include "tests/support/ChildEntry.h"
#include "tests/support/ChildProcess.h"
#include "tests/support/DialogAnswerer.h"
#include "tests/support/MessageBoxAnswerer.h"
#include "tests/support/TempFolder.h"
#include "tests/support/WaitFor.h"
#include "tests/support/XvfbServer.h"
#include "ui/channel/ZVTuneSubWidget.h"
#include "ui/channel/ZVWidget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMap>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace {

void Say(const QString& line)
{
    std::printf("%s\n", qPrintable(line));
    std::fflush(stdout);
}

void SayValue(const QString& name, const QVariant& value)
{
    Say(name + QLatin1Char(' ') + value.toString());
}

// Writes a project file of `fps` frames a second into `path`.
bool WriteProject(const QString& path, int fps)
{
    ZvProjectData project;
    project.InitNewProject(4, 2, 1280, 720, 25);
    project.GetMedia().Fps = fps;
    return project.SaveProject(path);
}

// The frame rate of bus `prefix`-`index` (0 when it is not there).
int BusRate(const QString& prefix, int index)
{
    auto* mixer = dynamic_cast<ZvBusMixer*>(ZvTotalFilterMap::GetInstance()->GetFilter(prefix, index));
    return mixer ? mixer->FrameRate() : 0;
}

void ClickButton(QPushButton* button)
{
    QTest::mouseClick(button, Qt::LeftButton, Qt::NoModifier, button->rect().center());
}

// Types `text` into `edit`, replacing what it held: digits as keys, other text (Chinese, which
// QTest cannot key) as the input method would insert it.
void TypeInto(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    bool digits = true;
    for (const QChar c : text)
        digits = digits && c.isDigit() && c.unicode() < 128;
    if (digits)
        QTest::keyClicks(edit, text);
    else
        edit->insert(text);
}

// The child's answerer of message boxes (what they said is reported at the end).
zvtest::MessageBoxAnswerer* g_boxes = nullptr;

// ---- the cases, run in the child on the shown main window ----------------------------------

// The encoder page's "添加": a name the table holds, then a size x264 refuses, then one it takes.
void EncoderDialogCase(ZVCorvanta& w)
{
    w.livePlaySetSlot();
    ZVEncoderDlg* page = w.m_pSystemConfigDlg->EncoderPage();
    QList<QPair<QString, QString>> typed = {{QStringLiteral("编码器1"), QStringLiteral("1920")},
                                            {QStringLiteral("演播室"), QStringLiteral("9999999")},
                                            {QStringLiteral("演播室"), QStringLiteral("1920")}};
    zvtest::DialogAnswerer<Mp4ConfigDialog> add([&](Mp4ConfigDialog* d) {
        if (typed.isEmpty() || !d->isVisible())
            return;
        const auto [name, width] = typed.takeFirst();
        TypeInto(d->m_leEncoderName, name);
        TypeInto(d->m_pstVideoWidth, width);
        TypeInto(d->m_pstVideoHeight, QStringLiteral("1080"));
        ClickButton(d->m_pstSaveButton);
    });
    ClickButton(page->m_pbAddCoder);
    SayValue(QStringLiteral("rows"), page->encoderTableWidget->rowCount());
    SayValue(QStringLiteral("last"), page->encoderTableWidget->item(page->encoderTableWidget->rowCount() - 1, 0)->text());
}

// A typed frame rate of a new project, and project files of good and bad rates opened.
void FrameRateCase(ZVCorvanta& w, const QString& folder)
{
    {
        MediaConfigDialog dialog;
        dialog.show();
        QTest::qWaitForWindowExposed(&dialog, 10000);
        dialog.m_pstConfigDirectory->setText(folder + QStringLiteral("/new.xml"));
        QLineEdit* rate = dialog.m_pstComboFrameRate->lineEdit();
        TypeInto(rate, QStringLiteral("99999"));
        ClickButton(dialog.m_pstSaveButton);
        SayValue(QStringLiteral("new-project-open"), dialog.isVisible() && dialog.result() != QDialog::Accepted);
    }
    const QString thirty = folder + QStringLiteral("/thirty.xml");
    const QString bad = folder + QStringLiteral("/bad.xml");
    const QString twentyFive = folder + QStringLiteral("/twentyfive.xml");
    WriteProject(thirty, 30);
    WriteProject(twentyFive, 25);
    // A rate the clocks cannot run, as a file edited by hand holds it.
    WriteProject(bad, 25);
    QFile file(bad);
    file.open(QIODevice::ReadOnly);
    QByteArray xml = file.readAll();
    file.close();
    xml.replace("<Fps>25</Fps>", "<Fps>99999</Fps>");
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(xml);
    file.close();

    auto rates = [] {
        return QStringLiteral("%1,%2,%3,%4")
            .arg(BusRate("PGM", 0))
            .arg(BusRate("PVM", 5))
            .arg(BusRate("PIP", 10))
            .arg(BusRate("PIP", 11));
    };
    w.OpenProjectFromMenu(thirty);
    SayValue(QStringLiteral("rates-thirty"), rates());
    w.OpenProjectFromMenu(bad);
    SayValue(QStringLiteral("rates-bad"), rates());
    w.OpenProjectFromMenu(twentyFive);
    SayValue(QStringLiteral("rates-twentyfive"), rates());
}

// The level fields of the audio console: 999 and 150 typed and entered.
void LevelFieldCase(ZVCorvanta& w)
{
    ZVWidget* left = w.m_listTuneWidgets.front()->m_leftBalance;
    for (const QString& typed : {QStringLiteral("999"), QStringLiteral("150")}) {
        const int shown = g_boxes->Texts().size();
        TypeInto(left->lineEdit, typed);
        QTest::keyClick(left->lineEdit, Qt::Key_Return);
        zvtest::WaitFor([&] { return g_boxes->Texts().size() > shown; }, 10000);
        SayValue(QStringLiteral("level-after-") + typed, left->lineEdit->text());
    }
}

// Full-screen output of the programme; the test process right-clicks its window and chooses
// "退出" (the child reports the window and the menu, then waits for the output to stop).
void FullScreenCase(ZVCorvanta& w)
{
    // What the display page keeps for one cell showing "PGM" on the whole monitor.
    ZvDisplayView cell;
    cell.Text = QStringLiteral("PGM");
    cell.Channel = 0;
    cell.Width = cell.ScreenWidth = 1920;
    cell.Height = cell.ScreenHeight = 1080;
    ZvProjectModel::Instance()->SetDisplayViews({&cell});
    ClickButton(w.ui.m_pbMultiShow);
    QGraphicsCardOutputWindow* shown = w.m_outputs.display ? w.m_outputs.display->Window() : nullptr;
    if (!shown || !QTest::qWaitForWindowExposed(shown, 20000)) {
        Say(QStringLiteral("no full-screen window"));
        return;
    }
    SayValue(QStringLiteral("lit-before"), w.ui.m_pbMultiShow->isChecked());
    Say(QStringLiteral("window %1").arg(shown->winId()));
    // The menu's place, once it runs, for the click on its entry.
    QTimer menuWatch;
    QObject::connect(&menuWatch, &QTimer::timeout, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            if (menu->actions().isEmpty())
                return;
            const QRect entry = menu->actionGeometry(menu->actions().front());
            const QPoint at = menu->mapToGlobal(entry.center());
            Say(QStringLiteral("menu %1 %2 %3").arg(at.x()).arg(at.y()).arg(menu->actions().front()->text()));
            menuWatch.stop();
        }
    });
    menuWatch.start(20);
    // The stop deletes the window: it must come after the window's menu handler has returned,
    // not from inside the menu's exec() nor straight after it. This connection runs after the
    // window's own (which shows the menu), and never once the window is gone; the one to the stop
    // request runs after the main window's stop.
    QObject watcher;
    bool menuReturned = false;
    bool menuReturnedAtStop = false;
    QObject::connect(shown, &QWidget::customContextMenuRequested, &watcher, [&] { menuReturned = true; });
    QObject::connect(EventManager::instance(), &EventManager::inputDisplayCardStop, &watcher,
                     [&] { menuReturnedAtStop = menuReturned; });
    const bool stopped = zvtest::WaitFor([&] { return !w.m_outputs.display; }, 60000);
    SayValue(QStringLiteral("stopped"), stopped);
    SayValue(QStringLiteral("menu-returned-at-stop"), menuReturnedAtStop);
    SayValue(QStringLiteral("lit-after"), w.ui.m_pbMultiShow->isChecked());
    // The console goes on: its event loop still runs timers.
    bool ticked = false;
    QTimer::singleShot(0, [&] { ticked = true; });
    SayValue(QStringLiteral("alive"), zvtest::WaitFor([&] { return ticked; }, 5000));
}

// An encoder setting whose picture x264 refuses: recording and push are started from their
// buttons and report it.
void FailingEncoderCase(ZVCorvanta& w, const QString& folder)
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    {
        QMutexLocker lock(&model->EncoderSettingsMutex());
        QList<ZvEncoderSetting>& settings = model->GetEncoderSettings();
        for (ZvEncoderSetting& s : settings)
            s.videoParam.Width = 9999999;
    }
    const QString records = folder + QStringLiteral("/mp4");
    std::vector<ZvEncoderConfig> configs = CopyOutputRecords(model);
    configs.resize(2);
    QList<ZvEncoderSetting> settings;
    {
        QMutexLocker lock(&model->EncoderSettingsMutex());
        settings = model->GetEncoderSettings();
    }
    configs[0].recordSetting = ZvEncoderSetting(settings.front());
    configs[0].recordSetting.bEnableA = configs[0].recordSetting.bEnableB = true;
    configs[0].recordSetting.target = records;
    ReplaceOutputRecords(model, configs);

    ClickButton(w.ui.m_pStartRecordingPushButton);
    SayValue(QStringLiteral("recording"), w.m_bRecording);
    SayValue(QStringLiteral("record-started-at"), w.m_outputs.videoRecordStart);
    SayValue(QStringLiteral("record-files"), QDir(records).entryList(QDir::Files).size());
    SayValue(QStringLiteral("record-settings-enabled"), w.ui.m_pSettingRecordingButton->isEnabled());

    {
        zvtest::DialogAnswerer<ZVUserDefineLiveDlg> typed([](ZVUserDefineLiveDlg* d) {
            d->m_LineRtmpPushName->setText(QStringLiteral("自定义"));
            d->m_LineRtmpPushAddr->setText(QStringLiteral("rtmp://127.0.0.1:1/live/none"));
            d->m_pbApply->click();
        });
        w.SlotUserDefineFlowConfig();
    }
    w.slotsReadyActivityList({});
    w.ui.selectLiveComboBox->setCurrentText(QStringLiteral("自定义"));
    zvtest::DialogAnswerer<selectcoderdialog> coder([](selectcoderdialog* d) {
        d->ChooseRow(0);
        for (QPushButton* b : d->findChildren<QPushButton*>())
            if (b->text() == QStringLiteral("确定"))
                b->click();
    });
    ClickButton(w.ui.m_pStartLiveButton);
    SayValue(QStringLiteral("live"), w.m_bLiveRunning);
    SayValue(QStringLiteral("live-time"), w.ui.liveTimeLabel->text());
    SayValue(QStringLiteral("encoder-shares"), main_configuration()->GetRefCountByName(settings.front().codername));
}

} // namespace

// The console as the program builds it, shown as after a login; args: its program folder and
// the case's name.
ZV_CHILD_ENTRY(OperatorMistake, args)
{
    ZvUiEnvironment::Install();
    const QString folder = args.value(0);
    SetExeDirectoryForTesting(folder.toStdString());
    ZVCorvanta::SetProcessExitForTesting([](int) {});
    ZvInstanceMutex mutex(QStringLiteral("ZvOperatorMistakesXvfbTest"));
    auto window = std::make_unique<ZVCorvanta>(&mutex, 1280, 720, 25, folder + "/default.xml");
    window->hide();
    window->InitChannels();
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get(), 30000))
        return 2;
    window->activateWindow();
    // Yes/No questions (save the project?) are answered No, notices with their only button.
    zvtest::MessageBoxAnswerer boxes({}, QStringLiteral("No"));
    g_boxes = &boxes;
    const QString name = args.value(1);
    if (name == QLatin1String("EncoderDialog"))
        EncoderDialogCase(*window);
    else if (name == QLatin1String("FrameRate"))
        FrameRateCase(*window, folder);
    else if (name == QLatin1String("LevelField"))
        LevelFieldCase(*window);
    else if (name == QLatin1String("FullScreen"))
        FullScreenCase(*window);
    else if (name == QLatin1String("FailingEncoder"))
        FailingEncoderCase(*window, folder);
    else
        return 3;
    // The question whether to save the project before another is opened is no refusal.
    for (const QString& text : boxes.Texts())
        if (text != QStringLiteral("是否需要保存当前配置"))
            Say(QStringLiteral("box ") + text);
    Say(QStringLiteral("done"));
    return 0;
}

namespace {

struct Said
{
    QStringList boxes;
    QMap<QString, QString> values;
    bool done = false;
};

Said Parse(const QByteArray& output)
{
    Said s;
    for (const QByteArray& raw : output.split('\n')) {
        const QString line = QString::fromUtf8(raw);
        if (line == QLatin1String("done"))
            s.done = true;
        else if (line.startsWith(QLatin1String("box ")))
            s.boxes << line.mid(4);
        else if (const int space = line.indexOf(QLatin1Char(' ')); space > 0)
            s.values[line.left(space)] = line.mid(space + 1);
    }
    return s;
}

struct MistakeCase
{
    const char* name;
    QStringList boxes;                 // what the message boxes said, in order
    QMap<QString, QString> values;     // what the child found afterwards
};

void PrintTo(const MistakeCase& c, std::ostream* os)
{
    *os << c.name;
}

const QString kSizeRefused = QStringLiteral("分辨率无效，宽和高应在1到8192之间");
const QString kNameTaken = QStringLiteral("编码器名称已存在，请输入其他名称");
const QString kLevelRefused = QStringLiteral("电平无效，应在0到100之间");

const MistakeCase kCases[] = {
    {"EncoderDialog",
     {kNameTaken, kSizeRefused},
     {{"rows", "3"}, {"last", QStringLiteral("演播室")}}},
    {"FrameRate",
     {QStringLiteral("帧率无效，应在1到60之间"), QStringLiteral("打开工程失败")},
     {{"new-project-open", "true"},
      {"rates-thirty", "30,30,30,30"},
      {"rates-bad", "30,30,30,30"},
      {"rates-twentyfive", "25,25,25,25"}}},
    {"LevelField",
     {kLevelRefused, kLevelRefused},
     {{"level-after-999", "100"}, {"level-after-150", "100"}}},
    {"FullScreen",
     {},
     {{"lit-before", "true"},
      {"stopped", "true"},
      {"menu-returned-at-stop", "true"},
      {"lit-after", "false"},
      {"alive", "true"}}},
    {"FailingEncoder",
     {QStringLiteral("编码器启动失败，请检查编码器设置后进行录像"),
      QStringLiteral("编码器启动失败，请检查编码器设置后开始直播")},
     {{"recording", "false"},
      {"record-started-at", "-1"},
      {"record-files", "0"},
      {"record-settings-enabled", "true"},
      {"live", "false"},
      {"live-time", "00:00:00"},
      {"encoder-shares", "0"}}},
};

class OperatorMistakesXvfbTest : public ::testing::TestWithParam<MistakeCase>
{
};

TEST_P(OperatorMistakesXvfbTest, RefusedReportedAndTheConsoleGoesOn)
{
    const MistakeCase& c = GetParam();
    zvtest::XvfbServer x(QSize(1920, 1080));
    x.Start();
    zvtest::TempFolder program;
    zvtest::ChildProcess console;
    console.setProcessEnvironment(x.ClientEnvironment());
    zvtest::ChildEntry::Start(console, QStringLiteral("OperatorMistake"), {program.Path(), QString::fromUtf8(c.name)});

    QByteArray said;
    auto read = [&] { said += console.readAllStandardOutput(); };
    if (QByteArray(c.name) == "FullScreen") {
        // A real right click in the full-screen window, then a real click on its menu's entry.
        ASSERT_TRUE(zvtest::WaitFor(
            [&] {
                read();
                return said.contains("window ") || console.state() == QProcess::NotRunning;
            },
            90000));
        ASSERT_TRUE(said.contains("window ")) << said.constData();
        x.XdoTool({"mousemove", "960", "540", "click", "3"});
        QRegularExpressionMatch menu;
        const QRegularExpression entry(QStringLiteral("menu (\\d+) (\\d+) (\\S+)"));
        ASSERT_TRUE(zvtest::WaitFor(
            [&] {
                read();
                menu = entry.match(QString::fromUtf8(said));
                return menu.hasMatch() || console.state() == QProcess::NotRunning;
            },
            30000));
        ASSERT_TRUE(menu.hasMatch()) << said.constData();
        EXPECT_EQ(menu.captured(3), QStringLiteral("退出"));
        x.XdoTool({"mousemove", menu.captured(1), menu.captured(2), "click", "1"});
    }
    ASSERT_TRUE(zvtest::WaitFor(
        [&] {
            read();
            return said.contains("\ndone\n") || console.state() == QProcess::NotRunning;
        },
        120000));
    ASSERT_TRUE(console.WaitForExit(30000));
    read();
    EXPECT_EQ(console.exitStatus(), QProcess::NormalExit) << said.constData();
    EXPECT_EQ(console.exitCode(), 0) << said.constData();
    const Said s = Parse(said);
    ASSERT_TRUE(s.done) << said.constData();
    EXPECT_EQ(s.boxes, c.boxes) << said.constData();
    for (auto it = c.values.begin(); it != c.values.end(); ++it)
        EXPECT_EQ(s.values.value(it.key()), it.value()) << it.key().toStdString() << "\n" << said.constData();
}

INSTANTIATE_TEST_SUITE_P(Cases, OperatorMistakesXvfbTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<MistakeCase>& info) {
                             return std::string(info.param.name);
                         });

} // namespace
