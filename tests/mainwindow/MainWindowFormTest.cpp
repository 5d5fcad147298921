// The main window's form, read back from the widget tree it builds: every named object with its
// kind, the layouts with their spacing, margins and items in order, the spacers, texts, tool
// tips, sizes and states of the controls, the tab and page order, the colours its style sheets
// paint, the images they name, and the page switching of the page-switch bar.
#include "mainwindow/ZVCorvantaClass.h"
#include "tests/mainwindow/FormLayoutTable.h"

#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMainWindow>
#include <QRegularExpression>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTextDocument>

#include <climits>
#include <map>
#include <set>

#include <gtest/gtest.h>

namespace {

// Each test builds its own form on a plain QMainWindow, without the program's window class, so
// what it sees comes from the form class alone. The ui member only points at widgets that belong
// to the window, so those pointers are valid as long as the Form lives.
struct Form
{
    Form()
    {
        ui.setupUi(&window);
        window.show();
        // Style sheets and layouts take full effect once the window is shown, and the size and
        // colour tests read their results. EXPECT is used because GoogleTest's fatal ASSERT macros
        // return from the function and do not compile in a constructor.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
    }
    // Searches the whole tree below the window by object name. The result is null when the name is
    // missing or the object is not a T, and several callers use it without a check, so their
    // tables must name existing objects.
    template <class T = QObject>
    T* Find(const char* name) const
    {
        return window.findChild<T*>(QLatin1String(name));
    }
    QMainWindow window;
    Ui::ZVCorvantaClass ui;
};

// Reduces rich text to what the user reads, while text without tags comes back as it was. This
// lets one table hold the wording of both rich and plain tool tips.
QString Plain(const QString& text)
{
    QTextDocument doc;
    doc.setHtml(text);
    return doc.toPlainText();
}

// The kinds of the 191 named objects.
const std::map<std::string, std::string>& Kinds()
{
    // Built once, on the first call, and shared by the tests that need it. The keys are object
    // names, and the values are the exact class names Qt reports.
    static const std::map<std::string, std::string> kinds = [] {
        std::map<std::string, std::string> k;
        // A name listed twice would overwrite its earlier kind and leave the map one entry short.
        // The check for 191 entries in the first test catches that.
        auto add = [&k](const char* kind, std::initializer_list<const char*> names) {
            for (const char* n : names)
                k[n] = kind;
        };
        add("QWidget", {"centralWidget", "widget", "widget_9", "widget_2", "widget_22", "m_pPGM", "widget_3", "widget_20",
                        "m_pPVM", "channelWidget", "PIPWidget", "widget_16", "widget17", "liveListTab", "widget_4", "tab",
                        "m_pWidgetColorKey", "audioTuneTab", "widget_8", "scrollAreaWidgetContentsTune", "widget18",
                        "widget6", "connectPage", "DDR2Page", "CGpage", "cornerMaskPage", "subtitlePage", "clockPage",
                        "widget_5", "widget_19", "widget_6", "widget_7"});
        add("QPushButton",
            {"logoPushButton", "filePushButton", "toolPushButton", "helpPushButton", "m_pbProject", "m_pbLoginEx",
             "m_LoginButton", "setPushButton1", "hidePushButton", "closePushButton", "m_pbSliderShow", "m_PGMAudioButton",
             "m_pbHDMI", "m_pbGraphicsCardShow", "m_pbMultiShow", "PGMSetPushButton", "m_pStartLiveButton",
             "liveActivityMsgPushButton", "m_pSettingLiveEncoderButton", "m_pStartRecordingPushButton",
             "m_recordingMsgPushButton", "m_pSettingRecordingButton", "m_pStartAudioRecordingPushButton",
             "m_selectAudioRecordPushButton", "m_pSettingAudioRecordingButton", "outputDelayDlgOpenPushButton",
             "m_pDelayButton", "m_pSafeChannelButton", "m_bStopDelayButton", "outputDelaySetPushButton",
             "createNewLivePushButton", "refreshPushButton", "m_userDefineFlowConfigPushButton", "connectPushButton",
             "DDR2PushButton", "cgPushButton", "cornerMarkPushButton", "subtitlePushButton", "clockPushButton",
             "m_pDispatchMsgButton", "connectHandupPushButton", "connectSetPushButton", "pushButton_16",
             "effectsPushButton", "PGMpushButton", "PVMpushButton", "FTBpushButton"});
        add("QLabel", {"liveTimeLabel", "label_10", "m_pbNotifyMsg", "cpuLabel", "cpuUtilizationRateLabel", "label_3",
                       "m_labMemInfo", "uploadLabel", "uploadRateLabel", "downloadLabel", "m_labSpace", "label_12",
                       "PVMLabel", "label", "label_2", "m_recordingTimeLabel", "label_4", "m_audiorecordingTimeLabel",
                       "label_5", "delayTypeLabel", "label_6", "delayTimeLabel", "saftyChannelLabel", "label_1",
                       "label_17", "timeLabel", "label_9"});
        add("QFrame", {"line", "line_2", "line_3"});
        add("QSlider", {"PGMLeftVerticalSlider", "PGMRightVerticalSlider", "PVMLeftVerticalSlider",
                        "PVMRightVerticalSlider", "switchVerticalSlider"});
        add("QGroupBox", {"displayOutputGroupBox", "delayOutputGroupBox"});
        add("QComboBox", {"selectLiveComboBox", "saftyChannelComboBox"});
        add("QTabWidget", {"tabWidget1"});
        add("QTableWidget", {"liveListTabTableWidget"});
        add("QScrollArea", {"scrollArea_2"});
        add("QStackedWidget", {"stackedWidget"});
        add("QLineEdit", {"m_lineAutoCutTime"});
        // Layouts are not listed by hand: their names come from the table in FormLayoutTable.h and
        // their kind from the prefix. "verticalLayout_22" becomes QVBoxLayout, and a name that
        // does not start with "vertical", such as "horizontalLayout_7", becomes QHBoxLayout.
        for (const FormLayoutFacts& l : FormLayouts())
            k[l.name] = QString::fromLatin1(l.name).startsWith(QLatin1String("vertical")) ? "QVBoxLayout" : "QHBoxLayout";
        k["PGMHorizontalLayout"] = k["PVMHorizontalLayout"] = "QHBoxLayout";
        return k;
    }();
    return kinds;
}

// A layout item is a spacer, a widget or a nested layout, and the accessors for the other two
// return null. A row of label, spacer and label_2 therefore reads "label ~ label_2" once joined.
// An object without a name gives an empty string, which shows up as a doubled space.
QString ItemName(QLayoutItem* item)
{
    if (item->spacerItem())
        return QStringLiteral("~");
    if (item->widget())
        return item->widget()->objectName();
    if (item->layout())
        return item->layout()->objectName();
    return QStringLiteral("?");
}

} // namespace

