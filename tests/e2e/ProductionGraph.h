#pragma once
// ProductionGraph: the production graph of a running console, wired by name the way the main
// window wires it, without the windows: file channels, the programme bus host (PGM-0, mix-0,
// player-0), the preview bus host (PVM-5, player-5), one shared encoder from the encoder registry
// and its outputs (a live push and a container recording), and the delay bus host.
//
//   input-i -> player-i -> mix-0 ---------------------> player-0 -> encode-<name>-1 -> rtmp-1
//                       -> PGM-CG-0, PVM-CG-5 (titles)                                -> mp4-1
//                       -> PGM-0 (programme channel) ->
//                       -> PVM-5 (preview channel) -> player-5 -> PGM-0 (bus picture for transitions)
//
// Delayed live (StartDelay) puts the delay host's chain behind the programme player and moves the
// encoder there, as the main window does:
//
//   player-0 -> Delay-6 -> input-6 -> player-6 (delay monitor)
//   player-i (safe channel) ->        -> encode-<name>-1
//
// Switching follows the console's own steps: a cut re-links the players by name in the filter
// registry, stores the programme and preview channels in the switcher state and tells the
// programme mix which channel it carries (audio follows video); a cut to the channel on preview
// exchanges the two buses. A timed transition is started over the event bus; at its end the
// programme mixer exchanges the buses itself.
//
// A layout on the programme (PublishLayout) builds the layout bus host as the main window does
// (PIP-10 fed by every channel player, player-10 feeding PGM-0 while the layout is on air):
//
//   player-i -> PIP-10 -> player-10 -> PGM-0 (the layout stands for the programme channel)
//
// The buses take the picture size and frame rate of the graph's project. The delay and layout bus
// hosts are built the first time they are used.
//
// Shared by the end-to-end test and the end-to-end benchmark, so it uses nothing of the test
// support code. Owner's thread (the Qt main thread) for every call; the graph's own threads run
// the media. The owner must keep the Qt event loop turning (queued event-bus calls) while it waits.
#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/ZvProjectModel.h"
#include "core/events/CutControlEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "encoder/CZvEncoderInterface.h"
#include "encoder/ZvEncoderFilter.h"
#include "framework/CFrameHolder.h"
#include "framework/ZVInputFilter.h"
#include "framework/ZvFilter.h"
#include "framework/ZvInputSourceInfo.h"
#include "framework/ZvTotalFilterMap.h"
#include "input/CZVInputSourceInterface.h"
#include "mixing/ZVDelayChannel.h"
#include "mixing/ZVDelayFilter.h"
#include "mixing/ZVPGMChannel.h"
#include "mixing/ZVPGMFilter.h"
#include "mixing/ZVPIPChannel.h"
#include "mixing/ZVPIPFilter.h"
#include "mixing/ZVPVMChannel.h"
#include "mixing/ZVPlayerFilter.h"
#include "mixing/ZvAudioMixFilter.h"
#include "mixing/ZvBusLinks.h"
#include "output/ZvRecOutFilter.h"
#include "output/ZvRtmpOutputFilter.h"

#include <QMutexLocker>
#include <QString>
#include <QStringList>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <thread>
#include <utility>
#include <vector>

namespace zve2e {

// A filter that hands every frame it receives to a callback, on the delivering thread. Used to
// observe what passes a point of the graph; it keeps no handle.
class FrameTap : public ZvFilter {
public:
    using Callback = std::function<void(const ZvFrameHolder&)>;
    explicit FrameTap(Callback callback) : m_callback(std::move(callback)) {}
    int InputData(ZvFrameHolder& frame) override
    {
        if (frame)
            m_callback(frame);
        return 0;
    }

private:
    Callback m_callback;
};

struct GraphSettings {
    int width = 1280;   // programme picture and encode size
    int height = 720;
    int fps = 25;
    QString encoderName = QStringLiteral("e2e");
    int videoBitRate = 2000000;
    int keyFrameIntervalMs = 1000;
    int audioBitRate = 128000;
};

// The file channels, buses, encoder and outputs described above.
class ProductionGraph {
public:
    static constexpr int kMaxChannels = 4;

