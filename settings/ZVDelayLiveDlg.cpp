/*
 * Edits the delay settings of the open project through a form with two exclusive modes, memory and
 * disk. The constructor copies the project's delay into members; ShowStored puts those members
 * into the widgets and keeps a snapshot in m_stored. User edits stay in the widgets, where
 * HasEditsToStore finds them by comparing with the snapshot. RefuseToStore checks the disk folder,
 * and StoreEdits moves the widgets' values into the members, a new snapshot and the project, then
 * emits the signal.
 */
#include "settings/ZVDelayLiveDlg.h"

#include "core/ZvDisk.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "core/ZvRepeatedLog.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QCheckBox>
#include <QFile>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

#include <climits>
#include <sys/statvfs.h>

namespace {

// The # selectors match object names set in BuildForm; renaming a widget there without changing
// its selector here drops its look.
const char kPageStyle[] =
    "QGroupBox#delayLiveGroupBox{color:rgb(203,203,203);font:12pt;background:transparent;"
    "border:1px solid #434343;border-radius:8px;margin-top:3ex;}"
    "QGroupBox#delayLiveGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:20px;}"
    "QCheckBox{color:#cbcbcb;font:12pt \"Consolas\";}"
    "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio180.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio182.png);}"
    "QLabel{color:#cbcbcb;font:12pt;}"
    "QLineEdit{color:#cbcbcb;background-color:#404040;border:1px solid #434343;height:26px;}"
    "QLineEdit:read-only{color:#8a8a8a;}"
    "QPushButton#diskDirPushButton{background-color:#676767;border:none;}"
    "QPushButton#delayLiveTabConfirmPushButton{color:white;background-color:rgb(255,100,32);border:none;}"
    "QPushButton#delayLiveTabCancelPushButton{color:#cbcbcb;background-color:#787878;border:none;}";

const QString kNotSolidState = QStringLiteral("路径硬盘不是SSD硬盘，请使用选择SSD硬盘所在的路径或内存延时");

QLineEdit* MakeField(QWidget* parent, const char* name, const QString& text)
{
    auto* field = new QLineEdit(text, parent);
    field->setObjectName(QLatin1String(name));
    field->setContextMenuPolicy(Qt::NoContextMenu);
    return field;
}

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(72, 30);
    return button;
}

} // namespace

// BuildForm has to run first because the later steps use its widgets, and the members must be
// filled before ShowStored copies them into the form.
ZVDelayLiveDlg::ZVDelayLiveDlg(QWidget* parent) : ZvSettingsPage(parent)
{
    BuildForm();
    ZvDelayConfig delay;
    {
        ZvProjectModel* model = ZvProjectModel::Instance();
        // The delay is copied out under the project mutex, so the widgets are filled from one
        // consistent copy after the lock is gone.
        QMutexLocker lock(&model->ProjectMutex());
        delay = model->GetDelay();
    }
    m_iDelayType = delay.GetDelayType();
    m_strDiskPath = delay.GetPath();
    m_pstDiskPathEdit->setText(m_strDiskPath);
    // The project keeps milliseconds and the form whole seconds; the integer division drops the
    // rest, so 15,500 ms shows as 15.
    const QString seconds = QString::number(delay.GetDelayTime() / 1000);
    // Only the mode in force gets the project's time. The other keeps its initial text: "10" for
    // memory, empty for disk.
    if (m_iDelayType == kDelaySaveMemory)
        m_strMemoryText = seconds;
    else if (m_iDelayType == kDelaySaveDisk)
        m_strDiskText = seconds;
    ShowStored();

    // Accepts 1 to 60: the number 60 itself, two digits from 10 to 59, or one digit from 1 to 9.
    // Neither 0 nor 61 passes.
    memoryDelayTimeLineEdit->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^(60|[1-5]{1}[0-9]{1}|[1-9]{1})$")), memoryDelayTimeLineEdit));
    // Accepts 0 and any whole number without a leading zero. There is no upper limit here, because
    // it depends on the chosen folder; StoreEdits applies it.
    diskDelayTimeLineEdit->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("^([1-9]{1}[0-9]+|[0-9]{1})$")), diskDelayTimeLineEdit));
    connect(delayLiveTabConfirmPushButton, &QPushButton::clicked, this,
            &ZVDelayLiveDlg::delayLiveTabConfirmPushButtonSlot);
    // clicked fires on a user's click but not on setChecked, which is why ShowStored has to call
    // SetMemoryEditable itself.
    connect(memoryCheckBox, &QCheckBox::clicked, this, &ZVDelayLiveDlg::memoryCheckBoxCheckedSlot);
    connect(diskCheckBox, &QCheckBox::clicked, this, &ZVDelayLiveDlg::diskCheckBoxCheckedSlot);
    connect(diskDirPushButton, &QPushButton::clicked, this, &ZVDelayLiveDlg::diskDirPushButtonSlot);
    connect(delayLiveTabCancelPushButton, &QPushButton::clicked, this,
            &ZVDelayLiveDlg::delayLiveTabCancelPushButtonSlot);
}

