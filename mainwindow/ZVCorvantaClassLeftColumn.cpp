// The left column of the main window's form: the programme and preview monitors with their
// level bars, the empty containers of the channel and picture-in-picture strips, and the output
// row with live, recording and delay controls.
#include "mainwindow/ZVCorvantaClass.h"

#include "mainwindow/FormKit.h"
#include "mainwindow/ZVCorvantaLooks.h"

#include <QComboBox>
#include <QFont>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSlider>

#include <climits>

namespace Ui {

using namespace FormKit;
namespace Looks = ZVCorvantaLooks;

namespace {

// Builds one vertical level bar, 5 pixels wide, for the side of a monitor picture. The range 0 to
// 99 gives 100 positions, and Qt bounds whatever is set later, so a level of 120 is held as 99.
// The two zero steps keep arrow keys and page steps from moving the value, because the slider
// serves as a read-out here. The colour goes into the style sheet, so each monitor can match its
// bars to its title bar.
QSlider* LevelBar(QWidget* parent, const char* name, const QString& colour)
{
    QSlider* slider = Named<QSlider>(parent, name);
    slider->setOrientation(Qt::Vertical);
    slider->setFixedWidth(5);
    slider->setRange(0, 99);
    slider->setSingleStep(0);
    slider->setPageStep(0);
    slider->setStyleSheet(Looks::LevelSlider(colour));
    return slider;
}

// Builds a 24 by 24 icon button for the title bar above the programme picture. The three image
// names are for the normal, hover and pressed looks, in that order, and swapping them still
// compiles. With checkable set the button latches and works as an on/off switch; without it the
// button only reports clicks.
QPushButton* BusButton(QWidget* parent, const char* name, const char* normal, const char* hover, const char* pressed,
                       bool checkable)
{
    QPushButton* button = Named<QPushButton>(parent, name);
    button->setFixedSize(24, 24);
    button->setStyleSheet(Looks::BusIcon24(QLatin1String(normal), QLatin1String(hover), QLatin1String(pressed)));
    button->setCheckable(checkable);
    return button;
}

// Makes the black surface for a video picture. The name is used twice, as the object name and as
// the id in the selector, so for m_pPGM the rule reads QWidget#m_pPGM. Because of the id, the
// black background is not inherited by child widgets placed on the surface later.
QWidget* Monitor(QWidget* parent, const char* name)
{
    QWidget* monitor = Named<QWidget>(parent, name);
    monitor->setStyleSheet(QStringLiteral("QWidget#%1{background-color: rgb(0, 0, 0);}").arg(QLatin1String(name)));
    return monitor;
}

// Sets no size, so the button is as large as its style sheet asks unless the caller wraps the call
// in Sized or calls setFixedSize itself.
QPushButton* Button(QWidget* parent, const char* name, const QString& style)
{
    QPushButton* button = Named<QPushButton>(parent, name);
    button->setStyleSheet(style);
    return button;
}

// Fixes the size and hands the same pointer back, so creation, styling and sizing fit in one
// assignment. The button must not be null.
QPushButton* Sized(QPushButton* button, int w, int h)
{
    button->setFixedSize(w, h);
    return button;
}

// The fixed width of 74 makes the captions of the three output rows equally wide, so the buttons
// after them start at the same x position whatever the caption text or language.
QLabel* RowCaption(QWidget* parent, const char* name)
{
    QLabel* label = Named<QLabel>(parent, name);
    label->setFixedWidth(74);
    label->setStyleSheet(Looks::Label(QStringLiteral("#cbcbcb"), 12, QStringLiteral("新宋体")));
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// Builds a read-only time display. Only the height is fixed, so the field can take the width left
// over in its row. With NoContextMenu a right click is passed on to the parent widget instead of
// opening a menu on the label.
QLabel* TimeField(QWidget* parent, const char* name)
{
    QLabel* label = Named<QLabel>(parent, name);
    label->setFixedHeight(30);
    label->setContextMenuPolicy(Qt::NoContextMenu);
    label->setStyleSheet(Looks::LabelField(true));
    return label;
}

// The delay read-outs: a caption that opens to the right and a value that closes it.
QLabel* DelayCaption(QWidget* parent, const char* name, bool roundLeft)
{
    QLabel* label = Named<QLabel>(parent, name);
    label->setFixedHeight(30);
    // Right alignment pushes the caption text against the value label that follows it, so both
    // read as one phrase.
    label->setAlignment(Qt::AlignRight | Qt::AlignTrailing | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";background-color:#3e3e3e;"
                                        "border:1px solid #434343;border-right:none;%1")
                             .arg(roundLeft ? QStringLiteral("border-top-left-radius:3px;border-bottom-left-radius:3px;")
                                            : QString()));
    return label;
}

// Mirror image of DelayCaption: this label has no left border and the caption has no right one, so
// the two look like a single field when they touch. The rounding text is appended as the last part
// of the style, and only the label at the right end of the strip asks for it.
QLabel* DelayValue(QWidget* parent, const char* name, bool roundRight)
{
    QLabel* label = Named<QLabel>(parent, name);
    label->setFixedHeight(30);
    label->setStyleSheet(QStringLiteral("color:#ff6420;font:12pt \"宋体\";background-color:#3e3e3e;"
                                        "border:1px solid #434343;border-left:none;%1")
                             .arg(roundRight ? QStringLiteral("border-top-right-radius:3px;"
                                                              "border-bottom-right-radius:3px;")
                                             : QString()));
    return label;
}

} // namespace

// Builds the upper part of the left column from the outside in: the panel with both monitors
// first, then the channel and picture-in-picture containers. centralWidget and verticalLayout_3
// must exist before the call, since the new widgets are attached to them. Everything is appended
// to verticalLayout_3, so the order of the addWidget calls is the order on screen from top to
// bottom.
void ZVCorvantaClass::SetupMonitors()
{
    widget_9 = Named<QWidget>(centralWidget, "widget_9");
    verticalLayout_2 = VBox("verticalLayout_2", 6, 0, 0, 0, 0, widget_9);
    horizontalLayout_6 = HBox("horizontalLayout_6", 2);

    // Programme.
    widget_2 = Named<QWidget>(widget_9, "widget_2");
    // Of these 400 pixels, 8 go to the top and bottom margins of verticalLayout_20 and 26 to the
    // title bar, which leaves at most 366 for the picture row and the stretches around it. The
    // preview panel has the same limit, so the two stay level.
    widget_2->setMaximumHeight(400);
    // The id in the selector has to equal the object name given to Named. If one is renamed alone,
    // the rule silently stops matching and the background is lost.
    widget_2->setStyleSheet(QStringLiteral("QWidget#widget_2{background-color: rgb(83, 83, 83);}"));
    verticalLayout_20 = VBox("verticalLayout_20", 6, 2, 4, 2, 4, widget_2);
    verticalLayout_19 = VBox("verticalLayout_19", 0);
    widget_22 = Named<QWidget>(widget_2, "widget_22");
    widget_22->setFixedHeight(26);
    widget_22->setStyleSheet(QStringLiteral("QWidget#widget_22{background-color: rgb(204, 50, 50);}"));
    // With no top or bottom margin the 24-pixel buttons fit the 26-pixel bar with 2 to spare. Six
    // buttons, six gaps of 6 and side margins of 6 and 4 take 144 + 36 + 10 = 190 pixels, and the
    // title label gets the rest of the width.
    horizontalLayout_2 = HBox("horizontalLayout_2", 6, 6, 0, 4, 0, widget_22);
    label_12 = Named<QLabel>(widget_22, "label_12");
    label_12->setStyleSheet(Looks::Label(QStringLiteral("#ffffff"), 12, QStringLiteral("宋体")));
    horizontalLayout_2->addWidget(label_12);
    m_pbSliderShow = BusButton(widget_22, "m_pbSliderShow", "studio212.png", "studio21.png", "studio33.png", true);
    // Works only because BusButton has already made the button checkable; Qt ignores setChecked on
    // other buttons. A slot connected after this point gets no toggled signal for the initial
    // state, so start-up code has to apply that state itself.
    m_pbSliderShow->setChecked(true);
    m_PGMAudioButton = BusButton(widget_22, "m_PGMAudioButton", "studio222.png", "studio22.png", "studio34.png", true);
    m_pbHDMI = BusButton(widget_22, "m_pbHDMI", "studio232.png", "studio23.png", "studio35.png", true);
    m_pbGraphicsCardShow =
        BusButton(widget_22, "m_pbGraphicsCardShow", "studio242.png", "studio24.png", "studio36.png", true);
    m_pbMultiShow = BusButton(widget_22, "m_pbMultiShow", "studio252.png", "studio25.png", "studio37.png", true);
    PGMSetPushButton = BusButton(widget_22, "PGMSetPushButton", "studio262.png", "studio26.png", "studio38.png", false);
    AddWidgets(horizontalLayout_2, {m_pbSliderShow, m_PGMAudioButton, m_pbHDMI, m_pbGraphicsCardShow, m_pbMultiShow,
                                    PGMSetPushButton});
    verticalLayout_19->addWidget(widget_22);
    // This stretch and the one after the picture row share the spare height, which keeps the
    // picture centred below its title bar when its height is less than the space available.
    verticalLayout_19->addItem(VStretch());
    horizontalLayout_5 = HBox("horizontalLayout_5", 0);
    PGMLeftVerticalSlider = LevelBar(widget_2, "PGMLeftVerticalSlider", QStringLiteral("rgb(204, 50, 50)"));
    m_pPGM = Monitor(widget_2, "m_pPGM");
    PGMRightVerticalSlider = LevelBar(widget_2, "PGMRightVerticalSlider", QStringLiteral("rgb(204, 50, 50)"));
    // The picture sits between its two bars without gaps. Around it the panel uses 2 + 5 + 5 + 2 =
    // 14 pixels of width, and the preview panel uses 13. A change to the bar width or to these
    // margins therefore changes the total width of the console.
    AddWidgets(horizontalLayout_5, {PGMLeftVerticalSlider, m_pPGM, PGMRightVerticalSlider});
    verticalLayout_19->addLayout(horizontalLayout_5);
    verticalLayout_19->addItem(VStretch());
    verticalLayout_20->addLayout(verticalLayout_19);
    horizontalLayout_6->addWidget(widget_2);

    // Preview.
    widget_3 = Named<QWidget>(widget_9, "widget_3");
    widget_3->setMaximumHeight(400);
    widget_3->setStyleSheet(QStringLiteral("QWidget#widget_3{background-color: rgb(83, 83, 83);}"));
    // A right margin of 1, not 2: with it the two monitors, the column gap and the 789-pixel
    // switcher column add up to 1920 pixels, so the console fits a full-HD screen.
    verticalLayout_29 = VBox("verticalLayout_29", 6, 2, 4, 1, 4, widget_3);
    verticalLayout_4 = VBox("verticalLayout_4", 0);
    widget_20 = Named<QWidget>(widget_3, "widget_20");
    widget_20->setFixedHeight(26);
    widget_20->setStyleSheet(QStringLiteral("QWidget#widget_20{background-color: rgb(80, 153, 30);}"));
    // The label fills the whole bar because this layout has no margins. Unlike the programme bar,
    // the preview bar holds a title only and no buttons.
    verticalLayout = VBox("verticalLayout", 6, 0, 0, 0, 0, widget_20);
    PVMLabel = Named<QLabel>(widget_20, "PVMLabel");
    PVMLabel->setFixedHeight(26);
    PVMLabel->setStyleSheet(Looks::Label(QStringLiteral("#ffffff"), 12, QStringLiteral("宋体")));
    verticalLayout->addWidget(PVMLabel);
    verticalLayout_4->addWidget(widget_20);
    verticalLayout_4->addItem(VStretch());
    horizontalLayout = HBox("horizontalLayout", 0);
    // The bars use #50991e, which is the same colour as the rgb(80, 153, 30) of the title bar
    // above. Change both together.
    PVMLeftVerticalSlider = LevelBar(widget_3, "PVMLeftVerticalSlider", QStringLiteral("#50991e"));
    m_pPVM = Monitor(widget_3, "m_pPVM");
    PVMRightVerticalSlider = LevelBar(widget_3, "PVMRightVerticalSlider", QStringLiteral("#50991e"));
    AddWidgets(horizontalLayout, {PVMLeftVerticalSlider, m_pPVM, PVMRightVerticalSlider});
    verticalLayout_4->addLayout(horizontalLayout);
    verticalLayout_4->addItem(VStretch());
    verticalLayout_29->addLayout(verticalLayout_4);
    horizontalLayout_6->addWidget(widget_3);

    verticalLayout_2->addLayout(horizontalLayout_6);
    verticalLayout_3->addWidget(widget_9);

    // Filled by the start-up code with the input and picture-in-picture strips.
    channelWidget = Named<QWidget>(centralWidget, "channelWidget");
    channelWidget->setMinimumHeight(200);
    channelWidget->setStyleSheet(QStringLiteral("/*background-color: rgb(83, 83, 83);*/"));
    verticalLayout_3->addWidget(channelWidget);
    PIPWidget = Named<QWidget>(centralWidget, "PIPWidget");
    // The height is fixed here while channelWidget only has a minimum, so extra height in the
    // column can go to the channel strip but not to this one.
    PIPWidget->setFixedHeight(200);
    verticalLayout_3->addWidget(PIPWidget);
}

// Adds the output row below what SetupMonitors placed, so it has to run after it: both append to
// verticalLayout_3. Two group boxes stand side by side in the row, live and recording on the left
// and delay on the right. Each is built line by line as a horizontal layout that is then added to
// the vertical layout of its box.
void ZVCorvantaClass::SetupOutputRow()
{
    widget_16 = Named<QWidget>(centralWidget, "widget_16");
    widget_16->setMinimumHeight(240);
    widget_16->setStyleSheet(QStringLiteral("QWidget#widget_16{background-color: rgb(83, 83, 83);}"));
    horizontalLayout_13 = HBox("horizontalLayout_13", 6, 11, 11, 11, 11, widget_16);

    displayOutputGroupBox = Named<QGroupBox>(widget_16, "displayOutputGroupBox");
    displayOutputGroupBox->setStyleSheet(Looks::GroupBox());
    verticalLayout_6 = VBox("verticalLayout_6", 6, 30, -1, 30, -1, displayOutputGroupBox);
    // Parent for the controls created from here on. It is pointed at the second group box further
    // down, so the place of a statement decides which box its control belongs to.
    QWidget* box = displayOutputGroupBox;

    horizontalLayout_8 = HBox("horizontalLayout_8", 0);
    label = RowCaption(box, "label");
    m_pStartLiveButton = Button(box, "m_pStartLiveButton",
                                Looks::Action72(QStringLiteral("studio69.png"), QStringLiteral("studio74.png")));
    // This equals the size that results from the style of m_pSafeChannelButton: 72 by 30 of
    // content plus a border of 1 pixel on each side gives 74 by 32.
    m_pStartLiveButton->setFixedSize(74, 32);
    QFont liveFont(QStringLiteral("宋体"), 9);
    liveFont.setBold(false);
    m_pStartLiveButton->setFont(liveFont);
    liveActivityMsgPushButton =
        Sized(Button(box, "liveActivityMsgPushButton", Looks::Info92(QStringLiteral("studio17107.png"))), 92, 30);
    m_pSettingLiveEncoderButton = Sized(Button(box, "m_pSettingLiveEncoderButton", Looks::Settings62()), 62, 30);
    selectLiveComboBox = Named<QComboBox>(box, "selectLiveComboBox");
    selectLiveComboBox->setFixedHeight(30);
    selectLiveComboBox->setMinimumWidth(138);
    selectLiveComboBox->setEditable(false);
    // Lifts the limit on rows in the drop-down, so a long list is not cut to Qt's default of 10
    // visible entries. The safety channel list below keeps a limit of 12.
    selectLiveComboBox->setMaxVisibleItems(INT_MAX);
    selectLiveComboBox->setStyleSheet(Looks::ComboField(true));
    // The row has no spacing, so the widths simply add up: 74 + 74 + 92 + 62 = 302 pixels before
    // the combo box, and 440 with its minimum of 138. The recording rows use the same order of
    // caption, start, message and settings controls, so that their columns line up with this one.
    AddWidgets(horizontalLayout_8, {label, m_pStartLiveButton, liveActivityMsgPushButton, m_pSettingLiveEncoderButton,
                                    selectLiveComboBox});
    verticalLayout_6->addLayout(horizontalLayout_8);

    horizontalLayout_15 = HBox("horizontalLayout_15", 0);
    label_2 = RowCaption(box, "label_2");
    m_pStartRecordingPushButton = Button(box, "m_pStartRecordingPushButton",
                                         Looks::Action72(QStringLiteral("studio69.png"), QStringLiteral("studio73.png")));
    m_recordingMsgPushButton =
        Sized(Button(box, "m_recordingMsgPushButton", Looks::Info92(QStringLiteral("studio17107.png"))), 92, 30);
    m_pSettingRecordingButton = Sized(Button(box, "m_pSettingRecordingButton", Looks::Settings62()), 62, 30);
    m_recordingTimeLabel = TimeField(box, "m_recordingTimeLabel");
    AddWidgets(horizontalLayout_15, {label_2, m_pStartRecordingPushButton, m_recordingMsgPushButton,
                                     m_pSettingRecordingButton, m_recordingTimeLabel});
    verticalLayout_6->addLayout(horizontalLayout_15);

    horizontalLayout_41 = HBox("horizontalLayout_41", 0);
    label_4 = RowCaption(box, "label_4");
    m_pStartAudioRecordingPushButton =
        Button(box, "m_pStartAudioRecordingPushButton",
               Looks::Action72(QStringLiteral("studio69.png"), QStringLiteral("studio73.png")));
    m_selectAudioRecordPushButton = Sized(Button(box, "m_selectAudioRecordPushButton", Looks::Info92(QString())), 92, 30);
    m_pSettingAudioRecordingButton = Sized(Button(box, "m_pSettingAudioRecordingButton", Looks::Settings62()), 62, 30);
    m_audiorecordingTimeLabel = TimeField(box, "m_audiorecordingTimeLabel");
    AddWidgets(horizontalLayout_41, {label_4, m_pStartAudioRecordingPushButton, m_selectAudioRecordPushButton,
                                     m_pSettingAudioRecordingButton, m_audiorecordingTimeLabel});
    verticalLayout_6->addLayout(horizontalLayout_41);
    horizontalLayout_13->addWidget(displayOutputGroupBox);

    // The Maximum policy makes 100 pixels the upper limit of the gap between the boxes. It can
    // shrink when the window gets narrow, but extra width goes to the boxes instead.
    horizontalLayout_13->addItem(Spacer(100, 20, QSizePolicy::Maximum, QSizePolicy::Minimum));

    delayOutputGroupBox = Named<QGroupBox>(widget_16, "delayOutputGroupBox");
    delayOutputGroupBox->setStyleSheet(Looks::GroupBox());
    verticalLayout_7 = VBox("verticalLayout_7", 6, 30, -1, 20, -1, delayOutputGroupBox);
    // From here on, new controls are children of the delay box.
    box = delayOutputGroupBox;

    // Joins two caption and value pairs into one strip. All three layouts have a spacing of 0, as
    // a gap would show where the labels leave out a border. Only the outer ends are rounded:
    // label_5 on the left and delayTimeLabel on the right. Between the pairs the right border of
    // delayTypeLabel meets the left border of label_6, which gives a divider 2 pixels wide.
    horizontalLayout_32 = HBox("horizontalLayout_32", 0);
    horizontalLayout_12 = HBox("horizontalLayout_12", 0);
    label_5 = DelayCaption(box, "label_5", true);
    delayTypeLabel = DelayValue(box, "delayTypeLabel", false);
    AddWidgets(horizontalLayout_12, {label_5, delayTypeLabel});
    horizontalLayout_32->addLayout(horizontalLayout_12);
    horizontalLayout_31 = HBox("horizontalLayout_31", 0);
    label_6 = DelayCaption(box, "label_6", false);
    delayTimeLabel = DelayValue(box, "delayTimeLabel", true);
    AddWidgets(horizontalLayout_31, {label_6, delayTimeLabel});
    horizontalLayout_32->addLayout(horizontalLayout_31);
    verticalLayout_7->addLayout(horizontalLayout_32);

    horizontalLayout_9 = HBox("horizontalLayout_9", 6);
    saftyChannelLabel = Named<QLabel>(box, "saftyChannelLabel");
    saftyChannelLabel->setStyleSheet(Looks::Label(QStringLiteral("#cbcbcb"), 12, QStringLiteral("新宋体")));
    horizontalLayout_9->addWidget(saftyChannelLabel);
    saftyChannelComboBox = Named<QComboBox>(box, "saftyChannelComboBox");
    saftyChannelComboBox->setFixedHeight(30);
    saftyChannelComboBox->setMinimumWidth(102);
    saftyChannelComboBox->setEditable(false);
    saftyChannelComboBox->setMaxVisibleItems(12);
    saftyChannelComboBox->setStyleSheet(Looks::ComboField(false));
    horizontalLayout_9->addWidget(saftyChannelComboBox);
    // Takes the free width, so the dialog button stays at the right edge of the box. The last row
    // does the same with its settings button.
    horizontalLayout_9->addItem(HStretch(100, 20));
    outputDelayDlgOpenPushButton =
        Sized(Button(box, "outputDelayDlgOpenPushButton", Looks::Dialog62(QStringLiteral("studio471.png"))), 62, 30);
    horizontalLayout_9->addWidget(outputDelayDlgOpenPushButton);
    verticalLayout_7->addLayout(horizontalLayout_9);

    horizontalLayout_11 = HBox("horizontalLayout_11", 6);
    m_pDelayButton = Button(box, "m_pDelayButton",
                            Looks::Action72(QStringLiteral("studio69.png"), QStringLiteral("studio73.png")));
    m_pDelayButton->setCheckable(true);
    // The style is written out here because the disabled state needs its own image. Equal minimum
    // and maximum sizes fix the button at 72 by 30 without the border. The two images are filled
    // in by one arg call, so text from the first cannot be mistaken for a placeholder.
    m_pSafeChannelButton = Button(
        box, "m_pSafeChannelButton",
        QStringLiteral("QPushButton{min-width:72px;max-width:72px;min-height:30px;max-height:30px;"
                       "background-image:%1;background-position:center;background-repeat:no-repeat;"
                       "background-color:rgb(103,103,103);border:1px solid #434343;border-radius:3px;}"
                       "QPushButton:disabled{background-image:%2;background-color:#676767;}")
            .arg(Looks::Image(QStringLiteral("studio78.png")), Looks::Image(QStringLiteral("sudio_enable3.png"))));
    m_pSafeChannelButton->setIconSize(QSize(30, 30));
    m_pSafeChannelButton->setCheckable(true);
    // Starts greyed out with the %2 image, as does the stop button below. Both stay that way until
    // other code enables them.
    m_pSafeChannelButton->setEnabled(false);
    // The placeholder %1 occurs twice, and arg replaces both, so the normal and the checked look
    // share one image. The disabled rule stands last on purpose: when several rules of equal
    // weight match, Qt applies the later one.
    m_bStopDelayButton = Button(
        box, "m_bStopDelayButton",
        QStringLiteral("QPushButton{min-width:72px;max-width:72px;min-height:30px;max-height:30px;"
                       "background-image:%1;background-position:center;background-repeat:no-repeat;"
                       "background-color:rgb(103,103,103);border:1px solid rgb(67,67,67);border-radius:3px;}"
                       "QPushButton:hover{background-color:rgb(115,115,115);}"
                       "QPushButton:checked{image:%1;}"
                       "QPushButton:disabled{background-image:%2;background-color:#676767;}")
            .arg(Looks::Image(QStringLiteral("studio86.png")), Looks::Image(QStringLiteral("studio_enable4.png"))));
    m_bStopDelayButton->setCheckable(true);
    m_bStopDelayButton->setEnabled(false);
    AddWidgets(horizontalLayout_11, {m_pDelayButton, m_pSafeChannelButton, m_bStopDelayButton});
    horizontalLayout_11->addItem(HStretch(100, 20));
    outputDelaySetPushButton =
        Sized(Button(box, "outputDelaySetPushButton", Looks::Dialog62(QStringLiteral("studio83.png"))), 62, 30);
    horizontalLayout_11->addWidget(outputDelaySetPushButton);
    verticalLayout_7->addLayout(horizontalLayout_11);
    horizontalLayout_13->addWidget(delayOutputGroupBox);

    // Added only when the row is complete. widget_16 becomes the next item at the bottom of the
    // left column.
    verticalLayout_3->addWidget(widget_16);
}

} // namespace Ui
