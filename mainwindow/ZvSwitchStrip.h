#pragma once
// ZvSwitchStrip: what programme switching and the emergency cut ask of a channel strip. The main
// window reaches its strips only through this interface when it switches, so the switching works
// the same whatever the strip is built of (the channel strip itself, or a test's stand-in).
//
// Threads: GUI thread only.

class ZvSwitchStrip
{
public:
    virtual ~ZvSwitchStrip() = default;

    // True when the strip has no open input source.
    virtual bool IsSourceEmpty() const = 0;
    // -1 none, 0 image, 2 audio/video file, 3 network stream or guest, 5 capture device.
    virtual int GetSourceType() const = 0;
    // True while the strip's playback is paused.
    virtual bool IsPaused() const = 0;
    // Reopens the strip's source from its description (a finished clip starts again).
    virtual void SlotsReloadSource() = 0;
    virtual void SlotsCloseSource() = 0;
    // 1 play, 0 pause: the strip's player and source.
    virtual void SetPlayState(int state) = 0;
    // 1 joined, 0 removed: tells a remote guest shown on the strip its current role.
    virtual void NotifyGuestOnChannel(int state) = 0;
    // Starts the strip when it is paused.
    virtual void EnsurePlaying() = 0;
};
