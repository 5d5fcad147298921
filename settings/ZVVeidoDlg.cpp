/*
 * Edits the recording settings of a project on three stacked tabs: encoder and folder of the two
 * PGM streams, the channel folder, and the audio folder with its format. The page loads copies
 * from the project, lets the widgets hold the edits and compares them with m_stored, a snapshot of
 * the widgets, to tell which tabs were edited. Save buttons go through SaveFromTab, which notes
 * the pressed tab for Storing; RefuseToStore checks folders, StoreEdits writes and takes a new
 * snapshot. ShowStored puts the remembered values back. The project's media settings are read and
 * written under the project mutex.
 */
#include "settings/ZVVeidoDlg.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "dialog/mp4_config/ZvEncoderChoices.h"
#include "dialog/mp4_config/ZvRecordingSetup.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// Both a visible entry and the mark for "recording off": StorePgm recognises the choice by
// comparing this text, so it must be the same text in both combo boxes.
const QString kOff = QStringLiteral("不开启");

// These style strings are narrow literals with Chinese font names, which is why their users decode
// them with fromUtf8 and not as Latin-1.
const char kTabStyle[] =
    "QPushButton{color:#cbcbcb;font:12pt \"宋体\";height:30px;min-width:84px;background-color:#777777;"
    "border:none;border-right:1px solid #636363;}"
    "QPushButton:checked{color:#ff6420;background-color:#636363;}";
// %1 takes the frame's object name. Selecting by name keeps the border off the widgets inside the
// frame, which are QWidgets as well.
const char kFrameStyle[] = "QWidget#%1{background:transparent;border:1px solid #434343;border-top:none;"
                           "border-bottom-left-radius:8px;border-bottom-right-radius:8px;}";
const char kLabelStyle[] = "color:#cbcbcb;font:12pt \"宋体\";background:transparent;";
const char kEditStyle[] = "color:white;font:12pt \"宋体\";background-color:#3a3a3a;border:1px solid #4d4d4d;";
const char kFolderButtonStyle[] =
    "QPushButton{color:#cbcbcb;font:12pt \"宋体\";background-color:rgb(103, 103, 103);border:1px solid #434343;"
    "border-radius:3px;min-height:30px;}"
    "QPushButton:hover{background-color:rgb(115, 115, 115);}";
const char kCheckStyle[] =
    "QCheckBox{color:#cbcbcb;font:12pt \"宋体\";}"
    "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio180.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio182.png);}";
const char kTableStyle[] =
    "QTableWidget{font:12pt \"宋体\";color:#cbcbcb;background-color:#404040;border:1px solid #707070;"
    "gridline-color:#626262;}"
    "QTableWidget::item:selected{color:white;background-color:rgb(0, 170, 255);}";
const char kHeaderStyle[] =
    "QHeaderView{background-color:#4d4d4d;}"
    "QHeaderView::section{background-color:#4d4d4d;font:12pt \"宋体\";color:#cbcbcb;border:1px solid #626262;"
    "height:32px;}";

// absolutePath ends without a slash (a root folder aside), so the suffixes appended to it begin
// with one.
QString ProgramFolder()
{
    return QDir(QString::fromStdString(GetExeDirectory())).absolutePath();
}

void Tell(QWidget* parent, const QString& text)
{
    ZVMessageBoxDlg::ShowMessage(parent, QStringLiteral("提示"), text, QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

QPushButton* Button(QWidget* parent, const char* name, const QString& text, bool confirm)
{
    return ZvDialogParts::MakeDialogButton(parent, QLatin1String(name), text, confirm);
}

// True when `folder` can be stored; otherwise says so.
bool Usable(QWidget* parent, const QString& folder)
{
    // Checks one folder just picked and reports at once. The check before a save is FoldersUsable,
    // which stays silent and leaves the message to RefuseToStore.
    if (ZvRecordingSetup::FolderUsable(folder))
        return true;
    Tell(parent, QStringLiteral("设置路径失败"));
    return false;
}

QPushButton* FolderButton(QWidget* parent, const char* name, int iconSize)
{
    auto* button = new QPushButton(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio171.png")),
                                   QStringLiteral("修改保存目录"), parent);
    button->setObjectName(QLatin1String(name));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setMinimumWidth(150);
    // Keeps Enter in a folder field from pressing this button and opening the folder picker.
    button->setAutoDefault(false);
    button->setStyleSheet(QString::fromUtf8(kFolderButtonStyle));
    return button;
}

QLabel* Label(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QString::fromUtf8(kLabelStyle));
    return label;
}

QLineEdit* FolderEdit(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setFixedHeight(30);
    // Only the right-click menu is switched off; the path can still be typed, so its text may name
    // a folder that was never checked.
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setStyleSheet(QString::fromUtf8(kEditStyle));
    return edit;
}

// A page of the stack with its bordered frame; returns the frame's layout.
QVBoxLayout* PageFrame(QWidget* page, const char* frameName)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* frame = new QWidget(page);
    frame->setObjectName(QLatin1String(frameName));
    // Lets a plain QWidget draw the border and background given by its style sheet.
    frame->setAttribute(Qt::WA_StyledBackground, true);
    frame->setStyleSheet(QString::fromUtf8(kFrameStyle).arg(QLatin1String(frameName)));
    outer->addWidget(frame);
    auto* inner = new QVBoxLayout(frame);
    inner->setContentsMargins(20, 20, 20, 20);
    inner->setSpacing(14);
    return inner;
}

