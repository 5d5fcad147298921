#include "shell/ZvDialogParts.h"

#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>

namespace ZvDialogParts {

TitleStrip MakeTitleStrip(QDialog* dialog, const QString& stripName, int height, const QString& titleName,
                          const QString& title, const QString& closeName)
{
    TitleStrip t;
    t.strip = new QWidget(dialog);
    t.strip->setObjectName(stripName);
    t.strip->setFixedHeight(height);
    t.strip->setAttribute(Qt::WA_StyledBackground, true);
    t.strip->setStyleSheet(QStringLiteral("QWidget#%1{background-color:#535353;}").arg(stripName));
    t.layout = new QHBoxLayout(t.strip);
    t.layout->setContentsMargins(6, 0, 2, 0);
    t.title = new QLabel(title, t.strip);
    t.title->setObjectName(titleName);
    t.title->setStyleSheet(QStringLiteral("color:white;font:12pt \"宋体\";background:transparent;"));
    t.layout->addWidget(t.title);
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
    QObject::connect(t.close, &QPushButton::clicked, dialog, &QDialog::close);
    return t;
}

void UseListView(QComboBox* box)
{
    box->setView(new QListView(box));
    box->setStyleSheet(QStringLiteral("QComboBox QAbstractItemView::item{min-height:30px;}"
                                      "QComboBox QAbstractItemView::item:selected{background-color:#ff6420;}"));
}

} // namespace ZvDialogParts