ZVDelayLiveDlg::~ZVDelayLiveDlg() = default;

void ZVDelayLiveDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVDelayLiveDlg"));
    setWindowTitle(QStringLiteral("ZVDelayLiveDlg"));
    resize(801, 336);
    setStyleSheet(QString::fromUtf8(kPageStyle));

    auto* top = new QVBoxLayout(this);
    delayLiveGroupBox = new QGroupBox(QStringLiteral("延时直播设置"), this);
    delayLiveGroupBox->setObjectName(QStringLiteral("delayLiveGroupBox"));
    delayLiveGroupBox->setMinimumSize(614, 228);
    top->addWidget(delayLiveGroupBox);

    auto* grid = new QGridLayout(delayLiveGroupBox);
    grid->setContentsMargins(30, 30, 30, 20);
    grid->setHorizontalSpacing(12);
    memoryCheckBox = new QCheckBox(QStringLiteral("内存延时："), delayLiveGroupBox);
    memoryCheckBox->setObjectName(QStringLiteral("memoryCheckBox"));
    diskCheckBox = new QCheckBox(QStringLiteral("硬盘延时："), delayLiveGroupBox);
    diskCheckBox->setObjectName(QStringLiteral("diskCheckBox"));
    // Auto-exclusive check boxes with the same parent behave like radio buttons: checking one
    // unchecks the other. Both must therefore stay children of the group box.
    for (QCheckBox* box : {memoryCheckBox, diskCheckBox})
        box->setAutoExclusive(true);
    memoryCheckBox->setChecked(true);
    memoryDelayTimeLineEdit = MakeField(delayLiveGroupBox, "memoryDelayTimeLineEdit", QStringLiteral("10"));
    diskDelayTimeLineEdit = MakeField(delayLiveGroupBox, "diskDelayTimeLineEdit", QStringLiteral("0"));
    label_2 = new QLabel(QStringLiteral("s（最多60秒）"), delayLiveGroupBox);
    label_2->setObjectName(QStringLiteral("label_2"));
    m_labSSDMaxTime = new QLabel(QStringLiteral("s（最多0秒）"), delayLiveGroupBox);
    m_labSSDMaxTime->setObjectName(QStringLiteral("m_labSSDMaxTime"));
    label_5 = new QLabel(QStringLiteral("硬盘保存路径："), delayLiveGroupBox);
    label_5->setObjectName(QStringLiteral("label_5"));
    m_pstDiskPathEdit = MakeField(delayLiveGroupBox, "m_pstDiskPathEdit", QString());
    diskDirPushButton = new QPushButton(delayLiveGroupBox);
    diskDirPushButton->setObjectName(QStringLiteral("diskDirPushButton"));
    diskDirPushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio171.png")));
    diskDirPushButton->setIconSize(QSize(32, 32));
    diskDirPushButton->setFixedSize(62, 30);

    grid->addWidget(memoryCheckBox, 0, 0);
    grid->addWidget(memoryDelayTimeLineEdit, 0, 1);
    grid->addWidget(label_2, 0, 2);
    grid->addWidget(diskCheckBox, 1, 0);
    grid->addWidget(diskDelayTimeLineEdit, 1, 1);
    grid->addWidget(m_labSSDMaxTime, 1, 2);
    grid->addWidget(label_5, 2, 0);
    grid->addWidget(m_pstDiskPathEdit, 2, 1, 1, 2);
    grid->addWidget(diskDirPushButton, 2, 3);
    grid->setColumnStretch(1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    delayLiveTabConfirmPushButton = MakeButton(this, "delayLiveTabConfirmPushButton", QStringLiteral("确定"));
    delayLiveTabCancelPushButton = MakeButton(this, "delayLiveTabCancelPushButton", QStringLiteral("取消"));
    buttons->addWidget(delayLiveTabConfirmPushButton);
    buttons->addWidget(delayLiveTabCancelPushButton);
    top->addLayout(buttons);
    top->addStretch();

    setTabOrder(memoryCheckBox, memoryDelayTimeLineEdit);
    setTabOrder(memoryDelayTimeLineEdit, diskCheckBox);
    setTabOrder(diskCheckBox, diskDelayTimeLineEdit);
    setTabOrder(diskDelayTimeLineEdit, m_pstDiskPathEdit);
    setTabOrder(m_pstDiskPathEdit, diskDirPushButton);
    setTabOrder(diskDirPushButton, delayLiveTabConfirmPushButton);
    setTabOrder(delayLiveTabConfirmPushButton, delayLiveTabCancelPushButton);
}