// The row comes back without a parent, and the caller has to add it to the page's layout.
QHBoxLayout* SaveCancelRow(QPushButton* save, QPushButton* cancel)
{
    auto* row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(save);
    row->addWidget(cancel);
    return row;
}

} // namespace

// The order matters: BuildForm creates the widgets, SetUpPage fills them from the project, and the
// snapshot comes last. Taken earlier, it would make the loaded values look like edits.
ZVVeidoDlg::ZVVeidoDlg(QWidget* parent) : ZvSettingsPage(parent)
{
    BuildForm();
    // SetUpPage assigns to these lists by index, so both entries must exist before it runs; an
    // empty list has no element 0 to write to.
    m_rememberedPaths = QStringList{QString(), QString()};
    m_rememberedNames = QStringList{QString(), QString()};
    SetUpPage();
    connect(m_PGMRecordingPushButton, &QPushButton::clicked, this, &ZVVeidoDlg::slotsPGMRecordingPushButton);
    connect(m_channelRecordingPushButton, &QPushButton::clicked, this, &ZVVeidoDlg::slotsChannelRecordingPushButton);
    connect(m_channelAudioRecordingPushButton, &QPushButton::clicked, this,
            &ZVVeidoDlg::slotsChannelAudioRecordingPushButton);
    connect(m_CancelPGMRecordingPushButton, &QPushButton::clicked, this, &ZVVeidoDlg::slotsPGMRecordingCancel);
    connect(m_cancelChannelRecordingPushButton, &QPushButton::clicked, this, &ZVVeidoDlg::slotsChannelRecordingCancel);
    connect(m_cancelChannelAudioRecordingPushButton, &QPushButton::clicked, this,
            &ZVVeidoDlg::slotsChannelAudioRecordingCancel);
    // Refills the encoder lists while the page is open. With this page as the receiver, Qt drops
    // the connection when the page is destroyed.
    connect(EventManager::instance(), &EventManager::inputChangeEncoder, this, &ZVVeidoDlg::FushEncoderName);
    page_2->hide();
    stackedWidget->setCurrentIndex(0);
    // Hides the tab button only. The page keeps its place in the stack, so audio stays at index 2,
    // and its folder is still loaded, compared and stored with the rest.
    m_channelRecordingPushButton->hide();
    m_stored = Shown();
}

ZVVeidoDlg::~ZVVeidoDlg() = default;

void ZVVeidoDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVVeidoDlg"));
    setWindowTitle(QStringLiteral("ZVVeidoDlg"));
    resize(624, 448);
    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);

    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedHeight(30);
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background-color:#777777;border:1px solid #434343;"
                                         "border-bottom:none;border-top-left-radius:8px;"
                                         "border-top-right-radius:8px;}"));
    auto* tabs = new QHBoxLayout(widget);
    tabs->setContentsMargins(1, 1, 1, 0);
    tabs->setSpacing(0);
    // Auto-exclusive buttons with the same parent form a group, so checking one tab unchecks the
    // others. That is why all of them are children of widget.
    auto tab = [this, tabs](const char* name, const QString& text) {
        auto* b = new QPushButton(text, widget);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setFixedHeight(30);
        b->setStyleSheet(QString::fromUtf8(kTabStyle));
        tabs->addWidget(b);
        return b;
    };
    m_PGMRecordingPushButton = tab("m_PGMRecordingPushButton", QStringLiteral("PGM录制"));
    m_PGMRecordingPushButton->setChecked(true);
    m_channelRecordingPushButton = tab("m_channelRecordingPushButton", QStringLiteral("通道录制"));
    m_channelAudioRecordingPushButton = tab("m_channelAudioRecordingPushButton", QStringLiteral("音频录制"));
    tabs->addStretch();
    top->addWidget(widget);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    // Pages go in as PGM, channel, audio. ShowTab uses one number for both the tab button and the
    // stack index, so this order must match its button array.
    stackedWidget->addWidget(BuildPgmPage());
    stackedWidget->addWidget(BuildChannelPage());
    stackedWidget->addWidget(BuildAudioPage());
    stackedWidget->setCurrentIndex(2);
    top->addWidget(stackedWidget);
}

