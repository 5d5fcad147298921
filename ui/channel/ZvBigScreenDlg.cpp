/*
 * Builds a grid of black views and hangs extra players behind the channels' own players to fill
 * it. Cells and views meet through a short text id: CreateViews stores it in each view's
 * accessible description, GetCellId works it out from a cell's rectangle, and AttachPlayers
 * compares the two. GetCellId divides the window's present size, so SetScreenRect has to come
 * before AttachPlayers. The views must outlive the players that draw into them, which is why
 * CreateViews does nothing while m_players is filled and DetachPlayers removes the views last.
 */
#include "ui/channel/ZvBigScreenDlg.h"

#include "core/ZvMonitorInfo.h"
#include "core/ZvProjectModel.h"
#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVPlayerFilter.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QVBoxLayout>

#include <cstdlib>

namespace {

const QString kPlayerPrefix = QStringLiteral("player");

// Row 2, column 3 gives "23". The layouts have at most four rows and columns, so one digit each
// keeps the ids distinct.
QString CellId(int row, int column)
{
    return QString::number(row) + QString::number(column);
}

} // namespace

ZvBigScreenDlg::ZvBigScreenDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ZvBigScreenDlg"));
    resize(400, 300);
    setWindowTitle(QStringLiteral("ZvBigScreenDlg"));
    setStyleSheet(QStringLiteral("QDialog#ZvBigScreenDlg{background-color:#636363;border:2px solid #4d4d4d;}"));
    setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
}

// This has to happen here, as QWidget's destructor would delete the child views while players
// still draw into them.
ZvBigScreenDlg::~ZvBigScreenDlg()
{
    // An owner that forgot DetachPlayers must not leave players linked behind the channels.
    if (!m_players.empty())
        DetachPlayers();
}

void ZvBigScreenDlg::SetScreenRect(int x, int y, int width, int height)
{
    move(x, y);
    setFixedSize(width, height);
    // With players attached CreateViews returns at once, so such a call only moves and resizes the
    // window.
    if (m_nViewCount != 0)
        CreateViews(m_nViewCount, width, height);
}

QWidget* ZvBigScreenDlg::NewView(int width, int height)
{
    auto* view = new QWidget(this);
    view->setAttribute(Qt::WA_StyledBackground, true);
    view->setStyleSheet(QStringLiteral("background-color:black;"));
    // A tiny window makes the sizes below negative, for example (3 - 5) / 2 = -1; they are held at
    // 0.
    view->setFixedSize(qMax(width, 0), qMax(height, 0));
    m_views.push_back(view);
    return view;
}

void ZvBigScreenDlg::RemoveViews()
{
    for (auto it = m_views.rbegin(); it != m_views.rend(); ++it)
        delete *it;
    m_views.clear();
    // A widget takes no second layout while it has one, so the old one must go before CreateViews
    // sets the next.
    delete layout();
}

