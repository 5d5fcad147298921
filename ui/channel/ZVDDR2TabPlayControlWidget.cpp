/*
 * Runs one channel's clip playlist page in both directions. Clicks become PlayControl records,
 * which Send stamps with the channel and emits on the bus, while EventManager signals bring back
 * the source type, rows, play state and position. m_nSourceType decides what the handlers accept:
 * -1 means no source, and 2 is the type with list controls. UpdateButtons derives the button
 * states from it and m_bPlaying, so it belongs after changes to them. m_strCurrentFile names the
 * file being played and m_strSelectedFile the row last clicked; the two can differ.
 */
#include "ui/channel/ZVDDR2TabPlayControlWidget.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvFileChooser.h"
#include "ui/channel/MTableWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

using namespace PlayControlEvents;

namespace {

const QColor kCurrentColour(255, 100, 32);
const QColor kOtherColour(203, 203, 203);
// Indexed by the speed box, so the order has to match its entries. Entry 3 is rate 1, which the
// page selects as its default, and slotcurrentIndex checks for a last index of 6.
const double kRates[] = {0.2, 0.5, 0.8, 1.0, 2.0, 4.0, 8.0};

QPushButton* ControlButton(QWidget* parent, const char* name, const char* tip, const char* icon,
                           const char* checkedIcon = nullptr)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setMinimumSize(60, 32);
    button->setToolTip(QString::fromUtf8(tip));
    QIcon pictures(QStringLiteral(":/ZVCorvanta/Resources/%1").arg(QLatin1String(icon)));
    // A second icon also makes the button checkable, and Qt shows it while the button is checked.
    // Buttons without one are plain push buttons.
    if (checkedIcon) {
        button->setCheckable(true);
        pictures.addFile(QStringLiteral(":/ZVCorvanta/Resources/%1").arg(QLatin1String(checkedIcon)), QSize(),
                         QIcon::Normal, QIcon::On);
    }
    button->setIcon(pictures);
    button->setStyleSheet(QStringLiteral("QPushButton{background-color:#5c5c5c;border:1px solid #434343;}"
                                         "QPushButton:hover{background-color:#737373;}"
                                         "QPushButton:checked{background-color:#3a3a3a;}"
                                         "QPushButton:disabled{background-color:#4a4a4a;}"));
    return button;
}

// Without a configuration the answer is false, so deleting and clearing then go ahead without a
// question.
bool IsProgrammeChannel(int channel)
{
    ZvMainConfiguration* config = main_configuration();
    return config && config->m_iPGMIndex.load() == channel;
}

} // namespace

