/*
 * Builds the settings window from a title strip, a column of page buttons and a stack holding the
 * encoder and recording pages. A click on a button switches the stack, while the Show methods set
 * button and page together before raising the window. Closing first offers to save an edited
 * encoder table, then always goes through.
 */
#include "mainwindow/ZvSettingsHost.h"

#include "settings/ZVEncoderDlg.h"
#include "settings/ZVVeidoDlg.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const char kPageButtonStyle[] =
    "QPushButton{text-align:left;color:#cbcbcb;font:12pt \"宋体\";border:none;background:transparent;"
    "outline:none;height:36px;min-width:172px;}"
    "QPushButton:checked{color:#ff6420;background-color:#3c3c3c;}";

} // namespace

ZvSettingsHost::ZvSettingsHost(QWidget* parent) : ZVBaseDlg(parent)
{
    // The style sheet below selects the dialog by this name, so the border and background stay off
    // child widgets.
    setObjectName(QStringLiteral("ZvSettingsHost"));
    setWindowTitle(QStringLiteral("ZvSettingsHost"));
    // The window must be created with new, and pointers to it or its pages are invalid once an
    // accepted close has deleted it.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(1400, 450);
    setMinimumSize(950, 450);
    setStyleSheet(QStringLiteral("QDialog#ZvSettingsHost{background-color:#636363;border:2px solid #4d4d4d;}"));

    // Pages are built before the form and then placed in the stack, like every settings page.
    m_pEncoderPage = new ZVEncoderDlg;
    m_pRecordingPage = new ZVVeidoDlg;

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(14);
    const ZvDialogParts::TitleStrip title =
        ZvDialogParts::MakeTitleStrip(this, QStringLiteral("systemConfigDlgWidget"), 30, QStringLiteral("label"),
                                      QStringLiteral("系统设置"), QStringLiteral("systemConfigDlgClosePushButton"));
    title.layout->setContentsMargins(14, 0, 14, 0);
    top->addWidget(title.strip);

    auto* body = new QHBoxLayout;
    body->setSpacing(20);
    body->setContentsMargins(14, 0, 14, 14);
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("widget"));
    column->setAttribute(Qt::WA_StyledBackground, true);
    column->setStyleSheet(QStringLiteral("QWidget#widget{background-color:#535353;}"));
    auto* buttons = new QVBoxLayout(column);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    // Makes one checkable button in the column. The caller still has to connect it to its page.
    auto pageButton = [this, column, buttons](const char* name, const QString& text) {
        auto* b = new QPushButton(text, column);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        // Auto-exclusive buttons with the same parent uncheck each other, so the column shows one
        // page as chosen.
        b->setAutoExclusive(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QString::fromUtf8(kPageButtonStyle));
        buttons->addWidget(b);
        return b;
    };
    encoderPushButton = pageButton("encoderPushButton", QStringLiteral("  编码器"));
    vedioPushButton = pageButton("vedioPushButton", QStringLiteral("  录像"));
    buttons->addStretch();
    body->addWidget(column);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setStyleSheet(QStringLiteral("QStackedWidget#stackedWidget{background:transparent;border:none;}"));
    // The positions 0 and 1 are repeated as plain numbers in the click handlers and the Show
    // methods; change them together. The stack becomes the pages' parent, so they are destroyed
    // with the window.
    stackedWidget->insertWidget(0, m_pEncoderPage);
    stackedWidget->insertWidget(1, m_pRecordingPage);
    body->addWidget(stackedWidget, 1);
    top->addLayout(body);

    // Matches the stack, which starts on its first page, index 0.
    encoderPushButton->setChecked(true);
    connect(encoderPushButton, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(0); });
    connect(vedioPushButton, &QPushButton::clicked, this, [this] { stackedWidget->setCurrentIndex(1); });
}

ZvSettingsHost::~ZvSettingsHost() = default;

void ZvSettingsHost::ShowEncoderPage()
{
    // setChecked does not emit clicked, so the handler connected in the constructor does not run
    // and the page has to be set here as well.
    encoderPushButton->setChecked(true);
    stackedWidget->setCurrentIndex(0);
    show();
    raise();
}

void ZvSettingsHost::ShowRecordingPage(int kind)
{
    vedioPushButton->setChecked(true);
    stackedWidget->setCurrentIndex(1);
    // The tab is chosen before show, so the window appears already on the requested one.
    m_pRecordingPage->ClickRecordButton(kind);
    show();
    raise();
}

// There is no way to cancel: any answer but Yes closes the window and drops the unsaved edits.
void ZvSettingsHost::closeEvent(QCloseEvent* event)
{
    if (m_pEncoderPage->IsModified()) {
        const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                        QStringLiteral("没有进行编码器保存，是否保存？"),
                                                        QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                        QDialogButtonBox::Yes);
        // Saving has to happen before the event is accepted, because the page is deleted along
        // with the window.
        if (answer == QDialogButtonBox::Yes)
            m_pEncoderPage->slotsSaveSetting();
    }
    event->accept();
}