QWidget* ZVVeidoDlg::BuildPgmPage()
{
    // Created without a parent; the stack takes ownership when BuildForm adds the page.
    page = new QWidget;
    page->setObjectName(QStringLiteral("page"));
    QVBoxLayout* inner = PageFrame(page, "widget_2");
    vedioTableWidget = new QTableWidget(page);
    vedioTableWidget->setObjectName(QStringLiteral("vedioTableWidget"));
    vedioTableWidget->setMinimumHeight(240);
    vedioTableWidget->setStyleSheet(QString::fromUtf8(kTableStyle));
    inner->addWidget(vedioTableWidget);
    auto* buttons = new QHBoxLayout;
    m_pstChangeSaveAddr = FolderButton(page, "m_pstChangeSaveAddr", 32);
    m_SavePGMRecordingPushButton = Button(page, "m_SavePGMRecordingPushButton", QStringLiteral("保存"), true);
    m_CancelPGMRecordingPushButton = Button(page, "m_CancelPGMRecordingPushButton", QStringLiteral("取消"), false);
    buttons->addWidget(m_pstChangeSaveAddr);
    buttons->addStretch();
    buttons->addWidget(m_SavePGMRecordingPushButton);
    buttons->addWidget(m_CancelPGMRecordingPushButton);
    inner->addLayout(buttons);
    return page;
}

QWidget* ZVVeidoDlg::BuildChannelPage()
{
    page_2 = new QWidget;
    page_2->setObjectName(QStringLiteral("page_2"));
    QVBoxLayout* inner = PageFrame(page_2, "widget_3");
    auto* row = new QHBoxLayout;
    row->addWidget(Label(page_2, "label", QStringLiteral("录像保存地址")));
    m_labRecord = FolderEdit(page_2, "m_labRecord");
    row->addWidget(m_labRecord, 1);
    m_pbRecordButton = FolderButton(page_2, "m_pbRecordButton", 30);
    row->addWidget(m_pbRecordButton);
    inner->addLayout(row);
    inner->addWidget(Label(page_2, "label_6", QStringLiteral("附注:通道录像支持设备输入录像，RTMP和HDL网络流输入录像")));
    inner->addStretch();
    m_saveChannelRecordingPushButton = Button(page_2, "m_saveChannelRecordingPushButton", QStringLiteral("保存"), true);
    m_cancelChannelRecordingPushButton =
        Button(page_2, "m_cancelChannelRecordingPushButton", QStringLiteral("取消"), false);
    inner->addLayout(SaveCancelRow(m_saveChannelRecordingPushButton, m_cancelChannelRecordingPushButton));
    return page_2;
}