// Multiplies the free block count by the fragment size in 64 bits, then shifts by 20 to get MiB:
// 2,621,440 blocks of 4,096 bytes are 10,737,418,240 bytes, or 10,240 MiB. An empty folder name is
// treated like a failed call.
int64_t ZVDelayLiveDlg::GetDiskFreeSpaceW(const QString& folder)
{
    struct statvfs info {};
    if (folder.isEmpty() || statvfs(QFile::encodeName(folder).constData(), &info) != 0) {
        ZVLOG_WARNING_REPEATED("ERROR: Call to GetDiskFreeSpaceEx() failed.");
        return 0;
    }
    const uint64_t freeBytes = uint64_t(info.f_bfree) * uint64_t(info.f_frsize);
    return int64_t(freeBytes >> 20);
}

// Adds one full-size luma plane and two chroma planes of half the width and height: 1920 x 1080
// gives 2,073,600 + 2 x 960 x 540 = 3,110,400 bytes. Odd sizes round the chroma up, so 3 x 3 gives
// 9 + 2 x 2 x 2 = 17.
int64_t ZVDelayLiveDlg::FrameBytes(int width, int height)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Widened before the addition so that neither the rounding nor the products overflow an int.
    const int64_t chromaWidth = (int64_t(width) + 1) / 2;
    const int64_t chromaHeight = (int64_t(height) + 1) / 2;
    return int64_t(width) * height + 2 * chromaWidth * chromaHeight;
}

// Divides 80 % of the free bytes by the bytes of one second of pictures. With 10,240 MiB free and
// 1920 x 1080 at 25 fps, 8,589,934,592 / 77,760,000 is about 110.5, so the result is 110.
int ZVDelayLiveDlg::MaxDiskDelaySeconds(int64_t freeMiB, int width, int height, int fps)
{
    const double perSecond = double(FrameBytes(width, height)) * fps;
    if (perSecond <= 0)
        return 0;  // an empty picture or no frame rate: nothing can be held back
    const double seconds = double(freeMiB) * 0.8 * 1024 * 1024 / perSecond;
    // Converting a double beyond the int range is undefined, so large results are capped before
    // the cast, which otherwise rounds down.
    return seconds >= double(INT_MAX) ? INT_MAX : int(seconds);
}

// Keeps just the chosen mode's time field open for typing. Read-only rather than disabled leaves
// the other value selectable, and the style sheet greys it through its :read-only rule.
void ZVDelayLiveDlg::SetMemoryEditable(bool memory)
{
    memoryDelayTimeLineEdit->setReadOnly(!memory);
    diskDelayTimeLineEdit->setReadOnly(memory);
}

void ZVDelayLiveDlg::ShowStored()
{
    m_pstDiskPathEdit->setText(m_strDiskPath);
    if (m_iDelayType == kDelaySaveMemory || m_iDelayType == kDelaySaveDisk) {
        const bool memory = m_iDelayType == kDelaySaveMemory;
        (memory ? memoryCheckBox : diskCheckBox)->setChecked(true);
        memoryDelayTimeLineEdit->setText(m_strMemoryText);
        diskDelayTimeLineEdit->setText(m_strDiskText);
        SetMemoryEditable(memory);
    }
    // Taken after the widgets are set, so the form counts as unedited from here on.
    m_stored = Shown();
}

ZVDelayLiveDlg::Form ZVDelayLiveDlg::Shown() const
{
    return Form{memoryCheckBox->isChecked(), memoryDelayTimeLineEdit->text(), diskDelayTimeLineEdit->text(),
                m_pstDiskPathEdit->text()};
}

// Compares what is shown, not whether something was touched: a value changed and then typed back
// leaves nothing to store.
bool ZVDelayLiveDlg::HasEditsToStore() const
{
    return !(Shown() == m_stored);
}

// Keeps the texts of both modes, including the one not in force, so that ShowStored can bring both
// fields back.
void ZVDelayLiveDlg::RememberTexts()
{
    m_strMemoryText = memoryDelayTimeLineEdit->text();
    m_strDiskText = diskDelayTimeLineEdit->text();
}

void ZVDelayLiveDlg::WarnNotSolidState()
{
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), kNotSolidState, QDialogButtonBox::Ok,
                                 QDialogButtonBox::Ok);
}

