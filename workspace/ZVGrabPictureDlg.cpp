/*
 * Builds the picture-grab settings dialog in code: a title bar, a folder field with a chooser, a
 * file name prefix, two either-or check boxes and the confirm and cancel buttons. The constructor
 * runs BuildForm first and then connects the buttons it made. BuildForm creates the parts from top
 * to bottom, and only then sets the tab order and the texts, since both steps use widgets from all
 * the parts. Widgets belong to the dialog or its title bar, so Qt deletes them with it.
 */
#include "workspace/ZVGrabPictureDlg.h"

#include "shell/ZvDialogParts.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The selector names the dialog's object name, so the background and border do not spread to child
// widgets, and they apply only while the dialog carries that name.
const char* const kDialogStyle = "QDialog#ZVGrabPictureDlg{background-color:#636363; border:1px groove #4d4d4d;}";

const char* const kTitleBarStyle =
    "QWidget#grabPictureDlgChildWidget{background-color:#535353; border-bottom:1px groove #4d4d4d;}";

const char* const kLabelStyle = "QLabel{font: 12pt \"宋体\"; color:rgb(203,203,203);}";

const char* const kFieldStyle =
    "QLineEdit{font: 12pt \"宋体\"; color:white; background-color:#3a3a3a; border:1px inset #434343;"
    " border-radius:3px;}";

const char* const kFolderButtonStyle =
    "QPushButton{background-color:#676767; border:1px solid #434343; border-radius:3px;}"
    "QPushButton:hover{background-color:#737373;}"
    "QPushButton:pressed{background-color:#636363;}";

// The indicator is drawn entirely by the two images, so the checked state shows only if both
// resources are present; the text colour changes along with it.
const char* const kCheckStyle =
    "QCheckBox{font: 12pt \"宋体\"; color:rgb(203,203,203);}"
    "QCheckBox:checked{color:white;}"
    "QCheckBox::indicator{width:15px; height:15px; image:url(:/ZVCorvanta/Resources/studio180.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio182.png);}";

const char* const kConfirmStyle =
    "QPushButton{font: 12pt \"宋体\"; color:white; background-color:rgb(255,100,32);"
    " border:1px groove #434343; border-radius:3px;}"
    "QPushButton:pressed{background-color:rgb(255,100,32);}";

// Cancel takes on the confirm button's orange while it has the focus or is pressed, which shows
// keyboard users where they are.
const char* const kCancelStyle =
    "QPushButton{font: 12pt \"宋体\"; color:white; background-color:#787878;"
    " border:1px groove #434343; border-radius:3px;}"
    "QPushButton:focus, QPushButton:pressed{background-color:rgb(255,100,32);}";

// Returns the widget with its concrete type, so creation, naming and styling fit in one
// expression. The style goes through fromUtf8 because the sheets hold a non-ASCII font name;
// object names must stay Latin-1.
template <typename T> T* Named(T* widget, const char* name, const char* style)
{
    widget->setObjectName(QString::fromLatin1(name));
    widget->setStyleSheet(QString::fromUtf8(style));
    return widget;
}

// The layout starts without a parent; the caller has to add it to the column, which then takes
// ownership. The side margins of 18 line up the folder and prefix blocks.
QVBoxLayout* Block(const char* name)
{
    auto* block = new QVBoxLayout;
    block->setObjectName(QString::fromLatin1(name));
    block->setSpacing(6);
    block->setContentsMargins(18, 0, 18, 0);
    return block;
}

} // namespace

ZVGrabPictureDlg::ZVGrabPictureDlg(QWidget* parent)
    : ZVBaseDlg(parent)
{
    // Must come before the connects, which use the button pointers it fills in.
    BuildForm();
    connect(grabPictureDlgClosePushButton, &QPushButton::clicked, this, &ZVGrabPictureDlg::close);
    connect(grabPictureDlgCancelPushButton, &QPushButton::clicked, this, &ZVGrabPictureDlg::close);
    connect(openSaveDirPushButton, &QPushButton::clicked, this, &ZVGrabPictureDlg::openSaveDirSlot);
}

ZVGrabPictureDlg::~ZVGrabPictureDlg() = default;

