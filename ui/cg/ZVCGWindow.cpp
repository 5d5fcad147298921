// The CG page window: its form, the current page, sending and cancelling, the
// display rule, page keys and clearing a bus. How pages enter and leave the list
// is in ZVCGWindowPages.cpp.
#include "ui/cg/ZVCGWindow.h"

#include "cg/CGPageObject.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGGlobalSetting.h"
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "platform/ZvVirtualKeys.h"
#include "ui/cg/ZVCGEditDlg.h"
#include "ui/cg/ZVServerCGShowWindow.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLayoutItem>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char kBusFolder[] = ":/ZVCorvanta/Resources/PVM_PGM/";

// A checked button keeps showing its pressed picture, so the checked state set by UpdateButtons is
// what the operator sees. Auto-exclusion is off because the four buttons share a parent and a send
// and a cancel button can be checked on each bus at once.
QPushButton* BusButton(QWidget* parent, const char* name, const char* image, const char* pressed)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setAutoExclusive(false);
    button->setMinimumSize(72, 30);
    const QString normal = QLatin1String(kBusFolder) + QLatin1String(image);
    const QString down = QLatin1String(kBusFolder) + QLatin1String(pressed);
    button->setStyleSheet(QStringLiteral("QPushButton{image:url(%1);background-color:rgb(103,103,103);"
                                         "border:1px solid #434343;}"
                                         "QPushButton:hover{background-color:rgb(115,115,115);}"
                                         "QPushButton:pressed,QPushButton:checked{image:url(%2);"
                                         "background-color:rgb(58,58,58);}")
                              .arg(normal, down));
    return button;
}

} // namespace

// The form has to be built before the connections, which need its buttons. The window is also
// driven from the event bus, which adds and deletes pages and clears PGM.
ZVCGWindow::ZVCGWindow(QWidget* parent)
    : QWidget(parent)
{
    // Created here so that the CG settings live on the GUI thread.
    ZVCGGlobalSetting::GetInstance();
    BuildForm();

    connect(m_pbCGEdit, &QPushButton::clicked, this, &ZVCGWindow::slotEdit);
    connect(m_pbSendPGMButton, &QPushButton::clicked, this, &ZVCGWindow::onSendPGMButton);
    connect(m_pbSendPVMButton, &QPushButton::clicked, this, &ZVCGWindow::onSendPVMButton);
    connect(m_pbCanclePGMButton, &QPushButton::clicked, this, &ZVCGWindow::onCanclePGMButton);
    connect(m_pbCanclePVMButton, &QPushButton::clicked, this, &ZVCGWindow::onCanclePVMButton);
    EventManager* bus = EventManager::instance();
    connect(bus, &EventManager::SignalSignalAddCG, this, &ZVCGWindow::slotAddCGFromWeb);
    connect(bus, &EventManager::SignalSignalDelCG, this, &ZVCGWindow::SlotDelCG);
    connect(bus, &EventManager::inputPGMCGClear, this, &ZVCGWindow::slotClearAllPGMCG);
}

ZVCGWindow::~ZVCGWindow()
{
    // The bus is cut off first, so that nothing announced while the pages are removed can call
    // back into a window being destroyed.
    disconnect(EventManager::instance(), nullptr, this, nullptr);
    // Pages still on air are taken off: nothing could cancel them afterwards.
    RemoveAllPages();
}