    explicit ProductionGraph(const GraphSettings& settings) : m_settings(settings)
    {
        EventManager::instance();
        ZvTotalFilterMap::GetInstance();
        m_previousModel = ZvProjectModel::Instance();
        {
            QMutexLocker lock(&m_model.EncoderSettingsMutex());
            m_model.SetEncoderSettings({EncoderSetting()});
        }
        {
            QMutexLocker lock(&m_model.ProjectMutex());
            m_model.GetMedia().SetWidth(settings.width);
            m_model.GetMedia().SetHeight(settings.height);
            m_model.GetMedia().SetFps(settings.fps);
        }
        ZvProjectModel::SetInstance(&m_model);
        m_config = std::make_unique<ZvMainConfiguration>();
        if (main_configuration() != m_config.get())
            throw std::runtime_error("another switcher state is published");
        BuildBuses();
    }

    ~ProductionGraph()
    {
        Shutdown();
        ZvProjectModel::SetInstance(m_previousModel);
    }

    ProductionGraph(const ProductionGraph&) = delete;
    ProductionGraph& operator=(const ProductionGraph&) = delete;

    const GraphSettings& Settings() const { return m_settings; }
    ZvEncoderSetting EncoderSetting() const
    {
        ZvEncoderSetting s;
        s.codername = m_settings.encoderName;
        s.showname = m_settings.encoderName;
        s.encodertype = ZV_CPU;
        s.bMp4Use = true;
        s.bRtmpUse = true;
        s.videoParam.Width = m_settings.width;
        s.videoParam.Height = m_settings.height;
        s.videoParam.BitRate = m_settings.videoBitRate;
        s.videoParam.Fps = m_settings.fps;
        s.videoParam.KeyFrameInterval = m_settings.keyFrameIntervalMs;
        s.videoParam.ZeroLatency = true;
        s.videoParam.H264Profile = "main";
        s.audioParam.SampleRate = 48000;
        s.audioParam.Channels = 2;
        s.audioParam.Bitrate = m_settings.audioBitRate;
        return s;
    }

    // A channel strip's filters for channel `index` (1..4): input-i and player-i (system clock),
    // linked, and player-i linked to the programme mix and the titles overlays. The file source is
    // opened by StartSources.
    void AddFileChannel(int index, const QString& path)
    {
        if (index < 1 || index > kMaxChannels || m_channels.count(index))
            throw std::invalid_argument("channel index taken or out of range");
        Channel& c = m_channels[index];
        c.input = std::make_unique<ZVInputFilter>(index, 1);
        c.input->SetName(QStringLiteral("input"), index);
        c.input->Start();
        c.player = std::make_unique<ZVPlayerFilter>(index, nullptr, ZVPlayerFilter::kSystemClockMode);
        c.player->SetName(QStringLiteral("player"), index);
        c.player->Start();
        Registry()->AddFilterNext(QStringLiteral("input"), index, QStringLiteral("player"), index);
        if (m_layoutHost)
            Link(Player(index), LayoutName());
        Registry()->AddFilterNext(QStringLiteral("player"), index, QStringLiteral("mix"), 0);
        LinkChannelToTitles(index);
        c.path = path;
    }

    // Channels 1..`count` playing `paths` in turn (from the first again when there are fewer
    // paths than channels), with channel 1 on programme and channel 2, if there is one, on preview.
    void AddFileChannels(int count, const QStringList& paths)
    {
        if (paths.isEmpty())
            throw std::invalid_argument("no file for the channels");
        for (int i = 1; i <= count; ++i)
            AddFileChannel(i, paths[(i - 1) % paths.size()]);
        SetRoles(1, count >= 2 ? 2 : -1);
    }

    // As the main window does: every channel player feeds the titles overlays, which keep its
    // pictures for live-channel layers.
    void LinkChannelToTitles(int index)
    {
        Registry()->AddFilterNext(QStringLiteral("player"), index, QStringLiteral("PGM-CG"), 0);
        Registry()->AddFilterNext(QStringLiteral("player"), index, QStringLiteral("PVM-CG"), 5);
    }

    // The start-up roles: the programme channel feeds PGM-0 and the programme mix, the preview
    // channel feeds PVM-5 and PGM-0, and the preview bus player feeds PGM-0.
    void SetRoles(int programme, int preview)
    {
        m_config->m_iPGMIndex = -1;
        m_config->m_iPVMIndex = -1;
        if (programme >= 1 && programme <= kMaxChannels) {
            m_config->m_iPGMIndex = programme;
            Link(Player(programme), Pgm());
            SetMix({programme}, {});
        }
        if (preview >= 1 && preview <= kMaxChannels) {
            m_config->m_iPVMIndex = preview;
            Link(Player(preview), Pvm());
            Link(Player(preview), Pgm());
        }
        Link(Player(5), Pgm());
    }