QWidget* ZVVeidoDlg::BuildAudioPage()
{
    page_3 = new QWidget;
    page_3->setObjectName(QStringLiteral("page_3"));
    QVBoxLayout* inner = PageFrame(page_3, "widget_5");
    auto* formats = new QHBoxLayout;
    formats->addWidget(Label(page_3, "label_7", QStringLiteral("音频保存格式")));
    m_pSelectMp3CheckBox = new QCheckBox(QStringLiteral("MP3"), page_3);
    m_pSelectMp3CheckBox->setObjectName(QStringLiteral("m_pSelectMp3CheckBox"));
    m_pSelectAACCheckBox = new QCheckBox(QStringLiteral("AAC"), page_3);
    m_pSelectAACCheckBox->setObjectName(QStringLiteral("m_pSelectAACCheckBox"));
    // Sharing a parent and being auto-exclusive, the two boxes act like radio buttons: checking
    // one clears the other, and a click on the checked one does not clear it.
    for (QCheckBox* box : {m_pSelectMp3CheckBox, m_pSelectAACCheckBox}) {
        box->setAutoExclusive(true);
        box->setStyleSheet(QString::fromUtf8(kCheckStyle));
        formats->addWidget(box);
    }
    // A first choice only; LoadAudioFolder sets the box again from the project's format.
    m_pSelectAACCheckBox->setChecked(true);
    formats->addStretch();
    inner->addLayout(formats);
    auto* row = new QHBoxLayout;
    row->addWidget(Label(page_3, "label_3", QStringLiteral("音频保存地址")));
    m_labAudioRecord = FolderEdit(page_3, "m_labAudioRecord");
    row->addWidget(m_labAudioRecord, 1);
    m_pbAudioRecordButton = FolderButton(page_3, "m_pbAudioRecordButton", 30);
    row->addWidget(m_pbAudioRecordButton);
    inner->addLayout(row);
    inner->addStretch();
    m_saveChannelAudioRecordingPushButton =
        Button(page_3, "m_saveChannelAudioRecordingPushButton", QStringLiteral("保存"), true);
    m_cancelChannelAudioRecordingPushButton =
        Button(page_3, "m_cancelChannelAudioRecordingPushButton", QStringLiteral("取消"), false);
    inner->addLayout(SaveCancelRow(m_saveChannelAudioRecordingPushButton, m_cancelChannelAudioRecordingPushButton));
    return page_3;
}

// Fills the form in dependent steps: the encoder settings are read before the combo boxes that
// list them, and the boxes are set before they move into the table. The Save and folder buttons
// are connected at the end, when the data they work on is loaded.
void ZVVeidoDlg::SetUpPage()
{
    QTableWidget* t = vedioTableWidget;
    t->setColumnCount(3);
    t->setHorizontalHeaderLabels({QStringLiteral("录像通道"), QStringLiteral("编码器"), QStringLiteral("保存地址")});
    t->horizontalHeader()->setStretchLastSection(true);
    t->horizontalHeader()->setSectionsClickable(false);
    t->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    t->horizontalHeader()->setStyleSheet(QString::fromUtf8(kHeaderStyle));
    t->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    t->verticalHeader()->setStyleSheet(QString::fromUtf8(kHeaderStyle));
    // Folder cells cannot be typed into. Their text changes through slotsChangeSaveAddr or
    // ShowPathCells.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);

    m_configs = ZvRecordingSetup::ProjectConfigs();
    m_encoderSettings = ZvRecordingSetup::ProjectSettings();
    // Keeps the target as the project has it, even when empty. StorePgm compares with this and not
    // with the default shown in the table, so a default on display still counts as new to the
    // project.
    for (const ZvEncoderConfig& c : m_configs)
        m_loadedPaths << c.recordSetting.target;

    m_pMainCombo = new QComboBox(this);
    m_pSubCombo = new QComboBox(this);
    m_pMainCombo->setObjectName(QStringLiteral("mainStreamComboBox"));
    m_pSubCombo->setObjectName(QStringLiteral("subStreamComboBox"));
    for (QComboBox* box : {m_pMainCombo, m_pSubCombo}) {
        box->setMinimumWidth(102);
        ZvEncoderChoices::StyleCombo(box, box, QStringLiteral("transparent"));
        // The settings come first and "off" last, so here entry i of a box is setting i of
        // m_encoderSettings. FushEncoderName later puts "off" first; after that, entries must be
        // found by text and not by position.
        for (const ZvEncoderSetting& s : m_encoderSettings)
            box->addItem(s.showname);
        box->addItem(kOff);
    }
    QComboBox* boxes[] = {m_pMainCombo, m_pSubCombo};
    // Row 0 is the main stream and row 1 the sub stream. The second condition covers a project
    // with fewer than two configurations.
    for (size_t j = 0; j < 2 && j < m_configs.size(); ++j) {
        const ZvEncoderSetting& record = m_configs[j].recordSetting;
        if (record.bEnableB) {
            for (int i = 0; i < m_encoderSettings.size(); ++i) {
                // Compares codername, while the box shows showname. The loop does not stop at a
                // match, so with duplicates the last one is selected and remembered.
                if (m_encoderSettings.at(i).codername != record.codername)
                    continue;
                boxes[j]->setCurrentIndex(i);
                m_rememberedNames[int(j)] = boxes[j]->itemText(i);
            }
        } else {
            // "Off" was added last, so count - 1 finds it; with no settings at all that is index
            // 0.
            boxes[j]->setCurrentIndex(boxes[j]->count() - 1);
            m_rememberedNames[int(j)] = kOff;
        }
    }

    const QString rowNames[] = {QStringLiteral("PGM主码流"), QStringLiteral("PGM子码流")};
    const QString defaults[] = {QStringLiteral("/mp4/主码流"), QStringLiteral("/mp4/子码流")};
    for (int j = 0; j < 2; ++j) {
        t->insertRow(j);
        t->setItem(j, 0, new QTableWidgetItem(rowNames[j]));
        // The table takes over the box from the page and places it in the encoder column.
        t->setCellWidget(j, 1, boxes[j]);
        // A row without a configuration gets no folder item. Code that reads column 2 therefore
        // tests the item for null and takes it as an empty path.
        if (size_t(j) < m_configs.size()) {
            QString path = m_configs[size_t(j)].recordSetting.target;
            // An empty target is shown as the program folder plus, for row 0, "/mp4/主码流". This is
            // display only: m_configs keeps the empty target until a save of this tab.
            if (path.isEmpty())
                path = ProgramFolder() + defaults[j];
            t->setItem(j, 2, new QTableWidgetItem(path));
            m_rememberedPaths[j] = path;
        }
    }
    ZvRecordingSetup::FitFolderTable(t);

    LoadChannelFolder();
    LoadAudioFolder();

    connect(m_SavePGMRecordingPushButton, &QPushButton::clicked, this, &ZVVeidoDlg::OnSave);
    connect(m_pstChangeSaveAddr, &QPushButton::clicked, this, &ZVVeidoDlg::slotsChangeSaveAddr);
    connect(m_pbRecordButton, &QPushButton::clicked, this, &ZVVeidoDlg::slotsRecordButton);
    connect(m_saveChannelRecordingPushButton, &QPushButton::clicked, this, &ZVVeidoDlg::slotsChangeChannelRecordAddr);
    connect(m_pbAudioRecordButton, &QPushButton::clicked, this, &ZVVeidoDlg::slotsAudioRecordButton);
    connect(m_saveChannelAudioRecordingPushButton, &QPushButton::clicked, this,
            &ZVVeidoDlg::slotsChangeChannelAudioRecordAddr);
}