void ZVCGWindow::BuildForm()
{
    setObjectName(QStringLiteral("ZVCGWindow"));
    setWindowTitle(QStringLiteral("ZVCGWindow"));
    resize(1021, 367);
    // A QWidget subclass does not paint its style sheet background without this attribute.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "QWidget#ZVCGWindow{background-color:#343434;}"
        "QScrollBar:horizontal{background:#343434;height:10px;margin:0px;}"
        "QScrollBar::handle:horizontal{background:#5a5a5a;border-radius:4px;min-width:30px;}"
        "QScrollBar::handle:horizontal:hover{background:#6e6e6e;}"
        "QScrollBar::add-line:horizontal,QScrollBar::sub-line:horizontal{width:0px;}"
        "QScrollBar::add-page:horizontal,QScrollBar::sub-page:horizontal{background:none;}"));

    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);

    m_pShowArea = new QScrollArea(this);
    m_pShowArea->setObjectName(QStringLiteral("m_pShowArea"));
    m_pShowArea->setWidgetResizable(true);
    m_pShowArea->setStyleSheet(QStringLiteral("background-color: rgb(52, 52, 52);\nborder: none;"));
    m_pContainer = new QWidget;
    m_pContainer->setObjectName(QStringLiteral("m_pContainer"));
    m_pContainerLayout = new QHBoxLayout(m_pContainer);
    // The container takes the size its thumbnails need as they come and go; the scroll area then
    // scrolls and does not squeeze them.
    m_pContainerLayout->setSizeConstraint(QLayout::SetFixedSize);
    m_pShowArea->setWidget(m_pContainer);
    // Key presses that a focused child of the container leaves unhandled travel up to it, where
    // eventFilter sees them.
    m_pContainer->installEventFilter(this);
    verticalLayout->addWidget(m_pShowArea);

    widget_3 = new QWidget(this);
    widget_3->setObjectName(QStringLiteral("widget_3"));
    widget_3->setMaximumHeight(56);
    widget_3->setAttribute(Qt::WA_StyledBackground, true);
    widget_3->setStyleSheet(QStringLiteral("QWidget#widget_3{background-color:#535353;}"));
    auto* bar = new QHBoxLayout(widget_3);
    m_pbCGEdit = new QPushButton(QStringLiteral("编辑字幕"), widget_3);
    m_pbCGEdit->setObjectName(QStringLiteral("m_pbCGEdit"));
    m_pbCGEdit->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio118.png")));
    m_pbCGEdit->setIconSize(QSize(32, 32));
    m_pbCGEdit->setMinimumSize(102, 30);
    m_pbCGEdit->setStyleSheet(QStringLiteral("QPushButton{color:white;background-color:rgb(103,103,103);"
                                             "border:1px solid #434343;}"
                                             "QPushButton:hover{background-color:rgb(115,115,115);}"
                                             "QPushButton:pressed{background-color:rgb(58,58,58);}"));
    bar->addWidget(m_pbCGEdit);
    bar->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pbSendPGMButton = BusButton(widget_3, "m_pbSendPGMButton", "studio475.png", "studio485.png");
    m_pbCanclePGMButton = BusButton(widget_3, "m_pbCanclePGMButton", "studio477.png", "studio487.png");
    m_pbSendPVMButton = BusButton(widget_3, "m_pbSendPVMButton", "studio4701.png", "studio480.png");
    m_pbCanclePVMButton = BusButton(widget_3, "m_pbCanclePVMButton", "studio473.png", "studio482.png");
    for (QPushButton* button : {m_pbSendPGMButton, m_pbCanclePGMButton, m_pbSendPVMButton, m_pbCanclePVMButton})
        bar->addWidget(button);
    verticalLayout->addWidget(widget_3);
}

// Counts from 1: the page at list index 2 is number 3, and 0 means that the page is not in the
// list. Only the pointer is compared and the page is not read, so a null pointer or one to a page
// already removed may be passed.
int ZVCGWindow::PageNumber(const ZVLuboCG* page) const
{
    const int at = m_listCG.indexOf(const_cast<ZVLuboCG*>(page));
    return at < 0 ? 0 : at + 1;
}

// A page is unresolved while it has no pCG; with five pages, two of them without one, the result
// is 2.
int ZVCGWindow::UnresolvedCount() const
{
    int n = 0;
    for (const ZVLuboCG* page : m_listCG)
        n += page->pCG ? 0 : 1;
    return n;
}

