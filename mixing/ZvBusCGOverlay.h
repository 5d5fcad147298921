#pragma once
// The titles (CG) layer of a bus: the overlay filter each bus mixer owns and draws onto its
// pictures (the programme mixer, the preview mixer and the picture-in-picture compositors).
//
// This is the one place where the mixers get that filter (cg/ZvCGProcessFilter): it is made,
// named, registered and started here. `layers` is the channel count: the overlay keeps one
// picture per input channel for the live-channel layers on air.
//
// Threads: called by a mixer's constructor (the GUI thread).
#include <QString>

#include <cstdint>
#include <memory>

class ZvFilter;

struct ZvBusCGOverlaySettings {
    QString pathName;     // the mixer's path name ("PGM", "PVM", "PIP")
    int32_t width = 0;    // the bus picture
    int32_t height = 0;
    int32_t layers = 4;
    int32_t frameRate = 25;
    int32_t busFlag = 0;     // 1: programme and picture-in-picture; 0: preview
    int32_t serverFlag = 0;  // 1: the overlay opens the remote-CG server
    int32_t port = 19999;
    QString prefix;       // registered name: "PGM-CG" 0, "PVM-CG" 5, "PIP-CG" 10
    int32_t index = 0;
};

// The bus's overlay, named and started.
std::unique_ptr<ZvFilter> CreateBusCGOverlay(const ZvBusCGOverlaySettings& settings);
