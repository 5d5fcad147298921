/*
 * Builds an encoder settings form in code and offers a pop-up menu that fills in the picture size.
 * The constructor runs BuildForm, which makes the text fields and choice boxes through the small
 * factory functions at the top and keeps their pointers in public members, then connects the size
 * button. On a click, resolutionRatioSlot shows ResolutionEntries as a menu, takes the chosen text
 * apart with SplitResolution and writes the two halves into the width and height fields. Nothing
 * here checks or stores the values.
 */
#include "shell/ZVCodingParameterSetDlg.h"

#include "shell/ZvDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The style strings hold a Chinese font name in UTF-8, so they are converted with fromUtf8; a
// Latin-1 conversion would garble the name.
const char kLabelStyle[] = "color:#cbcbcb;font:12pt \"宋体\";";
const char kEditStyle[] = "color:#cbcbcb;font:12pt \"宋体\";background-color:#1e1e1e;border:1px solid #4d4d4d;";
const char kMenuStyle[] =
    "QMenu{color:black;font:11pt \"宋体\";border:1px solid transparent;}"
    "QMenu::item{height:25px;padding:0px 40px 0px 30px;}"
    "QMenu::item:selected{background-color:#ff6420;color:white;}"
    "QMenu::separator{height:1px;background:lightgray;margin:5px 0px 5px 0px;}";

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QString::fromUtf8(kLabelStyle));
    return label;
}

QLineEdit* Edit(QWidget* parent, const char* name, const QString& text)
{
    auto* edit = new QLineEdit(text, parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedHeight(30);
    edit->setStyleSheet(QString::fromUtf8(kEditStyle));
    return edit;
}

QComboBox* Choice(QWidget* parent, const char* name, const QStringList& entries)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(QLatin1String(name));
    // The entries are suggestions: the box is editable, so whoever reads the form can meet text
    // that isn't in the list.
    box->setEditable(true);
    // Filling an empty box selects its first entry, so the form opens with 100 kbps, 1 fps, 0.5
    // seconds, baseline, 8000 Hz and 48 kbps.
    box->addItems(entries);
    box->setFixedHeight(30);
    box->setMinimumWidth(110);
    // With a QListView set explicitly, the item height in the style sheet takes effect; the
    // default pop-up can ignore it.
    box->setView(new QListView); // the box takes ownership of its view
    box->setStyleSheet(QStringLiteral("QComboBox{color:#cbcbcb;font:12pt \"宋体\";background-color:#1e1e1e;"
                                      "border:1px solid #4d4d4d;}"
                                      "QComboBox QAbstractItemView::item{min-height:30px;}"
                                      "QComboBox QAbstractItemView::item:selected{background-color:#ff6420;}"));
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, bool confirm)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(72, 30);
    // Push buttons in a QDialog are auto-default unless told otherwise; switching that off keeps
    // Return in a field from pressing this button.
    button->setAutoDefault(false);
    button->setStyleSheet(confirm ? QStringLiteral("QPushButton{color:white;font:12pt \"宋体\";border-radius:3px;"
                                                   "background-color:rgb(255,100,32);}")
                                  : QStringLiteral("QPushButton{color:#cbcbcb;font:12pt \"宋体\";border-radius:3px;"
                                                   "background-color:#535353;}"
                                                   "QPushButton:hover{background-color:rgb(255,100,32);}"));
    return button;
}

// Turns literals into a string list, for names such as "main" as well as for numbers. The
// conversion is Latin-1, so entries with other characters would come out garbled.
QStringList Numbers(std::initializer_list<const char*> values)
{
    QStringList list;
    for (const char* v : values)
        list << QLatin1String(v);
    return list;
}

} // namespace

const QStringList& ZVCodingParameterSetDlg::ResolutionEntries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. An entry needs the form "width x height (note)", because SplitResolution relies on
    // the "x" and the "(".
    static const QStringList entries = Numbers({
        "160 x 120 (4:3)", "160 x 144 (10:9)", "320 x 180 (16:9)", "320 x 240 (4:3)", "320 x 288 (10:9)",
        "352 x 240 (22:15)", "352 x 288 (11:9)", "640 x 360 (16:9)", "640 x 384 (5:3)", "640 x 400 (8:5)",
        "640 x 480 (4:3)", "720 x 240 (3:1)", "720 x 288 (5:2)", "720 x 480 (3:2)", "720 x 576 (5:4)",
        "768 x 480 (8:5)", "768 x 576 (4:3)", "800 x 600 (4:3)", "864 x 486 (16:9)", "960 x 540 (16:9)",
        "1024 x 576 (16:9)", "1024 x 600 (128:75)", "1024 x 768 (4:3)", "1064 x 600 (133:75)",
        "1152 x 864 (4:3)", "1280 x 720 (16:9)", "1280 x 768 (5:3)", "1280 x 800 (8:5)", "1280 x 960 (4:3)",
        "1280 x 1024 (5:4)", "1360 x 768 (85:48)", "1400 x 1050 (4:3)", "1440 x 900 (8:5)",
        "1440 x 1080 (4:3)", "1680 x 1050 (8:5)", "1920 x 1080 (16:9)", "640 x 1136 (iPhone5)",
        "750 x 1334 (iPhone6)", "1242 x 2208 (iPhone6p)"});
    return entries;
}