    // Opens every channel's file and starts playing it.
    void StartSources()
    {
        for (auto& [index, c] : m_channels) {
            if (c.source)
                continue;
            ZvInputSourceInfo info;
            info.m_iSourceType = ZV_SOURCE_FILE;
            info.m_uiIndex = index;
            info.m_strPath = c.path;
            info.m_pInputFilter = c.input.get();
            info.m_pPlayerFilter = c.player.get();
            c.source = std::make_unique<CZVInputSourceInterface>(info);
            if (!c.source->HasSource())
                throw std::runtime_error("no file source in this build");
            c.source->StartService();
        }
    }

    // Plays the channel's file again from its start once it has played out.
    void RestartFinishedSources()
    {
        for (auto& [index, c] : m_channels)
            if (c.source && c.source->IsFinished())
                c.source->SetSourceSeek(0.0);
    }

    // A new file for channel `index`, as a strip loads one from its menu: the old source stops, the
    // channel's player is emptied, and so is the bus player of a bus the channel is on; then the
    // new file plays.
    void ReplaceSource(int index, const QString& path)
    {
        auto it = m_channels.find(index);
        if (it == m_channels.end())
            throw std::invalid_argument("no such channel");
        Channel& c = it->second;
        if (c.source) {
            c.source->StopService();
            c.source.reset();
        }
        c.player->ClearData();
        if (m_config->m_iPGMIndex.load() == index)
            ClearPlayer(0);
        if (m_config->m_iPVMIndex.load() == index)
            ClearPlayer(5);
        c.path = path;
        StartSources();
    }

    void StopSources()
    {
        for (auto& [index, c] : m_channels)
            if (c.source)
                c.source->StopService();
    }

    // Takes a share of the shared encoder (named "encode-" + the setting's name) and starts it.
    CZvEncoderInterface* StartEncoder()
    {
        if (m_encoder)
            return m_encoder;
        m_encoder = m_config->AcquireEncoder(m_settings.encoderName);
        if (!m_encoder)
            throw std::runtime_error("the encoder registry has no encoder for the setting");
        if (!m_encoder->IsRunning() && m_encoder->Start() != 0)
            throw std::runtime_error("the encoder did not start");
        return m_encoder;
    }

    // Links the encoder by name after the programme player, or after the delay host's input filter
    // while delayed live runs. Called once the outputs are attached, so that every output receives
    // the encoder's packets from its first (key) packet on.
    void ConnectEncoder()
    {
        StartEncoder();
        const Name feed = EncoderFeed();
        Registry()->AddFilterNext(feed.prefix, feed.index, EncoderName(), 1);
    }

    // Delayed live switched on, as the main window does it: the delay host makes Delay-6 (storage
    // mode 1 on disk in `folder`, else in memory) and links it to input-6; the delay source becomes
    // the programme; player-0 feeds Delay-6; then a running encoder moves from player-0 to input-6.
    ZVDelayFilter* StartDelay(int storageMode, int delayMs, const QString& folder)
    {
        BuildDelayHost();
        for (int i = 0; i <= kMaxChannels; ++i)
            Unlink(Player(i), DelayName());
        m_delayHost->StartDelay(14, storageMode, delayMs, folder, m_settings.width, m_settings.height, 48000, 2);
        if (!Delay())
            return nullptr;
        m_delayHost->SetDelaySource(0);
        Link(Player(0), DelayName());
        if (m_encoder)
            MoveEncoder(Player(0), DelayInputName());
        return Delay();
    }

    // A layout of two pictures on the programme, as the layout panel publishes one: channel
    // `smallChannel` in picture B at the top right, a third of the frame, over the programme
    // channel; the layout bus's player joins PGM-0 (ZvBusLinks, as every switch).
    void PublishLayout(int smallChannel)
    {
        BuildLayoutHost();
        ZvPIPPicture whole;
        whole.role = 1;
        whole.channel = m_config->m_iPGMIndex.load();
        whole.xsize = whole.ysize = 1.0f;
        ZvPIPPicture small;
        small.role = 2;
        small.channel = smallChannel;
        small.x = 1.0f;
        small.xsize = small.ysize = 0.33f;
        {
            std::lock_guard<std::mutex> lock(m_config->m_pipLock);
            m_config->m_pipModels = {ZvPIPModel{whole, small}};
            m_config->m_publishedModelIndex = 0;
        }
        m_config->m_pipOnProgramme = true;
        emit EventManager::instance()->NotifyPIPValueChange(1);
        ZvBusLinks::Apply();
    }
    // The layout off the programme: the programme channel alone again.
    void TakeLayoutOff()
    {
        m_config->m_pipOnProgramme = false;
        ZvBusLinks::Apply();
    }