// A stored folder is returned unchecked; only the default is tested. On failure the user is told
// and the default is returned all the same, with *made false, so the caller can show it without
// storing it.
QString ZVVeidoDlg::FolderOrDefault(const QString& stored, const QString& suffix, const QString& failure, bool* made)
{
    *made = true;
    if (!stored.isEmpty())
        return stored;
    const QString folder = ProgramFolder() + suffix;
    if (!ZvRecordingSetup::FolderUsable(folder)) {
        *made = false;
        Tell(this, failure);
    }
    return folder;
}

void ZVVeidoDlg::LoadChannelFolder()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    QString stored;
    if (model) {
        // The lock covers just the read. FolderOrDefault may open a message box, and the mutex
        // must not be held while that waits for the user; the write below locks again.
        QMutexLocker lock(&model->ProjectMutex());
        stored = model->GetMedia().GetRecordPath();
    }
    bool made = true;
    const QString folder = FolderOrDefault(stored, QStringLiteral("/record/"), QStringLiteral("创建通道录像目录失败"), &made);
    m_strChannelPath = folder;
    m_labRecord->setText(folder);
    // A default folder that could not be made is shown, not stored as the project's.
    if (model && made) {
        QMutexLocker lock(&model->ProjectMutex());
        model->GetMedia().SetRecordPath(folder);
    }
}

// Works like LoadChannelFolder, with the format in addition. The format is written back even when
// the default folder could not be made, because only the path depends on that.
void ZVVeidoDlg::LoadAudioFolder()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    QString stored;
    QString format;
    if (model) {
        QMutexLocker lock(&model->ProjectMutex());
        stored = model->GetMedia().GetAudioRecordPath();
        format = model->GetMedia().GetAudioRecordFormat();
    }
    bool made = true;
    const QString folder =
        FolderOrDefault(stored, QStringLiteral("/record/audio"), QStringLiteral("创建通道音频录制目录失败"), &made);
    // Only the exact text "aac" selects AAC. An empty or other format becomes MP3, on the form and
    // in the project.
    const bool aac = format == QLatin1String("aac");
    (aac ? m_pSelectAACCheckBox : m_pSelectMp3CheckBox)->setChecked(true);
    m_labAudioRecord->setText(folder);
    m_strAudioPath = folder;
    m_strAudioFormat = aac ? QStringLiteral("aac") : QStringLiteral("mp3");
    if (!model)
        return;
    QMutexLocker lock(&model->ProjectMutex());
    if (made)
        model->GetMedia().SetAudioRecordPath(folder);
    model->GetMedia().SetAudioRecordFormat(aac ? QStringLiteral("aac") : QStringLiteral("mp3"));
}

