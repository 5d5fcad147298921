/*
 * Collects and checks the settings of a new project and leaves the results in members for the
 * caller. The constructor builds the form, prepares the default folder and connects the name
 * filter; SlotDir replaces the folder, and SlotNewFile does the checking when the confirm button
 * is clicked. Each failed check goes through Refuse, which shows a message and leaves the dialog
 * open. The path member is set just before accept(), so it stays empty until a check has
 * succeeded.
 */
#include "shell/ZVAddNewProjectDlg.h"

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
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

ZVAddNewProjectDlg::ZVAddNewProjectDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    connect(m_pConfirmPushbutton, &QPushButton::clicked, this, &ZVAddNewProjectDlg::SlotNewFile);
    connect(m_pProjectDirPushButton, &QPushButton::clicked, this, &ZVAddNewProjectDlg::SlotDir);
    const QString folder = ZvProjectFormats::DefaultProjectFolder();
    // The default folder is created as soon as the dialog is constructed, not on confirming. If
    // that fails the operator is told, and the path is still put in the field, where it can be
    // replaced.
    if (!QDir(folder).exists() && !QDir().mkpath(folder))
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("设置保存路径"),
                                     QDialogButtonBox::Yes, QDialogButtonBox::Ok);
    m_pProjectDirLineEdit->setText(folder);
    connect(m_pProjectNameLineEdit, &QLineEdit::textChanged, this,
            &ZVAddNewProjectDlg::SlotpProjectNameLineEdittextChanged);
}

ZVAddNewProjectDlg::~ZVAddNewProjectDlg() = default;

void ZVAddNewProjectDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVAddNewProjectDlg"));
    setWindowTitle(QStringLiteral("ZVAddNewProjectDlg"));
    resize(306, 351);
    // The maximum equals the starting size, so the dialog cannot be enlarged.
    setMaximumSize(306, 351);
    setStyleSheet(QStringLiteral("QWidget#ZVAddNewProjectDlg{background-color:#636363;border:2px solid #4d4d4d;}"
                                 "QLabel{color:#cbcbcb;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(2, 2, 2, 0);
    const ZvDialogParts::TitleStrip t = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("addNewProjectDlgWidget"), 30, QStringLiteral("label"), QStringLiteral("新建工程"),
        QStringLiteral("addNewProjectDlgClosePushButton"));
    addNewProjectDlgWidget = t.strip;
    label = t.title;
    addNewProjectDlgClosePushButton = t.close;
    outer->addWidget(t.strip);

    auto* fields = new QVBoxLayout;
    fields->setContentsMargins(20, 20, 20, 15);
    fields->setSpacing(15);
    auto* label2 = new QLabel(QStringLiteral("新建工程文件"), this);
    label2->setObjectName(QStringLiteral("label_2"));
    label2->setStyleSheet(QStringLiteral("color:grey;font:bold 12pt;"));
    fields->addWidget(label2);
    // The shared builder adds its rows to the given layout and hands back the widgets; the members
    // below are aliases that the slots and the caller use.
    const ZvDialogParts::ProjectFields f = ZvDialogParts::MakeProjectFields(this, fields, QStringLiteral("  "));
    m_pProjectNameLineEdit = f.name;
    m_pProjectNameLineEdit->setToolTip(QStringLiteral(
        "<html><head/><body><p>工程文件名不能包含下列任何字符：\\ / : * ? &quot; &lt; &gt; |</p></body></html>"));
    m_pResolutionRateComboBox = f.resolution;
    m_pFrameRateComboBox = f.frameRate;
    m_pProjectDirLineEdit = f.folder;
    m_pProjectDirPushButton = f.folderButton;
    m_pProjectDirPushButton->setFixedSize(62, 30);
    outer->addLayout(fields);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line);
    m_pConfirmPushbutton = new QPushButton(QStringLiteral("确定"), this);
    m_pConfirmPushbutton->setObjectName(QStringLiteral("m_pConfirmPushbutton"));
    // Keeps Enter in the name field from pressing this button.
    m_pConfirmPushbutton->setAutoDefault(false);
    outer->addWidget(m_pConfirmPushbutton, 0, Qt::AlignRight);

    // Each call places its second widget right after its first, so the pairs must form one chain
    // in this order. The confirm button comes before the folder button, unlike their order on the
    // form.
    setTabOrder(m_pProjectNameLineEdit, m_pResolutionRateComboBox);
    setTabOrder(m_pResolutionRateComboBox, m_pFrameRateComboBox);
    setTabOrder(m_pFrameRateComboBox, m_pProjectDirLineEdit);
    setTabOrder(m_pProjectDirLineEdit, m_pConfirmPushbutton);
    setTabOrder(m_pConfirmPushbutton, m_pProjectDirPushButton);
    setTabOrder(m_pProjectDirPushButton, addNewProjectDlgClosePushButton);
}