    // Black screen on the programme, as its button sets it: black pictures from the programme
    // mixer and silence from the programme bus player.
    void SetBlackScreen(bool black) { m_programmeHost->SetBlackScreen(black); }

    // The safe picture: input channel `channel` goes out live in place of the delayed programme.
    void SendSafeChannel(int channel)
    {
        if (!Delay() || channel < 1 || channel > kMaxChannels)
            return;
        m_delayHost->SetDelaySource(channel);
        Link(Player(channel), DelayName());
        m_safeChannel = channel;
    }

    // Back from the safe picture to the delayed programme.
    void RestoreDelayedProgramme()
    {
        if (!Delay())
            return;
        if (m_safeChannel > 0)
            Unlink(Player(m_safeChannel), DelayName());
        m_safeChannel = 0;
        m_delayHost->SetDelaySource(0);
        Link(DelayName(), DelayInputName());
    }

    // Delayed live switched off: the delay lets out what is due by the newest programme it took,
    // the encoder moves back to player-0, nothing goes out of the delay any more, the players are
    // unlinked from it and the delay host stops and deletes it.
    void StopDelay()
    {
        if (!Delay())
            return;
        Delay()->CatchUp();
        if (m_encoder)
            MoveEncoder(DelayInputName(), Player(0));
        m_delayHost->SetDelaySource(-1);
        for (int i = 0; i <= kMaxChannels; ++i)
            Unlink(Player(i), DelayName());
        m_safeChannel = 0;
        m_delayHost->StopDelay();
    }

    ZVDelayFilter* Delay() const { return m_delayHost ? m_delayHost->DelayFilter() : nullptr; }
    ZVInputFilter* DelayInput() const { return m_delayHost ? m_delayHost->Input() : nullptr; }

    CZvEncoderInterface* Encoder() const { return m_encoder; }

    // A live push of the shared encoder's packets to `url` ("rtmp-1").
    ZvRtmpOutputFilter* StartPush(const QString& url)
    {
        StartEncoder();
        {
            ZvEncoderConfig row;
            row.pushSetting = EncoderSetting();
            row.pushSetting.target = url;
            row.recordSetting = EncoderSetting();
            QMutexLocker lock(&m_model.EncoderConfigMutex());
            m_model.SetEncoderConfigs({row});
        }
        m_push = std::make_unique<ZvRtmpOutputFilter>(1, url, m_settings.encoderName, QString(), QString(),
                                                      QString());
        m_push->SetName(QStringLiteral("rtmp"), 1);
        m_push->Start();
        m_encoder->AddOutput(m_push.get());
        return m_push.get();
    }

    // A recording of the shared encoder's packets into `folder` ("mp4-1"); `splitBytes` other
    // than 0 replaces the split size (to see several files in a run of minutes).
    ZvRecOutFilter* StartRecording(const QString& folder, int container = ZvRecOutFilter::kMp4,
                                   uint64_t splitBytes = 0)
    {
        StartEncoder();
        const ZvEncoderSetting s = EncoderSetting();
        m_record = std::make_unique<ZvRecOutFilter>(1, s.videoParam, s.audioParam, folder, 0, container);
        m_record->SetName(QStringLiteral("mp4"), 1);
        if (splitBytes > 0)
            m_record->SetSplitSizeForTesting(splitBytes);
        if (m_record->Start() != 0) {
            m_record.reset();
            throw std::runtime_error("the recording did not start");
        }
        m_encoder->AddOutput(m_record.get());
        return m_record.get();
    }

    // Observes the encoder's packets (added as one more output).
    void AddEncoderTap(FrameTap* tap)
    {
        StartEncoder();
        m_encoder->AddOutput(tap);
        m_encoderTaps.push_back(tap);
    }