void ZVVeidoDlg::FushEncoderName()
{
    // Must be read before clear(), which empties the boxes and with them the current choice.
    const QString kept[] = {m_pMainCombo->currentText(), m_pSubCombo->currentText()};
    m_encoderSettings = ZvRecordingSetup::ProjectSettings();
    QComboBox* boxes[] = {m_pMainCombo, m_pSubCombo};
    for (int j = 0; j < 2; ++j) {
        boxes[j]->clear();
        boxes[j]->addItem(kOff);
        for (const ZvEncoderSetting& s : m_encoderSettings)
            boxes[j]->addItem(s.showname);
        // For a kept "A" and the new list "off, B, A" the index is 2. If "A" is gone findText
        // gives -1 and the box falls back to "off" at index 0. m_stored is left alone, so if "A"
        // was the stored choice the tab now counts as edited.
        const int index = boxes[j]->findText(kept[j]);
        // The choice shown stays, and so does the one stored: a choice not saved yet is no
        // more stored for the list having changed.
        boxes[j]->setCurrentIndex(index >= 0 ? index : 0);
    }
}

void ZVVeidoDlg::OnSave()
{
    SaveFromTab(kPgmTab);
}

// The tab has to be noted before SaveWindow runs, since Storing and RefuseToStore read
// m_iSavingTab to tell the pressed tab from the others.
void ZVVeidoDlg::SaveFromTab(int tab)
{
    m_iSavingTab = tab;
    SaveWindow();
}

// Compares only the fields that belong to one tab, so an edit on one does not mark another. An
// unknown tab number counts as the same, hence as not edited.
bool ZVVeidoDlg::Form::SameTab(const Form& o, int tab) const
{
    switch (tab) {
    case kPgmTab:
        return names[0] == o.names[0] && names[1] == o.names[1] && paths[0] == o.paths[0] && paths[1] == o.paths[1];
    case kChannelTab:
        return channel == o.channel;
    case kAudioTab:
        return audio == o.audio && format == o.format;
    default:
        return true;
    }
}

// Reads the widgets and nothing else, so it works as the baseline after loading and as the current
// state later. A missing folder cell gives an empty path, and the format stays empty if neither
// box is checked.
ZVVeidoDlg::Form ZVVeidoDlg::Shown() const
{
    Form form;
    const QComboBox* boxes[] = {m_pMainCombo, m_pSubCombo};
    for (int j = 0; j < 2; ++j) {
        form.names[j] = boxes[j]->currentText();
        const QTableWidgetItem* cell = vedioTableWidget->item(j, 2);
        form.paths[j] = cell ? cell->text() : QString();
    }
    form.channel = m_labRecord->text();
    form.audio = m_labAudioRecord->text();
    if (m_pSelectMp3CheckBox->isChecked())
        form.format = QStringLiteral("mp3");
    else if (m_pSelectAACCheckBox->isChecked())
        form.format = QStringLiteral("aac");
    return form;
}

// Compares values and keeps no change flag: a field changed and then typed back to its old text is
// not an edit.
bool ZVVeidoDlg::Edited(int tab) const
{
    return !Shown().SameTab(m_stored, tab);
}

// The tab whose Save was pressed is stored even without edits; this is how a default folder that
// was merely shown reaches the project. Others need an edit: Save on PGM with a changed audio
// folder stores PGM and audio, but not the channel folder.
bool ZVVeidoDlg::Storing(int tab, bool own) const
{
    return (own && tab == m_iSavingTab) || Edited(tab);
}

bool ZVVeidoDlg::HasEditsToStore() const
{
    for (int tab = 0; tab < kTabCount; ++tab)
        if (Edited(tab))
            return true;
    return false;
}

// On the PGM tab empty cells and rows without a configuration are passed over, as StorePgm writes
// no folder for them. The other two tabs have a single field, which is tested even when empty. The
// first unusable folder ends the check.
bool ZVVeidoDlg::FoldersUsable(int tab) const
{
    QStringList folders;
    if (tab == kPgmTab) {
        for (int j = 0; j < 2 && size_t(j) < m_configs.size(); ++j) {
            const QTableWidgetItem* cell = vedioTableWidget->item(j, 2);
            if (cell && !cell->text().isEmpty())
                folders << cell->text();
        }
    } else {
        folders << (tab == kChannelTab ? m_labRecord : m_labAudioRecord)->text();
    }
    for (const QString& folder : folders)
        if (!ZvRecordingSetup::FolderUsable(folder))
            return false;
    return true;
}

