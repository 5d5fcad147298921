/*
 * Builds a panel of invented guests and a single guest row. The panel's guests pass through the
 * ZvJavaGlobal session, so the session is filled first, the panel is told to take the list next,
 * and link states are set on the rows that result.
 */
#include "tools/screenshots/GuestPanelShots.h"

#include "core/EventManager.h"
#include "core/events/Activity.h"
#include "ui/guest/ZVConnectSubWidget.h"
#include "ui/guest/ZVConnectSubWidgetForChannel.h"
#include "ui/guest/ZVDBConnectionDlg.h"
#include "service/ZvJavaGlobal.h"

#include <QHBoxLayout>
#include <QPushButton>

std::unique_ptr<QWidget> GuestPanelShot()
{
    ZvJavaGlobal* session = ZvJavaGlobal::instance();
    session->SetToken(QStringLiteral("screenshot"));
    QList<Activity> members;
    const QString names[] = {QStringLiteral("嘉宾一"), QStringLiteral("嘉宾二"), QStringLiteral("嘉宾三"),
                             QStringLiteral("嘉宾四")};
    for (int i = 0; i < 4; ++i) {
        Activity member;
        // The ids run from 101 to 104; the lookup of 101 below relies on this numbering.
        member.id = quint64(101 + i);
        member.name = names[i];
        members << member;
    }
    session->SetAllAppList(members);
    auto panel = std::make_unique<ZVDBConnectionDlg>();
    panel->slotSetAllApp();
    // Linked (with the studio mic), requesting, online idle, offline.
    const int states[] = {2, 1, 0, 3};
    int i = 0;
    // Each row takes the next state, so states needs an entry for every row GuestRows() returns.
    for (const auto& entry : panel->GuestRows())
        entry.row->SetLinkState(states[i++]);
    if (auto* linked = panel->FindGuestRow(101))
        linked->findChild<QPushButton*>(QStringLiteral("m_studioPushButton"))->setChecked(true);
    panel->resize(720, 337);
    return panel;
}

std::unique_ptr<QWidget> SliderGuestRowShot()
{
    auto page = std::make_unique<QWidget>();
    page->setStyleSheet(QStringLiteral("background-color:#343434;"));
    // The layout and the row end up owned by page, which frees them.
    auto* layout = new QHBoxLayout(page.get());
    layout->setSpacing(2);
    layout->setAlignment(Qt::AlignLeft);
    auto* row = new ZVConnectSubWidget(QStringLiteral("嘉宾一"));
    layout->addWidget(row);
    page->resize(200, 337);
    return page;
}