ZVDDR2TabPlayControlWidget::ZVDDR2TabPlayControlWidget(int channel, QWidget* parent)
    : QWidget(parent), m_nChannel(channel)
{
    // BuildForm creates m_pMainLayout, to which BuildTable adds the table, and the connections
    // below need the widgets of both.
    BuildForm();
    BuildTable();
    // An explicit QListView lets the style sheet's item rules take effect in the popup.
    m_pSpeedComboBox->setView(new QListView(m_pSpeedComboBox));
    // Positions are thousandths of the clip's length, whatever its duration; SliderPosition and
    // slotSliderUp rely on this range.
    horizontalSlider->setRange(0, 1000);
    horizontalSlider->setValue(0);

    connect(horizontalSlider, &QSlider::valueChanged, this, &ZVDDR2TabPlayControlWidget::SlotValueChange);
    connect(horizontalSlider, &QSlider::sliderPressed, this, &ZVDDR2TabPlayControlWidget::slotSliderDown);
    connect(horizontalSlider, &QSlider::sliderReleased, this, &ZVDDR2TabPlayControlWidget::slotSliderUp);
    connect(addDDR2PushButton, &QPushButton::clicked, this, &ZVDDR2TabPlayControlWidget::SlotAddFile);
    connect(deleteDDR2PushButton, &QPushButton::clicked, this, &ZVDDR2TabPlayControlWidget::SlotDelFile);
    connect(cleanUpDDR2PushButton, &QPushButton::clicked, this, &ZVDDR2TabPlayControlWidget::SlotClearFile);
    connect(playPushButton, &QPushButton::clicked, this, &ZVDDR2TabPlayControlWidget::SlotPlay);
    connect(pausePushButton, &QPushButton::clicked, this, &ZVDDR2TabPlayControlWidget::SlotPause);
    connect(previousMusicPushButton, &QPushButton::clicked, this, &ZVDDR2TabPlayControlWidget::SlotBefore);
    connect(nextMusicPushButton, &QPushButton::clicked, this, &ZVDDR2TabPlayControlWidget::SlotAfter);
    connect(flushPushButton, &QPushButton::clicked, this, &ZVDDR2TabPlayControlWidget::SlotRepeat);
    connect(m_cbItemOne, &QCheckBox::stateChanged, this, &ZVDDR2TabPlayControlWidget::SlotItemOneCheckBox);
    connect(m_cbItemAll, &QCheckBox::stateChanged, this, &ZVDDR2TabPlayControlWidget::SlotItemAllCheckBox);
    connect(m_pTableWidget, &QTableWidget::itemClicked, this, &ZVDDR2TabPlayControlWidget::tableWidgetSlot);
    connect(m_pTableWidget, &QTableWidget::cellDoubleClicked, this, &ZVDDR2TabPlayControlWidget::slotDoubleClicked);
    connect(m_pSpeedComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &ZVDDR2TabPlayControlWidget::slotcurrentIndex);

    m_bSliderPressed = false;
    m_bRepeat = false;
    // Has to be set before the speed box moves to entry 3 below: slotcurrentIndex runs on that
    // change and sends no rate while the type is -1.
    m_nSourceType = -1;
    m_bPlaying = false;
    playPushButton->setEnabled(false);
    pausePushButton->setEnabled(false);
    m_pSpeedComboBox->setCurrentIndex(3);

    EventManager* bus = EventManager::instance();
    connect(bus, &EventManager::inputSetChannelType, this, &ZVDDR2TabPlayControlWidget::slotinputSetChannelType);
    connect(bus, &EventManager::inputPlayProcess, this, &ZVDDR2TabPlayControlWidget::slotinputPlayProcess);
    connect(bus, &EventManager::NotifyDDR, this, &ZVDDR2TabPlayControlWidget::slotsNotifyDDR);
    connect(bus, &EventManager::NotifyDDRPlayFileName, this, &ZVDDR2TabPlayControlWidget::slotsNotifyDDRPlayFileName);
    connect(bus, &EventManager::inputListChange, this, &ZVDDR2TabPlayControlWidget::slotsinputListChange);
    connect(bus, &EventManager::UpdatePlayList, this, &ZVDDR2TabPlayControlWidget::SlotUpdatePlayList);
    connect(bus, &EventManager::inputClearAllDDRInfo, this, &ZVDDR2TabPlayControlWidget::slotinputClearAllDDRInfo);
    UpdateButtons();
}