void ZVGrabPictureDlg::openSaveDirSlot()
{
    // The chooser starts in the program's working directory, whatever the field holds. Qt's own
    // dialog is used instead of the platform's, and symbolic links are not resolved.
    const QString folder = QFileDialog::getExistingDirectory(
        this, QStringLiteral("图片保存路径"), QStringLiteral("."),
        QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks | QFileDialog::DontUseNativeDialog);
    // A cancelled chooser returns nothing: the folder the operator had is kept, not wiped.
    if (!folder.isEmpty())
        saveDirLineEdit->setText(folder);
}

void ZVGrabPictureDlg::BuildForm()
{
    // A name set earlier is kept; the default is the one the dialog's style sheet selects on.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVGrabPictureDlg"));
    resize(400, 288);
    setStyleSheet(kDialogStyle);

    // Passing the dialog makes this its top-level layout, so the blocks added later need no parent
    // of their own.
    auto* column = new QVBoxLayout(this);
    column->setObjectName(QStringLiteral("verticalLayout_4"));
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(BuildTitleBar());
    BuildFields(column);
    BuildButtons(column);
    // Needs every widget to exist, as does RetranslateForm; a new control has to be created above
    // these two calls.
    SetTabOrder();
    RetranslateForm();
}

QWidget* ZVGrabPictureDlg::BuildTitleBar()
{
    auto* bar = Named(new QWidget(this), "grabPictureDlgChildWidget", kTitleBarStyle);
    bar->setFixedHeight(32);
    // Lets a plain QWidget draw its style sheet background, including the line along the bottom
    // edge.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    auto* column = new QVBoxLayout(bar);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(6);
    column->setContentsMargins(14, 0, 14, 0);
    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(6);
    grabPictureLabel = Named(new QLabel(bar), "grabPictureLabel", "QLabel{font: 12pt \"宋体\"; color:white;}");
    grabPictureLabel->setFixedHeight(32);
    row->addWidget(grabPictureLabel);
    // The expanding spacer takes up the spare width and keeps the title at the left and the close
    // button at the right.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grabPictureDlgClosePushButton = ZvDialogParts::MakeCloseButton(bar, QStringLiteral("grabPictureDlgClosePushButton"));
    // The close button is reached with Tab, but a mouse click does not move the focus to it.
    grabPictureDlgClosePushButton->setFocusPolicy(Qt::TabFocus);
    // Lets Enter trigger the close button while it has the focus.
    grabPictureDlgClosePushButton->setAutoDefault(true);
    row->addWidget(grabPictureDlgClosePushButton);
    column->addLayout(row);
    return bar;
}

void ZVGrabPictureDlg::BuildFields(QVBoxLayout* column)
{
    QVBoxLayout* folderBlock = Block("verticalLayout_2");
    saveDirLabel = Named(new QLabel(this), "saveDirLabel", kLabelStyle);
    saveDirLabel->setFixedHeight(32);
    folderBlock->addWidget(saveDirLabel);
    auto* folderRow = new QHBoxLayout;
    folderRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    folderRow->setSpacing(6);
    saveDirLineEdit = Named(new QLineEdit(this), "saveDirLineEdit", kFieldStyle);
    saveDirLineEdit->setFixedHeight(30);
    folderRow->addWidget(saveDirLineEdit);
    openSaveDirPushButton = Named(new QPushButton(this), "openSaveDirPushButton", kFolderButtonStyle);
    openSaveDirPushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio171.png")));
    openSaveDirPushButton->setIconSize(QSize(22, 22));
    // Only the edit field stretches. At the starting width of 400, the margins leave 364, and the
    // button's 62 plus the gap of 6 leave 296 for the path.
    openSaveDirPushButton->setFixedSize(62, 30);
    folderRow->addWidget(openSaveDirPushButton);
    folderBlock->addLayout(folderRow);
    column->addLayout(folderBlock);

    QVBoxLayout* prefixBlock = Block("verticalLayout_3");
    fileNamePrefixLabel = Named(new QLabel(this), "fileNamePrefixLabel", kLabelStyle);
    fileNamePrefixLabel->setFixedHeight(32);
    prefixBlock->addWidget(fileNamePrefixLabel);
    fileNamePrefixLineEdit = Named(new QLineEdit(this), "fileNamePrefixLineEdit", kFieldStyle);
    fileNamePrefixLineEdit->setFixedHeight(30);
    prefixBlock->addWidget(fileNamePrefixLineEdit);
    column->addLayout(prefixBlock);

    auto* checkRow = new QHBoxLayout;
    checkRow->setObjectName(QStringLiteral("horizontalLayout_3"));
    checkRow->setSpacing(6);
    // The left margin matches the blocks above; the right side needs none because the spacer at
    // the end fills it.
    checkRow->setContentsMargins(18, 0, 0, 0);
    autoAddToDDR1CheckBox = Named(new QCheckBox(this), "autoAddToDDR1CheckBox", kCheckStyle);
    autoAddToDDR2CheckBox = Named(new QCheckBox(this), "autoAddToDDR2CheckBox", kCheckStyle);
    for (QCheckBox* box : {autoAddToDDR1CheckBox, autoAddToDDR2CheckBox}) {
        box->setFixedHeight(32);
        // Makes the two boxes act like radio buttons. Qt groups auto-exclusive buttons by parent,
        // so another one placed directly on the dialog would join this group.
        box->setAutoExclusive(true);
        checkRow->addWidget(box);
    }
    // Set after the boxes are exclusive. From here on one box stays checked, because clicking the
    // checked box of such a group does not clear it.
    autoAddToDDR1CheckBox->setChecked(true);
    checkRow->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(checkRow);
}