    // Ends the push and the recording (the recording finishes its file) and gives the encoder back.
    // The programme stops feeding the encoder first; the encoder then hands everything it was fed
    // to the outputs (stopped when this was its last share, which flushes the codecs, else
    // drained) before they are unlinked, so the recording ends with the last picture fed.
    //
    // Returns false when the encoder, still shared with another user, did not hand on what it was
    // fed within two seconds (the outputs are stopped all the same).
    bool StopOutputs()
    {
        bool handedOn = true;
        if (m_encoder) {
            const Name feed = EncoderFeed();
            Registry()->RemoveFilterNext(feed.prefix, feed.index, EncoderName(), 1);
            m_config->ReleaseEncoder(m_encoder);
            if (m_config->GetRefCount(m_encoder) == 0) {
                m_encoder->Stop();
            } else {
                m_encoder->SetDrain(true);
                const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
                while (!(handedOn = m_encoder->IsDrained()) && std::chrono::steady_clock::now() < deadline)
                    std::this_thread::sleep_for(std::chrono::milliseconds(10));
                m_encoder->SetDrain(false);
            }
            if (m_push)
                m_encoder->RemoveOutput(m_push.get());
            if (m_record)
                m_encoder->RemoveOutput(m_record.get());
            for (FrameTap* tap : m_encoderTaps)
                m_encoder->RemoveOutput(tap);
            m_encoderTaps.clear();
        }
        if (m_push)
            m_push->Stop();
        if (m_record)
            m_record->Stop();
        m_encoder = nullptr;
        return handedOn;
    }

    ZvRtmpOutputFilter* Push() const { return m_push.get(); }
    ZvRecOutFilter* Recording() const { return m_record.get(); }

    // A cut of `channel` (1..4) to the programme bus, as the programme button does it. The channel
    // on preview is exchanged with the programme channel instead (a take).
    void CutToProgramme(int channel)
    {
        if (channel < 1 || channel > kMaxChannels)
            return;
        const int p = m_config->m_iPGMIndex.load();
        const int v = m_config->m_iPVMIndex.load();
        if (channel == v) {
            Take();
            return;
        }
        if (channel == p)
            return;
        for (int i = 1; i <= kMaxChannels; ++i)
            if (i != v)
                Unlink(Player(i), Pgm());
        ClearPlayer(0);
        Link(Player(channel), Pgm());
        m_config->m_iPGMIndex = channel;
        if (m_config->m_audioFollowVideo.load())
            SetMix({channel}, {1, 2, 3, 4});
    }

    // The programme and preview channels exchange buses without a transition.
    void Take()
    {
        const int p = m_config->m_iPGMIndex.load();
        const int v = m_config->m_iPVMIndex.load();
        Unlink(Player(v), Pgm());
        for (int i = 1; i <= kMaxChannels; ++i)
            Unlink(Player(i), Pvm());
        ClearPlayer(5);
        ClearPlayer(0);
        if (m_config->m_audioFollowVideo.load())
            SetMix({v}, {1, 2, 3, 4});
        Link(Player(p), Pvm());
        Link(Player(v), Pgm());
        m_config->m_iPVMIndex = p;
        m_config->m_iPGMIndex = v;
    }

    // A timed transition from the programme to the preview channel, drawn by PGM-0, which
    // exchanges the buses at its end.
    void AutoCut(int durationMs, int effectType, int effectVariant)
    {
        CutControlEvents::AutoCutStart cut;
        cut.nDuration = durationMs;
        cut.nEffectType = effectType;
        cut.nEffectIndex = effectVariant;
        emit EventManager::instance()->inputAutoCutStart(cut);
    }

    ZvMainConfiguration* Config() const { return m_config.get(); }
    ZVPGMFilter* ProgrammeMixer() const { return m_programmeHost->Mixer(); }
    ZvAudioMixFilter* ProgrammeMix() const { return m_programmeHost->AudioMix(); }
    ZVPlayerFilter* ProgrammePlayer() const { return m_programmeHost->Player(); }
    ZVPVMChannel* PreviewHost() const { return m_previewHost.get(); }
    ZVPlayerFilter* ChannelPlayer(int index) const
    {
        auto it = m_channels.find(index);
        return it == m_channels.end() ? nullptr : it->second.player.get();
    }
    ZVInputFilter* ChannelInput(int index) const
    {
        auto it = m_channels.find(index);
        return it == m_channels.end() ? nullptr : it->second.input.get();
    }