TEST(MainWindowFormTest, EveryNamedObjectExistsOnceWithItsKind)
{
    Form form;
    // Checked first, because the tests below rely on a complete table: a duplicate or dropped name
    // in Kinds() ends the test here instead of producing misleading failures.
    ASSERT_EQ(Kinds().size(), 191u);
    std::set<std::string> seen;
    for (QObject* o : form.window.findChildren<QObject*>()) {
        const QString name = o->objectName();
        // Qt's own parts (the window's layout, the tab bar's scroll buttons) are not the form's.
        if (name.isEmpty() || name.startsWith(QLatin1String("qt_")) || name == QLatin1String("_layout")
            || name.startsWith(QLatin1String("Scroll")))
            continue;
        const std::string n = name.toStdString();
        // insert() reports false in its second member when the name was already there, so two
        // objects sharing one name are caught, which findChild alone would hide by returning the
        // first.
        EXPECT_TRUE(seen.insert(n).second) << n << " named twice";
        const auto kind = Kinds().find(n);
        // An unknown object is reported and skipped, because kind would be the end iterator and
        // must not be read. The loop goes on, so one run lists every surprise.
        if (kind == Kinds().end()) {
            ADD_FAILURE() << "unexpected object " << n << " (" << o->metaObject()->className() << ")";
            continue;
        }
        EXPECT_EQ(std::string(o->metaObject()->className()), kind->second) << n;
    }
    // The loop finds extra objects, and this line finds absent ones: a name in the table that the
    // window lacks makes the set smaller than the map.
    EXPECT_EQ(seen.size(), Kinds().size());

    // The members point at those objects.
    EXPECT_EQ(form.ui.centralWidget, form.window.centralWidget());
    // The pointers are compared, not the names, so a member assigned to the wrong object fails
    // even when both objects exist.
    EXPECT_EQ(form.ui.m_lineAutoCutTime, form.Find("m_lineAutoCutTime"));
    EXPECT_EQ(form.ui.PGMHorizontalLayout, form.Find("PGMHorizontalLayout"));
    EXPECT_EQ(form.ui.clockPage, form.Find("clockPage"));
}

TEST(MainWindowFormTest, LayoutsHoldTheirItemsWithTheirSpacingAndMargins)
{
    Form form;
    // Counts the spacers of every layout in the table. The total is checked after the loop.
    int spacers = 0;
    for (const FormLayoutFacts& facts : FormLayouts()) {
        QLayout* layout = form.Find<QLayout>(facts.name);
        ASSERT_NE(layout, nullptr) << facts.name;
        EXPECT_EQ(layout->spacing(), facts.spacing) << facts.name;
        const QMargins m = layout->contentsMargins();
        const int expected[] = {facts.left, facts.top, facts.right, facts.bottom};
        const int actual[] = {m.left(), m.top(), m.right(), m.bottom()};
        for (int i = 0; i < 4; ++i) {
            // A negative value in the table marks a margin that is not checked. With {-1, 0, -1,
            // 0} only top and bottom are compared, both against 0.
            if (expected[i] >= 0) {
                EXPECT_EQ(actual[i], expected[i]) << facts.name << " margin " << i;
            }
        }
        QStringList items;
        for (int i = 0; i < layout->count(); ++i)
            items << ItemName(layout->itemAt(i));
        spacers += items.count(QStringLiteral("~"));
        // Comparing the joined names checks number, order and identity of the items in one step,
        // and a failure prints both rows side by side.
        EXPECT_EQ(items.join(QLatin1Char(' ')), QString::fromLatin1(facts.items)) << facts.name;
    }
    // A total beside the per-layout strings: if a spacer is dropped from both the form and its
    // table row, this number still disagrees.
    EXPECT_EQ(spacers, 18);
    // Which widget each top layout is set on.
    const std::pair<const char*, const char*> owners[] = {
        {"verticalLayout_22", "centralWidget"}, {"horizontalLayout_39", "widget"}, {"verticalLayout_2", "widget_9"},
        {"verticalLayout_20", "widget_2"},      {"horizontalLayout_2", "widget_22"}, {"verticalLayout_29", "widget_3"},
        {"verticalLayout", "widget_20"},        {"horizontalLayout_13", "widget_16"},
        {"verticalLayout_6", "displayOutputGroupBox"}, {"verticalLayout_7", "delayOutputGroupBox"},
        {"verticalLayout_9", "widget17"},       {"verticalLayout_14", "liveListTab"}, {"verticalLayout_13", "widget_4"},
        {"verticalLayout_28", "tab"},           {"verticalLayout_17", "audioTuneTab"}, {"verticalLayout_27", "widget_8"},
        {"verticalLayout_15", "widget18"},      {"horizontalLayout_26", "widget6"}, {"verticalLayout_18", "connectPage"},
        {"verticalLayout_23", "DDR2Page"},      {"verticalLayout_16", "cornerMaskPage"},
        {"horizontalLayout_14", "widget_5"},    {"verticalLayout_11", "widget_19"}, {"verticalLayout_25", "widget_6"},
        {"verticalLayout_26", "widget_7"},
    };
    // QWidget::layout() returns only the layout installed on the widget itself, so a layout nested
    // inside another one would not match here.
    for (const auto& o : owners)
        EXPECT_EQ(form.Find<QWidget>(o.second)->layout(), form.Find<QLayout>(o.first)) << o.first;
    const QHBoxLayout* columns = form.ui.horizontalLayout_7;
    // The first two columns share the available width 3 to 2, as far as their size limits allow:
    // 1000 pixels would split into 600 and 400.
    EXPECT_EQ(columns->stretch(0), 3);
    EXPECT_EQ(columns->stretch(1), 2);
}