void ZVDDR2TabPlayControlWidget::BuildForm()
{
    setObjectName(QStringLiteral("ZVDDR2TabPlayControlWidget"));
    resize(789, 353);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    m_pMainLayout = new QVBoxLayout;
    m_pMainLayout->setObjectName(QStringLiteral("m_pMainLayout"));
    m_pMainLayout->setSpacing(6);
    m_pMainLayout->setContentsMargins(12, 0, 12, 10);
    outer->addLayout(m_pMainLayout, 1);

    horizontalSlider = new QSlider(Qt::Horizontal, this);
    horizontalSlider->setObjectName(QStringLiteral("horizontalSlider"));
    horizontalSlider->setStyleSheet(QStringLiteral(
        "QSlider::groove:horizontal{height:8px;background:#535353;}"
        "QSlider::sub-page:horizontal{background:#ff6420;}"
        "QSlider::handle:horizontal{width:8px;background:#cbcbcb;}"));
    outer->addWidget(horizontalSlider);

    widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setFixedHeight(54);
    widget_2->setAttribute(Qt::WA_StyledBackground, true);
    widget_2->setStyleSheet(QStringLiteral("QWidget#widget_2{background-color:#535353;}"));
    auto* row = new QHBoxLayout(widget_2);
    row->setObjectName(QStringLiteral("horizontalLayout_5"));
    row->setSpacing(4);
    row->setContentsMargins(14, 0, 9, 0);

    auto* files = new QHBoxLayout;
    files->setSpacing(0);
    addDDR2PushButton = ControlButton(widget_2, "addDDR2PushButton", "添加", "studio125.png");
    deleteDDR2PushButton = ControlButton(widget_2, "deleteDDR2PushButton", "删除", "studio126.png");
    cleanUpDDR2PushButton = ControlButton(widget_2, "cleanUpDDR2PushButton", "清空", "studio75.png");
    files->addWidget(addDDR2PushButton);
    files->addWidget(deleteDDR2PushButton);
    files->addWidget(cleanUpDDR2PushButton);
    row->addLayout(files);
    row->addSpacerItem(new QSpacerItem(14, 49, QSizePolicy::Expanding, QSizePolicy::Minimum));

    m_pLabelPlayTime = new QLabel(QStringLiteral("00:00:00"), widget_2);
    m_pLabelPlayTime->setObjectName(QStringLiteral("m_pLabelPlayTime"));
    m_pLabelPlayTime->setAlignment(Qt::AlignCenter);
    m_pLabelPlayTime->setMinimumWidth(84);
    m_pLabelPlayTime->setFixedHeight(32);
    m_pLabelPlayTime->setStyleSheet(QStringLiteral(
        "QLabel{font:12pt \"宋体\";color:white;background-color:rgb(58, 58, 58);border:1px inset #434343;"
        "border-radius:3px;}"));
    row->addWidget(m_pLabelPlayTime);

    auto* transport = new QHBoxLayout;
    transport->setSpacing(0);
    previousMusicPushButton = ControlButton(widget_2, "previousMusicPushButton", "上一个文件", "studio123.png");
    // Being checkable, this button flips its own look on a click, before SlotPlay has decided
    // anything. UpdateButtons brings it back in line with m_bPlaying.
    playPushButton = ControlButton(widget_2, "playPushButton", "播放/暂停", "studio69.png", "studio73.png");
    pausePushButton = ControlButton(widget_2, "pausePushButton", "停止", "studio71.png");
    nextMusicPushButton = ControlButton(widget_2, "nextMusicPushButton", "下一个文件", "studio121.png");
    flushPushButton = ControlButton(widget_2, "flushPushButton", "自动循环", "studio112.png", "studio_cycle.png");
    for (QPushButton* b : {previousMusicPushButton, playPushButton, pausePushButton, nextMusicPushButton,
                           flushPushButton})
        transport->addWidget(b);
    row->addLayout(transport);

    label_6 = new QLabel(QStringLiteral("速率："), widget_2);
    label_6->setObjectName(QStringLiteral("label_6"));
    label_6->setStyleSheet(QStringLiteral("QLabel{font:10pt \"宋体\";color:#cbcbcb;}"));
    row->addWidget(label_6);
    m_pSpeedComboBox = new QComboBox(widget_2);
    m_pSpeedComboBox->setObjectName(QStringLiteral("m_pSpeedComboBox"));
    m_pSpeedComboBox->addItems({QStringLiteral("0.2"), QStringLiteral("0.5"), QStringLiteral("0.8"),
                                QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8")});
    m_pSpeedComboBox->setMinimumWidth(59);
    m_pSpeedComboBox->setFixedHeight(32);
    m_pSpeedComboBox->setStyleSheet(QStringLiteral(
        "QComboBox{color:#cbcbcb;background-color:#404040;border:1px solid #434343;}"
        "QComboBox QAbstractItemView::item:selected{background-color:#ff6420;}"));
    row->addWidget(m_pSpeedComboBox);
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));

    auto* modes = new QVBoxLayout;
    m_cbItemOne = new QCheckBox(QStringLiteral("单项播放"), widget_2);
    m_cbItemOne->setObjectName(QStringLiteral("m_cbItemOne"));
    m_cbItemAll = new QCheckBox(QStringLiteral("列表播放"), widget_2);
    m_cbItemAll->setObjectName(QStringLiteral("m_cbItemAll"));
    for (QCheckBox* box : {m_cbItemOne, m_cbItemAll}) {
        // The two boxes share a parent, so Qt keeps one of them checked at a time. Switching mode
        // therefore changes both.
        box->setAutoExclusive(true);
        box->setStyleSheet(QStringLiteral("QCheckBox{font:10pt \"宋体\";color:#cbcbcb;}"));
        modes->addWidget(box);
    }
    // Done before the constructor connects the boxes, so it sends no mode record.
    m_cbItemOne->setChecked(true);
    row->addLayout(modes);
    outer->addWidget(widget_2);
}

