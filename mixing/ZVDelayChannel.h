#pragma once
// ZVDelayChannel: the output host of delayed live. It builds and owns the delay input
// "input-<host index>" (6) and its player "player-6" (system-clock pacing, monitor silent,
// showing the delayed programme in the host's parent widget), linked input-6 to player-6. While
// delayed live runs, the delay filter "Delay-6" holds the programme back and releases it into
// input-6, where the encoders and outputs are linked meanwhile.
//
// The main window unlinks the players from Delay-6 before it stops or replaces delayed live; the
// host also cuts Delay-6 off every filter still feeding it before it deletes the filter.
//
// Threads: GUI thread only (see ZvBusHost).
#include "mixing/ZvBusHost.h"

#include <QString>

#include <memory>

class ZVDelayFilter;
class ZVInputFilter;

class ZVDelayChannel : public ZvBusHost {
public:
    // hostIndex 6; `parent` is the video surface of the output-delay dialog.
    ZVDelayChannel(int32_t hostIndex, QWidget* parent);
    // Ends the player thread, stops a delay still running, then stops and deletes the input
    // filter and the player.
    ~ZVDelayChannel() override;

    // Replaces any delay filter by a new one (`reserved` is not used; storage mode, delay in ms
    // and disk folder; picture size and audio format of the programme), names it "Delay" 6,
    // starts it and links it to input-6.
    void StartDelay(int reserved, int storageMode, int delayMs, const QString& folder, int width, int height,
                    int sampleRate, int channels);
    // Unlinks Delay-6 from input-6, stops and deletes the delay filter, and turns the delay
    // player's picture black (what its window shows); nothing without a delay filter.
    void StopDelay();
    // Tells the delay filter which frames to pass (0 the programme, n > 0 channel n, -1 none),
    // then empties the delay player's queues (always).
    void SetDelaySource(int channelIndex);
    void SetMonitorSilence(bool silent);

    ZVInputFilter* Input() const { return m_pInput.get(); }
    // "Delay-6" while delayed live runs, else null.
    ZVDelayFilter* DelayFilter() const { return m_pDelay.get(); }
    bool IsDelaying() const { return m_pDelay != nullptr; }

private:
    // StopDelay without touching the picture (a delay replaced, the host going).
    void EndDelayFilter();

    std::unique_ptr<ZVInputFilter> m_pInput;
    std::unique_ptr<ZVDelayFilter> m_pDelay;
};
