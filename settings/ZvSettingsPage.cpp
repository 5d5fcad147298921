#include "settings/ZvSettingsPage.h"

#include "shell/ZVMessageBoxDlg.h"

#include <QEvent>
#include <QList>
#include <QShowEvent>
#include <QStackedWidget>

#include <utility>
#include <vector>

ZvSettingsPage::ZvSettingsPage(QWidget* parent) : QWidget(parent) {}

ZvSettingsPage::~ZvSettingsPage() = default;

QString ZvSettingsPage::RefuseToStore(bool)
{
    return QString();
}

void ZvSettingsPage::StoreEdits(bool) {}

QWidget* ZvSettingsPage::Window() const
{
    QWidget* stack = parentWidget();
    return stack ? stack->parentWidget() : nullptr;
}

void ZvSettingsPage::SaveWindow()
{
    // This page first, then the others of the stack that hold edits, in stack order.
    std::vector<std::pair<ZvSettingsPage*, bool>> storing{{this, true}};
    if (QWidget* stack = parentWidget())
        for (ZvSettingsPage* page : stack->findChildren<ZvSettingsPage*>(QString(), Qt::FindDirectChildrenOnly))
            if (page != this && page->HasEditsToStore())
                storing.emplace_back(page, false);
    for (const auto& [page, own] : storing) {
        const QString refusal = page->RefuseToStore(own);
        if (refusal.isEmpty())
            continue;
        if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()))
            stack->setCurrentWidget(page);
        ZVMessageBoxDlg::ShowMessage(page, QStringLiteral("提示"), refusal, QDialogButtonBox::Ok,
                                     QDialogButtonBox::Ok);
        return;
    }
    for (const auto& [page, own] : storing)
        page->StoreEdits(own);
    if (QWidget* window = Window())
        window->close();
}

void ZvSettingsPage::CancelWindow()
{
    if (QWidget* window = Window())
        window->close();
}

void ZvSettingsPage::showEvent(QShowEvent* event)
{
    // Pages are built without a parent and put on the stack later: the window is known here.
    if (QWidget* top = window(); top != m_watchedWindow) {
        if (m_watchedWindow)
            m_watchedWindow->removeEventFilter(this);
        m_watchedWindow = top;
        top->installEventFilter(this);
    }
    if (m_bWindowReopened) {
        m_bWindowReopened = false;
        ShowStored();
    }
    QWidget::showEvent(event);
}

bool ZvSettingsPage::eventFilter(QObject* watched, QEvent* event)
{
    // A minimised window comes back as it was left (a hide the window system sends).
    if (watched == m_watchedWindow && event->type() == QEvent::Hide && !event->spontaneous())
        m_bWindowReopened = true;
    return QWidget::eventFilter(watched, event);
}