// The two mode slots only switch which field can be edited; the project learns of the choice in
// StoreEdits.
void ZVDelayLiveDlg::memoryCheckBoxCheckedSlot()
{
    SetMemoryEditable(true);
}

void ZVDelayLiveDlg::diskCheckBoxCheckedSlot()
{
    SetMemoryEditable(false);
}

// Accepts a folder only after the disk check, so a cancelled dialog or a refused folder leaves the
// path, the limit and its label as they were. An accepted one is shown and measured at once, but
// stays an edit until the page is stored.
void ZVDelayLiveDlg::diskDirPushButtonSlot()
{
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("打开延时缓存保存路径"), QStringLiteral("."),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return;
    if (!checkoutSSDDisk(folder.toStdString())) {
        WarnNotSolidState();
        return;
    }
    m_pstDiskPathEdit->setText(folder);
    int width = 0, height = 0, fps = 0;
    {
        // Width, height and frame rate are read under one lock so that they belong together; the
        // free-space query runs after it is released.
        ZvProjectModel* model = ZvProjectModel::Instance();
        QMutexLocker lock(&model->ProjectMutex());
        width = model->GetMedia().GetWidth();
        height = model->GetMedia().GetHeight();
        fps = model->GetMedia().GetFps();
    }
    // This is the one place that sets the limit after construction. Until a folder is picked it
    // keeps its initial 60,000 seconds.
    m_iDiskMaximum = MaxDiskDelaySeconds(GetDiskFreeSpaceW(folder), width, height, fps);
    m_labSSDMaxTime->setText(QStringLiteral("(最多") + QString::number(m_iDiskMaximum) + QStringLiteral("秒)"));
}

void ZVDelayLiveDlg::delayLiveTabConfirmPushButtonSlot()
{
    SaveWindow();
}

// Returns the message for a refusal, or an empty string when the page may be stored. The path
// field can also be typed into, so the folder is checked again here even though the folder button
// has its own check. Memory mode needs no folder and passes.
QString ZVDelayLiveDlg::RefuseToStore(bool)
{
    if (!memoryCheckBox->isChecked() && diskCheckBox->isChecked() &&
        !checkoutSSDDisk(m_pstDiskPathEdit->text().toStdString()))
        return kNotSolidState;
    return QString();
}

// Both modes follow the same order: members and snapshot first, then the project under its mutex,
// and the signal last. The lock's block closes before the emit, so a directly called slot can take
// the project mutex itself.
void ZVDelayLiveDlg::StoreEdits(bool)
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (memoryCheckBox->isChecked()) {
        m_dDelay = memoryDelayTimeLineEdit->text().toDouble();
        m_iDelayType = kDelaySaveMemory;
        RememberTexts();
        m_stored = Shown();
        {
            QMutexLocker lock(&model->ProjectMutex());
            model->GetDelay().SetDelayType(kDelaySaveMemory);
            model->GetDelay().SetDelayTime(int(qMin(m_dDelay * 1000, double(INT_MAX))));
        }
        emit delayTypeAndTimeSignal(kDelaySaveMemory, m_dDelay * 1000, m_strDiskPath);
        return;
    }
    if (!diskCheckBox->isChecked())
        return;
    m_strDiskPath = m_pstDiskPathEdit->text();
    m_dDelay = diskDelayTimeLineEdit->text().toDouble();
    m_iDelayType = kDelaySaveDisk;
    // The limit is applied before RememberTexts and the snapshot, so field, members and project
    // agree. With a limit of 110, a typed 300 is shown as 110 and stored as 110,000 ms.
    if (m_dDelay > m_iDiskMaximum) {
        m_dDelay = m_iDiskMaximum;
        diskDelayTimeLineEdit->setText(QString::number(m_iDiskMaximum));
    }
    RememberTexts();
    m_stored = Shown();
    {
        QMutexLocker lock(&model->ProjectMutex());
        model->SetDelayLivePath(m_strDiskPath);
        model->GetDelay().SetDelayType(kDelaySaveDisk);
        // Long delays are capped in milliseconds before the cast: 60,000 s gives 60,000,000 and
        // fits, while 3,000,000 s would exceed an int and becomes INT_MAX.
        model->GetDelay().SetDelayTime(int(qMin(m_dDelay * 1000, double(INT_MAX))));
        model->GetDelay().SetPath(m_strDiskPath);
    }
    emit delayTypeAndTimeSignal(kDelaySaveDisk, m_dDelay * 1000, m_strDiskPath);
}

void ZVDelayLiveDlg::delayLiveTabCancelPushButtonSlot()
{
    CancelWindow();
}