void ZvBigScreenDlg::CreateViews(int count, int width, int height)
{
    if (!m_players.empty())
        return; // the players draw into the present views
    RemoveViews();
    const int w = width, h = height;
    auto grid = [this](int spacing, int margin) {
        auto* g = new QGridLayout;
        g->setSpacing(spacing);
        g->setContentsMargins(margin, margin, margin, margin);
        return g;
    };
    switch (count) {
    case 1: {
        QGridLayout* g = grid(0, 0);
        g->addWidget(NewView(w, h), 0, 0);
        m_views.back()->setAccessibleDescription(CellId(0, 0));
        setLayout(g);
        break;
    }
    case 4: {
        // The 5 covers two margins of 2 and one gap of 1. At a width of 1920 each view gets 957,
        // and 2 * 957 + 5 = 1919 fits.
        for (int k = 0; k < 4; ++k)
            NewView((w - 5) / 2, (h - 5) / 2);
        QGridLayout* g = grid(1, 2);
        for (int k = 0; k < 4; ++k) {
            g->addWidget(m_views[size_t(k)], k / 2, k % 2);
            m_views[size_t(k)]->setAccessibleDescription(CellId(k / 2, k % 2));
        }
        setLayout(g);
        break;
    }
    case 10: {
        for (int k = 0; k < 2; ++k)
            NewView((w - 5) / 2, (h - 7) / 2);
        for (int k = 2; k < 10; ++k)
            NewView((w - 7) / 4, (h - 6) / 4);
        auto* top = new QHBoxLayout;
        top->setSpacing(1);
        top->setContentsMargins(0, 0, 0, 0);
        for (int k = 0; k < 2; ++k) {
            top->addWidget(m_views[size_t(k)]);
            m_views[size_t(k)]->setAccessibleDescription(CellId(0, k));
        }
        QGridLayout* g = grid(1, 0);
        for (int k = 2; k < 10; ++k) {
            // Row 0 is left to the two large views, so the small ones start at row 1: view 2 gets
            // "10" and view 9 gets "23".
            const int row = (k - 2) / 4 + 1, column = (k - 2) % 4;
            g->addWidget(m_views[size_t(k)], row, column);
            m_views[size_t(k)]->setAccessibleDescription(CellId(row, column));
        }
        auto* outer = new QVBoxLayout;
        outer->setSpacing(0);
        outer->setContentsMargins(2, 2, 2, 2);
        outer->addLayout(top);
        outer->addLayout(g);
        setLayout(outer);
        break;
    }
    case 13: {
        // The large view comes first and covers rows 0 and 1 of columns 2 and 3, under the id
        // "02". Views 1 to 4 fill the quarter to its left and views 5 to 12 the two rows below.
        NewView((w - 7) / 2, (h - 6) / 2);
        for (int k = 1; k < 13; ++k)
            NewView((w - 7) / 4, (h - 6) / 4);
        QGridLayout* g = grid(1, 2);
        g->addWidget(m_views[0], 0, 2, 2, 2);
        m_views[0]->setAccessibleDescription(CellId(0, 2));
        const int small[4][2] = {{0, 0}, {0, 1}, {1, 0}, {1, 1}};
        for (int k = 1; k <= 4; ++k) {
            g->addWidget(m_views[size_t(k)], small[k - 1][0], small[k - 1][1]);
            m_views[size_t(k)]->setAccessibleDescription(CellId(small[k - 1][0], small[k - 1][1]));
        }
        for (int k = 5; k < 13; ++k) {
            const int row = 2 + (k - 5) / 4, column = (k - 5) % 4;
            g->addWidget(m_views[size_t(k)], row, column);
            m_views[size_t(k)]->setAccessibleDescription(CellId(row, column));
        }
        setLayout(g);
        break;
    }
    case 16: {
        for (int k = 0; k < 16; ++k)
            NewView((w - 7) / 4, (h - 6) / 4);
        QGridLayout* g = grid(1, 2);
        for (int k = 0; k < 16; ++k) {
            g->addWidget(m_views[size_t(k)], k / 4, k % 4);
            m_views[size_t(k)]->setAccessibleDescription(CellId(k / 4, k % 4));
        }
        setLayout(g);
        break;
    }
    // Another count leaves the window empty, since the old views and layout are already gone.
    default:
        break;
    }
}

// Must mirror the grids of CreateViews: an id that no view carries leaves the cell without a
// player. Cell positions are measured against the window's width and height, without subtracting
// the window's position.
QString ZvBigScreenDlg::GetCellId(int x, int y, int width, int height, int count) const
{
    const int W = this->width(), H = this->height();
    const int cx = x + width / 2, cy = y + height / 2;
    switch (count) {
    case 1:
        return CellId(0, 0);
    case 4:
        // Only the cell's corner counts here: (960, 0) gives "01".
        return CellId(y != 0 ? 1 : 0, x != 0 ? 1 : 0);
    case 10: {
        if (y == 0)
            return CellId(0, x == 0 ? 0 : 1);
        const int l = W / 4, m = H / 4;
        // With H = 1080 the quarter m is 270. A cell at y = 540, 270 high, has its centre at 675,
        // between 540 and 810, so row 1; one at y = 810 has it at 945, so row 2.
        const int row = (cy <= 2 * m || cy >= 3 * m) ? 2 : 1;
        for (int column = 0; column < 4; ++column)
            if (column * l < cx && cx < (column + 1) * l)
                return CellId(row, column);
        return QString(); // on a boundary or outside the window
    }
    case 13: {
        const int l = H / 4, m = W / 4;
        if (l <= 0 || m <= 0)
            return QString();
        // The large view's centre lies at three quarters of the width and one quarter of the
        // height, with up to 4 pixels allowed for rounding. In 1920 x 1080 that is (1440, 270),
        // which the division below would turn into "13", an id no view has.
        if (std::abs(cy - l) < 5 && std::abs(cx - 3 * m) < 5)
            return CellId(0, 2);
        // In 1920 x 1080 a centre of (720, 675) gives 675 / 270 = 2 and 720 / 480 = 1, so "21".
        return CellId(cy / l, cx / m);
    }
    case 16: {
        const int rowHeight = H / 4, columnWidth = W / 4;
        if (rowHeight <= 0 || columnWidth <= 0)
            return QString();
        return CellId(cy / rowHeight, cx / columnWidth);
    }
    default:
        return QString();
    }
}

