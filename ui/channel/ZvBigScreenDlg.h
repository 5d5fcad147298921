#pragma once
// ZvBigScreenDlg: a frameless, always-on-top window that fills a rectangle of a display with a
// grid of 1, 4, 10, 13 or 16 video views and plays input channels into them. The project's
// display-view cells say which channel goes where: each cell names a channel and a rectangle in
// screen pixels, and the view under the centre of that rectangle shows the channel. For each such
// view the window makes a second player of the channel that draws into the view, quiet on the
// local monitor, and hangs it behind the channel's own player, so the view shows exactly what the
// channel plays.
//
// An owner creates the window, sets the view count, calls SetScreenRect and AttachPlayers, and
// tears it down with DetachPlayers when the window asks to close (sinalclosedlg).
//
// Threads: the window and its players' slots live on the GUI thread. The channel players deliver
// to the window's players on their pacing threads; DetachPlayers unlinks each player in the filter
// registry first, which returns only after a delivery in progress has finished, and deletes the
// player after that, so no delivery reaches a deleted player.
#include "core/ZvDisplayView.h"

#include <QDialog>
#include <QList>

#include <deque>

class ZVPlayerFilter;

class ZvBigScreenDlg : public QDialog
{
    Q_OBJECT

public:
    explicit ZvBigScreenDlg(QWidget* parent = nullptr);
    ~ZvBigScreenDlg() override;

    void SetViewCount(int count) { m_nViewCount = count; }
    int ViewCount() const { return m_nViewCount; }

    // Moves the window to (x, y), fixes its size and, with a view count, builds the views.
    void SetScreenRect(int x, int y, int width, int height);
    // Builds the views of `count` for a window of width x height and lays them out. Nothing
    // changes while players draw into the present views.
    void CreateViews(int count, int width, int height);
    // The id ("<row><column>") of the view under a cell rectangle; empty when none fits.
    QString GetCellId(int x, int y, int width, int height, int count) const;
    // -1 without a display monitor; otherwise 0 after linking a player behind the channel's
    // player for every cell that names a channel and every view under that cell.
    int AttachPlayers();
    // Unlinks, stops and deletes the players, deletes the views; 0.
    int DetachPlayers();

    const std::deque<QWidget*>& Views() const { return m_views; }
    const std::deque<ZVPlayerFilter*>& Players() const { return m_players; }
    const QList<int>& PlayerChannels() const { return m_playerChannels; }
    int CellCount() const { return m_nCellCount; }

signals:
    void sinalclosedlg();

public slots:
    void SlotsQuit();
    void ShowContextMenu_();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* NewView(int width, int height);
    void RemoveViews();

    int m_nViewCount = 0;
    std::deque<QWidget*> m_views;
    std::deque<ZvDisplayView> m_displayViews;
    std::deque<ZVPlayerFilter*> m_players;
    int m_nCellCount = 0;
    QList<int> m_playerChannels;
};
