#pragma once
// ZvBusHost: what the bus hosts (ZVPGMChannel, ZVPVMChannel, ZVPIPChannel, ZVDelayChannel) share.
// A host is a widget placed in the preview area where its bus is shown; it owns the bus's player
// ("player" + the host index), which shows the bus in that preview area (the host's parent
// widget) and runs its slots and timer on a Qt thread of the host's own. The subclasses own the
// bus filter that feeds the player.
//
// Rebuilding a bus filter (a project of another size or frame rate) goes through DetachBusFilter
// and AttachBusFilter: the old filter is cut off every registered filter that feeds it before it
// is stopped and deleted, so no delivery can reach it afterwards (the players that feed buses
// deliver under their next-list mutex, so an unlink also waits for a delivery in progress); the
// new filter is linked to the player and to the same feeders, so the channels keep playing into
// the bus.
//
// Threads: every operation runs on the GUI thread. The player's slots and timer run on the
// player thread; its pacing thread and the bus filters' threads are their own.
#include <QStringList>
#include <QThread>
#include <QWidget>

#include <cstdint>

class ZVPlayerFilter;
class ZvFilter;
struct ZvProjectMedia;

class ZvBusHost : public QWidget {
public:
    int32_t HostIndex() const { return m_iHostIndex; }
    // The bus player; null only while a host is being taken down.
    ZVPlayerFilter* Player() const { return m_pPlayer; }

protected:
    ZvBusHost(int32_t hostIndex, QWidget* parent);
    // Ends the player thread if a subclass has not, then stops and deletes the player.
    ~ZvBusHost() override;

    // The bus player, made with the host index and the parent widget, named and started (it
    // registers), with its monitor silence set, and moved to the player thread.
    void CreatePlayer(int syncMode, bool monitorSilent);
    void StartPlayerThread();
    // Ends the player thread (quit, then wait); the player is back on this thread afterwards and
    // can be deleted here with its timer.
    void EndPlayerThread();
    // Cuts `bus` off every registered filter that feeds it and empties its own next list;
    // returns the names of the feeders.
    QStringList DetachBusFilter(ZvFilter* bus);
    // Links `bus` to the player (when there is one) and the named feeders to `bus`.
    void AttachBusFilter(ZvFilter* bus, const QStringList& feeders);
    // The open project's picture size and frame rate (the model's defaults without a project).
    static ZvProjectMedia ProjectMedia();

    const int32_t m_iHostIndex;
    ZVPlayerFilter* m_pPlayer = nullptr; // owned
    QThread m_playerThread;
};
