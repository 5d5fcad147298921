#pragma once
// What the switching tests share: the main window built as the program builds it (real filter
// registry, real bus hosts and channel players), with stand-in channel strips that record what
// switching asks of them, and recorders of the event-bus messages switching sends.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "core/events/CutControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "mainwindow/ZVCorvanta.h"
#include "mainwindow/ZvSwitchStrip.h"
#include "tests/support/EventTexts.h"
#include "tests/support/FilterLinks.h"
#include "tests/support/WindowFixture.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace zvswitch {

// A channel strip stand-in: its source state is set by the test; every call switching makes is
// written to a shared log as "<channel>:<call>".
class StripStandIn : public ZvSwitchStrip
{
public:
    StripStandIn(int channel, QStringList* log) : m_channel(channel), m_log(log) {}

    bool empty = false;
    int type = 2;
    bool paused = false;

    bool IsSourceEmpty() const override { return empty; }
    int GetSourceType() const override { return type; }
    bool IsPaused() const override { return paused; }
    void SlotsReloadSource() override { Log("reload"); }
    void SlotsCloseSource() override { Log("close"); }
    void SetPlayState(int state) override
    {
        paused = state == 0;
        Log(state ? "play" : "pause");
    }
    void NotifyGuestOnChannel(int state) override { Log(state ? "guest+" : "guest-"); }
    void EnsurePlaying() override
    {
        Log("ensure");
        paused = false;
    }

private:
    void Log(const char* what) { *m_log << QStringLiteral("%1:%2").arg(m_channel).arg(QLatin1String(what)); }

    int m_channel;
    QStringList* m_log;
};

using zvtest::NextOf;

// The players among player-0..player-a that deliver to `bus`, by index ("1,3").
inline QString FeedersOf(const QString& bus)
{
    return zvtest::FeedersOf(bus, {0, 1, 2, 3, 4, 5, 10});
}

// Event-bus messages of switching, written as short texts.
class BusRecorder : public QObject
{
public:
    BusRecorder()
    {
        EventManager* bus = EventManager::instance();
        connect(bus, &EventManager::inputAutoCutStart, this, [this](const CutControlEvents::AutoCutStart& e) {
            cuts << QStringLiteral("tbar=%1/%2 d=%3 type=%4/%5 pip=%6,%7,%8 on=%9")
                        .arg(e.nTBarPos)
                        .arg(e.bTBar)
                        .arg(e.nDuration)
                        .arg(e.nEffectType)
                        .arg(e.nEffectIndex)
                        .arg(double(e.fPipX))
                        .arg(double(e.fPipY))
                        .arg(double(e.fPipSize))
                        .arg(e.bStart);
        });
        connect(bus, &EventManager::inputSetMixAudio, this,
                [this](const SoundConsoleEvents::SetMixAudio& m) { mixes << zvtest::MixText(m); });
        connect(bus, &EventManager::UpdateChannelStatus, this, [this] { ++statusUpdates; });
    }
    void Clear()
    {
        cuts.clear();
        mixes.clear();
        statusUpdates = 0;
    }

    QStringList cuts;
    QStringList mixes;
    int statusUpdates = 0;
};

// The window over a project with four channels, programme and preview from the roles.
class SwitchingWindow : public zvtest::WindowFixture
{
protected:
    SwitchingWindow() : WindowFixture(QStringLiteral("ZvSwitchingTest")) {}

    // Builds the window with channel `programme` on PGM and `preview` on PVW (0: none), and
    // stand-in strips for switching.
    ZVCorvanta& Start(int programme, int preview)
    {
        ZvProjectData data;
        data.InitNewProject(4, 2, 320, 180, 25);
        for (int i = 0; i < 4; ++i)
            data.GetChannels()[i].SetRole(i + 1 == programme ? "PGM" : i + 1 == preview ? "PVM" : "");
        OpenWindow(data, QStringLiteral("switching.xml"), 320, 180, 25);
        m_strips.clear();
        QList<ZvSwitchStrip*> strips;
        for (int i = 1; i <= 4; ++i) {
            m_strips.push_back(std::make_unique<StripStandIn>(i, &m_log));
            strips << m_strips.back().get();
        }
        m_window->SetSwitchStripsForTesting(strips);
        ZvMainConfiguration* cfg = main_configuration();
        cfg->m_effectType = 7;
        cfg->m_effectIndex = 0;
        cfg->m_audioFollowVideo = true;
        cfg->m_pipX = 0.0f;
        cfg->m_pipY = 0.0f;
        cfg->m_pipSize = 0.0f;
        return *m_window;
    }

public:
    StripStandIn& Strip(int channel) { return *m_strips.at(size_t(channel - 1)); }

protected:
    std::vector<std::unique_ptr<StripStandIn>> m_strips;
    QStringList m_log;
};

} // namespace zvswitch
