/*
 * Builds a small start form from nested layouts: a centred heading above one button, then a
 * centred row of three buttons at the bottom. The constructor builds the widgets first and
 * connects afterwards, because the connection needs the button that BuildForm creates. BuildForm
 * ends with RetranslateForm, which writes texts into widgets that must exist by then.
 */
#include "workspace/ZVInitDlg.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The two expanding spacers share the spare width equally, so the widgets stay in the middle. The
// row has no parent until the caller adds it to another layout, which then owns it.
QHBoxLayout* CentredRow(const QString& name, const QList<QWidget*>& widgets)
{
    auto* row = new QHBoxLayout;
    row->setObjectName(name);
    row->setSpacing(6);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    for (QWidget* widget : widgets)
        row->addWidget(widget);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    return row;
}

QPushButton* NewButton(const char* name, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    return button;
}

} // namespace

ZVInitDlg::ZVInitDlg(QWidget* parent)
    : ZVBaseDlg(parent)
{
    BuildForm();
    connect(InitDlgClosePushButton, &QPushButton::clicked, this, &ZVInitDlg::close);
}

ZVInitDlg::~ZVInitDlg() = default;

void ZVInitDlg::BuildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVInitDlg"));
    resize(561, 369);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("verticalLayout_3"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto* body = new QVBoxLayout;
    body->setObjectName(QStringLiteral("verticalLayout_2"));
    body->setSpacing(6);

    label = new QLabel(this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedHeight(32);
    label->setStyleSheet(QStringLiteral("QLabel{font: 12pt \"宋体\"; color:#cbcbcb;}"));
    pushButton = NewButton("pushButton", this);
    auto* recent = new QVBoxLayout;
    recent->setObjectName(QStringLiteral("verticalLayout"));
    recent->setSpacing(6);
    recent->addLayout(CentredRow(QStringLiteral("horizontalLayout_2"), {label}));
    recent->addWidget(pushButton);
    body->addLayout(recent);
    // Takes the spare height, so the heading and its button stay at the top and the three buttons
    // at the bottom when the form grows.
    body->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    InitDlgOpenObjectFilePushButton = NewButton("InitDlgOpenObjectFilePushButton", this);
    InitDlgNewProjectPushButton = NewButton("InitDlgNewProjectPushButton", this);
    InitDlgClosePushButton = NewButton("InitDlgClosePushButton", this);
    body->addLayout(CentredRow(QStringLiteral("horizontalLayout"),
                               {InitDlgOpenObjectFilePushButton, InitDlgNewProjectPushButton, InitDlgClosePushButton}));
    outer->addLayout(body);
    RetranslateForm();
}

void ZVInitDlg::RetranslateForm()
{
    // Hides QObject::tr inside this method and fixes the context to "ZVInitDlg", under which a
    // translation must list these source texts.
    const auto tr = [](const char* text) { return QCoreApplication::translate("ZVInitDlg", text); };
    setWindowTitle(tr("ZVInitDlg"));
    label->setText(tr("最近打开的工程："));
    pushButton->setText(tr("PushButton"));
    InitDlgOpenObjectFilePushButton->setText(tr("打开"));
    InitDlgNewProjectPushButton->setText(tr("新建"));
    InitDlgClosePushButton->setText(tr("退出"));
}
