#pragma once
// ZvBlackSwitch: black screen on the programme as a switch made at a moment of the programme's
// time line (a stamp of the console's millisecond clock), not at the moment a frame happens to be
// handled. The programme mixer blacks the pictures stamped from that moment on and the programme
// bus player silences the sound stamped from it on, so that picture and sound go black and silent,
// and come back, at the same moment of the programme: the player releases the sound of a moment
// later than the mixer composes its picture (up to half a second later on a busy machine), and a
// switch read at release would cut the sound of pictures already sent, or let sound play over
// black pictures.
//
// Only the last switch is kept: a frame stamped before it takes the state the switch left.
//
// Threads: Set on the owner's thread (the window's), At and IsOn on any thread; one leaf mutex
// guards the record.
#include <cstdint>
#include <mutex>

class ZvBlackSwitch {
public:
    // On or off from the frame stamped `stamp` on.
    void Set(bool on, uint32_t stamp);
    // Whether the frame stamped `stamp` is to be black (silent). Stamps compare across the
    // clock's wrap.
    bool At(uint32_t stamp) const;
    // The state of the last switch.
    bool IsOn() const;

private:
    mutable std::mutex m_lock;
    bool m_on = false;
    bool m_before = false;  // the state before the last switch
    uint32_t m_stamp = 0;   // where the last switch took effect
};