// Cleans the whole text on every change, so pasted names are covered as well as typed ones:
// "a:b*c" becomes "abc". setText emits textChanged again and re-enters this slot; the second pass
// finds nothing to remove, and the comparison ends the recursion.
void ZVAddNewProjectDlg::SlotpProjectNameLineEdittextChanged(const QString&)
{
    QString text = m_pProjectNameLineEdit->text();
    text.remove(QRegularExpression(QStringLiteral("[/:*?\"<>|]")));
    text.remove(QLatin1Char('\\'));
    if (text != m_pProjectNameLineEdit->text())
        m_pProjectNameLineEdit->setText(text);
}

void ZVAddNewProjectDlg::SlotDir()
{
    bool failed = false;
    const QString folder = ZvDialogParts::ChooseProjectFolder(this, &failed);
    // Three outcomes: a chosen folder replaces the text, a failure shows a message, and an empty
    // result without failure leaves the field as it was.
    if (!folder.isEmpty())
        m_pProjectDirLineEdit->setText(folder);
    else if (failed)
        Refuse(QStringLiteral("设置保存路径"));
}

void ZVAddNewProjectDlg::Refuse(const QString& text)
{
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text, QDialogButtonBox::Yes, QDialogButtonBox::Ok);
}

// Checks run from the cheapest to the one that touches the disk, and the first failure ends the
// attempt. Rate and size are stored as they pass, so a refused attempt can leave them changed;
// they are meaningful to the caller only after an accepted exec().
void ZVAddNewProjectDlg::SlotNewFile()
{
    const QString name = m_pProjectNameLineEdit->text();
    const QString folder = m_pProjectDirLineEdit->text();
    if (name.isEmpty() || folder.isEmpty())
        return Refuse(QStringLiteral("文件名或文件路径没有选择"));
    m_nFrameRate = ZvProjectFormats::FrameRateOf(m_pFrameRateComboBox->currentIndex(),
                                                 m_pFrameRateComboBox->currentText());
    if (m_nFrameRate <= 0)
        return Refuse(QStringLiteral("帧率不能为空"));
    const QSize size = ZvProjectFormats::ResolutionSize(m_pResolutionRateComboBox->currentIndex());
    if (!size.isValid())
        return Refuse(QStringLiteral("分辨率不能为空"));
    m_nWidth = size.width();
    m_nHeight = size.height();
    const QString path = ZvProjectFormats::ProjectPath(folder, name);
    if (QFile::exists(path)) {
        // Only an explicit Yes overwrites; Escape or the close button keep the dialog open.
        const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                        QStringLiteral("文件已存在，是否覆盖？"),
                                                        QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                        QDialogButtonBox::Yes);
        if (answer != QDialogButtonBox::Yes)
            return;
        // An existing file is neither opened nor emptied here; the dialog just returns its path
        // after the Yes.
        m_strNewProjectPath = path;
        accept();
        return;
    }
    // Opening for read and write creates the missing file, which proves the name and folder are
    // usable. It is closed at once and stays on disk, empty, when the dialog accepts.
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return Refuse(QStringLiteral("文件路径为无效路径"));
    file.close();
    m_strNewProjectPath = path;
    accept();
}