void ZVDDR2TabPlayControlWidget::BuildTable()
{
    m_pTableWidget = new MTableWidget(m_nChannel, this);
    MTableWidget* t = m_pTableWidget;
    t->setObjectName(QStringLiteral("m_pTableWidget"));
    t->setColumnCount(1);
    t->setSelectionMode(QAbstractItemView::SingleSelection);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    // The row text is the file's path and goes into the records as the file's name, so it must not
    // be editable.
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setShowGrid(true);
    t->horizontalHeader()->setVisible(false);
    t->horizontalHeader()->setStretchLastSection(true);
    t->verticalHeader()->setVisible(true);
    t->verticalHeader()->setSectionsClickable(true);
    t->verticalHeader()->setDefaultAlignment(Qt::AlignCenter);
    t->verticalHeader()->setDefaultSectionSize(32);
    t->verticalHeader()->setMinimumWidth(32);
    t->setDragEnabled(true);
    t->setAcceptDrops(true);
    t->setDragDropMode(QAbstractItemView::DragDrop);
    t->setDropIndicatorShown(true);
    // Without overwrite mode a dropped row is inserted between the others and does not replace the
    // one under the pointer.
    t->setDragDropOverwriteMode(false);
    t->setStyleSheet(QStringLiteral(
        "QTableWidget{font:12pt \"宋体\";color:#cbcbcb;background-color:#404040;gridline-color:#626262;}"
        "QTableWidget::item{min-height:32px;padding:10px;}"
        "QTableWidget::item:selected{color:white;background-color:rgb(0, 170, 255);}"
        "QHeaderView::section{color:#cbcbcb;background-color:#4a4a4a;border:none;}"));
    m_pMainLayout->addWidget(t);
}

// A row without an item gives an empty string, so list positions still match table rows.
QStringList ZVDDR2TabPlayControlWidget::Rows() const
{
    QStringList rows;
    for (int r = 0; r < m_pTableWidget->rowCount(); ++r) {
        QTableWidgetItem* item = m_pTableWidget->item(r, 0);
        rows << (item ? item->text() : QString());
    }
    return rows;
}