QString ZVVeidoDlg::RefuseToStore(bool own)
{
    // The tab whose Save was pressed answers first.
    const int order[] = {own ? m_iSavingTab : kPgmTab, kPgmTab, kChannelTab, kAudioTab};
    // An own save from audio gives the order audio, PGM, channel, audio. The repeat is harmless: a
    // tab that failed has already returned. The failing tab is brought to the front, and an empty
    // result means that nothing stands against storing.
    for (int tab : order) {
        if (!Storing(tab, own) || FoldersUsable(tab))
            continue;
        ShowTab(tab);
        return QStringLiteral("设置路径失败");
    }
    return QString();
}

void ZVVeidoDlg::StoreEdits(bool own)
{
    // All three decisions are made against the same m_stored before the first write. This function
    // tests no folder itself; RefuseToStore does that.
    bool storing[kTabCount];
    for (int tab = 0; tab < kTabCount; ++tab)
        storing[tab] = Storing(tab, own);
    if (storing[kPgmTab])
        StorePgm();
    if (storing[kChannelTab])
        StoreChannelFolder();
    if (storing[kAudioTab])
        StoreAudio();
    // The new baseline comes last; from here on the stored tabs no longer count as edited.
    m_stored = Shown();
}

// Updates the page's copy in m_configs row by row and then hands it over in one call. Each row
// deals with the encoder first and the folder second, and a skipped step leaves that part of the
// row as it was.
void ZVVeidoDlg::StorePgm()
{
    QComboBox* boxes[] = {m_pMainCombo, m_pSubCombo};
    for (int j = 0; j < 2 && size_t(j) < m_configs.size(); ++j) {
        ZvEncoderSetting& record = m_configs[size_t(j)].recordSetting;
        const QString text = boxes[j]->currentText();
        m_rememberedNames[j] = text;
        if (text == kOff) {
            // Only the flag is cleared. The row keeps its encoder values, and its folder is still
            // handled below.
            record.bEnableB = false;
        } else {
            bool matched = false;
            // Looks up by showname, the text in the box. There is no break, so with equal names
            // the last setting is taken.
            for (const ZvEncoderSetting& s : m_encoderSettings) {
                if (s.showname == text) {
                    record = s;  // the assignment keeps the row's folder
                    matched = true;
                }
            }
            if (!matched)
                continue;
            // Set after the assignment so that the result does not depend on the flag held by the
            // copied setting.
            record.bEnableB = true;
        }
        const QTableWidgetItem* cell = vedioTableWidget->item(j, 2);
        const QString path = cell ? cell->text() : QString();
        // An empty folder never replaces a target; the encoder choice made above stays in the row.
        if (path.isEmpty())
            continue;
        // With "" loaded and the default on display the two differ, so the default becomes the
        // target. With an unchanged path the remembered one already equals it and needs no update.
        if (path != m_loadedPaths.value(j)) {
            record.target = path;
            // value(j) above gives an empty text for an index out of range, but assignment by
            // index needs a real element.
            if (j < m_loadedPaths.size())
                m_loadedPaths[j] = path;
            m_rememberedPaths[j] = path;
        }
        record.bEnableA = true;
    }
    // Only the two recording rows are written: the rest of the project's configurations (the live
    // push of each line) may have changed since the page copied them.
    ZvRecordingSetup::StoreRecordingRows(m_configs);
}

// m_strChannelPath is what ShowStored restores, so it is updated even when there is no project
// model to write to.
void ZVVeidoDlg::StoreChannelFolder()
{
    m_strChannelPath = m_labRecord->text();
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        model->GetMedia().SetRecordPath(m_strChannelPath);
    }
}

void ZVVeidoDlg::StoreAudio()
{
    m_strAudioPath = m_labAudioRecord->text();
    // Taken from Shown() so that the saved format follows the same reading of the two boxes as the
    // comparison for edits.
    m_strAudioFormat = Shown().format;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        model->GetMedia().SetAudioRecordPath(m_strAudioPath);
        model->GetMedia().SetAudioRecordFormat(m_strAudioFormat);
    }
}

