/*
 * Lets the operator pick an existing project file or describe a new one, and keeps the choice in
 * members for the caller to read. The constructor builds the form, loads the recent paths from the
 * ini file, copies them into the list widget, wires the buttons and fills in the default folder.
 * Three ways lead to accept(): a double click on a recent entry, the file dialog, and the
 * new-project fields. The first two store a path and set size and rate to -1; the last stores all
 * four values. A refused input shows a message and leaves the dialog open.
 */
#include "shell/ZVNewProjectDlg.h"

#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"
#include "shell/ZvProjectFormats.h"

#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

ZVNewProjectDlg::ZVNewProjectDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    LoadRecentList();
    // The entries are copied once: a later LoadRecentList call changes m_listRecentFiles but not
    // the list on screen. The item text is the full path, which SlotGetRecentProject reads back.
    for (const QString& path : m_listRecentFiles)
        m_pRecentListWidget->addItem(path);

    connect(m_pRecentListWidget, &QListWidget::itemDoubleClicked, this, &ZVNewProjectDlg::SlotGetRecentProject);
    connect(m_pOpenFilePushButton, &QPushButton::clicked, this, &ZVNewProjectDlg::SlotOpenXmlFile);
    connect(newProjectConfirmPushButton, &QPushButton::clicked, this, &ZVNewProjectDlg::SlotNewFile);
    connect(m_pProjectDirPushButton, &QPushButton::clicked, this, &ZVNewProjectDlg::SlotDir);

    // mkpath also creates missing parent folders and runs only when the folder is not there yet.
    // If it fails, the message appears during construction and the path still goes into the field,
    // where the operator can replace it.
    const QString folder = ZvProjectFormats::DefaultProjectFolder();
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("设置保存路径"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
    m_pProjectDirLineEdit->setText(folder);
}

ZVNewProjectDlg::~ZVNewProjectDlg() = default;

void ZVNewProjectDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVNewProjectDlg"));
    setWindowTitle(QStringLiteral("ZVNewProjectDlg"));
    setWindowIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/main_logo.png")));
    resize(759, 391);
    setStyleSheet(QStringLiteral("QWidget#ZVNewProjectDlg{background-color:#636363;border:2px solid #4d4d4d;}"
                                 "QLabel{color:#cbcbcb;}"));
    auto* outer = new QVBoxLayout(this);
    // Matches the 2 px border in the style sheet, so the children do not cover it.
    outer->setContentsMargins(2, 2, 2, 2);
    const ZvDialogParts::TitleStrip t = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("newProjectDlgChildWidget"), 32, QStringLiteral("subtitleSetLabel"),
        QStringLiteral("新建工程"), QStringLiteral("newProjectDlgClosePushButton"));
    t.strip->setMaximumHeight(32);
    t.strip->setMinimumHeight(0);
    newProjectDlgChildWidget = t.strip;
    subtitleSetLabel = t.title;
    newProjectDlgClosePushButton = t.close;
    auto* logo = new QLabel(t.strip);
    logo->setObjectName(QStringLiteral("label_5"));
    logo->setFixedSize(22, 22);
    logo->setPixmap(QPixmap(QStringLiteral(":/ZVCorvanta/Resources/logo.png")));
    logo->setScaledContents(true);
    // Index 0 puts the logo ahead of what MakeTitleStrip has already placed in the strip.
    t.layout->insertWidget(0, logo);
    outer->addWidget(t.strip);

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    auto* label = new QLabel(QStringLiteral("最近工程"), this);
    label->setObjectName(QStringLiteral("label"));
    label->setStyleSheet(QStringLiteral("color:grey;font:bold 12pt;"));
    left->addWidget(label);
    m_pRecentListWidget = new QListWidget(this);
    m_pRecentListWidget->setObjectName(QStringLiteral("m_pRecentListWidget"));
    m_pRecentListWidget->setMinimumWidth(350);
    left->addWidget(m_pRecentListWidget);
    m_pOpenFilePushButton = new QPushButton(QStringLiteral("打开文件"), this);
    m_pOpenFilePushButton->setObjectName(QStringLiteral("m_pOpenFilePushButton"));
    left->addWidget(m_pOpenFilePushButton, 0, Qt::AlignRight);
    body->addLayout(left);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    body->addWidget(line);

    auto* right = new QVBoxLayout;
    right->setSpacing(15);
    auto* label2 = new QLabel(QStringLiteral("新建工程文件"), this);
    label2->setObjectName(QStringLiteral("label_2"));
    right->addWidget(label2);
    const ZvDialogParts::ProjectFields f = ZvDialogParts::MakeProjectFields(this, right, QStringLiteral(" "));
    m_pProjectNameLineEdit = f.name;
    m_pResolutionRateComboBox = f.resolution;
    m_pFrameRateComboBox = f.frameRate;
    m_pProjectDirLineEdit = f.folder;
    m_pProjectDirPushButton = f.folderButton;
    // The stretch takes the spare height, which holds the fields at the top and the confirm button
    // at the bottom.
    right->addStretch();
    newProjectConfirmPushButton = new QPushButton(QStringLiteral("确认新建"), this);
    newProjectConfirmPushButton->setObjectName(QStringLiteral("newProjectConfirmPushButton"));
    newProjectConfirmPushButton->setStyleSheet(QStringLiteral("color:white;background-color:#ff6420;"));
    right->addWidget(newProjectConfirmPushButton, 0, Qt::AlignRight);
    body->addLayout(right);
    outer->addLayout(body);

    // Each call puts its second widget right after its first, so the chain has to be built in this
    // order and only once the member pointers are set.
    setTabOrder(m_pRecentListWidget, m_pOpenFilePushButton);
    setTabOrder(m_pOpenFilePushButton, m_pProjectNameLineEdit);
    setTabOrder(m_pProjectNameLineEdit, m_pResolutionRateComboBox);
    setTabOrder(m_pResolutionRateComboBox, m_pFrameRateComboBox);
    setTabOrder(m_pFrameRateComboBox, m_pProjectDirLineEdit);
    setTabOrder(m_pProjectDirLineEdit, m_pProjectDirPushButton);
    setTabOrder(m_pProjectDirPushButton, newProjectConfirmPushButton);
    setTabOrder(newProjectConfirmPushButton, newProjectDlgClosePushButton);
}

