/*
 * Builds the form for one encoder setting and turns its fields into a ZvEncoderSetting when the
 * operator saves. Both constructors lay the form out with BuildForm, connect the buttons and load
 * the lists with FillPresets; they differ in where the starting values come from. Saving runs
 * SaveSetting, which checks the fields from top to bottom, collects the numbers in m_video and
 * m_audio and copies them to m_setting at the end. The dialog is accepted after a result of 0, so
 * a caller should read m_setting after acceptance.
 */
#include "dialog/mp4_config/Mp4ConfigDialog.h"

#include "config/ZvMainConfiguration.h"
#include "core/ZvLogging.h"
#include "dialog/mp4_config/ZvEncoderChoices.h"
#include "dialog/mp4_config/ZvRecordingSetup.h"
#include "platform/ZvClock.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// The style strings hold a font name in Chinese characters, so they are decoded with fromUtf8;
// read as Latin-1 the name would be garbled and the font not found.
const char kLabelStyle[] = "color:#cbcbcb;font:12pt \"宋体\";background:transparent;";
const char kEditStyle[] = "color:white;font:12pt \"宋体\";background-color:#3a3a3a;border:1px solid #4d4d4d;";
const char kGroupStyle[] = "QGroupBox{color:#cbcbcb;font:12pt \"宋体\";border:1px solid #4d4d4d;margin-top:10px;}"
                           "QGroupBox::title{subcontrol-origin:margin;left:10px;padding:0px 3px;}";
const char kMenuStyle[] = "QMenu{color:black;font:11pt \"宋体\";}"
                          "QMenu::item{height:25px;padding:0px 40px 0px 30px;}"
                          "QMenu::item:selected{color:white;background-color:#ff6420;}";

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
    // Turns off the right-click edit menu; the keyboard shortcuts for copy and paste keep working.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setStyleSheet(QString::fromUtf8(kEditStyle));
    return edit;
}

// Integer value of trimmed text in base 10; 0 for text that is no number.
int Number(const QString& text)
{
    return text.trimmed().toInt();
}

} // namespace

Mp4ConfigDialog::Mp4ConfigDialog(QWidget* parent) : ZVBaseDlg(parent)
{
    // BuildForm has to run first: the widget pointers are null until it has created the widgets,
    // and the connects below use them.
    BuildForm();
    connect(m_pstTypicalResolutions, &QPushButton::clicked, this, &Mp4ConfigDialog::onClickTypicalResolutionsButton);
    connect(m_pstSaveButton, &QPushButton::clicked, this, &Mp4ConfigDialog::onClickSaveButton);

    // The encoder table page keeps the registry's list index -> type map; the list follows it.
    if (ZvMainConfiguration* registry = main_configuration()) {
        const int count = registry->m_encoderTypeByChoice.size();
        // An entry is added per index, even for a code TypeName does not know, which gives an
        // empty text. That keeps the list position equal to the registry index SaveSetting looks
        // up again. An index without a value counts as type 0, "CPU(x264)".
        for (int i = 0; i < count; ++i)
            m_pEncoderTypeCombox->addItem(ZvEncoderChoices::TypeName(registry->m_encoderTypeByChoice.value(i, 0)));
    }
    // Without a registry the list is empty and this selects nothing; SaveSetting then falls back
    // to type 0.
    m_pEncoderTypeCombox->setCurrentIndex(0);
    FillPresets();
    m_leEncoderName->setEnabled(true);
    m_setting.codername = QString::number(platform::timeGetTime());
    // The names are copied once, so a setting added to the project while the dialog is open is not
    // noticed unless SetTakenNames is called.
    for (const ZvEncoderSetting& s : ZvRecordingSetup::ProjectSettings())
        m_takenNames << s.showname;
}

// Replaces the list instead of adding to it: names gathered from the project by the constructor
// are refused afterwards only if the new list holds them too.
void Mp4ConfigDialog::SetTakenNames(const QStringList& names)
{
    m_takenNames = names;
}