TEST(MainWindowFormTest, WindowSettings)
{
    Form form;
    const QMainWindow& w = form.window;
    // The window had no name before setupUi, so it received the form's name. The end of this test
    // covers the opposite case, where an existing name is kept.
    EXPECT_EQ(w.objectName(), QStringLiteral("ZVCorvantaClass"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("ZVCorvanta"));
    EXPECT_EQ(w.size(), QSize(1911, 1040));
    EXPECT_EQ(w.sizePolicy(), QSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding));
    // The form asks for no minimum of its own (0 x 0), so the layout's minimum applies.
    EXPECT_LT(w.minimumWidth(), 1911);
    // QWIDGETSIZE_MAX is Qt's value for a widget without a maximum size.
    EXPECT_EQ(w.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    EXPECT_EQ(w.focusPolicy(), Qt::NoFocus);
    EXPECT_EQ(w.windowModality(), Qt::NonModal);
    EXPECT_EQ(w.tabShape(), QTabWidget::Rounded);
    EXPECT_FALSE(w.windowIcon().isNull());
    // menuWidget() is asked on purpose: menuBar() would create an empty menu bar when there is
    // none. The next line searches for a status bar for the same reason, since statusBar() also
    // creates one on demand.
    EXPECT_EQ(w.menuWidget(), nullptr);
    EXPECT_EQ(w.findChildren<QStatusBar*>().size(), 0);

    // A form built on a window that has a name keeps that name.
    QMainWindow named;
    named.setObjectName(QStringLiteral("mine"));
    Ui::ZVCorvantaClass ui;
    ui.setupUi(&named);
    EXPECT_EQ(named.objectName(), QStringLiteral("mine"));
}

TEST(MainWindowFormTest, TextsAndToolTips)
{
    Form form;
    const std::pair<const char*, const char*> texts[] = {
        {"filePushButton", "文件"}, {"toolPushButton", "工具"}, {"helpPushButton", "帮助"}, {"m_pbProject", "720P"},
        {"liveTimeLabel", "00:00:00"}, {"m_pbNotifyMsg", "欢迎使用ZVCorvanta"}, {"cpuLabel", "CPU:"},
        {"label_3", "MEM:"}, {"uploadLabel", "NET:"}, {"downloadLabel", "HDD:"}, {"cpuUtilizationRateLabel", "0%"},
        {"m_labMemInfo", "0%"}, {"uploadRateLabel", "0kbps"}, {"m_pbLoginEx", "请登录"}, {"label_12", "Program"},
        {"PVMLabel", " Preview"}, {"label", "视频直播"}, {"label_2", "视频录制"}, {"label_4", "音频录制"},
        {"m_selectAudioRecordPushButton", "选择音频"}, {"label_5", " 延时类型:"}, {"label_6", " 延时时间:"},
        {"delayTypeLabel", "无"}, {"delayTimeLabel", "0s"}, {"saftyChannelLabel", "安全通道"},
        {"createNewLivePushButton", "创建直播"}, {"refreshPushButton", "刷新"},
        {"m_userDefineFlowConfigPushButton", "自定义"}, {"connectPushButton", "连线调度"}, {"DDR2PushButton", "DDR"},
        {"cgPushButton", "CG"}, {"cornerMarkPushButton", "角标"}, {"subtitlePushButton", "字幕"},
        {"clockPushButton", "时钟"}, {"pushButton_16", "导播切换控制"}, {"label_1", "Program"}, {"label_17", "Preview"},
        {"PGMpushButton", "硬切"}, {"PVMpushButton", "自动"}, {"FTBpushButton", "黑场"}, {"timeLabel", "切换时长："},
        {"m_lineAutoCutTime", "2"}, {"label_9", "s"}, {"m_recordingTimeLabel", ""}, {"m_audiorecordingTimeLabel", ""},
        {"label_10", ""}, {"m_pStartLiveButton", ""}, {"effectsPushButton", ""},
    };
    // Reading the "text" property lets one table cover labels, buttons and line edits, which share
    // no base class with a text() method. Find is called without a type, so it returns a QObject.
    for (const auto& t : texts)
        EXPECT_EQ(form.Find(t.first)->property("text").toString(), QString::fromUtf8(t.second)) << t.first;
    // This label holds rich text, so it is left out of the table above. Its visible wording is
    // checked first, then that the markup is still there.
    EXPECT_EQ(Plain(form.ui.m_labSpace->text()), QStringLiteral("0M"));
    EXPECT_TRUE(form.ui.m_labSpace->text().startsWith(QLatin1String("<html>")));
    EXPECT_EQ(form.ui.displayOutputGroupBox->title(), QStringLiteral("播出"));
    EXPECT_EQ(form.ui.delayOutputGroupBox->title(), QStringLiteral("延时输出"));

    // Top-bar tips are rich text at 10 pt; the others plain.
    const struct { const char* name; const char* tip; bool rich; } tips[] = {
        {"setPushButton1", "设置", true}, {"hidePushButton", "最小化", true}, {"closePushButton", "关闭", true},
        {"m_LoginButton", "登录", true}, {"m_pbProject", "直播名", true}, {"liveTimeLabel", "直播时间", true},
        {"cpuLabel", "CPU", true}, {"label_3", "内存", true}, {"uploadLabel", "网络", true}, {"downloadLabel", "硬盘", true},
        {"m_pbSliderShow", "VU", false}, {"m_PGMAudioButton", "声卡", false}, {"m_pbHDMI", "SDI/HDMI", false},
        {"m_pbGraphicsCardShow", "显卡", false}, {"m_pbMultiShow", "多屏", false}, {"PGMSetPushButton", "设置", false},
        {"selectLiveComboBox", "下拉选择直播", false}, {"m_pDelayButton", "播放/暂停", false},
        {"m_pSafeChannelButton", "紧急切入", false}, {"m_bStopDelayButton", "恢复", false},
    };
    for (const auto& t : tips) {
        const QString tip = form.Find<QWidget>(t.name)->toolTip();
        EXPECT_EQ(Plain(tip), QString::fromUtf8(t.tip)) << t.name;
        // The flag works both ways: a top-bar tip must carry the 10 pt size and a plain tip must
        // not, so giving every tip the same format would fail.
        EXPECT_EQ(tip.contains(QLatin1String("font-size:10pt")), t.rich) << t.name;
    }

    // Retranslating sets every text again and keeps three live entries.
    form.ui.label->setText(QStringLiteral("x"));
    // Called twice because a retranslation that only appended its combo box entries would look
    // right until repeated: three entries at the start would grow to nine after two more rounds,
    // while the test expects three.
    form.ui.retranslateUi(&form.window);
    form.ui.retranslateUi(&form.window);
    EXPECT_EQ(form.ui.label->text(), QStringLiteral("视频直播"));
    EXPECT_EQ(form.ui.selectLiveComboBox->count(), 3);
}

TEST(MainWindowFormTest, SizesAfterTheStyleSheetsApply)
{
    Form form;
    // Marks a limit the row does not check. Real limits are never negative, so -1 cannot be
    // mistaken for one.
    const int any = -1;
    const struct { const char* name; int minW, minH, maxW, maxH; } sizes[] = {
        {"widget", any, any, any, 35},
        {"logoPushButton", any, any, any, any},
        {"filePushButton", 64, 32, any, any},
        {"m_pbProject", 100, any, 100, 32},
        {"liveTimeLabel", 104, 20, any, 20},
        {"label_10", 32, 22, any, 22},
        {"m_pbNotifyMsg", 113, 22, any, 22},
        {"cpuUtilizationRateLabel", 80, any, any, any},
        {"m_labSpace", 80, any, any, any},
        {"m_pbLoginEx", 64, 32, any, any},
        {"m_LoginButton", 14, 14, 14, 14},
        {"setPushButton1", 26, 26, 26, 26},
        {"closePushButton", 26, 26, 26, 26},
        {"widget_2", any, any, any, 400},
        {"widget_22", any, 26, any, 26},
        {"m_pbSliderShow", 24, 24, 24, 24},
        {"PGMSetPushButton", 24, 24, 24, 24},
        {"PGMLeftVerticalSlider", 5, any, 5, any},
        {"PVMRightVerticalSlider", 5, any, 5, any},
        {"widget_20", any, 26, any, 26},
        {"PVMLabel", any, 26, any, 26},
        {"channelWidget", any, 200, any, any},
        {"PIPWidget", any, 200, any, 200},
        {"widget_16", any, 240, any, any},
        {"label", 74, any, 74, any},
        // 72 x 30 inside a 1-pixel border.
        {"m_pStartLiveButton", 74, 32, 74, 32},
        {"m_pStartRecordingPushButton", 74, 32, 74, 32},
        {"m_pDelayButton", 74, 32, 74, 32},
        {"m_pSafeChannelButton", 74, 32, 74, 32},
        {"m_bStopDelayButton", 74, 32, 74, 32},
        {"liveActivityMsgPushButton", 92, 30, 92, 30},
        {"m_selectAudioRecordPushButton", 92, 30, 92, 30},
        {"m_pSettingLiveEncoderButton", 62, 30, 62, 30},
        {"outputDelayDlgOpenPushButton", 62, 30, 62, 30},
        {"selectLiveComboBox", 138, 30, any, 30},
        {"saftyChannelComboBox", 102, 30, any, 30},
        {"m_recordingTimeLabel", any, 30, any, 30},
        {"label_5", any, 30, any, 30},
        {"widget17", 500, any, any, any},
        {"tabWidget1", any, 397, any, any},
        {"scrollArea_2", 778, any, any, any},
        {"widget18", 500, any, any, 380},
        {"widget6", 600, 30, any, 30},
        {"DDR2PushButton", 68, 28, 68, 28},
        {"pushButton_16", 138, 30, any, any},
        {"effectsPushButton", 26, 26, 26, 26},
        {"widget_19", 789, 240, 789, any},
        {"widget_6", 450, any, any, any},
        {"switchVerticalSlider", 70, 108, 70, 108},
        {"createNewLivePushButton", 104, 32, any, any},  // 102 x 30 inside a 1-pixel border
        {"PGMpushButton", 64, 32, any, any},
        {"m_lineAutoCutTime", any, 30, any, any},
    };
    // The values are read from the shown widget, after its style sheet has been applied. Qt turns
    // min-width and similar rules into the widget's minimum and maximum size and adds the border,
    // so a changed border in a style sheet changes these numbers too.
    for (const auto& s : sizes) {
        QWidget* w = form.Find<QWidget>(s.name);
        ASSERT_NE(w, nullptr) << s.name;
        const int expected[] = {s.minW, s.minH, s.maxW, s.maxH};
        const int actual[] = {w->minimumWidth(), w->minimumHeight(), w->maximumWidth(), w->maximumHeight()};
        // The index in the failure text tells which limit differs: 0 is the minimum width, 1 the
        // minimum height, 2 the maximum width and 3 the maximum height.
        for (int i = 0; i < 4; ++i) {
            if (expected[i] != any) {
                EXPECT_EQ(actual[i], expected[i]) << s.name << " (min w, min h, max w, max h)[" << i << "]";
            }
        }
    }
    // Icon sizes are a property of the button and are independent of its own limits, so they are
    // checked apart from the table.
    EXPECT_EQ(form.ui.logoPushButton->iconSize(), QSize(72, 32));
    EXPECT_EQ(form.ui.m_pSafeChannelButton->iconSize(), QSize(30, 30));
    EXPECT_EQ(form.ui.createNewLivePushButton->iconSize(), QSize(32, 32));
    EXPECT_EQ(form.ui.refreshPushButton->iconSize(), QSize(32, 32));
    EXPECT_EQ(form.ui.m_userDefineFlowConfigPushButton->iconSize(), QSize(30, 30));
    EXPECT_EQ(form.ui.m_pStartLiveButton->font().pointSize(), 9);
    EXPECT_FALSE(form.ui.m_pStartLiveButton->font().bold());
}

TEST(MainWindowFormTest, ControlStatesAtStart)
{
    Form form;
    const Ui::ZVCorvantaClass& ui = form.ui;
    // The flags are in the order checkable, checked, enabled. The emergency and resume buttons
    // start disabled, and the VU and DDR buttons are the ones in this table that start checked.
    const struct { QAbstractButton* b; bool checkable, checked, enabled; } buttons[] = {
        {ui.m_pbSliderShow, true, true, true},      {ui.m_PGMAudioButton, true, false, true},
        {ui.m_pbHDMI, true, false, true},           {ui.m_pbGraphicsCardShow, true, false, true},
        {ui.m_pbMultiShow, true, false, true},      {ui.PGMSetPushButton, false, false, true},
        {ui.m_pDelayButton, true, false, true},     {ui.m_pSafeChannelButton, true, false, false},
        {ui.m_bStopDelayButton, true, false, false}, {ui.FTBpushButton, true, false, true},
        {ui.PVMpushButton, false, false, true},     {ui.PGMpushButton, false, false, true},
        {ui.connectPushButton, true, false, true},  {ui.DDR2PushButton, true, true, true},
        {ui.cgPushButton, true, false, true},       {ui.clockPushButton, true, false, true},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(b.b->isCheckable(), b.checkable) << b.b->objectName().toStdString();
        EXPECT_EQ(b.b->isChecked(), b.checked) << b.b->objectName().toStdString();
        EXPECT_EQ(b.b->isEnabled(), b.enabled) << b.b->objectName().toStdString();
    }
    // Auto-exclusive buttons with the same parent uncheck each other, and a click on the checked
    // one leaves it checked. The page tabs depend on this, so losing the flag on one tab would let
    // two look selected at once.
    for (QAbstractButton* tab : {ui.connectPushButton, ui.DDR2PushButton, ui.cgPushButton, ui.cornerMarkPushButton,
                                 ui.subtitlePushButton, ui.clockPushButton})
        EXPECT_TRUE(tab->autoExclusive()) << tab->objectName().toStdString();

    // These four sliders have both steps at 0, so arrow keys and page steps do not move them.
    // Their range of 0 to 99 gives 100 positions.
    for (QSlider* s : {ui.PGMLeftVerticalSlider, ui.PGMRightVerticalSlider, ui.PVMLeftVerticalSlider,
                       ui.PVMRightVerticalSlider}) {
        EXPECT_EQ(s->orientation(), Qt::Vertical);
        EXPECT_EQ(s->minimum(), 0);
        EXPECT_EQ(s->maximum(), 99);
        EXPECT_EQ(s->singleStep(), 0);
        EXPECT_EQ(s->pageStep(), 0);
    }
    EXPECT_EQ(ui.switchVerticalSlider->orientation(), Qt::Vertical);
    // This slider counts from 1 to 100 and starts at its lower end, unlike the level sliders,
    // which begin at 0.
    EXPECT_EQ(ui.switchVerticalSlider->minimum(), 1);
    EXPECT_EQ(ui.switchVerticalSlider->maximum(), 100);
    EXPECT_EQ(ui.switchVerticalSlider->value(), 1);

    const QComboBox* live = ui.selectLiveComboBox;
    EXPECT_EQ(live->count(), 3);
    EXPECT_EQ(live->itemText(0), QStringLiteral("自定义"));
    EXPECT_EQ(live->itemText(1), QStringLiteral("直播1"));
    EXPECT_EQ(live->itemText(2), QStringLiteral("直播2"));
    EXPECT_EQ(live->currentIndex(), 0);
    EXPECT_FALSE(live->isEditable());
    // INT_MAX lifts the limit on rows shown in the drop-down list, while the safety channel box
    // below stops at 12 and scrolls beyond that.
    EXPECT_EQ(live->maxVisibleItems(), INT_MAX);
    EXPECT_EQ(ui.saftyChannelComboBox->count(), 0);
    // An empty combo box has no current entry, which Qt reports as -1. Code that reads the
    // selection has to expect this until the box is filled.
    EXPECT_EQ(ui.saftyChannelComboBox->currentIndex(), -1);
    EXPECT_EQ(ui.saftyChannelComboBox->maxVisibleItems(), 12);
    EXPECT_FALSE(ui.saftyChannelComboBox->isEditable());

    const QTableWidget* table = ui.liveListTabTableWidget;
    EXPECT_EQ(table->columnCount(), 4);
    const char* const headers[] = {"直播名称", "开始时间", "结束时间", "状态"};
    // The header items exist and keep their titles although the header itself is hidden, as the
    // checks below show.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(table->horizontalHeaderItem(i)->text(), QString::fromUtf8(headers[i]));
    EXPECT_EQ(table->editTriggers(), QAbstractItemView::NoEditTriggers);
    EXPECT_EQ(table->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_TRUE(table->showGrid());
    EXPECT_EQ(table->frameShape(), QFrame::Box);
    // isHidden() tells whether the header was hidden itself, whatever the state of its parents.
    // isVisible() would also be false when only the surrounding tab is hidden.
    for (const QHeaderView* h : {table->horizontalHeader(), table->verticalHeader()}) {
        EXPECT_TRUE(h->isHidden());
        EXPECT_FALSE(h->cascadingSectionResizes());
        EXPECT_FALSE(h->isSortIndicatorShown());
        EXPECT_FALSE(h->stretchLastSection());
    }

    // The alignment also holds a vertical part, so the mask leaves only the horizontal flags for
    // the comparison.
    EXPECT_EQ(ui.m_lineAutoCutTime->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    // The casts give the list one element type, which the compiler cannot deduce from a QLineEdit
    // pointer and QLabel pointers.
    for (QWidget* w : {static_cast<QWidget*>(ui.m_lineAutoCutTime), static_cast<QWidget*>(ui.m_recordingTimeLabel),
                       static_cast<QWidget*>(ui.m_audiorecordingTimeLabel)})
        EXPECT_EQ(w->contextMenuPolicy(), Qt::NoContextMenu) << w->objectName().toStdString();
    EXPECT_EQ(ui.label->alignment(), Qt::AlignCenter);
    EXPECT_EQ(ui.liveTimeLabel->alignment(), Qt::AlignCenter);
    EXPECT_EQ(ui.label_5->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_EQ(ui.m_labMemInfo->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignLeft);
    EXPECT_EQ(ui.m_pbProject->cursor().shape(), Qt::PointingHandCursor);
    EXPECT_EQ(ui.cpuUtilizationRateLabel->sizePolicy().horizontalPolicy(), QSizePolicy::Preferred);
    for (QFrame* line : {ui.line, ui.line_2, ui.line_3}) {
        EXPECT_EQ(line->frameShape(), QFrame::VLine);
        EXPECT_EQ(line->frameShadow(), QFrame::Sunken);
    }
    EXPECT_TRUE(ui.scrollArea_2->widgetResizable());
    // The scroll area must hold exactly this widget, and because it is resizable the content grows
    // with the area instead of keeping its own size.
    EXPECT_EQ(ui.scrollArea_2->widget(), ui.scrollAreaWidgetContentsTune);
}

TEST(MainWindowFormTest, TabsAndPagesInOrder)
{
    Form form;
    const Ui::ZVCorvantaClass& ui = form.ui;
    ASSERT_EQ(ui.tabWidget1->count(), 3);
    // The array position is the expected tab index, so swapping two tabs fails even when both
    // texts are right. Code that selects a tab by number depends on this order.
    const std::pair<QWidget*, const char*> tabs[] = {{ui.liveListTab, "直播列表"}, {ui.tab, "色键"}, {ui.audioTuneTab, "调音"}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ui.tabWidget1->widget(i), tabs[i].first);
        EXPECT_EQ(ui.tabWidget1->tabText(i), QString::fromUtf8(tabs[i].second));
    }
    EXPECT_EQ(ui.tabWidget1->currentIndex(), 0);

    // The position in this array is the page number used by the page tabs: 0 for connectPage up to
    // 5 for clockPage.
    QWidget* const pages[] = {ui.connectPage, ui.DDR2Page, ui.CGpage, ui.cornerMaskPage, ui.subtitlePage, ui.clockPage};
    ASSERT_EQ(ui.stackedWidget->count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(ui.stackedWidget->widget(i), pages[i]) << i;
    // The form starts on page 4 although the checked tab is DDR, whose page is 1. The tabs and the
    // stack are separate until TabSwitch or ShowWorkPage brings them together, and code that needs
    // them to agree at start has to call one of these.
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 4);
    EXPECT_EQ(ui.stackedWidget->frameShape(), QFrame::StyledPanel);
    EXPECT_EQ(ui.stackedWidget->frameShadow(), QFrame::Sunken);

    // Changing the tab changes nothing else.
    ui.tabWidget1->setCurrentIndex(2);
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 4);
    EXPECT_TRUE(ui.DDR2PushButton->isChecked());
}

TEST(MainWindowFormTest, StyleSheetsPaintTheDarkTheme)
{
    Form form;
    // grab() paints the window and its children into a pixmap, so the colours come from the
    // painted result and not from the style sheet text.
    const QImage shot = form.window.grab().toImage();
    // The sample points below are in window pixels, so a picture of another size would make them
    // meaningless. Such a picture ends the test here.
    ASSERT_EQ(shot.size(), QSize(1911, 1040));
    // Translates a point inside a widget to window coordinates before reading the pixel. For a
    // widget at (100, 50) in the window, the local point (3, 3) reads pixel (103, 53).
    auto at = [&](QWidget* w, QPoint local) { return shot.pixelColor(w->mapTo(&form.window, local)); };
    const Ui::ZVCorvantaClass& ui = form.ui;
    // The points are placed to miss text and icons, several of them relative to the real geometry:
    // the programme header is read 8 pixels right of its label, the page bar 20 pixels right of
    // the last tab. Moving a neighbouring widget onto such a point changes the colour read.
    const struct { const char* what; QWidget* w; QPoint local; QColor colour; } samples[] = {
        {"top bar", ui.widget, {ui.label_10->x() - 4, 3}, QColor(83, 83, 83)},
        {"programme header", ui.widget_22, {ui.label_12->geometry().right() + 8, 3}, QColor(204, 50, 50)},
        {"preview header", ui.widget_20, {ui.widget_20->width() - 6, 3}, QColor(80, 153, 30)},
        {"programme panel", ui.widget_2, {1, 1}, QColor(83, 83, 83)},
        {"programme monitor", ui.m_pPGM, {ui.m_pPGM->width() / 2, ui.m_pPGM->height() / 2}, QColor(0, 0, 0)},
        {"channel area", ui.channelWidget, {20, 20}, QColor(0, 0, 0)},
        {"output row", ui.widget_16, {2, 2}, QColor(83, 83, 83)},
        {"live list panel", ui.widget_4, {3, 3}, QColor(52, 52, 52)},
        {"page bar", ui.widget6, {ui.clockPushButton->geometry().right() + 20, 12}, QColor(0x53, 0x53, 0x53)},
        {"checked page tab", ui.DDR2PushButton, {4, 4}, QColor(0x3c, 0x3c, 0x3c)},
        {"work pages", ui.stackedWidget, {ui.stackedWidget->width() / 2, ui.stackedWidget->height() / 2}, QColor(0x34, 0x34, 0x34)},
        {"switcher", ui.widget_19, {3, 3}, QColor(83, 83, 83)},
        {"action button face", ui.m_pDelayButton, {5, 5}, QColor(103, 103, 103)},
        {"time field", ui.m_recordingTimeLabel, {ui.m_recordingTimeLabel->width() / 2, 15}, QColor(58, 58, 58)},
        {"delay value", ui.delayTypeLabel, {ui.delayTypeLabel->width() - 4, 15}, QColor(0x3e, 0x3e, 0x3e)},
    };
    for (const auto& s : samples)
        EXPECT_EQ(at(s.w, s.local), s.colour) << s.what;

    // Checked and pressed looks: the black-screen button turns red when checked.
    form.ui.FTBpushButton->setChecked(true);
    // The button is grabbed alone after being checked, so the coordinates are its own. The point
    // near the left edge at half height keeps clear of the centred text.
    const QImage checked = form.ui.FTBpushButton->grab().toImage();
    EXPECT_EQ(checked.pixelColor(4, checked.height() / 2), QColor(0xff, 0x25, 0x25));
}

TEST(MainWindowFormTest, EveryImageTheFormNamesIsCompiledIn)
{
    Form form;
    // Captures what stands between the brackets of url(...), so "image: url(:/a.png)" gives
    // ":/a.png". Quotation marks would become part of the path and fail the prefix check.
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    int images = 0;
    for (QWidget* w : form.window.findChildren<QWidget*>()) {
        // styleSheet() returns only the sheet set on the widget itself, not what it inherits, so
        // an image is counted where it is named and not again for every child.
        auto it = url.globalMatch(w->styleSheet());
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            ++images;
            EXPECT_TRUE(path.startsWith(QLatin1String(":/ZVCorvanta/Resources/"))) << path.toStdString();
            // A null image means that the path is not among the compiled resources or that its
            // format cannot be read. The object name in the message points to the style sheet
            // concerned.
            EXPECT_FALSE(QImage(path).isNull()) << w->objectName().toStdString() << ": " << path.toStdString();
        }
    }
    // Keeps the loop from passing without checking anything: if the pattern stopped matching, no
    // path would be looked at and the count would stay 0.
    EXPECT_GT(images, 60);
    // These buttons are checked through their icon property, which the style sheet search does not
    // see. A pixmap is requested because an icon made from a missing file is not null itself; only
    // drawing it shows the failure.
    for (QAbstractButton* b : {static_cast<QAbstractButton*>(form.ui.logoPushButton),
                               static_cast<QAbstractButton*>(form.ui.m_LoginButton),
                               static_cast<QAbstractButton*>(form.ui.createNewLivePushButton),
                               static_cast<QAbstractButton*>(form.ui.refreshPushButton),
                               static_cast<QAbstractButton*>(form.ui.m_userDefineFlowConfigPushButton)})
        EXPECT_FALSE(b->icon().pixmap(16, 16).isNull()) << b->objectName().toStdString();
}

TEST(MainWindowFormTest, PageTabsSwitchTheWorkPages)
{
    // PageOfTab works from the object name of the button. A button that is no page tab gives -1,
    // as pushButton_16 does, and TabSwitch is expected to change no page for it.
    const struct { const char* name; int page; } map[] = {
        {"connectPushButton", 0}, {"DDR2PushButton", 1}, {"cgPushButton", 2}, {"cornerMarkPushButton", 3},
        {"subtitlePushButton", 4}, {"clockPushButton", 5}, {"pushButton_16", -1}, {"", -1},
    };
    for (const auto& m : map)
        EXPECT_EQ(Ui::ZVCorvantaClass::PageOfTab(QString::fromLatin1(m.name)), m.page) << m.name;

    Form form;
    Ui::ZVCorvantaClass& ui = form.ui;
    // The window wires the six tabs to its page-switch slot; here the same wiring.
    QPushButton* const tabs[] = {ui.connectPushButton, ui.DDR2PushButton, ui.cgPushButton, ui.cornerMarkPushButton,
                                 ui.subtitlePushButton, ui.clockPushButton};
    // Each tab passes itself to TabSwitch. The tab pointer is copied, since the loop variable
    // changes, while ui is held by reference and lives in the Form for the whole test.
    for (QPushButton* tab : tabs)
        QObject::connect(tab, &QPushButton::clicked, [&ui, tab] { ui.TabSwitch(tab); });
    // The start-up code puts six work pages ahead of the placeholders.
    for (int i = 0; i < 6; ++i)
        ui.stackedWidget->insertWidget(i, new QWidget());
    // True when at least one of the three connection tools is shown, so a false result proves that
    // all three are hidden.
    auto toolsVisible = [&] {
        return ui.m_pDispatchMsgButton->isVisible() || ui.connectHandupPushButton->isVisible()
               || ui.connectSetPushButton->isVisible();
    };

    QTest::mouseClick(ui.connectPushButton, Qt::LeftButton);
    // The six inserted pages pushed the form's start page from index 4 to 10, because Qt keeps the
    // current widget when pages are put in front of it. Index 0 is therefore a real switch to the
    // first inserted page.
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 0);
    EXPECT_TRUE(toolsVisible()) << "the connection tab leaves its tools shown";

    // The corner mark tab is clicked twice in a row on purpose: the second click must leave both
    // the page and the checked state as they are.
    const struct { QPushButton* tab; int page; } clicks[] = {
        {ui.cornerMarkPushButton, 3}, {ui.cornerMarkPushButton, 3}, {ui.clockPushButton, 5},
        {ui.subtitlePushButton, 4}, {ui.cgPushButton, 2}, {ui.DDR2PushButton, 1},
    };
    for (const auto& c : clicks) {
        QTest::mouseClick(c.tab, Qt::LeftButton);
        EXPECT_EQ(ui.stackedWidget->currentIndex(), c.page) << c.tab->objectName().toStdString();
        // Comparing each tab with the clicked one checks both sides at once: the clicked tab is
        // checked and the other five are not.
        for (QPushButton* tab : tabs)
            EXPECT_EQ(tab->isChecked(), tab == c.tab) << tab->objectName().toStdString();
        EXPECT_FALSE(toolsVisible());
    }

    // A sender that is not a page tab hides the tools and changes no page.
    ui.connectSetPushButton->show();
    // The last click left page 1, and one tool has just been shown by hand. The page must stay and
    // the tool must go, which separates the two effects of TabSwitch.
    ui.TabSwitch(ui.pushButton_16);
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 1);
    EXPECT_FALSE(toolsVisible());
    // A null sender is accepted and leaves the page alone, so a caller may pass the result of a
    // failed cast.
    ui.TabSwitch(nullptr);
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 1);

    // A page shown by code lights its tab, hidden tabs included; the tools come with page 0 only.
    for (int page : {5, 0, 2, 3, 1, 4, 0}) {
        SCOPED_TRACE(page);
        // This is the opposite direction: code picks the page and the tab has to follow. The order
        // mixes jumps up and down and visits page 0 twice, so the tools are seen to come, go and
        // come back.
        ui.ShowWorkPage(page);
        EXPECT_EQ(ui.stackedWidget->currentIndex(), page);
        for (QPushButton* tab : tabs)
            EXPECT_EQ(tab->isChecked(), tab == ui.TabOfPage(page)) << tab->objectName().toStdString();
        // The tabs array is ordered by page number, so tabs[page] is the expected button: page 3
        // gives the corner mark tab.
        EXPECT_EQ(ui.TabOfPage(page), tabs[page]);
        EXPECT_EQ(toolsVisible(), page == 0);
    }
    // The valid pages are 0 to 5. The first number past the end and the one below the start both
    // give null, so callers have to check the result before using it.
    EXPECT_EQ(ui.TabOfPage(6), nullptr);
    EXPECT_EQ(ui.TabOfPage(-1), nullptr);
}

// Form makes no connections of its own, so the two buttons can only work through what setupUi
// connected. The form class therefore carries this behaviour with it to a plain QMainWindow.
TEST(MainWindowFormTest, CloseAndMinimiseButtonsActOnTheWindow)
{
    Form form;
    QTest::mouseClick(form.ui.hidePushButton, Qt::LeftButton);
    // Lets pending window events run, so the state change has been handled before it is read.
    QCoreApplication::processEvents();
    EXPECT_TRUE(form.window.isMinimized());
    // The window is restored first, because the next click needs a visible button.
    form.window.showNormal();
    QTest::mouseClick(form.ui.closePushButton, Qt::LeftButton);
    // Closing hides the window but does not destroy it. It is a member of form, so it must not
    // delete itself on close.
    EXPECT_FALSE(form.window.isVisible());
}
