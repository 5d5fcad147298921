// The top bar of the main window's form: logo, menus, project and live time, notices, system
// load, login and the window buttons. It stands in for menu, tool and status bars.
#include "mainwindow/ZVCorvantaClass.h"

#include "mainwindow/FormKit.h"
#include "mainwindow/ZVCorvantaLooks.h"

#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>

namespace Ui {

using namespace FormKit;
namespace Looks = ZVCorvantaLooks;

namespace {

// Builds the window's top bar from four small helpers and one method. SetupTopBar creates the bar
// as a child of centralWidget and fills one horizontal layout from left to right, so the order of
// the addLayout and addWidget calls is the order on screen. Each group is first laid out in its
// own row, then handed to that outer layout, which takes ownership of it. The helpers keep
// repeated controls alike: separators, menu buttons, load pairs and window buttons. The pointers
// they return are kept in members, through which other code reaches the controls. This helper
// makes the separators; both uses here pass VLine.
QFrame* SeparatorLine(QWidget* parent, const char* name, QFrame::Shape shape)
{
    QFrame* frame = Named<QFrame>(parent, name);
    frame->setFrameShape(shape);
    // With a line shape, the sunken shadow draws a thin engraved groove instead of a flat stroke.
    frame->setFrameShadow(QFrame::Sunken);
    return frame;
}

QPushButton* MenuButton(QWidget* parent, const char* name)
{
    QPushButton* button = Named<QPushButton>(parent, name);
    button->setMinimumSize(64, 32);
    button->setStyleSheet(Looks::MenuText());
    return button;
}

// The three image names are given without their folder, in the order normal, hover, pressed. The
// shared folder is put before each, so "studio8.png" becomes "navigationbaricon/studio8.png".
QPushButton* WindowButton(QWidget* parent, const char* name, const char* normal, const char* hover, const char* pressed)
{
    const QString folder = QStringLiteral("navigationbaricon/");
    QPushButton* button = Named<QPushButton>(parent, name);
    button->setFixedSize(26, 26);
    button->setStyleSheet(Looks::ToolIcon26(folder + normal, folder + hover, folder + pressed));
    return button;
}

// A system-load pair: the caption ("CPU:") and its value.
void LoadPair(QHBoxLayout* row, QLabel* caption, QLabel* value, int valuePoints)
{
    caption->setStyleSheet(Looks::Label(QStringLiteral("#cbcbcb"), 11, QStringLiteral("宋体")));
    caption->setAlignment(Qt::AlignCenter);
    // A minimum width keeps the neighbours in place while the value's text changes length, as long
    // as that text needs no more than 80 pixels.
    value->setMinimumWidth(80);
    value->setStyleSheet(Looks::Label(QStringLiteral("rgb(255, 166, 12)"), valuePoints, QStringLiteral("宋体")));
    value->setAlignment(Qt::AlignLeading | Qt::AlignLeft | Qt::AlignVCenter);
    row->addWidget(caption);
    row->addWidget(value);
}

} // namespace

// centralWidget and verticalLayout_21 must exist before this runs: the first becomes the bar's
// parent, and the second receives the finished bar at the end.
void ZVCorvantaClass::SetupTopBar(QMainWindow* window)
{
    Q_UNUSED(window);
    widget = Named<QWidget>(centralWidget, "widget");
    // The cap leaves room for the 32-pixel-high buttons and keeps the bar from taking height from
    // the rest of the window.
    widget->setMaximumHeight(35);
    // The selector matches on the object name, so the background applies to the bar itself and not
    // to the controls in it. If the object is renamed, the selector must be changed too.
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background-color: rgb(83, 83, 83);}"));
    horizontalLayout_39 = HBox("horizontalLayout_39", 6, 0, 0, 0, 0, widget);

