/*
 * Assembles the settings window from pages that are widgets of their own and keeps the button
 * column and the page stack in step. A click runs a one-line slot that changes the stack index;
 * the stack's currentChanged then reaches CheckPageButton, so a page switched from code marks its
 * button by the same route. The constructor needs a fixed order: pages, form, insertion into the
 * stack, connections. The Page enum ties together the order of insertion, the button array in
 * CheckPageButton and the index each slot selects, so a new page has to be added to all of them at
 * the same position.
 */
#include "settings/ZVSystemConfigDlg.h"

#include "dialog/cdn/ccdntestdlg.h"
#include "settings/ZVDelayLiveDlg.h"
#include "settings/ZVEncoderDlg.h"
#include "settings/ZVKeyboardSetDlg.h"
#include "settings/ZVShortcutKeyDlg.h"
#include "settings/ZVVeidoDlg.h"
#include "shell/ZVBlackFrame.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"
#include "ui/cg/ZVCGSubtitleDlg.h"
#include "ui/channel/ZVTuneDlg.h"

#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The :checked rule alone marks the current page, so code that changes the page only has to set
// the button's check state.
const char kPageButtonStyle[] =
    "QPushButton{text-align:left;color:#cbcbcb;font:12pt \"宋体\";border:none;background:transparent;"
    "outline:none;height:36px;min-width:172px;}"
    "QPushButton:checked{color:#ff6420;background-color:#3c3c3c;}";

} // namespace

// The lent flag is taken from the argument, not from m_pRouteSetPage, because that pointer is also
// filled when the window builds its own page. The destructor relies on the flag to tell the two
// cases apart.
ZVSystemConfigDlg::ZVSystemConfigDlg(QWidget* parent, CCDNTestDlg* routeSetPage)
    : ZVBaseDlg(parent), m_pRouteSetPage(routeSetPage), m_bRouteSetPageLent(routeSetPage != nullptr)
{
    // The pages are built first: several read the project and the encoder registry.
    m_pShortcutPage = new ZVShortcutKeyDlg;
    m_pDelayLivePage = new ZVDelayLiveDlg;
    m_pCGSubtitlePage = new ZVCGSubtitleDlg;
    m_pSoundConsolePage = new ZVTuneDlg;
    m_pEncoderPage = new ZVEncoderDlg;
    m_pRecordingPage = new ZVVeidoDlg;
    // Reached with a null pointer only when nothing was lent; this page then belongs to the stack
    // and is deleted with it.
    if (!m_pRouteSetPage)
        m_pRouteSetPage = new CCDNTestDlg;
    m_pKeyboardSetPage = new ZVKeyboardSetDlg;
    m_pBlackFramePage = new ZVBlackFrame;

    // Creates stackedWidget and the buttons, which are null until now, so it must come before the
    // insertions and the connections below.
    BuildForm();

    // The order must match the Page enum: the encoder page, for example, is fifth here and
    // kEncoderPage is 4.
    const QList<QWidget*> pages{m_pShortcutPage, m_pDelayLivePage, m_pCGSubtitlePage,
                                m_pSoundConsolePage, m_pEncoderPage, m_pRecordingPage,
                                m_pRouteSetPage.data(), m_pKeyboardSetPage, m_pBlackFramePage};
    // The pages were created without a parent; insertWidget makes the stack their parent and so
    // their owner, the lent page included.
    for (int index = 0; index < pages.size(); ++index)
        stackedWidget->insertWidget(index, pages.at(index));
    stackedWidget->setCurrentIndex(kShortcutPage);

    connect(shortcutPushButton, &QPushButton::clicked, this, &ZVSystemConfigDlg::shortcutSlot);
    connect(delayLivePushButton, &QPushButton::clicked, this, &ZVSystemConfigDlg::delayLiveSlot);
    connect(cgSubtitlePushButton, &QPushButton::clicked, this, &ZVSystemConfigDlg::cgSubtitleSlot);
    connect(soundConsolePushButton, &QPushButton::clicked, this, &ZVSystemConfigDlg::soundConsoleSlot);
    connect(encoderPushButton, &QPushButton::clicked, this, &ZVSystemConfigDlg::encoderSlot);
    connect(vedioPushButton, &QPushButton::clicked, this, &ZVSystemConfigDlg::vedioSlot);
    connect(routeSetPushButton, &QPushButton::clicked, this, &ZVSystemConfigDlg::routeSetSlot);
    connect(uiKeyboardSet, &QPushButton::clicked, this, &ZVSystemConfigDlg::KeyboardSet);
    connect(blackFrameButton, &QPushButton::clicked, this, &ZVSystemConfigDlg::blackframeSlot);
    // Connected after the first page is selected, so the initial check mark comes from BuildForm
    // and not from this signal.
    connect(stackedWidget, &QStackedWidget::currentChanged, this, &ZVSystemConfigDlg::CheckPageButton);

    // Signal to signal: the window emits its own signal with the same arguments, so listeners need
    // not know the page.
    connect(m_pKeyboardSetPage, &ZVKeyboardSetDlg::signalAdjust, this, &ZVSystemConfigDlg::signalAdjust);
    connect(m_pKeyboardSetPage, &ZVKeyboardSetDlg::signalOpenBackground, this, &ZVSystemConfigDlg::signalOpenBackground);
    connect(m_pKeyboardSetPage, &ZVKeyboardSetDlg::signalChangeLuminosity, this,
            &ZVSystemConfigDlg::signalChangeLuminosity);

    // Only the buttons are hidden. The pages keep their indices, and code can still show them
    // through the stack.
    cgSubtitlePushButton->hide();
    uiKeyboardSet->hide();
}

