/*
 * Builds the widgets and looks the CG setting pages have in common, as free functions without
 * state. The creating functions give each widget the caller's parent, so Qt destroys it with that
 * parent and the returned pointers must not be deleted separately. AddEditRow also places its
 * buttons; the other widgets are left for the caller to lay out.
 */
#include "ui/cg/ZvCGPageParts.h"

#include <QBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>

namespace ZvCGPageParts {

void SetUpPage(QWidget* page, const QString& className, int width, int height)
{
    // A name the page already has is kept. The style sheet below selects by the final name, so the
    // name has to be settled first.
    if (page->objectName().isEmpty())
        page->setObjectName(className);
    page->setWindowTitle(className);
    page->resize(width, height);
    page->setAttribute(Qt::WA_StyledBackground, true);
    page->setStyleSheet(QStringLiteral("QWidget#%1{background-color:#535353;}").arg(page->objectName()));
}

QLabel* Caption(QWidget* parent, const QString& name, const QString& text, Qt::Alignment alignment)
{
    auto* caption = new QLabel(text, parent);
    caption->setObjectName(name);
    caption->setFixedHeight(32);
    caption->setAlignment(alignment | Qt::AlignVCenter);
    caption->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";"));
    return caption;
}

QPushButton* IconButton(QWidget* parent, const QString& name, const QString& icon, const QString& extraRule)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(62, 30);
    button->setIcon(QIcon(icon));
    // extraRule lands inside the braces, so it has to be bare declarations such as "color:red;"
    // and not a whole rule with a selector.
    button->setStyleSheet(QStringLiteral("QPushButton{border:1px solid #434343;background-color:rgb(103,103,103);%1}")
                              .arg(extraRule));
    return button;
}

void AddEditRow(QBoxLayout* into, QWidget* parent, QPushButton*& add, QPushButton*& remove, QPushButton*& clean)
{
    add = IconButton(parent, QStringLiteral("addPushButton"), QStringLiteral(":/ZVCorvanta/Resources/studio125.png"));
    remove = IconButton(parent, QStringLiteral("deletePushButton"),
                        QStringLiteral(":/ZVCorvanta/Resources/studio126.png"));
    clean = IconButton(parent, QStringLiteral("cleanPushButton"), QStringLiteral(":/ZVCorvanta/Resources/studio115.png"));
    auto* row = new QHBoxLayout;
    row->addWidget(add);
    row->addWidget(remove);
    row->addWidget(clean);
    // The expanding spacer takes the spare width and keeps the buttons at the left.
    row->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    into->addLayout(row);
}

QListWidget* List(QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QStringLiteral("listWidget"));
    list->setStyleSheet(QStringLiteral("QListWidget{background-color:#3c3c3c;border:none;}"));
    return list;
}

} // namespace ZvCGPageParts
