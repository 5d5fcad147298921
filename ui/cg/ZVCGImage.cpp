/*
 * Lays out a settings form in the constructor: a row with a caption, a path field and an upload
 * button, then the edit buttons and a list below. The widgets become children of the page, which
 * therefore deletes them, and the pointers are kept in public members for use from outside.
 */
#include "ui/cg/ZVCGImage.h"

#include "ui/cg/ZvCGPageParts.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZvCGPageParts;

ZVCGImage::ZVCGImage(QWidget* parent) : QWidget(parent)
{
    SetUpPage(this, QStringLiteral("ZVCGImage"), 400, 300);
    auto* column = new QVBoxLayout(this);
    auto* pathRow = new QHBoxLayout;
    label = Caption(this, QStringLiteral("label"), QStringLiteral("替换图片："), Qt::AlignHCenter);
    imageDirLineEdit = new QLineEdit(this);
    imageDirLineEdit->setObjectName(QStringLiteral("imageDirLineEdit"));
    uploadPushButton = new QPushButton(QStringLiteral("上传"), this);
    uploadPushButton->setObjectName(QStringLiteral("uploadPushButton"));
    uploadPushButton->setFixedSize(72, 30);
    uploadPushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio125.png")));
    uploadPushButton->setIconSize(QSize(32, 32));
    uploadPushButton->setStyleSheet(QStringLiteral("QPushButton{color:#cbcbcb;font:12pt \"宋体\";"
                                                   "border:1px solid #434343;background-color:rgb(103,103,103);}"));
    pathRow->addWidget(label);
    // Stretch 1 gives the path field the width left over by the caption and the fixed-size button.
    pathRow->addWidget(imageDirLineEdit, 1);
    pathRow->addWidget(uploadPushButton);
    column->addLayout(pathRow);
    AddEditRow(column, this, addPushButton, deletePushButton, cleanPushButton);
    // Possible only after AddEditRow, because addPushButton is null until that call sets it.
    addPushButton->setIconSize(QSize(32, 32));
    listWidget = List(this);
    column->addWidget(listWidget);
}

ZVCGImage::~ZVCGImage() = default;