ZVSystemConfigDlg::~ZVSystemConfigDlg()
{
    // This has to happen in the destructor body, while the stack still exists; the child widgets
    // are deleted later, in the base class destructor. The QPointer is null if the lent page was
    // already deleted elsewhere, and then there is nothing to give back.
    if (m_bRouteSetPageLent && m_pRouteSetPage) {
        stackedWidget->removeWidget(m_pRouteSetPage);
        // removeWidget leaves the page a child of the stack, so without this line it would still
        // be deleted along with the stack.
        m_pRouteSetPage->setParent(nullptr);
    }
}

CCDNTestDlg* ZVSystemConfigDlg::RouteSetPage() const
{
    // Defined here and not in the header because QPointer needs the complete CCDNTestDlg type,
    // which the header only declares. Returns null once the page has been deleted.
    return m_pRouteSetPage.data();
}

void ZVSystemConfigDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVSystemConfigDlg"));
    setWindowTitle(QStringLiteral("ZVSystemConfigDlg"));
    // Minimum and maximum height are both 450, so the window can only grow in width, from 950
    // upwards.
    resize(950, 450);
    setMinimumSize(950, 450);
    setMaximumSize(16777215, 450);
    // The selector uses the object name set above. Renaming the dialog without changing this
    // string would lose the background and the border.
    setStyleSheet(QStringLiteral("QDialog#ZVSystemConfigDlg{background-color:#636363;border:2px solid #4d4d4d;}"));

    auto* top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("verticalLayout_4"));
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(14);
    const ZvDialogParts::TitleStrip title =
        ZvDialogParts::MakeTitleStrip(this, QStringLiteral("systemConfigDlgWidget"), 30, QStringLiteral("label"),
                                      QStringLiteral("系统设置"), QStringLiteral("systemConfigDlgClosePushButton"));
    title.layout->setContentsMargins(14, 0, 14, 0);
    systemConfigDlgClosePushButton = title.close;
    top->addWidget(title.strip);

    auto* body = new QHBoxLayout;
    body->setObjectName(QStringLiteral("horizontalLayout_2"));
    body->setSpacing(20);
    body->setContentsMargins(14, 0, 14, 14);
    auto* column = new QWidget(this);
    column->setObjectName(QStringLiteral("widget"));
    // Makes the plain QWidget paint the background that its style sheet gives it.
    column->setAttribute(Qt::WA_StyledBackground, true);
    column->setStyleSheet(QStringLiteral("QWidget#widget{background-color:#535353;}"));
    auto* buttons = new QVBoxLayout(column);
    buttons->setObjectName(QStringLiteral("verticalLayout_3"));
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(6);
    // Each button gets the column as its parent, and auto-exclusive works among siblings: checking
    // one unchecks the others, and a click on the checked button cannot clear it. The call order
    // is the order on screen.
    auto pageButton = [column, buttons](const char* name, const QString& text) {
        auto* b = new QPushButton(text, column);
        b->setObjectName(QLatin1String(name));
        b->setCheckable(true);
        b->setAutoExclusive(true);
        b->setFocusPolicy(Qt::NoFocus);
        b->setStyleSheet(QString::fromUtf8(kPageButtonStyle));
        buttons->addWidget(b);
        return b;
    };
    shortcutPushButton = pageButton("shortcutPushButton", QStringLiteral("  快捷键"));
    delayLivePushButton = pageButton("delayLivePushButton", QStringLiteral("  延时直播"));
    cgSubtitlePushButton = pageButton("cgSubtitlePushButton", QStringLiteral("  CG字幕"));
    soundConsolePushButton = pageButton("soundConsolePushButton", QStringLiteral("  调音台"));
    encoderPushButton = pageButton("encoderPushButton", QStringLiteral("  编码器"));
    vedioPushButton = pageButton("vedioPushButton", QStringLiteral("  录像"));
    routeSetPushButton = pageButton("routeSetPushButton", QStringLiteral("  线路设置"));
    uiKeyboardSet = pageButton("uiKeyboardSet", QStringLiteral("  导播键盘设置"));
    blackFrameButton = pageButton("blackFrameButton", QStringLiteral("  黑场设置"));
    buttons->addStretch();
    // Must agree with the page the constructor selects, because currentChanged is not connected
    // yet.
    shortcutPushButton->setChecked(true);
    body->addWidget(column);

    stackedWidget = new QStackedWidget(this);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setFrameShape(QFrame::StyledPanel);
    stackedWidget->setFrameShadow(QFrame::Sunken);
    stackedWidget->setStyleSheet(QStringLiteral("QStackedWidget#stackedWidget{background:transparent;border:none;}"));
    // The stretch factor of 1 gives the stack the extra width when the window grows.
    body->addWidget(stackedWidget, 1);
    top->addLayout(body);
}

