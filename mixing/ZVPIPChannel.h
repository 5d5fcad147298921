#pragma once
// ZVPIPChannel: a picture-in-picture bus host (bus 10, the layout on the programme, or bus 11,
// the layout being set up). It builds and owns the compositor "PIP-<host index>" and its bus
// player "player-<host index>" (system-clock pacing, showing the layout in the host's parent
// widget), and links the compositor to the player. The main window links every channel player to
// both compositors by name.
//
// Threads: GUI thread only (see ZvBusHost).
#include "mixing/ZvBusHost.h"

#include <memory>

class ZVPIPFilter;

class ZVPIPChannel : public ZvBusHost {
public:
    // hostIndex 10 or 11; `parent` is the surface the layout is shown on.
    ZVPIPChannel(int32_t hostIndex, QWidget* parent);
    ~ZVPIPChannel() override;

    // Replaces the compositor by one of the project's current size and frame rate; the player and
    // the channels feeding the compositor stay linked to the bus.
    void RebuildFilter();
    void ShowBlackFrame();
    void SetBlackScreen(bool black);
    void SetOutputSilence(bool silent);
    void SetMonitorSilence(bool silent);
    bool IsBlackScreen() const;

    ZVPIPFilter* Compositor() const { return m_pFilter.get(); }

private:
    std::unique_ptr<ZVPIPFilter> MakeCompositor() const;

    std::unique_ptr<ZVPIPFilter> m_pFilter;
};