    horizontalLayout_30 = HBox("horizontalLayout_30", 6);
    logoPushButton = Named<QPushButton>(widget, "logoPushButton");
    logoPushButton->setStyleSheet(QStringLiteral("border:none;background:transparent;"));
    // The ":/" prefix reads from the resources compiled into the program, not from disk. A wrong
    // path raises no error; the button just shows no picture.
    logoPushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio338.png")));
    logoPushButton->setIconSize(QSize(72, 32));
    horizontalLayout_30->addWidget(logoPushButton);
    horizontalLayout_30->addItem(Spacer(13, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout_39->addLayout(horizontalLayout_30);

    horizontalLayout_33 = HBox("horizontalLayout_33", 0);
    filePushButton = MenuButton(widget, "filePushButton");
    toolPushButton = MenuButton(widget, "toolPushButton");
    helpPushButton = MenuButton(widget, "helpPushButton");
    horizontalLayout_33->addWidget(filePushButton);
    horizontalLayout_33->addWidget(toolPushButton);
    horizontalLayout_33->addWidget(helpPushButton);
    horizontalLayout_39->addLayout(horizontalLayout_33);

    line = SeparatorLine(widget, "line", QFrame::VLine);
    horizontalLayout_39->addWidget(line);

    horizontalLayout_34 = HBox("horizontalLayout_34", 6);
    m_pbProject = Named<QPushButton>(widget, "m_pbProject");
    m_pbProject->setMinimumWidth(100);
    // Together with the minimum above, this pins the width at exactly 100, so a long text cannot
    // push the other groups aside; the height may shrink below 32 but not exceed it.
    m_pbProject->setMaximumSize(100, 32);
    m_pbProject->setCursor(Qt::PointingHandCursor);
    m_pbProject->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";border:none;"));
    horizontalLayout_34->addWidget(m_pbProject);
    liveTimeLabel = Named<QLabel>(widget, "liveTimeLabel");
    liveTimeLabel->setMinimumSize(104, 20);
    // Minimum and maximum height are both 20, and the radius of 10 in the style is half of that,
    // which gives fully round ends. Change the height and the radius together.
    liveTimeLabel->setMaximumHeight(20);
    liveTimeLabel->setStyleSheet(QStringLiteral("color:rgb(255, 166, 12);font:12pt \"宋体\";"
                                                "background-color:#3c3c3c;border-radius:10px;"));
    liveTimeLabel->setAlignment(Qt::AlignCenter);
    horizontalLayout_34->addWidget(liveTimeLabel);
    horizontalLayout_39->addLayout(horizontalLayout_34);

    horizontalLayout_35 = HBox("horizontalLayout_35", 6);
    // This stretch and its twin after the notice share the spare width, which keeps the notice
    // centred within its group.
    horizontalLayout_35->addItem(HStretch());
    // Zero spacing lets two labels look like one pill: label_10 carries the icon and the round
    // left end, m_pbNotifyMsg the text and the round right end. They must keep the same background
    // and height (22, with a radius of 11), or the seam shows.
    horizontalLayout_16 = HBox("horizontalLayout_16", 0);
    label_10 = Named<QLabel>(widget, "label_10");
    label_10->setMinimumSize(32, 22);
    label_10->setMaximumHeight(22);
    label_10->setStyleSheet(QStringLiteral("background-color:#3c3c3c;border-top-left-radius:11px;"
                                           "border-bottom-left-radius:11px;image:%1;image-position:right;")
                                .arg(Looks::Image(QStringLiteral("studio163.png"))));
    horizontalLayout_16->addWidget(label_10);
    m_pbNotifyMsg = Named<QLabel>(widget, "m_pbNotifyMsg");
    m_pbNotifyMsg->setMinimumSize(113, 22);
    m_pbNotifyMsg->setMaximumHeight(22);
    m_pbNotifyMsg->setStyleSheet(QStringLiteral("color:#cbcbcb;font:11pt \"宋体\";background-color:#3c3c3c;"
                                                "border-top-right-radius:11px;border-bottom-right-radius:11px;"
                                                "padding-right:8px;"));
    m_pbNotifyMsg->setAlignment(Qt::AlignCenter);
    horizontalLayout_16->addWidget(m_pbNotifyMsg);
    horizontalLayout_35->addLayout(horizontalLayout_16);
    horizontalLayout_35->addItem(HStretch());
    horizontalLayout_39->addLayout(horizontalLayout_35);