// --- On and off the buses ---

QByteArray ZVCGWindow::Serialise(ZVLuboCG* page) const
{
    // An unresolved page has nothing to write and gives an empty array.
    return page->pCG ? CGPageToBytes(*page->pCG, true) : QByteArray();
}

// The flag is set before the signals go out, so a directly connected receiver already finds the
// new state, and ApplyDisplayRule comes last because it reads the flag. Calling this for a page
// already on PGM sends it again with the same uuid, which slotWordChanged uses to pass on new
// text.
void ZVCGWindow::SendPageToPGM(ZVLuboCG* page, int number)
{
    page->bOnPGM = true;
    emit EventManager::instance()->inputPGMCGSend(Serialise(page), page->uuid);
    emit signalPGM_CG(number, true);
    ApplyDisplayRule();
}

// The two flags are independent: sending to PVM leaves bOnPGM alone, and a page can be on both
// buses.
void ZVCGWindow::SendPageToPVM(ZVLuboCG* page, int number)
{
    page->bOnPVM = true;
    emit EventManager::instance()->inputPVMCGSend(Serialise(page), page->uuid);
    emit signalPVM_CG(number, true);
    ApplyDisplayRule();
}

// Receivers get just the uuid, so it must be the one the page was sent with.
void ZVCGWindow::CancelPageOnPGM(ZVLuboCG* page, int number)
{
    page->bOnPGM = false;
    emit EventManager::instance()->inputPGMCGCancle(page->uuid);
    emit signalPGM_CG(number, false);
    ApplyDisplayRule();
}

void ZVCGWindow::CancelPageOnPVM(ZVLuboCG* page, int number)
{
    page->bOnPVM = false;
    emit EventManager::instance()->inputPVMCGCancle(page->uuid);
    emit signalPVM_CG(number, false);
    ApplyDisplayRule();
}

// Replaces what stands under this uuid by cancelling it before sending the new data; the reverse
// order would take the new data off again. The page list, its flags and the buttons are not
// touched.
void ZVCGWindow::slotSendPGM(QByteArray strJson, QUuid uuid)
{
    emit EventManager::instance()->inputPGMCGCancle(uuid);
    emit EventManager::instance()->inputPGMCGSend(strJson, uuid);
}

// A click toggles the checkable button by itself; the display rule at the end of the send then
// sets it from the page's flags. Without a current page nothing is sent.
void ZVCGWindow::onSendPGMButton()
{
    if (m_pCurrentCG)
        SendPageToPGM(m_pCurrentCG, PageNumber(m_pCurrentCG));
}

void ZVCGWindow::onSendPVMButton()
{
    if (m_pCurrentCG)
        SendPageToPVM(m_pCurrentCG, PageNumber(m_pCurrentCG));
}

void ZVCGWindow::onCanclePGMButton()
{
    if (m_pCurrentCG)
        CancelPageOnPGM(m_pCurrentCG, PageNumber(m_pCurrentCG));
}

void ZVCGWindow::onCanclePVMButton()
{
    if (m_pCurrentCG)
        CancelPageOnPVM(m_pCurrentCG, PageNumber(m_pCurrentCG));
}

// Repeats the steps of CancelPageOnPGM so that the display rule runs once at the end and not for
// each page. Pages not on PGM are skipped: with pages 1 and 3 of four on air, two cancels go out,
// numbered 1 and 3.
void ZVCGWindow::slotClearAllPGMCG()
{
    for (int i = 0; i < m_listCG.size(); ++i) {
        ZVLuboCG* page = m_listCG.at(i);
        if (!page->bOnPGM)
            continue;
        page->bOnPGM = false;
        emit EventManager::instance()->inputPGMCGCancle(page->uuid);
        emit signalPGM_CG(i + 1, false);
    }
    ApplyDisplayRule();
}