QString ZVNewProjectDlg::GetSelectedProject() const
{
    return m_listRecentFiles.isEmpty() ? QString() : m_listRecentFiles.first();
}

int ZVNewProjectDlg::LoadRecentList()
{
    const QString ini = ZvProjectModel::ConfigIniPath();
    m_listRecentFiles.clear();
    // Text that is not a number gives 0: the loop is skipped, the list stays empty and the ini
    // file is not rewritten.
    const int count = ReadIniValue(ini, QStringLiteral("RecentFile"), QStringLiteral("RecentOpenCount")).toInt();
    bool dropped = false;
    for (int i = 1; i <= count; ++i) {
        const QString path = ReadIniValue(ini, QStringLiteral("RecentFile"), QStringLiteral("file%1").arg(i));
        // The file's order is kept, so the first surviving entry is the one GetSelectedProject
        // returns. An empty slot counts as dropped and triggers the rewrite too.
        if (!path.isEmpty() && QFile::exists(path))
            m_listRecentFiles.append(path);
        else
            dropped = true;
    }
    if (dropped) {
        // Blanks the old slots first, because SaveRecentList writes only as many as were kept.
        // With a count of 3 and file2 gone, the paths of file1 and file3 go to file1 and file2,
        // the count becomes 2, and file3 does not keep its old path.
        for (int i = 1; i <= count; ++i)
            WriteIniValue(ini, QStringLiteral("RecentFile"), QStringLiteral("file%1").arg(i), QString());
        SaveRecentList(ini);
    }
    return count;
}

void ZVNewProjectDlg::SaveRecentList(const QString& iniPath)
{
    // Slots above the new count are not touched here; a caller that shortens the list has to blank
    // them itself.
    WriteIniValue(iniPath, QStringLiteral("RecentFile"), QStringLiteral("RecentOpenCount"),
                  QString::number(m_listRecentFiles.size()));
    for (int i = 1; i <= m_listRecentFiles.size(); ++i)
        WriteIniValue(iniPath, QStringLiteral("RecentFile"), QStringLiteral("file%1").arg(i),
                      m_listRecentFiles.at(i - 1));
}

void ZVNewProjectDlg::SlotGetRecentProject(QListWidgetItem* item)
{
    // A null item gives an empty text, which SlotOpenRecentFile answers with a message instead of
    // accepting.
    m_strRecentSelection = item ? item->text() : QString();
    SlotOpenRecentFile();
}

void ZVNewProjectDlg::SlotOpenRecentFile()
{
    if (m_strRecentSelection.isEmpty()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("文件名不能为空"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    // An existing project supplies only its path here. The reset also wipes numbers that a refused
    // SlotNewFile may have stored.
    m_nFrameRate = m_nWidth = m_nHeight = -1;
    m_strNewProjectPath = m_strRecentSelection;
    accept();
}

void ZVNewProjectDlg::SlotOpenXmlFile()
{
    QFileDialog dialog(this, QStringLiteral("打开视频文件"), QString(), QStringLiteral("工程文件(*.xml)"));
    if (dialog.exec() != QDialog::Accepted)
        return;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty() || files.first().isEmpty())
        return;
    m_nFrameRate = m_nWidth = m_nHeight = -1;
    m_strNewProjectPath = files.first();
    accept();
}

void ZVNewProjectDlg::SlotDir()
{
    bool failed = false;
    const QString folder = ZvDialogParts::ChooseProjectFolder(this, &failed);
    // An empty folder without the failed flag leaves the field as it was and shows no message.
    if (!folder.isEmpty())
        m_pProjectDirLineEdit->setText(folder);
    else if (failed)
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("设置保存路径"),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
}

void ZVNewProjectDlg::SlotNewFile()
{
    auto refuse = [this](const QString& text) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text, QDialogButtonBox::Ok,
                                     QDialogButtonBox::Ok);
    };
    const QString name = m_pProjectNameLineEdit->text();
    const QString folder = m_pProjectDirLineEdit->text();
    if (name.isEmpty() || folder.isEmpty())
        return refuse(QStringLiteral("文件名或文件路径不能为空"));
    // The rate is worked out here but judged last, so when both choices are missing the operator
    // hears about the resolution first. A refused attempt can leave new numbers in the members;
    // they count only after the dialog was accepted.
    m_nFrameRate = ZvProjectFormats::FrameRateOf(m_pFrameRateComboBox->currentIndex(),
                                                 m_pFrameRateComboBox->currentText());
    const QSize size = ZvProjectFormats::ResolutionSize(m_pResolutionRateComboBox->currentIndex());
    if (!size.isValid())
        return refuse(QStringLiteral("请选择分辨率"));
    m_nWidth = size.width();
    m_nHeight = size.height();
    if (m_nFrameRate <= 0)
        return refuse(QStringLiteral("请选择帧率"));
    // Set after the last check, so a refused attempt leaves the earlier path alone.
    m_strNewProjectPath = ZvProjectFormats::ProjectPath(folder, name);
    accept();
}
