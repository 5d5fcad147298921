#pragma once
// ZVChannel: an input channel strip (channel index 1..4). This is the strip's core the main
// window builds on: its filter chain "input-<i>" -> "player-<i>" (the player shows the channel
// in the strip and runs on a Qt thread of the strip's own), its project slot (LoadFromProject /
// SaveToProject) and the state the main window asks about. The strip's look, source menu,
// selection, clip commands and recording grow on this class.
//
// Threads: every operation runs on the GUI thread; the player's slots and timer run on the
// strip's player thread, its pacing thread is its own.
#include "core/ZvProjectRecords.h"

#include <QThread>
#include <QWidget>

#include <memory>

class ZVInputFilter;
class ZVPlayerFilter;

class ZVChannel : public QWidget
{
    Q_OBJECT

public:
    explicit ZVChannel(int channelIndex, QWidget* parent = nullptr);
    // Ends the player thread (quit and wait) before the filters are stopped and deleted.
    ~ZVChannel() override;

    int GetChannelIndex() const { return m_iChannelIndex; }
    QString GetChannelName() const;
    // Creates and starts input-<i> and player-<i> and links them; once.
    void InitFilterGraph();
    // The strip's source description from its project slot. True, restoring nothing, for a
    // network-stream slot (source type 3); false otherwise.
    bool LoadFromProject();
    // Writes the strip's source description into its project slot (GUI thread, no lock).
    void SaveToProject();
    bool IsRecording() const { return m_bRecording; }
    int GetSourceType() const { return m_source.Type; }

    ZVInputFilter* Input() const { return m_pInput.get(); }
    ZVPlayerFilter* Player() const { return m_pPlayer; }

signals:
    void signalStopAudioRecord(int channel, bool recordable);

public slots:
    // Reopens the strip's source from its description; a strip without a source keeps showing
    // nothing.
    void SlotsReloadSource();

private:
    const int m_iChannelIndex;
    ZvChannelRoleEntry m_source;
    bool m_bRecording = false;
    std::unique_ptr<ZVInputFilter> m_pInput;
    ZVPlayerFilter* m_pPlayer = nullptr; // owned; deleted after its thread has ended
    QThread m_playerThread;
};