void ZVGrabPictureDlg::BuildButtons(QVBoxLayout* column)
{
    auto* line = Named(new QFrame(this), "line_2", "background-color: #636363;");
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    column->addWidget(line);

    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("horizontalLayout_4"));
    row->setSpacing(6);
    // The right margin of 18 puts the cancel button's edge in line with the fields above.
    row->setContentsMargins(0, 0, 18, 9);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grabPictureDlgConfirmPushButton = Named(new QPushButton(this), "grabPictureDlgConfirmPushButton", kConfirmStyle);
    grabPictureDlgConfirmPushButton->setFlat(false);
    grabPictureDlgCancelPushButton = Named(new QPushButton(this), "grabPictureDlgCancelPushButton", kCancelStyle);
    // The loop order is also the order on screen: confirm on the left, cancel on the right.
    for (QPushButton* button : {grabPictureDlgConfirmPushButton, grabPictureDlgCancelPushButton}) {
        button->setFixedSize(72, 30);
        row->addWidget(button);
    }
    column->addLayout(row);
}

void ZVGrabPictureDlg::SetTabOrder()
{
    // The chain starts at the confirm button, not at the top of the form, and ends at the title
    // bar's close button. A new control has to be entered here to get a defined place.
    const QList<QWidget*> order = {grabPictureDlgConfirmPushButton, grabPictureDlgCancelPushButton,
                                   saveDirLineEdit, openSaveDirPushButton, fileNamePrefixLineEdit,
                                   autoAddToDDR1CheckBox, autoAddToDDR2CheckBox, grabPictureDlgClosePushButton};
    // Links neighbours from front to back, as Qt requires for a chain: eight widgets make seven
    // pairs. The lower-case setTabOrder is QWidget's own function.
    for (int i = 0; i + 1 < order.size(); ++i)
        setTabOrder(order[i], order[i + 1]);
}

void ZVGrabPictureDlg::RetranslateForm()
{
    // Hides QObject::tr inside this method and fixes the translation context to the dialog's name.
    // The Chinese source texts are the lookup keys and are shown as they are when no translation
    // is found. Since it only sets texts, the method can be run again after a language change.
    const auto tr = [](const char* text) { return QCoreApplication::translate("ZVGrabPictureDlg", text); };
    setWindowTitle(tr("ZVGrabPictureDlg"));
    grabPictureLabel->setText(tr("抓图设置"));
    saveDirLabel->setText(tr("保存目录："));
    fileNamePrefixLabel->setText(tr("文件名前缀："));
    autoAddToDDR1CheckBox->setText(tr("自动添加到DDR1"));
    autoAddToDDR2CheckBox->setText(tr("自动添加到DDR2"));
    grabPictureDlgConfirmPushButton->setText(tr("确定"));
    grabPictureDlgCancelPushButton->setText(tr("取消"));
}