// The PVM counterpart; a page that is also on PGM stays there.
void ZVCGWindow::slotClearAllPVMCG()
{
    for (int i = 0; i < m_listCG.size(); ++i) {
        ZVLuboCG* page = m_listCG.at(i);
        if (!page->bOnPVM)
            continue;
        page->bOnPVM = false;
        emit EventManager::instance()->inputPVMCGCancle(page->uuid);
        emit signalPVM_CG(i + 1, false);
    }
    ApplyDisplayRule();
}

// --- What the buttons and thumbnails show ---

void ZVCGWindow::ApplyDisplayRule()
{
    // The buttons have to be brought up to date before the loop, because RefreshCurrentThumbnail
    // takes its state from them and not from the page.
    if (m_pCurrentCG)
        UpdateButtons(m_pCurrentCG->bRemote, m_pCurrentCG->bOnPGM, m_pCurrentCG->bOnPVM);
    for (ZVLuboCG* page : qAsConst(m_listCG)) {
        // Pages without a thumbnail keep their flags but have nothing to redraw.
        if (!page->pButton)
            continue;
        if (page->pButton == m_pCurrentButton)
            RefreshCurrentThumbnail();
        else
            page->pButton->SetShowState(page->bOnPGM, page->bOnPVM);
    }
}

// In each pair one button can be pressed and the other looks pressed. For a page on PGM, send is
// disabled and checked while cancel is enabled and unchecked; off PGM it is the reverse.
// setChecked does not emit clicked, so no send or cancel is triggered from here. A remote page
// leaves the buttons as they were.
void ZVCGWindow::UpdateButtons(bool bRemote, bool bOnPGM, bool bOnPVM)
{
    if (bRemote)
        return;
    const auto pair = [](QPushButton* send, QPushButton* cancel, bool on) {
        send->setEnabled(!on);
        send->setChecked(on);
        cancel->setEnabled(on);
        cancel->setChecked(!on);
    };
    pair(m_pbSendPGMButton, m_pbCanclePGMButton, bOnPGM);
    pair(m_pbSendPVMButton, m_pbCanclePVMButton, bOnPVM);
    m_pbCGEdit->setEnabled(true);
}

void ZVCGWindow::RefreshCurrentThumbnail()
{
    if (m_pCurrentButton)
        m_pCurrentButton->SetShowState(m_pbSendPGMButton->isChecked(), m_pbSendPVMButton->isChecked());
}

// --- The current page ---

void ZVCGWindow::SlotsUpdateCurrentCGName()
{
    // sender() is set only while a signal is being delivered, so a plain call to this slot finds
    // no thumbnail and returns.
    auto* clicked = qobject_cast<ZVServerCGShowWindow*>(sender());
    if (!clicked)
        return;
    m_pCurrentButton = clicked;
    m_bSelectedOnce = true;
    // Keeps the thumbnail checked even when the click itself has just toggled it off, as a second
    // click on the current one would.
    clicked->setChecked(true);
    for (ZVLuboCG* page : qAsConst(m_listCG)) {
        if (!page->pButton)
            continue;
        if (page->pButton == clicked) {
            m_pCurrentCG = page;
            UpdateButtons(page->bRemote, page->bOnPGM, page->bOnPVM);
        } else {
            page->pButton->setChecked(false);
        }
    }
}

// Picks a page once. A click also sets m_bSelectedOnce, so hiding and showing the window again
// does not override the operator's choice. When no page has a thumbnail yet, the flag stays false
// and the next call tries again.
void ZVCGWindow::SelectAutomatically()
{
    if (m_bSelectedOnce || m_listCG.isEmpty())
        return;
    // The first page that has a thumbnail: remote and unresolved pages have none.
    for (ZVLuboCG* page : qAsConst(m_listCG)) {
        if (!page->pButton)
            continue;
        m_pCurrentCG = page;
        UpdateButtons(page->bRemote, page->bOnPGM, page->bOnPVM);
        m_pCurrentButton = page->pButton;
        m_pCurrentButton->setChecked(true);
        m_bSelectedOnce = true;
        return;
    }
}

void ZVCGWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    SelectAutomatically();
}

// --- Page keys ---

void ZVCGWindow::PressPageKey(int iIndex, bool programme)
{
    // The key number is a place in the thumbnail layout, counted from 1, and not a PageNumber: a
    // page without a thumbnail has no place here. Numbers below 1 are stopped before itemAt, which
    // gives null past the end; both end in the notice below.
    QLayoutItem* item = iIndex >= 1 ? m_pContainerLayout->itemAt(iIndex - 1) : nullptr;
    auto* thumbnail = item ? qobject_cast<ZVServerCGShowWindow*>(item->widget()) : nullptr;
    if (!thumbnail) {
        emit EventManager::instance()->NotifyMsg(QStringLiteral("当前没有第%1张CG页面").arg(iIndex), 1);
        return;
    }
    // click() returns after the connected slots have run, so the lines below work on the page this
    // click made current.
    thumbnail->click();
    if (!m_pCurrentCG)
        return;
    // The same key toggles: a page already on the bus is cancelled, any other is sent.
    if (programme)
        m_pCurrentCG->bOnPGM ? onCanclePGMButton() : onSendPGMButton();
    else
        m_pCurrentCG->bOnPVM ? onCanclePVMButton() : onSendPVMButton();
}

void ZVCGWindow::slotPGM_CG(int iIndex)
{
    PressPageKey(iIndex, true);
}

void ZVCGWindow::slotPVM_CG(int iIndex)
{
    PressPageKey(iIndex, false);
}

bool ZVCGWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Anything but a key press on the container takes the normal path, and so do all keys while
    // shortcuts are off or there is no configuration.
    if (watched != m_pContainer || event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    ZvMainConfiguration* config = main_configuration();
    if (!config || !config->IsShortcutEnabled())
        return QWidget::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // The keys come in pairs, the first for PGM and the second for PVM, for thumbnails 1 to 3. Of
    // the modifiers only the keypad flag is passed on. Returning true consumes the key, so the
    // container does not handle it as well.
    switch (ZvVirtualKeys::FromQtKey(key->key(), key->modifiers() & Qt::KeypadModifier)) {
    case 0x47: slotPGM_CG(1); return true;
    case 0x48: slotPVM_CG(1); return true;
    case 0x4A: slotPGM_CG(2); return true;
    case 0x4B: slotPVM_CG(2); return true;
    case 0x4C: slotPGM_CG(3); return true;
    case 0xBA: slotPVM_CG(3); return true;
    default: return QWidget::eventFilter(watched, event);
    }
}

// --- Text edits ---

void ZVCGWindow::slotEdit()
{
    if (!m_pCurrentCG)
        return;
    // The dialog is made at the first edit and then reused, so its signal is connected once and a
    // text change is not sent twice.
    if (!m_pEditDlg) {
        m_pEditDlg = new ZVCGEditDlg(this);
        connect(m_pEditDlg, &ZVCGEditDlg::signalWordChanged, this, &ZVCGWindow::slotWordChanged);
    }
    // The page is handed over before the dialog shows, as a reused dialog may still hold the one
    // edited last.
    m_pEditDlg->SetPage(m_pCurrentCG);
    m_pEditDlg->show();
}

void ZVCGWindow::slotWordChanged(ZVLuboCG* p)
{
    // The dialog can outlive the page it was given; the number is looked up before p is read, and
    // 0 drops the change.
    const int number = PageNumber(p);
    if (number == 0)
        return;
    // The buses are checked separately, so a page on both is sent again to both, while one on
    // neither is not sent at all.
    if (p->bOnPGM)
        SendPageToPGM(p, number);
    if (p->bOnPVM)
        SendPageToPVM(p, number);
}
