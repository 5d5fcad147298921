/*
 * Assembles the form shared by the activity dialogs and converts their times. BuildFrame is the
 * entry point: it styles the dialog, stacks title strip, columns, separator and button row in one
 * outer layout, and returns the pointers through which a dialog adds its own widgets. Labels and
 * fields sit in two independent vertical layouts rather than a grid, so they line up only while
 * order, heights and spacing agree on both sides.
 */
#include "ui/guest/ZvActivityFormParts.h"

#include "shell/ZvDialogParts.h"
#include "ui/layout/DefDateTimeEdit.h"

#include <QDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace ZvActivityFormParts {

// Converts first, so a value held in UTC is accepted too: 10:00 UTC becomes 18:00 on a machine at
// UTC+8.
QString ServiceTimeText(const QDateTime& local)
{
    return local.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

QDateTime LocalFromServiceMs(qint64 ms)
{
    // Integer division drops the milliseconds: 1999 gives second 1.
    return QDateTime::fromSecsSinceEpoch(ms / 1000, Qt::LocalTime);
}

void StyleFrame(QDialog* dialog, const QString& name)
{
    dialog->setObjectName(name);
    dialog->setAttribute(Qt::WA_StyledBackground, true);
    // The selector names this one dialog, which keeps the border and background from cascading to
    // child widgets.
    dialog->setStyleSheet(QStringLiteral("QDialog#%1{background-color:#636363;border:2px solid #4d4d4d;}").arg(name));
}

Frame BuildFrame(QDialog* dialog, const FrameNames& names, const QList<QPair<QString, QString>>& captions,
                 const QString& nameField)
{
    StyleFrame(dialog, names.dialog);
    dialog->setWindowTitle(names.title);
    dialog->setModal(true);
    auto* outer = new QVBoxLayout(dialog);
    outer->setContentsMargins(2, 2, 2, 12);
    outer->setSpacing(0);
    ZvDialogParts::TitleStrip title =
        ZvDialogParts::MakeTitleStrip(dialog, names.strip, 30, names.titleLabel, names.title, names.close);
    outer->addWidget(title.strip);

    Frame f;
    f.close = title.close;
    auto* columns = new QHBoxLayout;
    columns->setContentsMargins(8, 20, 12, 16);
    columns->setSpacing(6);
    f.columns.labels = new QVBoxLayout;
    f.columns.labels->setSpacing(20);
    for (const auto& caption : captions)
        f.columns.labels->addWidget(MakeRowLabel(dialog, caption.first, caption.second));
    f.columns.labels->addStretch(1);
    f.columns.fields = new QVBoxLayout;
    f.columns.fields->setSpacing(20);
    f.columns.name = MakeNameEdit(dialog, nameField);
    f.columns.fields->addWidget(f.columns.name);
    // Must precede AddTimeEditors: the column now holds the name at 0 and this stretch at 1, and
    // inserting at 1, 2 and 3 pushes the stretch to 4, below the editors.
    f.columns.fields->addStretch(1);
    AddTimeEditors(dialog, f.columns);
    columns->addLayout(f.columns.labels);
    columns->addLayout(f.columns.fields, 1);
    outer->addLayout(columns, 1);
    outer->addWidget(MakeSeparator(dialog));

    f.buttons = new QHBoxLayout;
    f.buttons->setContentsMargins(8, 12, 12, 0);
    // The leading stretch takes up the free width, so buttons appended later end up at the right.
    f.buttons->addStretch(1);
    outer->addLayout(f.buttons);
    return f;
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

// Needs `c.fields` to exist with the name field already at index 0, as the insert positions are
// fixed. The editors become children of `parent`, and `c` just points to them.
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