    // Stops every source, output and filter and clears every link; the graph is empty afterwards.
    void Shutdown()
    {
        if (m_shutDown)
            return;
        m_shutDown = true;
        StopSources();
        (void)StopOutputs();  // a shutdown after a failed test need not drain
        StopDelay();
        Registry()->ClearAllNext();
        m_delayHost.reset();
        m_layoutHost.reset();
        for (auto& [index, c] : m_channels) {
            c.source.reset();
            c.player->Stop();
            c.input->Stop();
        }
        m_channels.clear();
        m_previewHost.reset();
        m_programmeHost.reset();
        m_push.reset();
        m_record.reset();
        m_config.reset();
    }

private:
    struct Channel {
        std::unique_ptr<ZVInputFilter> input;
        std::unique_ptr<ZVPlayerFilter> player;
        std::unique_ptr<CZVInputSourceInterface> source;
        QString path;
    };
    struct Name {
        QString prefix;
        int index;
    };

    static ZvTotalFilterMap* Registry() { return ZvTotalFilterMap::GetInstance(); }
    QString EncoderName() const { return QStringLiteral("encode-") + m_settings.encoderName; }
    // Where the encoder takes the programme from.
    Name EncoderFeed() const { return Delay() ? DelayInputName() : Player(0); }
    static Name DelayName() { return {QStringLiteral("Delay"), 6}; }
    static Name DelayInputName() { return {QStringLiteral("input"), 6}; }
    static Name Player(int i) { return {QStringLiteral("player"), i}; }
    static Name Pgm() { return {QStringLiteral("PGM"), 0}; }
    static Name Pvm() { return {QStringLiteral("PVM"), 5}; }
    static Name LayoutName() { return {QStringLiteral("PIP"), 10}; }
    static void Link(const Name& a, const Name& b) { Registry()->AddFilterNext(a.prefix, a.index, b.prefix, b.index); }
    static void Unlink(const Name& a, const Name& b)
    {
        Registry()->RemoveFilterNext(a.prefix, a.index, b.prefix, b.index);
    }
    // The encoder moves between the programme player and the delay's output by the registry's
    // one step, as the main window moves its outputs.
    void MoveEncoder(const Name& from, const Name& to) const
    {
        Registry()->MoveFilterNext(from.prefix, from.index, to.prefix, to.index, m_encoder->GetFilter());
    }
    static void ClearPlayer(int index)
    {
        if (auto* player = dynamic_cast<ZVPlayerFilter*>(Registry()->GetFilter(QStringLiteral("player"), index)))
            player->ClearData();
    }
    static void SetMix(const std::vector<qlonglong>& add, const std::vector<qlonglong>& remove)
    {
        SoundConsoleEvents::SetMixAudio mix;
        mix.nMixIndex = 0;
        for (qlonglong c : add)
            mix.listAdd.append(c);
        for (qlonglong c : remove)
            mix.listRemove.append(c);
        emit EventManager::instance()->inputSetMixAudio(mix);
    }

    // The delay bus host: input-6 feeding the delay monitor player-6.
    void BuildDelayHost()
    {
        if (!m_delayHost)
            m_delayHost = std::make_unique<ZVDelayChannel>(6, nullptr);
    }

    // The layout bus host: PIP-10 fed by every channel player, feeding player-10.
    void BuildLayoutHost()
    {
        if (m_layoutHost)
            return;
        m_layoutHost = std::make_unique<ZVPIPChannel>(ZVPIPFilter::kProgrammeBus, nullptr);
        for (const auto& channel : m_channels)
            Link(Player(channel.first), LayoutName());
    }

    // The programme and preview bus hosts, without preview areas.
    void BuildBuses()
    {
        m_programmeHost = std::make_unique<ZVPGMChannel>(0, nullptr);
        m_previewHost = std::make_unique<ZVPVMChannel>(5, nullptr);
    }

    GraphSettings m_settings;
    ZvProjectModel m_model;
    ZvProjectModel* m_previousModel = nullptr;
    std::unique_ptr<ZvMainConfiguration> m_config;
    std::unique_ptr<ZVPGMChannel> m_programmeHost;
    std::unique_ptr<ZVPVMChannel> m_previewHost;
    std::map<int, Channel> m_channels;
    CZvEncoderInterface* m_encoder = nullptr;  // owned by the registry
    std::unique_ptr<ZvRtmpOutputFilter> m_push;
    std::unique_ptr<ZvRecOutFilter> m_record;
    std::vector<FrameTap*> m_encoderTaps;
    std::unique_ptr<ZVDelayChannel> m_delayHost;
    std::unique_ptr<ZVPIPChannel> m_layoutHost;
    int m_safeChannel = 0;
    bool m_shutDown = false;
};

} // namespace zve2e