void ZVSystemConfigDlg::CheckPageButton(int page)
{
    // Same order as the Page enum, hidden buttons included. For page 4 this checks
    // encoderPushButton, and exclusivity clears the button that was checked before.
    QPushButton* const buttons[] = {shortcutPushButton, delayLivePushButton, cgSubtitlePushButton,
                                    soundConsolePushButton, encoderPushButton, vedioPushButton,
                                    routeSetPushButton, uiKeyboardSet, blackFrameButton};
    // QStackedWidget reports -1 when it has no current page, which would index outside the array.
    // setChecked does not emit clicked, so the page slots are not run again from here.
    if (page >= 0 && page < kPageCount)
        buttons[page]->setChecked(true);
}

// Selecting the page already shown changes nothing and emits no currentChanged, so repeated clicks
// have no effect.
void ZVSystemConfigDlg::shortcutSlot() { stackedWidget->setCurrentIndex(kShortcutPage); }
void ZVSystemConfigDlg::delayLiveSlot() { stackedWidget->setCurrentIndex(kDelayLivePage); }
void ZVSystemConfigDlg::cgSubtitleSlot() { stackedWidget->setCurrentIndex(kCGSubtitlePage); }
void ZVSystemConfigDlg::soundConsoleSlot() { stackedWidget->setCurrentIndex(kSoundConsolePage); }
void ZVSystemConfigDlg::encoderSlot() { stackedWidget->setCurrentIndex(kEncoderPage); }
void ZVSystemConfigDlg::vedioSlot() { stackedWidget->setCurrentIndex(kRecordingPage); }
void ZVSystemConfigDlg::routeSetSlot() { stackedWidget->setCurrentIndex(kRouteSetPage); }
void ZVSystemConfigDlg::KeyboardSet() { stackedWidget->setCurrentIndex(kKeyboardSetPage); }
void ZVSystemConfigDlg::blackframeSlot() { stackedWidget->setCurrentIndex(kBlackFramePage); }

// Asks only when the encoder page reports changes, and the question is modal to this window.
// QDialog's own handler, which would go through reject(), is not called from here.
void ZVSystemConfigDlg::closeEvent(QCloseEvent* event)
{
    if (m_pEncoderPage->IsModified()) {
        const int answer = ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"),
                                                        QStringLiteral("没有进行编码器保存，是否保存？"),
                                                        QDialogButtonBox::Yes | QDialogButtonBox::No,
                                                        QDialogButtonBox::Yes);
        // An answer other than Yes leaves the edits unsaved.
        if (answer == QDialogButtonBox::Yes)
            m_pEncoderPage->slotsSaveSetting();
    }
    // Reached after either answer, so the question cannot keep the window open.
    event->accept();
}
