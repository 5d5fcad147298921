#include "tools/screenshots/WorkspaceFormShots.h"

#include "workspace/ZVMultiviewTabChildWidget.h"
#include "workspace/ZVRouteSetDlg.h"

#include <QPushButton>

// Four sources offered, the four-window mode chosen.
std::unique_ptr<QWidget> MultiviewTabShot()
{
    auto page = std::make_unique<ZVMultiviewTabChildWidget>(4);
    page->findChild<QPushButton*>(QStringLiteral("fourSplitScreenPushButton"))->click();
    return page;
}

std::unique_ptr<QWidget> RouteSetShot()
{
    return std::make_unique<ZVRouteSetDlg>();
}