// Each part is padded to two digits: 3725 seconds gives 1 hour, 2 minutes and 5 seconds, shown as
// 01:02:05. Hours above 99 simply take more digits.
QString ZVDDR2TabPlayControlWidget::TimeText(qint64 seconds)
{
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600, 2, 10, QLatin1Char('0'))
        .arg(seconds % 3600 / 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Multiplies before dividing, since playMs / totalMs in whole numbers would be 0 until the end.
// 30000 of 120000 ms gives 250. An unknown or zero length gives 0 and avoids a division by zero.
int ZVDDR2TabPlayControlWidget::SliderPosition(qint64 playMs, qint64 totalMs)
{
    if (totalMs <= 0)
        return 0;
    return static_cast<int>(playMs * 1000 / totalMs);
}

// Works from the fields alone, so it can be called at any time to put the buttons right. A type 3
// source that plays has play and stop enabled but no list controls.
void ZVDDR2TabPlayControlWidget::UpdateButtons()
{
    playPushButton->setEnabled(m_nSourceType >= 0);
    playPushButton->setChecked(m_bPlaying);
    pausePushButton->setEnabled(m_bPlaying);
    const bool fileList = m_nSourceType == 2;
    for (QWidget* w : std::initializer_list<QWidget*>{previousMusicPushButton, nextMusicPushButton, flushPushButton,
                                                      m_cbItemOne, m_cbItemAll, m_pSpeedComboBox})
        w->setEnabled(fileList);
    // Comes last because it overrides the lines above: these types cannot be played or stopped
    // from the page, even while m_bPlaying is set.
    if (m_nSourceType == 0 || m_nSourceType == 1 || m_nSourceType == 5) {
        playPushButton->setEnabled(false);
        pausePushButton->setEnabled(false);
    }
}

// Takes the record by value so that it can fill in the channel; callers set the type and the
// fields that type needs.
void ZVDDR2TabPlayControlWidget::Send(PlayControl record)
{
    record.nChannel = m_nChannel;
    emit EventManager::instance()->signalChannelPlayStatus(record);
}

// Sends the full mode each time, read from the boxes and m_bRepeat, so the receiver needs no
// earlier record to make sense of it.
void ZVDDR2TabPlayControlWidget::SendMode()
{
    PlayControl record;
    record.nType = PLAY_CONTROL_MODE;
    record.bRepeat = m_bRepeat;
    record.bSingle = m_cbItemOne->isChecked();
    record.bList = m_cbItemAll->isChecked();
    Send(record);
}

// Colours the whole table, so the mark also leaves the old row. A row number outside the table
// marks none.
void ZVDDR2TabPlayControlWidget::ColourRows(int currentRow)
{
    for (int r = 0; r < m_pTableWidget->rowCount(); ++r)
        if (QTableWidgetItem* item = m_pTableWidget->item(r, 0))
            item->setForeground(r == currentRow ? kCurrentColour : kOtherColour);
}

void ZVDDR2TabPlayControlWidget::AppendRow(const QString& text)
{
    const int row = m_pTableWidget->rowCount();
    m_pTableWidget->insertRow(row);
    // The table takes ownership of the item and deletes it with the row.
    m_pTableWidget->setItem(row, 0, new QTableWidgetItem(text));
}

void ZVDDR2TabPlayControlWidget::ResetTime()
{
    // Moving the slider from code sends no seek, because SlotValueChange does nothing.
    horizontalSlider->setValue(0);
    m_pLabelPlayTime->setText(QStringLiteral("00:00:00"));
}

QStringList ZVDDR2TabPlayControlWidget::ChooseFiles()
{
    QFileDialog dialog(this, QStringLiteral("打开视频文件"));
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    ZvFileChooser::ApplyFilter(
        dialog, QStringLiteral("视频文件(*.mp4; *.rm; *.rmvb; *.avi; *.mkv; *.flv; *.3gp; *.mpg; *.mov; *.ts; *.mp3)"));
    // A cancelled dialog gives an empty list, which makes SlotAddFile's loop do nothing.
    if (dialog.exec() != QDialog::Accepted)
        return {};
    return dialog.selectedFiles();
}

// The slider also moves when playback reports its position, so a change of value is not taken as a
// seek; slotSliderUp sends that.
void ZVDDR2TabPlayControlWidget::SlotValueChange(int) {}

// While the flag is set, slotinputPlayProcess ignores position reports, so playback does not pull
// the handle away from the operator.
void ZVDDR2TabPlayControlWidget::slotSliderDown()
{
    if (m_nSourceType == 2 || m_nSourceType == 3)
        m_bSliderPressed = true;
}

void ZVDDR2TabPlayControlWidget::slotSliderUp()
{
    if (m_nSourceType != 2 && m_nSourceType != 3)
        return;
    if (m_nChannel <= 0) {
        m_bSliderPressed = false;
        return;
    }
    const int value = horizontalSlider->value();
    PlayControl record;
    record.nType = PLAY_CONTROL_SEEK;
    // The slider's thousandths become a fraction of the clip: a handle at 250 asks for position
    // 0.25.
    record.dPosition = value / 1000.0;
    Send(record);
    horizontalSlider->setValue(value);
    // Cleared after the seek is sent, so a position reported during Send does not move the handle
    // back.
    m_bSliderPressed = false;
}

void ZVDDR2TabPlayControlWidget::SlotAddFile()
{
    // Files can be added to an empty page or to a file list; a channel showing another kind of
    // source is refused.
    if (m_nSourceType >= 0 && m_nSourceType != 2) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("只有本地音视频文件才能添加列表"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    // The rows are read before the dialog opens. Paths already listed are skipped by exact
    // comparison, so names that differ just in case count as two files.
    const QStringList before = Rows();
    const QStringList chosen = ChooseFiles();
    for (const QString& path : chosen) {
        if (before.contains(path, Qt::CaseSensitive))
            continue;
        AppendRow(path);
        // The first file added turns an empty page into a file list. UpdateButtons below then
        // enables the list controls.
        m_nSourceType = 2;
        PlayControl record;
        record.nType = PLAY_CONTROL_ADD_FILE;
        record.strFile = path;
        Send(record);
        UpdateButtons();
    }
}

void ZVDDR2TabPlayControlWidget::SlotDelFile()
{
    if (m_nSourceType < 0)
        return;
    // The row is looked up before the question about the programme, so the operator is not asked
    // to confirm a deletion with nothing selected.
    const int row = m_pTableWidget->currentRow();
    if (row < 0) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请先选中要删除的文件"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    if (IsProgrammeChannel(m_nChannel)) {
        const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                        QStringLiteral("当前通道正在播出，是否删除？"),
                                                        QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                        QDialogButtonBox::Yes);
        // Any answer other than Yes keeps the file.
        if (answer != QDialogButtonBox::Yes)
            return;
    }
    QTableWidgetItem* item = m_pTableWidget->item(row, 0);
    // The text is copied first because removeRow deletes the item that holds it.
    const QString text = item ? item->text() : QString();
    m_pTableWidget->removeRow(row);
    PlayControl record;
    record.nType = PLAY_CONTROL_DELETE_FILE;
    record.strFile = text;
    Send(record);
    if (m_pTableWidget->rowCount() > 0) {
        QTableWidgetItem* now = m_pTableWidget->currentItem();
        if (!now)
            now = m_pTableWidget->item(qMin(row, m_pTableWidget->rowCount() - 1), 0);
        emit EventManager::instance()->signalDDRSeletctFile(m_nChannel, now ? now->text() : QString());
        return;
    }
    // The last file is gone, so the page returns to having no source. The strip gets a clear
    // record on top of the delete record.
    m_nSourceType = -1;
    m_strCurrentFile.clear();
    m_strSelectedFile.clear();
    m_bPlaying = false;
    UpdateButtons();
    PlayControl clear;
    clear.nType = PLAY_CONTROL_CLEAR;
    Send(clear);
}

