#pragma once
// ZvBusLinks: the one place that links the channel players to the programme mixer (PGM-0) and the
// preview bus mixer (PVM-5). It reads which channels the switching state of ZvMainConfiguration
// names and brings the links in the filter registry to them:
//  - PGM-0 is fed by the programme channel's player, by the preview channel's (the mixer keeps the
//    preview picture ready for transitions) and, while a layout is on the programme, by the layout
//    bus's player (player-10), whose picture then stands for the programme;
//  - PVM-5 is fed by the preview channel's player alone.
// It compares what is linked with what the state names and links and unlinks only the difference:
// a call that finds the links right changes nothing (and so waits for no delivery).
//
// Every switch stores the bus channels first and then calls Apply: the window's cuts, takes and
// preview changes, a strip's click and double click, a layout put on or taken off the programme,
// the end of a transition (the programme mixer stores the exchanged channels on its send thread
// and queues its call here to the window's thread). Whatever order these come in, the last call
// leaves the links as the state names them; a state read while the end of a transition is storing
// it may be half changed, and the call that end queued follows it.
//
// The preview bus's own player (player-5) feeds PGM-0 from the window's graph set-up on; it is
// not switched, and this leaves it alone.
//
// Threads: the window's (GUI) thread only. An unlink waits for a delivery still inside the mixer,
// so the programme's own threads never call this: they queue the call.
class ZvBusLinks {
public:
    // The channel players switched between the buses: player-1 .. player-4.
    static constexpr int kFirstChannel = 1;
    static constexpr int kLastChannel = 4;
    // The player whose pictures are the layout on the programme.
    static constexpr int kLayoutPlayer = 10;

    // Brings the links to the switching state; nothing without one. Bus mixers or players not
    // registered are left out.
    static void Apply();
};
