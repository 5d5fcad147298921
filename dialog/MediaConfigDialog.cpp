/*
 * Collects the settings of a new project and accepts the dialog once they pass the checks. Saving
 * runs in a fixed order: ReadResults copies the fields into the members, RefusalText judges those
 * members, and an existing file leads to a CCheckDialog question before accept(). The size menu
 * and the file dialog just write into the text fields, so their values go through the same checks
 * as typed ones.
 */
#include "dialog/MediaConfigDialog.h"

#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvProjectRecords.h"
#include "dialog/CCheckDialog.h"
#include "dialog/ZvTypicalResolutions.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGroupBox>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <memory>

namespace {

// absolutePath gives the folder without a trailing slash (unless it is a root), which is why
// callers append "/untitled.xml" with its own.
QString ProgramFolder()
{
    return QDir(QString::fromStdString(GetExeDirectory())).absolutePath();
}

// The decimal number a field shows, or 0.
int NumberOf(const QString& text)
{
    // An empty field, "12a" or a number too large for int fails the conversion and becomes 0, a
    // value RefusalText turns down for width, height and frame rate.
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

QLabel* Caption(const QString& name, const QString& text, QWidget* parent, const QRect& at)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    l->setGeometry(at);
    return l;
}

} // namespace

MediaConfigDialog::MediaConfigDialog(QWidget* parent) : QDialog(parent)
{
    // Has to run first: it creates the widgets used below and makes the frame rate combo editable,
    // without which it has no line edit to take the validator.
    BuildForm();
    setWindowTitle(QStringLiteral("新建项目"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    m_pstChannleList->addItem(QStringLiteral("4"));
    m_pstChannleList->setCurrentIndex(0);
    for (const char* rate : {"1", "4", "5", "6", "8", "10", "12", "14", "15", "20", "24", "25", "30", "40", "50", "60"})
        m_pstComboFrameRate->addItem(QLatin1String(rate));
    m_pstComboFrameRate->setMaxVisibleItems(m_pstComboFrameRate->count());
    // Keeps letters out of the field while typing. The range is deliberately not the real limit;
    // that is checked in RefusalText, which can tell the operator what is allowed.
    m_pstComboFrameRate->setValidator(new QIntValidator(0, 1000000000, m_pstComboFrameRate));
    // In an editable combo this fills the edit field, and ReadResults takes the rate from there,
    // so a typed rate missing from the list works too.
    m_pstComboFrameRate->setCurrentText(QStringLiteral("25"));
    m_pstConfigDirectory->setText(ProgramFolder() + QStringLiteral("/untitled.xml"));

    connect(m_pstSaveButton, &QPushButton::clicked, this, &MediaConfigDialog::onAccept);
    connect(m_pGetPathButton_2, &QPushButton::clicked, this, &MediaConfigDialog::onClickGetPathButton);
    connect(m_pstTypicalResolutions, &QPushButton::clicked, this, &MediaConfigDialog::onClickTypicalResolutionsButton);
}

MediaConfigDialog::~MediaConfigDialog()
{
    ZVLOG_WARNING("called");
}

// Places everything by fixed coordinates, with no layouts, so the window size is fixed as well.
// Positions inside a group box are relative to that box, not to the dialog; moving a box takes its
// fields along.
void MediaConfigDialog::BuildForm()
{
    setObjectName(QStringLiteral("MediaConfigDialog"));
    setFixedSize(528, 389);

    groupBox_2 = new QGroupBox(QStringLiteral("输入配置"), this);
    groupBox_2->setObjectName(QStringLiteral("groupBox_2"));
    groupBox_2->setGeometry(20, 10, 488, 70);
    label_15 = Caption(QStringLiteral("label_15"), QStringLiteral("通道数："), groupBox_2, QRect(30, 30, 70, 26));
    m_pstChannleList = new QComboBox(groupBox_2);
    m_pstChannleList->setObjectName(QStringLiteral("m_pstChannleList"));
    m_pstChannleList->setGeometry(110, 28, 100, 28);

    groupBox = new QGroupBox(QStringLiteral("视频编码参数"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setGeometry(20, 92, 488, 118);
    label = Caption(QStringLiteral("label"), QStringLiteral("分辨率："), groupBox, QRect(30, 30, 70, 26));
    m_pstVideoWidth = new QLineEdit(QStringLiteral("640"), groupBox);
    m_pstVideoWidth->setObjectName(QStringLiteral("m_pstVideoWidth"));
    m_pstVideoWidth->setGeometry(110, 28, 80, 28);
    label_2 = Caption(QStringLiteral("label_2"), QStringLiteral("×"), groupBox, QRect(198, 30, 16, 26));
    m_pstVideoHeight = new QLineEdit(QStringLiteral("360"), groupBox);
    m_pstVideoHeight->setObjectName(QStringLiteral("m_pstVideoHeight"));
    m_pstVideoHeight->setGeometry(220, 28, 80, 28);
    m_pstTypicalResolutions = new QPushButton(QStringLiteral("选择分辨率"), groupBox);
    m_pstTypicalResolutions->setObjectName(QStringLiteral("m_pstTypicalResolutions"));
    m_pstTypicalResolutions->setGeometry(312, 28, 120, 28);
    m_pstTypicalResolutions->setIcon(QIcon(QStringLiteral(":/images/drop_down.png")));
    // Right-to-left direction puts the drop-down icon to the right of the caption.
    m_pstTypicalResolutions->setLayoutDirection(Qt::RightToLeft);
    m_pstTypicalResolutions->setStyleSheet(QStringLiteral("QPushButton{border: none;outline: none;}"));
    // Not auto-default, so that Return goes to the save button even when this one has the focus.
    m_pstTypicalResolutions->setAutoDefault(false);
    label_6 = Caption(QStringLiteral("label_6"), QStringLiteral("帧率："), groupBox, QRect(30, 74, 70, 26));
    m_pstComboFrameRate = new QComboBox(groupBox);
    m_pstComboFrameRate->setObjectName(QStringLiteral("m_pstComboFrameRate"));
    m_pstComboFrameRate->setEditable(true);
    m_pstComboFrameRate->setGeometry(110, 72, 80, 28);
    label_5 = Caption(QStringLiteral("label_5"), QStringLiteral("fps"), groupBox, QRect(198, 74, 40, 26));

    groupBox_3 = new QGroupBox(QStringLiteral("配置保存路径"), this);
    groupBox_3->setObjectName(QStringLiteral("groupBox_3"));
    groupBox_3->setGeometry(20, 222, 488, 80);
    label_13 = Caption(QStringLiteral("label_13"), QStringLiteral("目录："), groupBox_3, QRect(30, 32, 70, 26));
    m_pstConfigDirectory = new QLineEdit(groupBox_3);
    m_pstConfigDirectory->setObjectName(QStringLiteral("m_pstConfigDirectory"));
    m_pstConfigDirectory->setGeometry(110, 30, 280, 28);
    m_pGetPathButton_2 = new QPushButton(QStringLiteral("浏览"), groupBox_3);
    m_pGetPathButton_2->setObjectName(QStringLiteral("m_pGetPathButton_2"));
    m_pGetPathButton_2->setGeometry(400, 30, 70, 28);
    m_pGetPathButton_2->setAutoDefault(false);

    m_pstSaveButton = new QPushButton(QStringLiteral("保存"), this);
    m_pstSaveButton->setObjectName(QStringLiteral("m_pstSaveButton"));
    m_pstSaveButton->setGeometry((528 - 100) / 2, 328, 100, 32);
    m_pstSaveButton->setDefault(true);  // Return saves, from whichever field
}

void MediaConfigDialog::onClickTypicalResolutionsButton()
{
    ZvTypicalResolutions menu(this);
    // The button's position is relative to groupBox and the box's to the dialog, so the two are
    // added before mapping to the screen: (312, 28) plus (20, 92) is (332, 120). The menu opens at
    // the button's top left corner.
    const QAction* chosen = menu.exec(mapToGlobal(m_pstTypicalResolutions->geometry().topLeft() +
                                                  groupBox->geometry().topLeft()));
    // Dismissing the menu returns no action, and a text that Parse cannot read gives an invalid
    // size; in both cases the fields keep their values.
    if (!chosen)
        return;
    const QSize size = ZvTypicalResolutions::Parse(chosen->text());
    if (!size.isValid())
        return;
    m_pstVideoWidth->setText(QString::number(size.width()));
    m_pstVideoHeight->setText(QString::number(size.height()));
}

void MediaConfigDialog::onClickGetPathButton()
{
    // A cancelled file dialog gives an empty path, which empties the field; saving then refuses it.
    const QString path = QFileDialog::getSaveFileName(this, QStringLiteral("保存工程"),
                                                      ProgramFolder() + QStringLiteral("/untitled.xml"),
                                                      QStringLiteral("工程文件(*.xml)"));
    m_pstConfigDirectory->setText(path);
}

// Copies without judging, so the members also hold refused input until the next save attempt. Must
// run before RefusalText, which looks at the members and not at the fields.
void MediaConfigDialog::ReadResults()
{
    m_nChannelCount = NumberOf(m_pstChannleList->currentText());
    m_nWidth = NumberOf(m_pstVideoWidth->text());
    m_nHeight = NumberOf(m_pstVideoHeight->text());
    m_nFrameRate = NumberOf(m_pstComboFrameRate->currentText());
    m_strProjectPath = m_pstConfigDirectory->text();
}

// Returns the first objection, or an empty string when the input is acceptable. Both sides may be
// 1 to kMaxSide inclusive.
QString MediaConfigDialog::RefusalText() const
{
    // Trimming is for this test alone; the stored path keeps its spaces.
    if (m_strProjectPath.trimmed().isEmpty())
        return QStringLiteral("配置保存路径不能为空");
    if (m_nWidth <= 0 || m_nHeight <= 0 || m_nWidth > kMaxSide || m_nHeight > kMaxSide)
        return QStringLiteral("分辨率无效，宽和高应在1到%1之间").arg(kMaxSide);
    // Tested ahead of the range, so an empty or unreadable rate, read as 0, gets its own message
    // and not the one about limits.
    if (m_nFrameRate <= 0)
        return QStringLiteral("帧率不能为空");
    if (!ZvProjectMedia::IsRunnableFps(m_nFrameRate))
        return QStringLiteral("帧率无效，应在%1到%2之间").arg(ZvProjectMedia::kMinFps).arg(ZvProjectMedia::kMaxFps);
    return QString();
}

void MediaConfigDialog::onAccept()
{
    ReadResults();
    const QString refusal = RefusalText();
    // A refusal leaves the dialog open with the fields untouched, so the operator can correct the
    // one at fault.
    if (!refusal.isEmpty()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), refusal, QDialogButtonBox::Ok,
                                     QDialogButtonBox::Ok);
        return;
    }
    if (!QFile::exists(m_strProjectPath)) {
        accept();
        return;
    }
    // The dialog is a child of this one, but the unique_ptr deletes it when the method ends; Qt
    // then removes it from the parent's children, so it is not deleted twice.
    auto check = std::make_unique<CCheckDialog>(this);
    check->exec();
    // IsSure carries the answer, as exec() returns the same result for both buttons. Without
    // consent nothing is accepted, and the form stays open for another file name.
    if (check->IsSure())
        accept();
}
