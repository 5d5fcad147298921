#pragma once
// ZVPVMChannel: the preview bus host. It builds and owns the preview mixer "PVM-5" and the
// preview bus player "player-<host index>" (system-clock pacing, monitor silent, showing the
// preview in the host's parent widget), and links the mixer to the player. The main window links
// the preview channel's player to PVM-5 and the preview bus player to the programme mixer.
//
// Threads: GUI thread only (see ZvBusHost).
#include "mixing/ZvBusHost.h"

#include <memory>

class ZVPVMFilter;

class ZVPVMChannel : public ZvBusHost {
public:
    // hostIndex 5; `parent` is the preview area.
    ZVPVMChannel(int32_t hostIndex, QWidget* parent);
    ~ZVPVMChannel() override;

    // Replaces the preview mixer by one of the project's current size and frame rate; the player
    // and the channels feeding the mixer stay linked to the bus.
    void RebuildFilter();

    ZVPVMFilter* Mixer() const { return m_pFilter.get(); }

private:
    std::unique_ptr<ZVPVMFilter> MakeMixer() const;

    std::unique_ptr<ZVPVMFilter> m_pFilter;
};