Mp4ConfigDialog::Mp4ConfigDialog(QWidget* parent, int index) : ZVBaseDlg(parent)
{
    BuildForm();
    connect(m_pstTypicalResolutions, &QPushButton::clicked, this, &Mp4ConfigDialog::onClickTypicalResolutionsButton);
    connect(m_pstSaveButton, &QPushButton::clicked, this, &Mp4ConfigDialog::onClickSaveButton);
    // The entries must be in the boxes before the stored values are selected, because select below
    // searches them by text.
    FillPresets();

    const QList<ZvEncoderSetting> settings = ZvRecordingSetup::ProjectSettings();
    if (index >= 0 && index < settings.size()) {
        const ZvEncoderSetting& s = settings.at(index);
        // The internal name is carried over, so the result still refers to the same setting; a
        // clock value is taken for new settings only.
        m_setting.codername = s.codername;
        m_leEncoderName->setText(s.showname);
        m_leEncoderName->setEnabled(true);
        m_pstVideoWidth->setText(QString::number(s.videoParam.Width));
        m_pstVideoHeight->setText(QString::number(s.videoParam.Height));
        m_pstZeroLatencyCheckBox->setChecked(s.videoParam.ZeroLatency);
        // By text: a value that matches no entry leaves the preset selected.
        auto select = [](QComboBox* box, const QString& text) {
            const int i = box->findText(text);
            if (i >= 0)
                box->setCurrentIndex(i);
        };
        select(m_pstComboH264Profile, QString::fromStdString(s.videoParam.H264Profile));
        select(m_pstComboKeyFrameInterval, QString::number(unsigned(s.videoParam.KeyFrameInterval) / 1000));
        select(m_pstComboBoxAudioBitrate, QString::number(unsigned(s.audioParam.Bitrate) / 1000));
        // Stored rates are in bit/s and the list is in kbps: 2000000 / 1000 gives "2000", which is
        // an entry, while 1550000 gives "1550", which is not, so the box stays on its preset
        // "900".
        select(m_pstComboBoxVideoBitrate, QString::number(unsigned(s.videoParam.BitRate) / 1000));
        select(m_pstComboBoxAudioSampleRate, QString::number(s.audioParam.SampleRate));
        select(m_pstComboFrameRate, QString::number(s.videoParam.Fps));
    }
    show();
}

Mp4ConfigDialog::~Mp4ConfigDialog()
{
    ZVLOG_WARNING("called");
}

// Makes a fixed-size box whose text cannot be typed. BuildForm passes no entries and -1, so the
// box has no selection until FillPresets has run.
QComboBox* Mp4ConfigDialog::Combo(const char* name, const QStringList& entries, int selected)
{
    auto* box = new QComboBox(this);
    box->setObjectName(QLatin1String(name));
    box->setEditable(false);
    box->setFixedHeight(30);
    box->setFixedWidth(130);
    box->addItems(entries);
    // An empty list gives 10 rows here; FillPresets later sets the length of the real list.
    box->setMaxVisibleItems(qMax(10, entries.size()));
    box->setCurrentIndex(selected);
    ZvEncoderChoices::StyleCombo(box, this, QStringLiteral("#3a3a3a"));
    return box;
}