// Works on the table cells only; a new folder reaches the project when the tab is saved.
void ZVVeidoDlg::slotsChangeSaveAddr()
{
    ZvRecordingSetup::ChooseStreamFolders(this, vedioTableWidget);
}

void ZVVeidoDlg::ShowTab(int tab)
{
    QPushButton* buttons[] = {m_PGMRecordingPushButton, m_channelRecordingPushButton, m_channelAudioRecordingPushButton};
    // Has to come before the array access below.
    if (tab < 0 || tab >= kTabCount)
        return;
    // RefuseToStore calls this without a click, so the button must be set here to match the page.
    // setChecked does not emit clicked, so the tab slots are not entered again.
    buttons[tab]->setChecked(true);
    if (stackedWidget->currentIndex() != tab)
        stackedWidget->setCurrentIndex(tab);
}

void ZVVeidoDlg::slotsPGMRecordingPushButton()
{
    ShowTab(kPgmTab);
}

void ZVVeidoDlg::slotsChannelRecordingPushButton()
{
    ShowTab(kChannelTab);
}

void ZVVeidoDlg::slotsChannelAudioRecordingPushButton()
{
    ShowTab(kAudioTab);
}

// The three Cancel slots make the same call and pass no tab: cancelling is meant for the whole
// page, just as ShowStored restores all tabs together.
void ZVVeidoDlg::slotsPGMRecordingCancel()
{
    CancelWindow();
}

void ZVVeidoDlg::slotsChannelRecordingCancel()
{
    CancelWindow();
}

void ZVVeidoDlg::slotsChannelAudioRecordingCancel()
{
    CancelWindow();
}

void ZVVeidoDlg::slotsRecordButton()
{
    PickFolderInto(m_labRecord);
}

void ZVVeidoDlg::slotsAudioRecordButton()
{
    PickFolderInto(m_labAudioRecord);
}

// An empty answer means that no folder was chosen. In that case, or when Usable refuses the folder
// and says so, the field keeps its text; otherwise the text changes and waits for Save.
void ZVVeidoDlg::PickFolderInto(QLineEdit* field)
{
    const QString chosen = ZvRecordingSetup::AskFolder(this);
    if (!chosen.isEmpty() && Usable(this, chosen))
        field->setText(chosen);
}

void ZVVeidoDlg::slotsChangeChannelRecordAddr()
{
    SaveFromTab(kChannelTab);
}

void ZVVeidoDlg::slotsChangeChannelAudioRecordAddr()
{
    SaveFromTab(kAudioTab);
}

// Goes through click(), so the tab's own slot runs as if the user had pressed it. This works for
// the hidden channel button too, because click() asks only that a button be enabled. Other numbers
// are ignored.
void ZVVeidoDlg::ClickRecordButton(int kind)
{
    QPushButton* tabs[] = {m_PGMRecordingPushButton, m_channelRecordingPushButton, m_channelAudioRecordingPushButton};
    if (kind >= 0 && kind < 3)
        tabs[kind]->click();
}

void ZVVeidoDlg::ShowPathCells(const QString& main, const QString& sub)
{
    // setItem deletes the item that was in the cell, so a pointer to the old item must not be used
    // after this call.
    vedioTableWidget->setItem(0, 2, new QTableWidgetItem(main));
    vedioTableWidget->setItem(1, 2, new QTableWidgetItem(sub));
    ZvRecordingSetup::FitFolderTable(vedioTableWidget);
}

// Restores all tabs from the remembered values, not from the project. The store functions keep
// those values current, so this returns to the last save or, before one, to what was loaded.
void ZVVeidoDlg::ShowStored()
{
    QComboBox* boxes[] = {m_pMainCombo, m_pSubCombo};
    for (int j = 0; j < 2; ++j) {
        const int index = boxes[j]->findText(m_rememberedNames.value(j));
        // An encoder name that is no longer in the list leaves the box at its present choice.
        if (index >= 0)
            boxes[j]->setCurrentIndex(index);
    }
    ShowPathCells(m_rememberedPaths.value(0), m_rememberedPaths.value(1));
    m_labRecord->setText(m_strChannelPath);
    m_labAudioRecord->setText(m_strAudioPath);
    (m_strAudioFormat == QLatin1String("aac") ? m_pSelectAACCheckBox : m_pSelectMp3CheckBox)->setChecked(true);
    // Taken after all fields are set, so the restored page starts with no edits.
    m_stored = Shown();
}
