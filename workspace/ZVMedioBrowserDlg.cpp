/*
 * Lays out a fixed form in code and wires its close button. The constructor builds everything
 * through BuildForm, which calls BuildTitleBar for the top strip and stacks the middle part and
 * the button row below it. The title bar leaves its close button in a member, which the
 * constructor connects afterwards, so building has to come before connecting. The other widgets
 * are kept by the Qt parent tree alone and can be found by object name.
 */
#include "workspace/ZVMedioBrowserDlg.h"

#include "shell/ZvDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const char* const kToolStyle =
    "QPushButton{font: 12pt \"宋体\"; color:white; background-color:rgb(103,103,103); border-radius:3px;}"
    "QPushButton:hover{background-color:rgb(115,115,115);}"
    "QPushButton:pressed{background-color:rgb(58,58,58);}";

const char* const kAnswerStyle =
    "QPushButton{font: 12pt \"宋体\"; color:rgb(203,203,203); background-color:rgb(103,103,103);"
    " border:1px solid rgb(83,83,83); border-radius:3px;}"
    "QPushButton:hover{background-color:rgb(115,115,115);}"
    "QPushButton:pressed{background-color:rgb(255,100,32);}";

QPushButton* NewButton(const char* name, const QString& text, const char* style, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setStyleSheet(style);
    return button;
}

QSpacerItem* Gap(int width, QSizePolicy::Policy policy)
{
    // The height of 20 is a minimum for the row; the policy decides whether the width stays as
    // given or takes up spare room. The layout that receives the item owns it.
    return new QSpacerItem(width, 20, policy, QSizePolicy::Minimum);
}

} // namespace

ZVMedioBrowserDlg::ZVMedioBrowserDlg(QWidget* parent)
    : QWidget(parent)
{
    BuildForm();
    // close() hides the form and deletes it only if WA_DeleteOnClose has been set on it, which is
    // not done here.
    connect(medioBrowerDlgClosePushButton, &QPushButton::clicked, this, &ZVMedioBrowserDlg::close);
}

void ZVMedioBrowserDlg::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVMedioBrowserDlg"));
    setWindowTitle(QStringLiteral("ZVMedioBrowserDlg"));
    resize(643, 365);
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the grey below would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector goes by object name, which keeps the grey off the child widgets. Renaming the
    // form would lose the background.
    setStyleSheet(QStringLiteral("QWidget#ZVMedioBrowserDlg{background-color:#535353;}"));

    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->setContentsMargins(11, 11, 11, 11);
    column->addWidget(BuildTitleBar());

    auto* middle = new QHBoxLayout;
    middle->setSpacing(6);
    auto* tree = new QTreeWidget(this);
    tree->setObjectName(QStringLiteral("treeWidget"));
    tree->setColumnCount(1);
    tree->setHeaderLabels({QStringLiteral("1")});
    middle->addWidget(tree);
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("medioBrowerDlgChildWidget2"));
    // An empty widget has no size hint, so with the default policy it would leave the spare width
    // to the tree.
    area->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    middle->addWidget(area);
    column->addLayout(middle);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(6);
    for (auto [name, text] : {std::pair{"browsePushButton", "浏览"}, std::pair{"modifyPushButton", "修改"},
                              std::pair{"deletePushButton", "删除"}}) {
        QPushButton* button = NewButton(name, QString::fromUtf8(text), kToolStyle, this);
        button->setMinimumSize(72, 30);
        buttons->addWidget(button);
    }
    // Takes up the spare width, which holds the first three buttons at the left and the last two
    // at the right.
    buttons->addItem(Gap(40, QSizePolicy::Expanding));
    for (auto [name, text] : {std::pair{"medioBrowserDlgConfimPushButton", "确定"},
                              std::pair{"medioBrowserDlgCancelPushButton", "取消"}}) {
        QPushButton* button = NewButton(name, QString::fromUtf8(text), kAnswerStyle, this);
        button->setFixedSize(72, 30);
        buttons->addWidget(button);
    }
    column->addLayout(buttons);
}

QWidget* ZVMedioBrowserDlg::BuildTitleBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("medioBrowerDlgChildWidget1"));
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(QStringLiteral("QWidget#medioBrowerDlgChildWidget1{background-color:#3a3a3a;}"));
    auto* column = new QVBoxLayout(bar);
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addItem(Gap(5, QSizePolicy::Fixed));
    auto* title = new QLabel(QStringLiteral("媒体浏览器"), bar);
    title->setObjectName(QStringLiteral("label"));
    title->setFixedHeight(32);
    title->setStyleSheet(QStringLiteral("QLabel{font: 12pt \"宋体\"; color:white;}"));
    row->addWidget(title);
    row->addItem(Gap(40, QSizePolicy::Expanding));
    // Kept in a member because the constructor connects it after the form is built.
    medioBrowerDlgClosePushButton = ZvDialogParts::MakeCloseButton(bar, QStringLiteral("medioBrowerDlgClosePushButton"));
    row->addWidget(medioBrowerDlgClosePushButton);
    row->addItem(Gap(5, QSizePolicy::Fixed));
    column->addLayout(row);
    return bar;
}