// Creates the widgets and layouts without preset entries or type names, which the constructors
// add. Widgets start with the dialog as parent, and Qt reparents those placed in a group box's
// layout to that box.
void Mp4ConfigDialog::BuildForm()
{
    // The style sheet below selects the dialog by this object name, so the two must change
    // together. The selector also keeps the border and background off the child widgets.
    setObjectName(QStringLiteral("Mp4ConfigDialog"));
    setWindowTitle(QStringLiteral("Mp4ConfigDialog"));
    setWindowModality(Qt::WindowModal);
    resize(482, 501);
    // Minimum and maximum height are both 501, so the height is fixed, while the width can vary
    // between 472 and 482.
    setMinimumSize(472, 501);
    setMaximumSize(482, 501);
    setStyleSheet(QStringLiteral("QDialog#Mp4ConfigDialog{background-color:#636363;border:2px solid #4d4d4d;}"));

    auto* top = new QVBoxLayout(this);
    // The 2 px margin keeps the content off the 2 px border drawn by the style sheet.
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(10);
    const ZvDialogParts::TitleStrip title =
        ZvDialogParts::MakeTitleStrip(this, QStringLiteral("Mp4ConfigDlgChildWidget"), 30, QStringLiteral("label_16"),
                                      QStringLiteral("编码器参数设置"), QStringLiteral("Mp4ConfigDialogClosePushButton"));
    title.layout->setContentsMargins(14, 0, 14, 0);
    Mp4ConfigDlgChildWidget = title.strip;
    label_16 = title.title;
    Mp4ConfigDialogClosePushButton = title.close;
    top->addWidget(title.strip);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 0, 20, 10);
    body->setSpacing(10);
    auto* head = new QGridLayout;
    m_leEncoderName = Edit(this, "m_leEncoderName", QString());
    // Off until there is something to name: the new-setting constructor turns it on at once, the
    // other one only for an index inside the project's list.
    m_leEncoderName->setEnabled(false);
    // Not made with Combo, which would fix the width at 130 px; this box is free to fill its grid
    // column.
    m_pEncoderTypeCombox = new QComboBox(this);
    m_pEncoderTypeCombox->setObjectName(QStringLiteral("m_pEncoderTypeCombox"));
    m_pEncoderTypeCombox->setFixedHeight(30);
    ZvEncoderChoices::StyleCombo(m_pEncoderTypeCombox, this, QStringLiteral("#3a3a3a"));
    head->addWidget(Label(this, "label_13", QStringLiteral("编码器名称：")), 0, 0);
    head->addWidget(m_leEncoderName, 0, 1);
    head->addWidget(Label(this, "label_14", QStringLiteral("编码器类型：")), 1, 0);
    head->addWidget(m_pEncoderTypeCombox, 1, 1);
    body->addLayout(head);

    groupBox = new QGroupBox(QStringLiteral("视频编码参数"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setStyleSheet(QString::fromUtf8(kGroupStyle));
    auto* video = new QGridLayout(groupBox);
    video->setContentsMargins(14, 18, 14, 10);
    video->setColumnMinimumWidth(0, 120);
    video->setColumnStretch(3, 1);  // spare width goes to the right, so both groups line up
    m_pstVideoWidth = Edit(this, "m_pstVideoWidth", QStringLiteral("1280"));
    m_pstVideoHeight = Edit(this, "m_pstVideoHeight", QStringLiteral("720"));
    // The validator limits typing but is not the real bound: 9000 can be entered here and is
    // refused later by SaveSetting, because kMaxSide is 8192.
    m_pstVideoWidth->setValidator(new QIntValidator(1, 1000000, m_pstVideoWidth));
    m_pstVideoHeight->setValidator(new QIntValidator(1, 1000000, m_pstVideoHeight));
    m_pstTypicalResolutions = new QPushButton(this);
    m_pstTypicalResolutions->setObjectName(QStringLiteral("m_pstTypicalResolutions"));
    m_pstTypicalResolutions->setFixedSize(30, 30);
    // A push button in a dialog is auto-default unless told otherwise, so Enter in a text field
    // could open the size menu instead of saving.
    m_pstTypicalResolutions->setAutoDefault(false);
    m_pstTypicalResolutions->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-color:#676767;"
        "image:url(:/ZVCorvanta/Resources/channel/studio4603.png);}"));
    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(m_pstVideoWidth);
    sizeRow->addWidget(Label(this, "label_2", QStringLiteral("×")));
    sizeRow->addWidget(m_pstVideoHeight);
    sizeRow->addWidget(m_pstTypicalResolutions);
    video->addWidget(Label(this, "label", QStringLiteral("分辨率：")), 0, 0);
    // Spans columns 1 to 3, so the two fields and the button are not squeezed into the column of
    // the 130 px boxes below.
    video->addLayout(sizeRow, 0, 1, 1, 3);
    m_pstComboBoxVideoBitrate = Combo("m_pstComboBoxVideoBitrate", {}, -1);
    m_pstComboFrameRate = Combo("m_pstComboFrameRate", {}, -1);
    m_pstComboKeyFrameInterval = Combo("m_pstComboKeyFrameInterval", {}, -1);
    m_pstComboH264Profile = Combo("m_pstComboH264Profile", {}, -1);
    m_pstZeroLatencyCheckBox = new QCheckBox(QStringLiteral("零延时编码"), this);
    m_pstZeroLatencyCheckBox->setObjectName(QStringLiteral("m_pstZeroLatencyCheckBox"));
    m_pstZeroLatencyCheckBox->setStyleSheet(QStringLiteral(
        "QCheckBox{color:#cbcbcb;font:12pt \"宋体\";}"
        "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio180.png);}"
        "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio182.png);}"));
    video->addWidget(Label(this, "label_3", QStringLiteral("码率：")), 1, 0);
    video->addWidget(m_pstComboBoxVideoBitrate, 1, 1);
    video->addWidget(Label(this, "label_4", QStringLiteral("kbps")), 1, 2);
    video->addWidget(Label(this, "label_6", QStringLiteral("帧率：")), 2, 0);
    video->addWidget(m_pstComboFrameRate, 2, 1);
    video->addWidget(Label(this, "label_5", QStringLiteral("fps")), 2, 2);
    video->addWidget(Label(this, "label_7", QStringLiteral("关键帧间隔：")), 3, 0);
    video->addWidget(m_pstComboKeyFrameInterval, 3, 1);
    video->addWidget(Label(this, "label_8", QStringLiteral("s")), 3, 2);
    video->addWidget(Label(this, "label_15", QStringLiteral("编码档次：")), 4, 0);
    video->addWidget(m_pstComboH264Profile, 4, 1);
    video->addWidget(m_pstZeroLatencyCheckBox, 4, 2);
    body->addWidget(groupBox);

    groupBox_4 = new QGroupBox(QStringLiteral("音频编码参数"), this);
    groupBox_4->setObjectName(QStringLiteral("groupBox_4"));
    groupBox_4->setStyleSheet(QString::fromUtf8(kGroupStyle));
    auto* audio = new QGridLayout(groupBox_4);
    audio->setContentsMargins(14, 18, 14, 10);
    audio->setColumnMinimumWidth(0, 120);
    audio->setColumnStretch(3, 1);
    m_pstComboBoxAudioSampleRate = Combo("m_pstComboBoxAudioSampleRate", {}, -1);
    m_pstComboBoxAudioBitrate = Combo("m_pstComboBoxAudioBitrate", {}, -1);
    audio->addWidget(Label(this, "label_9", QStringLiteral("采样率：")), 0, 0);
    audio->addWidget(m_pstComboBoxAudioSampleRate, 0, 1);
    audio->addWidget(Label(this, "label_10", QStringLiteral("hz")), 0, 2);
    audio->addWidget(Label(this, "label_12", QStringLiteral("码率：")), 1, 0);
    audio->addWidget(m_pstComboBoxAudioBitrate, 1, 1);
    audio->addWidget(Label(this, "label_11", QStringLiteral("kbps")), 1, 2);
    body->addWidget(groupBox_4);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pstSaveButton = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pstSaveButton"), QStringLiteral("保存"), true);
    m_bConcel = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_bConcel"), QStringLiteral("取消"), false);
    buttons->addWidget(m_pstSaveButton);
    buttons->addWidget(m_bConcel);
    buttons->addStretch();
    body->addLayout(buttons);
    top->addLayout(body);
    connect(m_bConcel, &QPushButton::clicked, this, &QDialog::close);

    // Qt's default tab order follows creation, which would put the title strip's close button
    // first. This order follows the form and leaves that button for last; it can be set only once
    // the widgets exist.
    QWidget* order[] = {m_leEncoderName, m_pEncoderTypeCombox, m_pstVideoWidth, m_pstVideoHeight,
                        m_pstTypicalResolutions, m_pstComboBoxVideoBitrate, m_pstComboFrameRate,
                        m_pstComboKeyFrameInterval, m_pstComboH264Profile, m_pstZeroLatencyCheckBox,
                        m_pstComboBoxAudioSampleRate, m_pstComboBoxAudioBitrate, m_pstSaveButton, m_bConcel,
                        Mp4ConfigDialogClosePushButton};
    // Links neighbours in pairs: 15 widgets give 14 calls, and testing i + 1 keeps the last one
    // from being paired with an element past the end.
    for (size_t i = 0; i + 1 < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Appends without clearing, so it must run once per dialog, after BuildForm; a second call would
// double the entries.
void Mp4ConfigDialog::FillPresets()
{
    struct Preset {
        QComboBox* box;
        // A reference is enough, because the lists are static objects inside ZvEncoderChoices and
        // outlive this table.
        const QStringList& entries;
        int selected;
    };
    // The numbers are zero-based list positions: 12 is "900" kbps, 11 is "25" fps, 3 is "2.0" s, 4
    // is "48000" Hz, 3 is "96" kbps and 1 is "main". Inserting an entry before one of them in
    // ZvEncoderChoices silently changes the default.
    const Preset presets[] = {{m_pstComboBoxVideoBitrate, ZvEncoderChoices::VideoBitRates(), 12},
                              {m_pstComboFrameRate, ZvEncoderChoices::FrameRates(), 11},
                              {m_pstComboKeyFrameInterval, ZvEncoderChoices::KeyFrameIntervals(), 3},
                              {m_pstComboBoxAudioSampleRate, ZvEncoderChoices::SampleRates(), 4},
                              {m_pstComboBoxAudioBitrate, ZvEncoderChoices::AudioBitRates(), 3},
                              {m_pstComboH264Profile, ZvEncoderChoices::Profiles(), 1}};
    for (const Preset& p : presets) {
        p.box->addItems(p.entries);
        p.box->setMaxVisibleItems(p.entries.size());
        p.box->setCurrentIndex(p.selected);
    }
}

const QStringList& Mp4ConfigDialog::TypicalResolutions()
{
    // An entry must begin with "width x height", since ApplyResolutionEntry reads the numbers back
    // from this text; what follows is for the operator.
    static const QStringList list = {
        QStringLiteral("1280 x 720 (16:9) 推荐"), QStringLiteral("640 x 360 (16:9)"),
        QStringLiteral("960 x 540 (16:9)"),       QStringLiteral("1920 x 1080 (16:9)"),
        QStringLiteral("640 x 480 (4:3)"),        QStringLiteral("1024 x 768 (4:3)"),
        QStringLiteral("1440 x 1080 (4:3)"),      QStringLiteral("640 x 1136 (iPhone5)"),
        QStringLiteral("750 x 1334 (iPhone6)"),   QStringLiteral("1242 x 2208 (iPhone6p)"),
        QStringLiteral("1200 x 600 (2:1)"),       QStringLiteral("2000 x 1000 (2:1)")};
    return list;
}

void Mp4ConfigDialog::ApplyResolutionEntry(const QString& entry)
{
    int width = 0;
    int height = 0;
    // "1920 x 1080 (16:9)" yields 1920 and 1080, and scanning ends before the bracket. If either
    // number is missing or zero, both fields keep their text, so a half-applied size cannot occur.
    if (std::sscanf(entry.toUtf8().constData(), "%d x %d", &width, &height) == 2 && width != 0 && height != 0) {
        m_pstVideoWidth->setText(QString::number(width));
        m_pstVideoHeight->setText(QString::number(height));
    }
}

void Mp4ConfigDialog::onClickTypicalResolutionsButton()
{
    showResolutionMenu(m_pstTypicalResolutions->pos());
}

void Mp4ConfigDialog::showResolutionMenu(QPoint pos)
{
    // The point is the button's position within its group box, mapped as a point of the dialog.
    // The 160 px added moves the menu down; it is a fixed number and does not follow changes to
    // the rows above.
    QPoint at = mapToGlobal(pos);
    at.setY(at.y() + 160);
    // The menu has no parent, so it does not inherit the dialog's style sheet and gets its own.
    QMenu menu;
    menu.setStyleSheet(QString::fromUtf8(kMenuStyle));
    for (const QString& entry : TypicalResolutions())
        menu.addAction(entry);
    // exec blocks until the menu closes and returns null when it is dismissed. The action belongs
    // to the local menu, so its text has to be used before this function returns.
    if (QAction* chosen = menu.exec(at))
        ApplyResolutionEntry(chosen->text());
}

void Mp4ConfigDialog::onMp4ConfigComboChanged(QString)
{
}

// Stops at the first field that fails. The display name and type are written to m_setting along
// the way but the parameters only at the end, so after a non-zero result m_setting may be partly
// updated and should not be used.
int Mp4ConfigDialog::SaveSetting()
{
    // Shows the message and hands the code back, so that a failed check is a single return
    // statement.
    auto refuse = [this](const QString& text, int code) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return code;
    };
    const QString name = m_leEncoderName->text();
    if (name.isEmpty())
        return refuse(QStringLiteral("编码器名称不能为空"), -1);
    // The recordings and pushes choose an encoder by this name: two of one name are ambiguous.
    for (const QString& taken : m_takenNames) {
        // Blanks around either name are ignored, so "HD " collides with "HD"; the comparison is
        // case-sensitive, so "hd" does not.
        if (taken.trimmed() == name.trimmed())
            return refuse(QStringLiteral("编码器名称已存在，请输入其他名称"), -9);
    }
    m_setting.showname = name;
    int type = 0;
    // The list position is translated back to a type code. With no entry selected the index is -1,
    // which has no value in the registry and gives 0.
    if (ZvMainConfiguration* registry = main_configuration())
        type = registry->m_encoderTypeByChoice.value(m_pEncoderTypeCombox->currentIndex(), 0);
    m_setting.encodertype = type;

    const QString width = m_pstVideoWidth->text().trimmed();
    if (width.isEmpty())
        return refuse(QStringLiteral("分辨率宽不能为空"), -2);
    // Number gives 0 for text that is no number or does not fit an int, and the range check below
    // refuses 0.
    m_video.Width = Number(width);
    const QString height = m_pstVideoHeight->text().trimmed();
    if (height.isEmpty())
        return refuse(QStringLiteral("分辨率高不能为空"), -2);
    m_video.Height = Number(height);
    // A size the encoder refuses would only fail when a recording or push starts.
    if (m_video.Width < 1 || m_video.Width > kMaxSide || m_video.Height < 1 || m_video.Height > kMaxSide)
        return refuse(QStringLiteral("分辨率无效，宽和高应在1到%1之间").arg(kMaxSide), -2);
    // This box and the ones below cannot be edited, so their text is empty only when no entry is
    // selected.
    const QString bitRate = m_pstComboBoxVideoBitrate->currentText().trimmed();
    if (bitRate.isEmpty())
        return refuse(QStringLiteral("视频码率不能为空"), -3);
    // From kbps to bit/s: "900" becomes 900000, and the largest entry, "6000", becomes 6000000,
    // well within an int.
    m_video.BitRate = Number(bitRate) * 1000;
    const QString fps = m_pstComboFrameRate->currentText().trimmed();
    if (fps.isEmpty())
        return refuse(QStringLiteral("帧率不能为空"), -4);
    m_video.Fps = Number(fps);
    const QString interval = m_pstComboKeyFrameInterval->currentText().trimmed();
    if (interval.isEmpty())
        return refuse(QStringLiteral("关键帧间隔不能为空"), -5);
    // Seconds to milliseconds: "2.5" becomes 2500. The entries are multiples of 0.5, which a float
    // holds exactly, so the cast loses nothing.
    m_video.KeyFrameInterval = int32_t(interval.toFloat() * 1000.0);
    const QString profile = m_pstComboH264Profile->currentText().trimmed();
    if (profile.isEmpty())
        return refuse(QStringLiteral("编码档次不能为空"), -6);
    m_video.H264Profile = profile.toUtf8().toStdString();
    m_video.ZeroLatency = m_pstZeroLatencyCheckBox->isChecked();
    const QString sampleRate = m_pstComboBoxAudioSampleRate->currentText().trimmed();
    if (sampleRate.isEmpty())
        return refuse(QStringLiteral("音频采样率不能为空"), -7);
    m_audio.SampleRate = Number(sampleRate);
    const QString audioRate = m_pstComboBoxAudioBitrate->currentText().trimmed();
    if (audioRate.isEmpty())
        return refuse(QStringLiteral("音频码率不能为空"), -8);
    m_audio.Bitrate = Number(audioRate) * 1000;
    // The form has no field for the channel count; stereo is fixed here.
    m_audio.Channels = 2;

    m_setting.videoParam = m_video;  // the record's type and quality fields keep their defaults
    m_setting.audioParam = m_audio;
    return 0;
}

void Mp4ConfigDialog::onClickSaveButton()
{
    // After a refusal the dialog stays open with its fields unchanged, so the operator can correct
    // the one reported.
    if (SaveSetting() == 0)
        accept();
}