int ZvBigScreenDlg::AttachPlayers()
{
    std::vector<ZvMonitorInfo> monitors;
    EnumMonitors(monitors);
    if (monitors.empty())
        return -1;

    m_displayViews.clear();
    // The pointers are dropped, not deleted, so players of an earlier call must have gone through
    // DetachPlayers before.
    m_players.clear();
    m_playerChannels.clear();
    if (ZvProjectModel* model = ZvProjectModel::Instance())
        model->GetDisplayViews(m_displayViews);
    // Counts every cell of the project, including those skipped below.
    m_nCellCount = int(m_displayViews.size());

    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    for (const ZvDisplayView& cell : m_displayViews) {
        if (cell.Channel < 0)
            continue;
        const QString id = GetCellId(cell.X, cell.Y, cell.Width, cell.Height, m_nViewCount);
        if (id.isEmpty())
            continue;
        // Ids are unique within a layout, so a cell finds at most one view. Two cells with the
        // same id each put a player into that view.
        for (QWidget* view : m_views) {
            if (view->accessibleDescription() != id)
                continue;
            auto* player = new ZVPlayerFilter(cell.Channel, view, ZVPlayerFilter::kSystemClockQuietMode);
            // Named like the channel's own player but never registered (Start is not called), so
            // it neither hides the channel's entry nor removes it when it goes.
            player->SetName(kPlayerPrefix, cell.Channel);
            player->SetMonitorSilence(true);
            m_players.push_back(player);
            registry->AddFilterNext(kPlayerPrefix, cell.Channel, player);
            // Kept index for index with m_players; DetachPlayers rebuilds the name to unlink from
            // it.
            m_playerChannels.append(cell.Channel);
        }
    }
    return 0;
}

int ZvBigScreenDlg::DetachPlayers()
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    // Unlink everything first: each unlink returns only after the channel player's delivery in
    // progress, so nothing reaches a player once it is deleted below.
    for (size_t i = 0; i < m_players.size(); ++i) {
        const QString name = ZvFilter::MakeName(kPlayerPrefix, m_playerChannels.value(int(i)));
        registry->RemoveFilterNext(name, m_players[i]);
        // A channel player that left the registry in the meantime still holds no pointer to it:
        // the registry removes a filter's links only by name, so cut it from every list as well.
        registry->UnlinkFromAll(m_players[i]);
    }
    for (auto it = m_players.rbegin(); it != m_players.rend(); ++it) {
        ZVPlayerFilter* player = *it;
        player->ClearData();
        player->SetDropLateAudio(false);
        player->ShowBlackFrame();
        delete player;
    }
    // Only now may the views go, since ShowBlackFrame above still needs them.
    RemoveViews();
    m_players.clear();
    m_displayViews.clear();
    m_playerChannels.clear();
    return 0;
}

void ZvBigScreenDlg::SlotsQuit()
{
    emit sinalclosedlg();
}

void ZvBigScreenDlg::ShowContextMenu_() {}

void ZvBigScreenDlg::keyPressEvent(QKeyEvent* event)
{
    // QDialog's own answer to Escape is reject, which would hide the window with its players still
    // linked.
    if (event->key() == Qt::Key_Escape) {
        emit sinalclosedlg(); // the owner closes the window, not the dialog itself
        return;
    }
    QDialog::keyPressEvent(event);
}

void ZvBigScreenDlg::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    QAction* quit = menu.addAction(QStringLiteral("退出"));
    connect(quit, &QAction::triggered, this, &ZvBigScreenDlg::SlotsQuit);
    // The quit signal is emitted while exec is still running, with a menu on the stack that is a
    // child of this window. An owner must therefore not delete the window directly in its handler.
    menu.exec(QCursor::pos());
    event->accept();
}
