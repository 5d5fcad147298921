#pragma once
// A channel strip of the real main window that plays one file: what switching asks of the strip
// goes to a real file source feeding the window's input and player filters of that channel.
#include "framework/ZVInputFilter.h"
#include "framework/ZvInputSourceInfo.h"
#include "input/CZVInputSourceInterface.h"
#include "mainwindow/ZvSwitchStrip.h"
#include "mixing/ZVPlayerFilter.h"

#include <QString>

#include <memory>

namespace zve2e {

// A window strip playing one file: what switching asks of it goes to the file source.
class FileStrip : public ZvSwitchStrip
{
public:
    FileStrip(ZVInputFilter* input, ZVPlayerFilter* player, int channel, const QString& path)
    {
        ZvInputSourceInfo info;
        info.m_iSourceType = ZV_SOURCE_FILE;
        info.m_uiIndex = channel;
        info.m_strPath = path;
        info.m_pInputFilter = input;
        info.m_pPlayerFilter = player;
        m_source = std::make_unique<CZVInputSourceInterface>(info);
        m_source->StartService();
    }
    ~FileStrip() override { m_source->StopService(); }
    bool IsSourceEmpty() const override { return false; }
    int GetSourceType() const override { return 2; }
    bool IsPaused() const override { return m_paused; }
    void SlotsReloadSource() override {}
    void SlotsCloseSource() override {}
    void SetPlayState(int state) override
    {
        m_paused = state == 0;
        m_source->SetPlaying(state != 0);
    }
    void NotifyGuestOnChannel(int) override {}
    void EnsurePlaying() override { SetPlayState(1); }
    bool HasSource() const { return m_source->HasSource(); }

private:
    std::unique_ptr<CZVInputSourceInterface> m_source;
    bool m_paused = false;
};

} // namespace zve2e
