// The right column of the main window's form: the live list and audio tabs, the page-switch bar
// with the work-page stack, and the switcher with its bus rows, T-bar and cut buttons.
#include "mainwindow/ZVCorvantaClass.h"

#include "mainwindow/FormKit.h"
#include "mainwindow/ZVCorvantaLooks.h"

#include <QFrame>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSlider>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableWidget>

namespace Ui {

using namespace FormKit;
namespace Looks = ZVCorvantaLooks;

namespace {

// Style of the tab bar over the live list and audio pages. The constants hold UTF-8 bytes, since
// this one and the table style contain Chinese font names, and they must be turned into a QString
// with fromUtf8; a Latin-1 conversion would garble the names and the font would not be found. The
// source must also be compiled with UTF-8 as its narrow character set.
const char* const kTabStyle =
    "QTabWidget::pane{border:none;border-top:1px solid #2d2d2d;}"
    "QTabBar::tab{font:10pt \"宋体\";color:#cbcbcb;background-color:rgb(83,83,83);"
    "border-right:1px groove #2d2d2d;border-top:1px groove #2d2d2d;min-width:68px;min-height:28px;}"
    "QTabBar::tab:selected{color:rgb(255,100,32);background-color:rgb(60,60,60);}";

// Style of the live list, including its scroll bars. The line buttons are given zero size and the
// page areas no background, so only the handle shows on the 10-pixel track. The header section
// rule takes effect only if a header is made visible, because the set-up code hides both.
const char* const kTableStyle =
    "QTableWidget{font:12pt \"宋体\";color:#cbcbcb;background-color:#404040;border:1px solid #626262;"
    "gridline-color:#626262;}"
    "QTableWidget::item{padding-left:10px;padding-right:5px;}"
    "QTableWidget::item:selected{color:#ffffff;background-color:rgb(0,170,255);}"
    "QHeaderView::section{color:#cbcbcb;background-color:#4d4d4d;border:1px solid #626262;padding-left:10px;}"
    "QScrollBar:vertical{width:10px;background:#4b4b4b;border:none;}"
    "QScrollBar:horizontal{height:10px;background:#4b4b4b;border:none;}"
    "QScrollBar::handle{background:#6f6f6f;border-radius:4px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;border:none;background:none;}"
    "QScrollBar::add-page,QScrollBar::sub-page{background:none;}";

// The fader area: wide scroll bars with arrow images and a thin stripe for the page areas.
const char* const kFaderAreaStyle =
    "QWidget#widget_8{background-color:#343434;border:none;}"
    "QScrollArea{background-color:#343434;border:none;}"
    "QScrollBar:vertical{width:14px;background:#3a3a3a;margin:14px 0px 14px 0px;}"
    "QScrollBar:horizontal{height:14px;background:#3a3a3a;margin:0px 14px 0px 14px;}"
    "QScrollBar::handle{background:#6f6f6f;border-radius:5px;}"
    "QScrollBar::sub-line:vertical{height:14px;subcontrol-position:top;subcontrol-origin:margin;"
    "image:url(:/ZVCorvanta/Resources/studio1051.png);background:#3a3a3a;}"
    "QScrollBar::add-line:vertical{height:14px;subcontrol-position:bottom;subcontrol-origin:margin;"
    "image:url(:/ZVCorvanta/Resources/studio1031.png);background:#3a3a3a;}"
    "QScrollBar::sub-line:horizontal{width:14px;subcontrol-position:left;subcontrol-origin:margin;"
    "image:url(:/ZVCorvanta/Resources/studio103.png);background:#3a3a3a;}"
    "QScrollBar::add-line:horizontal{width:14px;subcontrol-position:right;subcontrol-origin:margin;"
    "image:url(:/ZVCorvanta/Resources/studio105.png);background:#3a3a3a;}"
    "QScrollBar::add-page:vertical,QScrollBar::sub-page:vertical{background:qlineargradient(x1:0,y1:0,x2:1,y2:0,"
    "stop:0 #3a3a3a,stop:0.41 #3a3a3a,stop:0.411 #6f6f6f,stop:0.59 #6f6f6f,stop:0.591 #3a3a3a,stop:1 #3a3a3a);}"
    "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:qlineargradient(x1:0,y1:0,x2:0,y2:1,"
    "stop:0 #3a3a3a,stop:0.41 #3a3a3a,stop:0.411 #6f6f6f,stop:0.59 #6f6f6f,stop:0.591 #3a3a3a,stop:1 #3a3a3a);}";

// Shared start of the style for the three joined buttons of the switcher. %1 is the font family
// and %2 the border details that differ by position. Callers fill both first and then append their
// pressed or checked rule. That rule has to come after the hover rule: both weigh the same, the
// later one wins, and a mouse that presses a button also hovers over it.
const char* const kCutButtonBase =
    "QPushButton{color:#cbcbcb;font:12pt \"%1\";background-color:rgb(103,103,103);min-width:62px;min-height:30px;"
    "border:1px groove #434343;%2}"
    "QPushButton:hover{background-color:rgb(115,115,115);}";

// Builds a button for the row below the live list. The icon argument is a bare file name:
// "studio112.png" becomes ":/ZVCorvanta/Resources/studio112.png". The file has to be in the
// compiled resources; if it is not, Qt reports no error and the button just shows no icon.
// iconSide is used for both width and height.
QPushButton* ListButton(QWidget* parent, const char* name, const char* icon, int iconSide)
{
    QPushButton* button = Named<QPushButton>(parent, name);
    button->setStyleSheet(Looks::ListButton());
    button->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/") + QLatin1String(icon)));
    button->setIconSize(QSize(iconSide, iconSide));
    return button;
}

// Builds one tab of the page-switch bar. Auto-exclusive buttons with the same parent behave like
// radio buttons, so checking one releases the one before, and a click on the checked tab does not
// release it. All tabs must therefore share one parent, and only one of them should be created
// with checked set to true. The button itself does not touch the page stack.
QPushButton* PageTab(QWidget* parent, const char* name, bool checked)
{
    QPushButton* button = Named<QPushButton>(parent, name);
    button->setFixedSize(68, 28);
    button->setStyleSheet(Looks::PageTab());
    button->setCheckable(true);
    button->setChecked(checked);
    button->setAutoExclusive(true);
    return button;
}

// Builds a 26 by 26 icon button that is not checkable, so it can sit beside the page tabs on the
// same parent without joining their exclusive group. The image names are given in the order
// normal, hover, pressed.
QPushButton* ToolButton(QWidget* parent, const char* name, const QString& normal, const QString& hover,
                        const QString& pressed)
{
    QPushButton* button = Named<QPushButton>(parent, name);
    button->setFixedSize(26, 26);
    button->setStyleSheet(Looks::ToolIcon26(normal, hover, pressed));
    return button;
}

// Creates a page and appends it to the stack. It starts without a parent because addWidget makes
// the stack its parent and so its owner. The cast only gives the null pointer a type. The order of
// the calls decides the index of each page.
QWidget* Page(QStackedWidget* stack, const char* name)
{
    QWidget* page = Named<QWidget>(static_cast<QWidget*>(nullptr), name);
    stack->addWidget(page);
    return page;
}

// A row of the switcher: the bus caption; the start-up code adds the numbered bus buttons.
void BusRow(QWidget* holder, const char* layoutName, const char* rowName, QVBoxLayout*& column,
            QHBoxLayout*& row, QLabel*& caption, const char* captionName)
{
    // The three reference parameters are members of the form, and they are set here so that later
    // code can reach the row and extend it. The column is installed on the holder, while the row
    // gets its parent through addLayout. The caption goes in first, so widgets appended to the row
    // later appear to its right.
    column = VBox(layoutName, 6, 0, -1, 0, -1, holder);
    row = HBox(rowName, 6, -1, -1, 6, -1);
    caption = Named<QLabel>(holder, captionName);
    caption->setStyleSheet(Looks::Label(QStringLiteral("#cbcbcb"), 11, QStringLiteral("新宋体")));
    row->addWidget(caption);
    column->addLayout(row);
}

} // namespace

// Builds the top block of the right column, a tab widget with three pages. centralWidget and
// verticalLayout_5 must exist already. The three set-up methods for this column each append to
// verticalLayout_5, so they have to run in screen order: this one, then SetupWorkPages, then
// SetupSwitcher.
void ZVCorvantaClass::SetupLiveAndAudioTabs()
{
    widget17 = Named<QWidget>(centralWidget, "widget17");
    widget17->setMinimumWidth(500);
    widget17->setStyleSheet(QStringLiteral("QWidget#widget17{background-color: rgb(83, 83, 83);}"));
    verticalLayout_9 = VBox("verticalLayout_9", 0, 0, 0, 0, 0, widget17);
    tabWidget1 = Named<QTabWidget>(widget17, "tabWidget1");
    tabWidget1->setMinimumHeight(397);
    tabWidget1->setStyleSheet(QString::fromUtf8(kTabStyle));

    // Tab pages are created without a parent, and addTab hands them over to the tab widget, which
    // then deletes them. Their content is put in place first, so a page is complete when it is
    // added.
    liveListTab = Named<QWidget>(static_cast<QWidget*>(nullptr), "liveListTab");
    verticalLayout_14 = VBox("verticalLayout_14", 6, 0, 0, 0, 0, liveListTab);
    widget_4 = Named<QWidget>(liveListTab, "widget_4");
    widget_4->setStyleSheet(QStringLiteral("QWidget#widget_4{background-color: rgb(52, 52, 52);}"));
    verticalLayout_13 = VBox("verticalLayout_13", 18, 12, 20, 12, -1, widget_4);
    liveListTabTableWidget = Named<QTableWidget>(widget_4, "liveListTabTableWidget");
    // Has to come before the header items: the table does not store an item for a column that does
    // not exist yet, and it would not take ownership of it either.
    liveListTabTableWidget->setColumnCount(4);
    // Without these items horizontalHeaderItem returns null for a column. With them, later code
    // can set the column titles directly. The table owns and deletes them.
    for (int i = 0; i < 4; ++i)
        liveListTabTableWidget->setHorizontalHeaderItem(i, new QTableWidgetItem());
    // Cells cannot be edited in place, and with SelectRows below a click anywhere marks the
    // complete row, so the table works as a list of entries.
    liveListTabTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    liveListTabTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    liveListTabTableWidget->setShowGrid(true);
    liveListTabTableWidget->setFrameShape(QFrame::Box);
    liveListTabTableWidget->setStyleSheet(QString::fromUtf8(kTableStyle));
    // Treats both headers alike. They are hidden, so the user can't drag column or row borders,
    // and the last section is not stretched, so column widths are whatever other code sets.
    for (QHeaderView* header : {liveListTabTableWidget->horizontalHeader(), liveListTabTableWidget->verticalHeader()}) {
        header->setVisible(false);
        header->setCascadingSectionResizes(false);
        header->setSortIndicatorShown(false);
        header->setStretchLastSection(false);
    }
    verticalLayout_13->addWidget(liveListTabTableWidget);
    horizontalLayout_23 = HBox("horizontalLayout_23", 6);
    createNewLivePushButton = ListButton(widget_4, "createNewLivePushButton", "studio125.png", 32);
    refreshPushButton = ListButton(widget_4, "refreshPushButton", "studio112.png", 32);
    m_userDefineFlowConfigPushButton = ListButton(widget_4, "m_userDefineFlowConfigPushButton", "studio83.png", 30);
    horizontalLayout_23->addWidget(createNewLivePushButton);
    horizontalLayout_23->addWidget(refreshPushButton);
    // Splits the row: the create and refresh buttons stay at the left, and the configuration
    // button moves to the right edge.
    horizontalLayout_23->addItem(HStretch());
    horizontalLayout_23->addWidget(m_userDefineFlowConfigPushButton);
    verticalLayout_13->addLayout(horizontalLayout_23);
    verticalLayout_14->addWidget(widget_4);
    // The order of the addTab calls gives the tab indexes: 0 for the live list, 1 for the page
    // with m_pWidgetColorKey and 2 for the audio page. Code that selects a tab by number depends
    // on it.
    tabWidget1->addTab(liveListTab, QString());

    tab = Named<QWidget>(static_cast<QWidget*>(nullptr), "tab");
    verticalLayout_28 = VBox("verticalLayout_28", 0, 0, 0, 0, 0, tab);
    // Only an empty, coloured surface is made here; it fills the page because the layout around it
    // has no margins or spacing.
    m_pWidgetColorKey = Named<QWidget>(tab, "m_pWidgetColorKey");
    m_pWidgetColorKey->setStyleSheet(QStringLiteral("QWidget#m_pWidgetColorKey{background-color:#343434;}"));
    verticalLayout_28->addWidget(m_pWidgetColorKey);
    tabWidget1->addTab(tab, QString());

    audioTuneTab = Named<QWidget>(static_cast<QWidget*>(nullptr), "audioTuneTab");
    verticalLayout_17 = VBox("verticalLayout_17", 6, 0, 0, 0, 0, audioTuneTab);
    widget_8 = Named<QWidget>(audioTuneTab, "widget_8");
    widget_8->setStyleSheet(QString::fromUtf8(kFaderAreaStyle));
    verticalLayout_27 = VBox("verticalLayout_27", 6, 0, 0, 0, 0, widget_8);
    scrollArea_2 = Named<QScrollArea>(widget_8, "scrollArea_2");
    // Keeps the visible area at least 778 pixels wide, however many faders the contents hold.
    scrollArea_2->setMinimumWidth(778);
    // Lets the scroll area resize its contents to fill the view. Scroll bars appear only once the
    // contents need more room than that.
    scrollArea_2->setWidgetResizable(true);
    scrollAreaWidgetContentsTune = Named<QWidget>(static_cast<QWidget*>(nullptr), "scrollAreaWidgetContentsTune");
    // Passes ownership of the contents widget to the scroll area, so it must not be deleted
    // separately. Setting another widget later would delete this one.
    scrollArea_2->setWidget(scrollAreaWidgetContentsTune);
    verticalLayout_27->addWidget(scrollArea_2);
    verticalLayout_17->addWidget(widget_8);
    tabWidget1->addTab(audioTuneTab, QString());

    verticalLayout_9->addWidget(tabWidget1);
    verticalLayout_5->addWidget(widget17);
}

// Builds the middle block of the right column: a bar with six page tabs and three tool buttons,
// and under it the stack with six pages. Tabs and pages are not connected here, so code that
// handles a tab click has to select the page. Expects centralWidget and verticalLayout_5, and runs
// after SetupLiveAndAudioTabs to get its place below the tabs.
void ZVCorvantaClass::SetupWorkPages()
{
    widget18 = Named<QWidget>(centralWidget, "widget18");
    widget18->setMinimumWidth(500);
    widget18->setMaximumHeight(380);
    widget18->setStyleSheet(QStringLiteral("QWidget#widget18{background-color:#343434;}"));
    verticalLayout_15 = VBox("verticalLayout_15", 0, 0, 0, 0, 0, widget18);

    widget6 = Named<QWidget>(widget18, "widget6");
    widget6->setMinimumSize(600, 30);
    // Together with the minimum height this fixes the bar at 30 pixels. The tabs are 28 high and
    // the layout below leaves a bottom margin of 2, so they fit exactly; a taller tab needs a
    // taller bar.
    widget6->setMaximumHeight(30);
    widget6->setStyleSheet(QStringLiteral("QWidget#widget6{background-color:#535353;border:1px solid transparent;}"));
    horizontalLayout_26 = HBox("horizontalLayout_26", 6, 0, 0, 4, 2, widget6);
    // Without spacing the six tabs form one strip of 6 x 68 = 408 pixels. The tool buttons take 3
    // x 26 plus two gaps of 6, which is 90. With the right margin of 4 that makes 502 of the
    // minimum width of 600, and the stretch and the gaps beside it take up the rest.
    horizontalLayout_25 = HBox("horizontalLayout_25", 0);
    connectPushButton = PageTab(widget6, "connectPushButton", false);
    // The only tab that starts checked. To start with a different one, move the true rather than
    // adding a second.
    DDR2PushButton = PageTab(widget6, "DDR2PushButton", true);
    cgPushButton = PageTab(widget6, "cgPushButton", false);
    cornerMarkPushButton = PageTab(widget6, "cornerMarkPushButton", false);
    subtitlePushButton = PageTab(widget6, "subtitlePushButton", false);
    clockPushButton = PageTab(widget6, "clockPushButton", false);
    AddWidgets(horizontalLayout_25, {connectPushButton, DDR2PushButton, cgPushButton, cornerMarkPushButton,
                                     subtitlePushButton, clockPushButton});
    horizontalLayout_26->addLayout(horizontalLayout_25);
    horizontalLayout_26->addItem(HStretch());
    horizontalLayout_22 = HBox("horizontalLayout_22", 6);
    // Subfolder of the tool button images, put in front of each file name below.
    const QString nav = QStringLiteral("navigationbaricon/");
    m_pDispatchMsgButton = ToolButton(widget6, "m_pDispatchMsgButton", nav + QStringLiteral("studio271.png"),
                                      nav + QStringLiteral("studio296.png"), nav + QStringLiteral("studio315.png"));
    connectHandupPushButton = ToolButton(widget6, "connectHandupPushButton", nav + QStringLiteral("studio5.png"),
                                         nav + QStringLiteral("studio6.png"), nav + QStringLiteral("studio4.png"));
    connectSetPushButton = ToolButton(widget6, "connectSetPushButton", nav + QStringLiteral("studio8.png"),
                                      nav + QStringLiteral("studio9.png"), nav + QStringLiteral("studio7.png"));
    horizontalLayout_22->addWidget(m_pDispatchMsgButton);
    horizontalLayout_22->addWidget(connectHandupPushButton);
    horizontalLayout_22->addWidget(connectSetPushButton);
    horizontalLayout_26->addLayout(horizontalLayout_22);
    verticalLayout_15->addWidget(widget6);

    stackedWidget = Named<QStackedWidget>(widget18, "stackedWidget");
    stackedWidget->setStyleSheet(QStringLiteral("QStackedWidget#stackedWidget{background-color:#343434;border:none;}"));
    stackedWidget->setFrameShape(QFrame::StyledPanel);
    stackedWidget->setFrameShadow(QFrame::Sunken);
    // The pages are added in the same order as the tabs above: connect is 0, DDR2 is 1, CG is 2,
    // the corner page is 3, subtitle is 4 and clock is 5. Keep both sequences equal if tabs and
    // pages are matched by position. The fourth pair is spelled differently in the two places,
    // cornerMark for the tab and cornerMask for the page.
    connectPage = Page(stackedWidget, "connectPage");
    // Pages that get a layout here must be filled through that layout, as Qt refuses a second one
    // on the same widget. CGpage, subtitlePage and clockPage have none yet, so whoever fills them
    // has to install one or place the children by hand.
    verticalLayout_18 = VBox("verticalLayout_18", 6, 0, 0, 0, 0, connectPage);
    DDR2Page = Page(stackedWidget, "DDR2Page");
    verticalLayout_23 = VBox("verticalLayout_23", 6, 0, 0, 0, 0, DDR2Page);
    CGpage = Page(stackedWidget, "CGpage");
    cornerMaskPage = Page(stackedWidget, "cornerMaskPage");
    verticalLayout_16 = VBox("verticalLayout_16", 6, 0, 0, 0, 0, cornerMaskPage);
    subtitlePage = Page(stackedWidget, "subtitlePage");
    clockPage = Page(stackedWidget, "clockPage");
    verticalLayout_15->addWidget(stackedWidget);

    verticalLayout_5->addWidget(widget18);
}

// Builds the bottom of the right column: a narrow bar with two buttons, then the switcher panel.
// In the panel the programme and preview bus rows are stacked on the left, a vertical line
// follows, and the T-bar and cut controls are on the right. It runs last of the three methods for
// this column, because it adds its parts to the end of verticalLayout_5.
void ZVCorvantaClass::SetupSwitcher()
{
    widget_5 = Named<QWidget>(centralWidget, "widget_5");
    widget_5->setStyleSheet(QStringLiteral("QWidget#widget_5{background-color: rgb(83, 83, 83);}"));
    horizontalLayout_14 = HBox("horizontalLayout_14", 6, 0, 0, 4, 0, widget_5);
    pushButton_16 = Named<QPushButton>(widget_5, "pushButton_16");
    pushButton_16->setMinimumSize(138, 30);
    pushButton_16->setStyleSheet(QStringLiteral("QPushButton{color:#cbcbcb;font:12pt \"新宋体\";border:1px groove #434343;}"
                                                "QPushButton:pressed,QPushButton:checked{color:#ff6420;"
                                                "background-color:rgb(58,58,58);}"));
    horizontalLayout_14->addWidget(pushButton_16);
    // The wide stretch keeps the effects button at the right edge, 4 pixels from the border
    // because of the right margin of the layout.
    horizontalLayout_14->addItem(HStretch(812, 20));
    const QString nav = QStringLiteral("navigationbaricon/");
    effectsPushButton = ToolButton(widget_5, "effectsPushButton", nav + QStringLiteral("studio2081.png"),
                                   nav + QStringLiteral("studio193.png"), nav + QStringLiteral("studio219.png"));
    horizontalLayout_14->addWidget(effectsPushButton);
    verticalLayout_5->addWidget(widget_5);

    widget_19 = Named<QWidget>(centralWidget, "widget_19");
    // This is the 789 that the width calculation in SetupMonitors counts on. If it changes, the
    // margins there need to be worked out again. The side margins of 11 leave 767 pixels for the
    // contents.
    widget_19->setFixedWidth(789);
    widget_19->setMinimumHeight(240);
    widget_19->setStyleSheet(QStringLiteral("QWidget#widget_19{background-color: rgb(83, 83, 83);}"));
    verticalLayout_11 = VBox("verticalLayout_11", 6, 11, 11, 11, 11, widget_19);
    horizontalLayout_21 = HBox("horizontalLayout_21", 6);

    verticalLayout_12 = VBox("verticalLayout_12", 6);
    widget_6 = Named<QWidget>(widget_19, "widget_6");
    // Reserves room for the bus buttons that are added to the rows later. It takes 450 of the 767
    // pixels, so at most 317 remain for the line, the gaps and the controls on the right. The
    // second row needs no minimum of its own, because both rows stand in one vertical layout and
    // get the same width.
    widget_6->setMinimumWidth(450);
    BusRow(widget_6, "verticalLayout_25", "PGMHorizontalLayout", verticalLayout_25, PGMHorizontalLayout, label_1,
           "label_1");
    verticalLayout_12->addWidget(widget_6);
    widget_7 = Named<QWidget>(widget_19, "widget_7");
    BusRow(widget_7, "verticalLayout_26", "PVMHorizontalLayout", verticalLayout_26, PVMHorizontalLayout, label_17,
           "label_17");
    verticalLayout_12->addWidget(widget_7);
    horizontalLayout_21->addLayout(verticalLayout_12);

    line_3 = Named<QFrame>(widget_19, "line_3");
    line_3->setFrameShape(QFrame::VLine);
    line_3->setFrameShadow(QFrame::Sunken);
    horizontalLayout_21->addWidget(line_3);

    verticalLayout_10 = VBox("verticalLayout_10", 6);
    horizontalLayout_18 = HBox("horizontalLayout_18", 6);
    horizontalLayout_20 = HBox("horizontalLayout_20", 6);
    // One stretch on each side keeps the T-bar centred in its part of the panel.
    horizontalLayout_20->addItem(HStretch());
    switchVerticalSlider = Named<QSlider>(widget_19, "switchVerticalSlider");
    switchVerticalSlider->setOrientation(Qt::Vertical);
    // The T-bar runs from 1 to 100 and never reports 0, so code that turns the position into a
    // fraction must allow for the offset. A vertical Qt slider has its minimum at the bottom, and
    // this one starts there.
    switchVerticalSlider->setRange(1, 100);
    switchVerticalSlider->setValue(1);
    switchVerticalSlider->setFixedSize(70, 108);
    // The handle is 38 pixels high in a slider of 108, which leaves 70 pixels of travel for 99
    // steps. A drag by one pixel can therefore skip a value, and code should not wait for every
    // single position. The negative side margins let the handle stick out over the groove by 4
    // pixels on each side.
    switchVerticalSlider->setStyleSheet(
        QStringLiteral("QSlider::groove:vertical{border-image:%1;}"
                       "QSlider::handle:vertical{height:38px;border-image:%2;margin:0px -4px;}")
            .arg(Looks::Image(QStringLiteral("studio4071.png")), Looks::Image(QStringLiteral("studio410.png"))));
    horizontalLayout_20->addWidget(switchVerticalSlider);
    horizontalLayout_20->addItem(HStretch());
    horizontalLayout_18->addLayout(horizontalLayout_20);

    verticalLayout_8 = VBox("verticalLayout_8", 6);
    // The three buttons touch, so they look like one bar with three parts. The first has its left
    // corners rounded, the middle one has none and the last has its right corners rounded. The
    // second and third leave out their left border, as otherwise the dividing lines would be drawn
    // twice.
    horizontalLayout_17 = HBox("horizontalLayout_17", 0);
    PGMpushButton = Named<QPushButton>(widget_19, "PGMpushButton");
    PGMpushButton->setStyleSheet(
        QString::fromUtf8(kCutButtonBase)
            .arg(QStringLiteral("宋体"),
                 QStringLiteral("border-top-left-radius:3px;border-bottom-left-radius:3px;"))
        + QStringLiteral("QPushButton:pressed{color:#ff6420;background-color:rgb(58,58,58);}"));
    PVMpushButton = Named<QPushButton>(widget_19, "PVMpushButton");
    PVMpushButton->setStyleSheet(QString::fromUtf8(kCutButtonBase).arg(QStringLiteral("新宋体"),
                                                                      QStringLiteral("border-left:none;"))
                                 + QStringLiteral("QPushButton:pressed{color:#ff6420;background-color:rgb(58,58,58);}"));
    PVMpushButton->setCheckable(false);
    FTBpushButton = Named<QPushButton>(widget_19, "FTBpushButton");
    FTBpushButton->setStyleSheet(
        QString::fromUtf8(kCutButtonBase)
            .arg(QStringLiteral("宋体"),
                 QStringLiteral("border-left:none;border-top-right-radius:3px;border-bottom-right-radius:3px;"))
        + QStringLiteral("QPushButton:checked{color:#ffffff;background-color:#ff2525;}"));
    // This button alone of the three latches. While it is checked, its rule turns it red with
    // white text, and because that rule comes after the hover rule, it stays red under the mouse.
    FTBpushButton->setCheckable(true);
    horizontalLayout_17->addWidget(PGMpushButton);
    horizontalLayout_17->addWidget(PVMpushButton);
    horizontalLayout_17->addWidget(FTBpushButton);
    verticalLayout_8->addLayout(horizontalLayout_17);
    horizontalLayout_19 = HBox("horizontalLayout_19", 6);
    // With its counterpart at the end of the row, this keeps the caption, the input field and
    // label_9 together in the middle.
    horizontalLayout_19->addItem(HStretch());
    timeLabel = Named<QLabel>(widget_19, "timeLabel");
    timeLabel->setStyleSheet(Looks::Label(QStringLiteral("#cbcbcb"), 12, QStringLiteral("新宋体")));
    timeLabel->setAlignment(Qt::AlignCenter);
    horizontalLayout_19->addWidget(timeLabel);
    m_lineAutoCutTime = Named<QLineEdit>(widget_19, "m_lineAutoCutTime");
    m_lineAutoCutTime->setMinimumHeight(30);
    m_lineAutoCutTime->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    // No menu opens on a right click in the field; keyboard shortcuts for copy and paste still
    // work.
    m_lineAutoCutTime->setContextMenuPolicy(Qt::NoContextMenu);
    m_lineAutoCutTime->setStyleSheet(Looks::LineEditField());
    horizontalLayout_19->addWidget(m_lineAutoCutTime);
    label_9 = Named<QLabel>(widget_19, "label_9");
    label_9->setStyleSheet(Looks::Label(QStringLiteral("#ffffff"), 12, QStringLiteral("新宋体")));
    horizontalLayout_19->addWidget(label_9);
    horizontalLayout_19->addItem(HStretch());
    verticalLayout_8->addLayout(horizontalLayout_19);
    // The nested layouts are added from the inside out: buttons and time row first, then the T-bar
    // beside them, then the whole group to the right of the line. Each addLayout passes ownership
    // to the outer layout, so a layout must be added exactly once.
    horizontalLayout_18->addLayout(verticalLayout_8);
    verticalLayout_10->addLayout(horizontalLayout_18);
    horizontalLayout_21->addLayout(verticalLayout_10);
    verticalLayout_11->addLayout(horizontalLayout_21);

    verticalLayout_5->addWidget(widget_19);
}

} // namespace Ui