void ZVDDR2TabPlayControlWidget::SlotClearFile()
{
    // The question and the clear record are for a page that has a source; on an empty page the
    // fields are just reset.
    if (m_nSourceType >= 0) {
        if (IsProgrammeChannel(m_nChannel)) {
            const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                            QStringLiteral("当前通道正在播出，是否清空？"),
                                                            QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                            QDialogButtonBox::Yes);
            if (answer != QDialogButtonBox::Yes)
                return;
        }
        m_pTableWidget->setRowCount(0);
        PlayControl record;
        record.nType = PLAY_CONTROL_CLEAR;
        Send(record);
        m_bPlaying = false;
    }
    m_nSourceType = -1;
    m_strCurrentFile.clear();
    m_strSelectedFile.clear();
    UpdateButtons();
}

// One button starts and pauses, with m_bPlaying as the switch. A refused click calls UpdateButtons
// to undo the flip the button made by itself.
void ZVDDR2TabPlayControlWidget::SlotPlay()
{
    const int row = m_pTableWidget->currentRow();
    if (row < 0) {
        UpdateButtons();
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("请先选中要播放的文件"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    if ((m_nSourceType != 2 && m_nSourceType != 3) || m_nChannel < 1 || m_nChannel > 4) {
        UpdateButtons();
        return;
    }
    m_bPlaying = !m_bPlaying;
    // Starting takes the selected row as the current file; pausing keeps the old one. If A plays
    // and B is selected, the first click sends A with bPlay false, and the next sends B with bPlay
    // true.
    if (m_bPlaying) {
        ColourRows(row);
        if (QTableWidgetItem* item = m_pTableWidget->item(row, 0))
            m_strCurrentFile = item->text();
    }
    // Pausing names the file that plays, not the row selected meanwhile.
    PlayControl record;
    record.nType = PLAY_CONTROL_PLAY;
    record.strFile = m_strCurrentFile;
    record.bPlay = m_bPlaying;
    Send(record);
    UpdateButtons();
}

// Stops and does not pause: the time and the slider go back to zero. The rows stay, so the play
// button can start a file again.
void ZVDDR2TabPlayControlWidget::SlotPause()
{
    if (m_nSourceType != 2 && m_nSourceType != 3)
        return;
    PlayControl record;
    record.nType = PLAY_CONTROL_STOP;
    record.strFile = m_strCurrentFile;
    record.bPlay = true;
    Send(record);
    m_bPlaying = false;
    UpdateButtons();
    ResetTime();
}

// Names no file, because the receiver of the record picks the entry. The row mark moves later,
// when slotsNotifyDDRPlayFileName reports the file and its index.
void ZVDDR2TabPlayControlWidget::SlotBefore()
{
    if (m_nSourceType != 2)
        return;
    PlayControl record;
    record.nType = PLAY_CONTROL_PREVIOUS;
    Send(record);
    UpdateButtons();
}

// Works as SlotBefore does, in the other direction: the table is left alone until the new file is
// reported.
void ZVDDR2TabPlayControlWidget::SlotAfter()
{
    if (m_nSourceType != 2)
        return;
    PlayControl record;
    record.nType = PLAY_CONTROL_NEXT;
    Send(record);
    UpdateButtons();
}

void ZVDDR2TabPlayControlWidget::SlotRepeat()
{
    if (m_nSourceType != 2)
        return;
    // Flipped before SendMode, which reads the field.
    m_bRepeat = !m_bRepeat;
    SendMode();
}

// Choosing the other mode changes both boxes, and both handlers call SendMode, so one click can
// send two records. The last one carries the settled state.
void ZVDDR2TabPlayControlWidget::SlotItemOneCheckBox(int state)
{
    if (m_nSourceType == 2 && (state == Qt::Unchecked || state == Qt::Checked))
        SendMode();
}

void ZVDDR2TabPlayControlWidget::SlotItemAllCheckBox(int state)
{
    if (m_nSourceType == 2 && (state == Qt::Unchecked || state == Qt::Checked))
        SendMode();
}

// A single click selects and announces the file but does not play it, so m_strCurrentFile and the
// row colours stay as they are.
void ZVDDR2TabPlayControlWidget::tableWidgetSlot(QTableWidgetItem* item)
{
    if (!item)
        return;
    m_strSelectedFile = item->text();
    emit EventManager::instance()->signalDDRSeletctFile(m_nChannel, m_strSelectedFile);
}

// Makes the row current and asks the strip to open it, for file lists alone. m_bPlaying is not
// changed here; slotsNotifyDDR sets it when the strip reports its state.
void ZVDDR2TabPlayControlWidget::slotDoubleClicked(int row, int)
{
    if (m_nSourceType != 2 || m_nChannel <= 0 || m_pTableWidget->rowCount() < 1 || row < 0 ||
        row >= m_pTableWidget->rowCount())
        return;
    ColourRows(row);
    QTableWidgetItem* item = m_pTableWidget->item(row, 0);
    m_strCurrentFile = item ? item->text() : QString();
    PlayControl record;
    record.nType = PLAY_CONTROL_OPEN_FILE;
    record.strFile = m_strCurrentFile;
    record.bPlay = true;
    Send(record);
}

void ZVDDR2TabPlayControlWidget::slotcurrentIndex(int index)
{
    if (m_nSourceType != 2 && m_nSourceType != 3)
        return;
    // Qt reports -1 when a combo box has no current entry, and kRates has seven entries, so the
    // index is checked before it is used. Entry 4, for example, sends rate 2.0.
    if (index < 0 || index > 6)
        return;
    PlayControl record;
    record.nType = PLAY_CONTROL_RATE;
    record.dRate = kRates[index];
    Send(record);
}

// A newly announced source replaces the page's content: one row with its name, shown as playing,
// with single mode, no repeat and rate 1.
void ZVDDR2TabPlayControlWidget::slotinputSetChannelType(const SetControlType& type)
{
    if (type.nChannel != m_nChannel)
        return;
    // Set before the boxes change below, because their handlers test it: mode records go out for
    // type 2, and a rate record for type 2 or 3.
    m_nSourceType = type.nSourceType;
    m_pTableWidget->setRowCount(0);
    AppendRow(type.strName);
    m_pTableWidget->show();
    m_strCurrentFile = type.strName;
    // Assumed from the announcement; a later NotifyDDR of kind 0 corrects it if the source does
    // not run.
    m_bPlaying = true;
    m_bRepeat = false;
    flushPushButton->setChecked(false);
    // The boxes' own handlers run on a change: a page left in list mode or at another rate tells
    // the strip about single mode and rate 1.
    m_cbItemOne->setChecked(true);
    // Qt does not let the checked box of an exclusive pair be unchecked directly, so the single
    // mode box has to be checked first.
    m_cbItemAll->setChecked(false);
    m_pSpeedComboBox->setCurrentIndex(3);
    ResetTime();
    UpdateButtons();
    // Gives the play and delete buttons a row to work on without a click from the operator.
    m_pTableWidget->selectRow(0);
    ColourRows(0);
}

void ZVDDR2TabPlayControlWidget::SlotUpdatePlayList(qlonglong channel, const QList<QString>& list,
                                                    const SetControlType& type)
{
    if (channel != m_nChannel)
        return;
    // The type is taken over even when the list is empty; the rows already shown then stay.
    m_nSourceType = type.nSourceType;
    if (list.isEmpty())
        return;
    // The rows are rebuilt in the order received and without a mark, which
    // slotsNotifyDDRPlayFileName sets when it names the current entry.
    m_pTableWidget->setRowCount(0);
    for (const QString& entry : list)
        AppendRow(entry);
}

// Kind 0 updates the play state. Kind 1 empties the page after its source was closed and does not
// use the playing value. Other kinds change nothing.
void ZVDDR2TabPlayControlWidget::slotsNotifyDDR(qlonglong channel, bool playing, int kind)
{
    if (channel != m_nChannel)
        return;
    if (kind == 0) {
        m_bPlaying = playing;
        UpdateButtons();
    } else if (kind == 1) {
        m_pTableWidget->setRowCount(0);
        m_bSliderPressed = false;
        m_bRepeat = false;
        m_nSourceType = -1;
        m_strCurrentFile.clear();
        m_bPlaying = false;
        playPushButton->setEnabled(false);
        pausePushButton->setEnabled(false);
        ResetTime();
        // Runs after the fields are reset, so with type -1 it disables the play, stop and list
        // controls.
        UpdateButtons();
    }
}

// Marks the row where both the index and the name match. The index tells apart a file listed
// twice: with rows a, b, a and index 2 the last row is marked, not the first. Without a match the
// page stays as it is.
void ZVDDR2TabPlayControlWidget::slotsNotifyDDRPlayFileName(qlonglong channel, const QString& file, int index)
{
    if (channel != m_nChannel || m_nSourceType != 2)
        return;
    // Both names are compared in the local 8-bit encoding, so characters it cannot express do not
    // make them differ.
    const QByteArray wanted = file.toLocal8Bit();
    for (int r = 0; r < m_pTableWidget->rowCount(); ++r) {
        QTableWidgetItem* item = m_pTableWidget->item(r, 0);
        if (!item || item->text().toLocal8Bit() != wanted || r != index)
            continue;
        m_pTableWidget->selectRow(r);
        m_strCurrentFile = file;
        emit EventManager::instance()->signalDDRSeletctFile(m_nChannel, m_strCurrentFile);
        ColourRows(r);
        return;
    }
}

void ZVDDR2TabPlayControlWidget::slotinputPlayProcess(qlonglong channel, qlonglong playMs, qlonglong totalMs)
{
    if ((m_nSourceType != 2 && m_nSourceType != 3) || m_bSliderPressed || channel != m_nChannel)
        return;
    // A zvdc address shows a zero time and leaves the slider where it is, whatever position is
    // reported.
    if (m_strCurrentFile.contains(QStringLiteral("zvdc://"), Qt::CaseInsensitive)) {
        m_pLabelPlayTime->setText(QStringLiteral("00:00:00"));
        return;
    }
    // 65000 ms shows as 00:01:05. A negative position shows as zero, and QSlider limits the
    // matching negative value to its minimum of 0.
    m_pLabelPlayTime->setText(playMs < 0 ? QStringLiteral("00:00:00") : TimeText(playMs / 1000));
    horizontalSlider->setValue(SliderPosition(playMs, totalMs));
}

// Sends the complete list in table order and not the single change, so the receiver can replace
// its own list.
void ZVDDR2TabPlayControlWidget::slotsinputListChange(int channel)
{
    if (channel != m_nChannel)
        return;
    PlayControl record;
    record.nType = PLAY_CONTROL_LIST;
    record.strPlayList = Rows();
    Send(record);
}

// Takes no channel, so every page that gets the signal clears itself. It sends no record back,
// unlike SlotClearFile.
void ZVDDR2TabPlayControlWidget::slotinputClearAllDDRInfo()
{
    m_pTableWidget->setRowCount(0);
    m_bPlaying = false;
    m_nSourceType = -1;
    m_strCurrentFile.clear();
    m_strSelectedFile.clear();
    UpdateButtons();
}