    horizontalLayout_36 = HBox("horizontalLayout_36", 6);
    // Spacing tells the pairs apart: 10 pixels between pairs here, but 2 between a caption and its
    // value in the inner rows.
    horizontalLayout_29 = HBox("horizontalLayout_29", 10);
    horizontalLayout_3 = HBox("horizontalLayout_3", 2);
    cpuLabel = Named<QLabel>(widget, "cpuLabel");
    cpuUtilizationRateLabel = Named<QLabel>(widget, "cpuUtilizationRateLabel");
    LoadPair(horizontalLayout_3, cpuLabel, cpuUtilizationRateLabel, 12);
    cpuUtilizationRateLabel->setCursor(Qt::ArrowCursor);
    cpuUtilizationRateLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    horizontalLayout_29->addLayout(horizontalLayout_3);
    horizontalLayout_24 = HBox("horizontalLayout_24", 2);
    label_3 = Named<QLabel>(widget, "label_3");
    m_labMemInfo = Named<QLabel>(widget, "m_labMemInfo");
    LoadPair(horizontalLayout_24, label_3, m_labMemInfo, 12);
    horizontalLayout_29->addLayout(horizontalLayout_24);
    horizontalLayout_27 = HBox("horizontalLayout_27", 2);
    uploadLabel = Named<QLabel>(widget, "uploadLabel");
    uploadRateLabel = Named<QLabel>(widget, "uploadRateLabel");
    // The last two pairs use 11-point values, the first two 12.
    LoadPair(horizontalLayout_27, uploadLabel, uploadRateLabel, 11);
    horizontalLayout_29->addLayout(horizontalLayout_27);
    horizontalLayout_28 = HBox("horizontalLayout_28", 2);
    downloadLabel = Named<QLabel>(widget, "downloadLabel");
    // This label, despite its name, is the value shown beside downloadLabel.
    m_labSpace = Named<QLabel>(widget, "m_labSpace");
    LoadPair(horizontalLayout_28, downloadLabel, m_labSpace, 11);
    horizontalLayout_29->addLayout(horizontalLayout_28);
    horizontalLayout_36->addLayout(horizontalLayout_29);
    horizontalLayout_36->addItem(Spacer(80, 20, QSizePolicy::Fixed, QSizePolicy::Minimum));
    horizontalLayout_39->addLayout(horizontalLayout_36);

    horizontalLayout_37 = HBox("horizontalLayout_37", 0);
    m_pbLoginEx = Named<QPushButton>(widget, "m_pbLoginEx");
    m_pbLoginEx->setMinimumSize(64, 32);
    // Right-aligned text in a row without spacing sits directly against the small button that
    // follows.
    m_pbLoginEx->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"新宋体\";border:none;text-align:right;"));
    horizontalLayout_37->addWidget(m_pbLoginEx);
    m_LoginButton = Named<QPushButton>(widget, "m_LoginButton");
    m_LoginButton->setFixedSize(14, 14);
    // #535353 is rgb(83, 83, 83), the bar's own colour, so only the icon stands out. A new bar
    // colour must be repeated here.
    m_LoginButton->setStyleSheet(QStringLiteral("background-color:#535353;border:none;"));
    m_LoginButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/channel/studio4603.png")));
    horizontalLayout_37->addWidget(m_LoginButton);
    horizontalLayout_39->addLayout(horizontalLayout_37);

    line_2 = SeparatorLine(widget, "line_2", QFrame::VLine);
    horizontalLayout_39->addWidget(line_2);

    horizontalLayout_38 = HBox("horizontalLayout_38", 6);
    setPushButton1 = WindowButton(widget, "setPushButton1", "studio8.png", "studio9.png", "studio7.png");
    hidePushButton = WindowButton(widget, "hidePushButton", "studio252.png", "studio222.png", "studio269.png");
    closePushButton = WindowButton(widget, "closePushButton", "studio210.png", "studio170.png", "studio183.png");
    horizontalLayout_38->addWidget(setPushButton1);
    horizontalLayout_38->addWidget(hidePushButton);
    horizontalLayout_38->addWidget(closePushButton);
    horizontalLayout_39->addLayout(horizontalLayout_38);

    // The bar goes in below whatever verticalLayout_21 already holds, so when this method is
    // called decides where the bar appears.
    verticalLayout_21->addWidget(widget);
}

} // namespace Ui
