/*
 * Builds the pieces that the dialogs share: title strips, buttons, combo boxes and the fields of a
 * new project, plus a folder prompt. The builders parent their widgets to what the caller passes
 * in, so Qt's object tree deletes them and the returned pointers are valid only as long as that
 * parent lives. Names come from the caller or are fixed here, and the title strip's style sheet
 * depends on its name.
 */
#include "shell/ZvDialogParts.h"

#include "shell/ZvProjectFormats.h"

#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>

namespace ZvDialogParts {

// The strip is a child of the dialog but in none of its layouts yet; the caller has to place it.
TitleStrip MakeTitleStrip(QDialog* dialog, const QString& stripName, int height, const QString& titleName,
                          const QString& title, const QString& closeName)
{
    TitleStrip t;
    t.strip = new QWidget(dialog);
    t.strip->setObjectName(stripName);
    t.strip->setFixedHeight(height);
    t.strip->setAttribute(Qt::WA_StyledBackground, true);
    // The id selector limits the background to the strip itself, so its label and button do not
    // inherit it. It matches only while the object name equals stripName.
    t.strip->setStyleSheet(QStringLiteral("QWidget#%1{background-color:#535353;}").arg(stripName));
    t.layout = new QHBoxLayout(t.strip);
    t.layout->setContentsMargins(6, 0, 2, 0);
    t.title = new QLabel(title, t.strip);
    t.title->setObjectName(titleName);
    t.title->setStyleSheet(QStringLiteral("color:white;font:12pt \"宋体\";background:transparent;"));
    t.layout->addWidget(t.title);
    // Takes up all spare width, which keeps the title at the left and the close button at the
    // right edge.
    t.layout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    t.close = new QPushButton(t.strip);
    t.close->setObjectName(closeName);
    t.close->setFixedSize(26, 26);
    t.close->setAutoDefault(false);
    t.close->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;border-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
        "QPushButton:hover{border-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"
        "QPushButton:pressed{border-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio183.png);}"));
    t.layout->addWidget(t.close);
    // close() sends a close event, so a dialog can still refuse in its closeEvent, as
    // ZvCheckVersionDlg does during a download.
    QObject::connect(t.close, &QPushButton::clicked, dialog, &QDialog::close);
    return t;
}

QPushButton* MakeDialogButton(QWidget* parent, const QString& name, const QString& text, bool confirm)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(name);
    button->setFixedSize(72, 30);
    button->setAutoDefault(false);
    // Only the cancel variant has a hover rule; the confirm button looks the same under the
    // pointer.
    button->setStyleSheet(confirm ? QStringLiteral("QPushButton{color:#ffffff;font:12pt \"宋体\";background-color:rgb(255,100,32);"
                                                   "border:1px solid #434343;border-radius:3px;}")
                                  : QStringLiteral("QPushButton{color:#cbcbcb;font:12pt \"宋体\";background-color:#787878;"
                                                   "border:1px solid #434343;border-radius:3px;}"
                                                   "QPushButton:hover{background-color:rgb(115,115,115);}"));
    return button;
}

QPushButton* MakeCloseButton(QWidget* parent, const QString& name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(26, 26);
    button->setAutoDefault(false);
    // The checked picture appears only if the caller makes the button checkable, which it is not
    // by default.
    button->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);"
        "background-position:center;background-repeat:no-repeat;}"
        "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"
        "QPushButton:pressed,QPushButton:checked{"
        "background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio183.png);}"));
    return button;
}

void UseListView(QComboBox* box)
{
    // The item rules below, such as the minimum height, are ignored by the default pop-up of some
    // styles and take effect with an explicit list view. The box is the view's parent.
    box->setView(new QListView(box));
    // Replaces any style sheet the box had, so a caller with rules of its own must add them
    // afterwards together with these.
    box->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item{min-height:30px;}"
                                      "QComboBox QAbstractItemView::item:selected{background-color:#ff6420;}"));
}

// The order of the calls is the order on screen. The folder field starts empty and its button is
// not connected, so the caller links it to a folder choice.
ProjectFields MakeProjectFields(QDialog* dialog, QBoxLayout* into, const QString& resolutionSeparator)
{
    ProjectFields f;
    f.name = new QLineEdit(dialog);
    f.name->setObjectName(QStringLiteral("m_pProjectNameLineEdit"));
    f.name->setPlaceholderText(QStringLiteral("请输入工程文件名"));
    into->addWidget(f.name);
    f.resolution = new QComboBox(dialog);
    f.resolution->setObjectName(QStringLiteral("m_pResolutionRateComboBox"));
    f.resolution->addItems(ZvProjectFormats::ResolutionEntries(resolutionSeparator));
    f.resolution->setToolTip(QStringLiteral("直播视频分辨率"));
    UseListView(f.resolution);
    into->addWidget(f.resolution);
    f.frameRate = new QComboBox(dialog);
    f.frameRate->setObjectName(QStringLiteral("m_pFrameRateComboBox"));
    f.frameRate->addItems(ZvProjectFormats::FrameRateEntries());
    f.frameRate->setToolTip(QStringLiteral("帧率"));
    UseListView(f.frameRate);
    into->addWidget(f.frameRate);
    // Has no parent until addLayout hands it to the caller's layout, which then owns it.
    auto* folderRow = new QHBoxLayout;
    f.folder = new QLineEdit(dialog);
    f.folder->setObjectName(QStringLiteral("m_pProjectDirLineEdit"));
    folderRow->addWidget(f.folder);
    f.folderButton = new QPushButton(dialog);
    f.folderButton->setObjectName(QStringLiteral("m_pProjectDirPushButton"));
    f.folderButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio171.png")));
    f.folderButton->setIconSize(QSize(32, 32));
    f.folderButton->setToolTip(QStringLiteral("保存路径"));
    folderRow->addWidget(f.folderButton);
    into->addLayout(folderRow);
    return f;
}

// The pointer must not be null, as it is written on every call. An empty result with false means
// cancelled, and with true that the folder could not be made.
QString ChooseProjectFolder(QWidget* parent, bool* failed)
{
    *failed = false;
    const QString folder =
        QFileDialog::getExistingDirectory(parent, QStringLiteral("打开保存路径"), QStringLiteral("."),
                                          QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
    if (folder.isEmpty())
        return QString();
    // mkpath runs only for a folder that does not exist, and it also creates missing parent
    // folders.
    if (QDir(folder).exists() || QDir().mkpath(folder))
        return folder;
    *failed = true;
    return QString();
}

} // namespace ZvDialogParts