void ZVCodingParameterSetDlg::SplitResolution(const QString& entry, QString& width, QString& height)
{
    // For "1280 x 720 (16:9)" the cut at the bracket leaves "1280 x 720 ", the split gives "1280 "
    // and " 720 ", and trimming yields 1280 and 720. An entry without an "x" gives an empty
    // height, since value() returns an empty string past the end of the list instead of failing.
    const QStringList parts = entry.section(QLatin1Char('('), 0, 0).split(QLatin1Char('x'));
    width = parts.value(0).trimmed();
    height = parts.value(1).trimmed();
}

ZVCodingParameterSetDlg::ZVCodingParameterSetDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    // The form comes first: the button connected next doesn't exist until BuildForm has made it.
    BuildForm();
    connect(resolutionRatioPushButton, &QPushButton::clicked, this, &ZVCodingParameterSetDlg::resolutionRatioSlot);
}

void ZVCodingParameterSetDlg::resolutionRatioSlot()
{
    // The menu lives on the stack and owns its actions, so the chosen text must be read before
    // this slot returns. exec() blocks until the menu is gone and returns null when it is
    // dismissed, which leaves both fields as they were.
    QMenu menu;
    menu.setStyleSheet(QString::fromUtf8(kMenuStyle));
    for (const QString& entry : ResolutionEntries())
        menu.addAction(entry);
    const QAction* chosen = menu.exec(mapToParent(resolutionRatioPushButton->pos()));
    if (!chosen)
        return;
    QString width, height;
    SplitResolution(chosen->text(), width, height);
    widthLineEdit->setText(width);
    heightLineEdit->setText(height);
}

void ZVCodingParameterSetDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVCodingParameterSetDlg"));
    setWindowTitle(QStringLiteral("ZVCodingParameterSetDlg"));
    resize(482, 501);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "QWidget#ZVCodingParameterSetDlg{background-color:#636363;border:2px solid #4d4d4d;}"
        "QGroupBox{color:#cbcbcb;font:12pt \"宋体\";border:1px solid #4d4d4d;margin-top:14px;padding-top:8px;}"
        "QGroupBox::title{subcontrol-origin:margin;left:10px;padding:0px 4px;}"
        "QCheckBox{color:#cbcbcb;font:12pt \"宋体\";}"));

    // The outer layout has no margins so that the title strip spans the full width; the body
    // layout brings its own.
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("codingParameterSetDlgChildWidget"), 31, QStringLiteral("label"),
        QStringLiteral("编码参数设置"), QStringLiteral("codingParameterSetDlgClosePushButton"));
    codingParameterSetDlgClosePushButton = title.close;
    outer->addWidget(title.strip);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 14, 20, 16);
    body->setSpacing(10);
    outer->addLayout(body);

    // The widgets get their parent explicitly, so they can go into a layout that isn't attached to
    // the dialog yet. The assignments inside the calls store the pointers in the members.
    auto* encoder = new QGridLayout;
    encoder->addWidget(Label(this, "label_2", QStringLiteral("编码器名称:")), 0, 0);
    encoder->addWidget(lineEdit = Edit(this, "lineEdit", QString()), 0, 1);
    encoder->addWidget(Label(this, "label_3", QStringLiteral("编码器类型：")), 1, 0);
    encoder->addWidget(lineEdit_2 = Edit(this, "lineEdit_2", QString()), 1, 1);
    body->addLayout(encoder);

    auto* video = new QGroupBox(QStringLiteral("视频编码参数"), this);
    video->setObjectName(QStringLiteral("groupBox"));
    auto* grid = new QGridLayout(video);
    grid->addWidget(Label(video, "label_4", QStringLiteral("分辨率：")), 0, 0);
    auto* size = new QHBoxLayout;
    size->addWidget(widthLineEdit = Edit(video, "widthLineEdit", QStringLiteral("1280")));
    size->addWidget(Label(video, "label_5", QStringLiteral("X")));
    size->addWidget(heightLineEdit = Edit(video, "heightLineEdit", QStringLiteral("720")));
    resolutionRatioPushButton = new QPushButton(video);
    resolutionRatioPushButton->setObjectName(QStringLiteral("resolutionRatioPushButton"));
    resolutionRatioPushButton->setFixedSize(30, 30);
    resolutionRatioPushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/channel/studio4603.png")));
    resolutionRatioPushButton->setIconSize(QSize(32, 32));
    resolutionRatioPushButton->setStyleSheet(QStringLiteral("QPushButton{border:none;background:transparent;}"));
    size->addWidget(resolutionRatioPushButton);
    // The size row spans columns 1 to 3, while the rate and interval rows below use column 1 for
    // the box and column 2 for the unit.
    grid->addLayout(size, 0, 1, 1, 3);

    grid->addWidget(Label(video, "label_6", QStringLiteral("码率:")), 1, 0);
    grid->addWidget(vedioCodingRatioComboBox = Choice(video, "vedioCodingRatioComboBox",
        Numbers({"100", "150", "200", "250", "300", "350", "400", "450", "500", "600", "700", "800", "900", "1000",
                 "1100", "1200", "1300", "1400", "1500", "2000", "3000", "4000", "5000", "6000"})), 1, 1);
    grid->addWidget(Label(video, "label_7", QStringLiteral("kbps")), 1, 2);
    grid->addWidget(Label(video, "label_8", QStringLiteral("帧率：")), 2, 0);
    grid->addWidget(frameRatioComboBox = Choice(video, "frameRatioComboBox",
        Numbers({"1", "4", "5", "6", "8", "10", "12", "14", "15", "20", "24", "25", "30", "40", "50", "60"})), 2, 1);
    grid->addWidget(Label(video, "label_9", QStringLiteral("fps")), 2, 2);
    grid->addWidget(Label(video, "label_10", QStringLiteral("关键帧间隔：")), 3, 0);
    grid->addWidget(frameIntervalComboBox = Choice(video, "frameIntervalComboBox",
        Numbers({"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"})), 3, 1);
    grid->addWidget(Label(video, "label_11", QStringLiteral("秒")), 3, 2);
    grid->addWidget(Label(video, "label_12", QStringLiteral("编码档次：")), 4, 0);
    grid->addWidget(codingLevelComboBox = Choice(video, "codingLevelComboBox",
        Numbers({"baseline", "main", "high"})), 4, 1);
    zeroDelayCodingCheckBox = new QCheckBox(QStringLiteral("零延时编码"), video);
    zeroDelayCodingCheckBox->setObjectName(QStringLiteral("zeroDelayCodingCheckBox"));
    grid->addWidget(zeroDelayCodingCheckBox, 4, 2, 1, 2);
    // Column 3 takes the spare width, so the choice boxes and units stay together at the left.
    grid->setColumnStretch(3, 1);
    body->addWidget(video);

    auto* audioBox = new QGroupBox(QStringLiteral("音频编码参数"), this);
    audioBox->setObjectName(QStringLiteral("groupBox_2"));
    auto* audio = new QHBoxLayout(audioBox);
    audio->addWidget(Label(audioBox, "label_13", QStringLiteral("采样率:")));
    audio->addWidget(audioSampleComboBox = Choice(audioBox, "audioSampleComboBox",
        Numbers({"8000", "16000", "32000", "44100", "48000"})));
    audio->addWidget(Label(audioBox, "label_14", QStringLiteral("hz")));
    audio->addWidget(Label(audioBox, "label_15", QStringLiteral("码率：")));
    audio->addWidget(audioCodingRatioComboBox = Choice(audioBox, "audioCodingRatioComboBox",
        Numbers({"48", "64", "80", "96", "112", "128", "160", "192", "256", "320"})));
    audio->addWidget(Label(audioBox, "label_16", QStringLiteral("kbps")));
    body->addWidget(audioBox);
    body->addStretch(1);

    auto* buttons = new QHBoxLayout;
    // Equal stretches on both sides centre the two buttons.
    buttons->addStretch(1);
    buttons->addWidget(codingParameterSetDlgConfirmPushButton =
                           Button(this, "codingParameterSetDlgConfirmPushButton", QStringLiteral("保存"), true));
    buttons->addSpacing(20);
    buttons->addWidget(codingParameterSetDlgCancelPushButton =
                           Button(this, "codingParameterSetDlgCancelPushButton", QStringLiteral("取消"), false));
    buttons->addStretch(1);
    body->addLayout(buttons);
    // Cancel resets no field: what was typed stays in the widgets for as long as the form lives.
    connect(codingParameterSetDlgCancelPushButton, &QPushButton::clicked, this, &QDialog::close);
    // Looks for slots named after the pattern on_object_signal, so it must run once the children
    // exist and have their names. The class declares no such slot; resolutionRatioSlot is outside
    // the pattern and needs its own connect.
    QMetaObject::connectSlotsByName(this);
}
