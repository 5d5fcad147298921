#include "ui/guest/ZvActivityFormParts.h"

#include "ui/layout/DefDateTimeEdit.h"

#include <QDialog>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ZvActivityFormParts {

QString ServiceTimeText(const QDateTime& local)
{
    return local.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QDateTime LocalFromServiceMs(qint64 ms)
{
    return QDateTime::fromSecsSinceEpoch(ms / 1000, Qt::LocalTime);
}

void StyleFrame(QDialog* dialog, const QString& name)
{
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_StyledBackground, true);
    dialog->setStyleSheet(QStringLiteral("QDialog#%1{background-color:#636363;border:2px solid #4d4d4d;}").arg(name));
}

QLabel* MakeRowLabel(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setMinimumSize(60, 32);
    label->setFixedHeight(32);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";background:transparent;"));
    return label;
}

QLineEdit* MakeNameEdit(QWidget* parent, const QString& name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setMinimumSize(84, 32);
    edit->setMaximumHeight(32);
    edit->setContextMenuPolicy(Qt::NoContextMenu);
    edit->setStyleSheet(QStringLiteral("QLineEdit{color:#ffffff;font:12pt \"宋体\";background-color:#3a3a3a;"
                                       "border:1px solid #434343;border-radius:3px;padding-left:5px;}"));
    return edit;
}

void AddTimeEditors(QWidget* parent, Columns& c)
{
    c.start = new DefDateTimeEdit(parent);
    c.end = new DefDateTimeEdit(parent);
    c.expiry = new DefDateTimeEdit(parent);
    c.start->setObjectName(QStringLiteral("startDateTimeEdit"));
    c.end->setObjectName(QStringLiteral("endDateTimeEdit"));
    c.expiry->setObjectName(QStringLiteral("expireDateTimeEdit"));
    c.fields->insertWidget(1, c.start);
    c.fields->insertWidget(2, c.end);
    c.fields->insertWidget(3, c.expiry);
}

QFrame* MakeSeparator(QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("background-color: rgb(99, 99, 99);"));
    return line;
}

} // namespace ZvActivityFormParts
