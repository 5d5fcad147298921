#pragma once
// ZVPGMChannel: the programme bus host. It builds and owns the programme mixer "PGM-0", the
// programme bus player "player-<host index>" (audio-clock pacing, showing the programme in the
// host's parent widget) and the programme audio mix "mix-0" (48000 Hz, 2 channels, 16 bits, 1024
// samples per block), links the mixer and the audio mix to the player and tells the audio mix
// which channel the programme picture shows (the sound of a cut follows it). The main window links
// the channel players to PGM-0 and mix-0 by name, and drives black screen and silence here. What
// the audio mix takes of channel n goes out through "mixed-<n>" (ZvMixedChannelSound), n = 1..4,
// where a channel's sound recording is linked.
//
// Threads: GUI thread only (see ZvBusHost).
#include "mixing/ZvBusHost.h"

#include <memory>

class ZVPGMFilter;
class ZvAudioMixFilter;

class ZVPGMChannel : public ZvBusHost {
public:
    static constexpr int32_t kChannels = 4;  // the input channels the programme mixes

    // hostIndex 0; `parent` is the programme preview area.
    ZVPGMChannel(int32_t hostIndex, QWidget* parent);
    ~ZVPGMChannel() override;

    // Replaces the programme mixer by one of the project's current size and frame rate; the
    // player, the audio mix and the channels feeding the mixer stay linked to the bus.
    void RebuildFilter();
    // The player's black 2 x 2 picture, sent on and shown until the next programme picture.
    void ShowBlackFrame();
    // Black picture and silent sound on the programme while on, from the moment of the programme
    // it is switched at (the mixer's next picture): the pictures and the sound stamped from then on.
    void SetBlackScreen(bool black);
    void SetOutputSilence(bool silent);
    void SetMonitorSilence(bool silent);
    bool IsBlackScreen() const;
    bool IsOutputSilenced() const;

    ZVPGMFilter* Mixer() const { return m_pFilter.get(); }
    ZvAudioMixFilter* AudioMix() const { return m_pAudioMix.get(); }

private:
    std::unique_ptr<ZVPGMFilter> MakeMixer() const;

    std::unique_ptr<ZVPGMFilter> m_pFilter;
    std::unique_ptr<ZvAudioMixFilter> m_pAudioMix;
};
