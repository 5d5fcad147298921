#pragma once
// Plain section records of a project: media, window layout, channel entries, audio console,
// outputs, delayed-output settings and the LogInfo limits. The overlay records are in
// core/ZvSubtitleConfig.h.
//
// All are value types with member-wise copy. Fields are public (dialogs write some of them
// directly) and each also has a plain getter returning a copy and a setter. Default values are
// those of the default constructor.
//
// Thread safety: none by themselves; the project model's mutexes guard the copies it holds.

#include <QString>
#include <QStringList>
#include <QVector>

#include <array>

// Section Media.
struct ZvProjectMedia {
    int Width = 640;
    int Height = 360;
    int Fps = 25;
    int ChannelCount = 12;
    int ChannelRows = 0;
    QString RecordPath;                    // folder for video recordings
    QString AudioRecordPath;               // folder for audio recordings
    QString AudioRecordFormat = "mp3";     // "mp3" or "aac"; not stored in the project file

    // The frame rates the mixers can run: their clocks tick every 1000 / rate whole ms, so a
    // rate above 1000 gives a 0 ms clock; the console offers 1 to 60, the most it can compose.
    static constexpr int kMinFps = 1;
    static constexpr int kMaxFps = 60;
    static bool IsRunnableFps(int fps) { return fps >= kMinFps && fps <= kMaxFps; }
    // The picture sizes the buses and encoders take, per side.
    static constexpr int kMaxSide = 8192;
    static bool IsRunnableSide(int side) { return side >= 1 && side <= kMaxSide; }

    int GetWidth() const { return Width; }
    void SetWidth(int v) { Width = v; }
    int GetHeight() const { return Height; }
    void SetHeight(int v) { Height = v; }
    int GetFps() const { return Fps; }
    void SetFps(int v) { Fps = v; }
    int GetChannelCount() const { return ChannelCount; }
    void SetChannelCount(int v) { ChannelCount = v; }
    int GetChannelRows() const { return ChannelRows; }
    void SetChannelRows(int v) { ChannelRows = v; }
    QString GetRecordPath() const { return RecordPath; }
    void SetRecordPath(const QString& v) { RecordPath = v; }
    QString GetAudioRecordPath() const { return AudioRecordPath; }
    void SetAudioRecordPath(const QString& v) { AudioRecordPath = v; }
    QString GetAudioRecordFormat() const { return AudioRecordFormat; }
    void SetAudioRecordFormat(const QString& v) { AudioRecordFormat = v; }
};

// One panel of the console window.
struct ZvWindowRect {
    int X = -1;
    int Y = -1;
    int Width = 0;
    int Height = 0;
    bool Show = true;

    int GetX() const { return X; }
    void SetX(int v) { X = v; }
    int GetY() const { return Y; }
    void SetY(int v) { Y = v; }
    int GetWidth() const { return Width; }
    void SetWidth(int v) { Width = v; }
    int GetHeight() const { return Height; }
    void SetHeight(int v) { Height = v; }
    bool GetShow() const { return Show; }
    void SetShow(bool v) { Show = v; }
};

// The panels of the console window, in their fixed order (also the order in the project file).
enum ZvWindowPanel {
    ZvPanelAudioConsole = 0,
    ZvPanelMonitor,
    ZvPanelChannel,
    ZvPanelControl,
    ZvPanelPlayControl,
    ZvPanelOutput,
    ZvPanelEffect,
    ZvPanelSurface,
    ZvPanelRealtime,
    ZvPanelUserInfo,
    ZvPanelCount
};

// Section Window: ten panel rectangles.
struct ZvWindowLayout {
    std::array<ZvWindowRect, ZvPanelCount> Rects;

    ZvWindowLayout()
    {
        ZvWindowRect& userInfo = Rects[ZvPanelUserInfo];
        userInfo.X = 300;
        userInfo.Y = 200;
        userInfo.Width = 300;
        userInfo.Height = 280;
    }

    ZvWindowRect Get(ZvWindowPanel panel) const { return Rects[panel]; }
    void Set(ZvWindowPanel panel, const ZvWindowRect& rect) { Rects[panel] = rect; }

    // Element name of a panel in the project file ("AudioConsole", ..., "UserInfo").
    static const char* PanelName(int panel)
    {
        static const char* const kNames[ZvPanelCount] = {"AudioConsole", "Monitor", "Channel",
                                                         "Control",      "PlayControl", "Output",
                                                         "Effect",       "Surface", "Realtime",
                                                         "UserInfo"};
        return kNames[panel];
    }
};

// One input channel (element Function/Channels/Channel). Vector element i is channel Id i + 1.
struct ZvChannelRoleEntry {
    int Id = -1;                 // 1 to ChannelCount
    int Type = -1;               // the source type code of the channel's input descriptor; -1 none
    QStringList VideoList;       // video source names offered for the channel
    QStringList AudioList;       // audio source names offered for the channel
    QString VideoName;           // chosen video source
    QString AudioName;           // chosen audio source
    QString ConnectionType;      // bus role: "PGM", "PVM" or empty

    int GetId() const { return Id; }
    void SetId(int v) { Id = v; }
    int GetType() const { return Type; }
    void SetType(int v) { Type = v; }
    QStringList GetVideoList() const { return VideoList; }
    void SetVideoList(const QStringList& v) { VideoList = v; }
    QStringList GetAudioList() const { return AudioList; }
    void SetAudioList(const QStringList& v) { AudioList = v; }
    QString GetVideoName() const { return VideoName; }
    void SetVideoName(const QString& v) { VideoName = v; }
    QString GetAudioName() const { return AudioName; }
    void SetAudioName(const QString& v) { AudioName = v; }
    QString GetRole() const { return ConnectionType; }
    void SetRole(const QString& v) { ConnectionType = v; }
};

// The channel strips know a channel's project record by this name.
using ZvChannelSlot = ZvChannelRoleEntry;

// One fader of the audio console.
struct ZvAudioChannelEntry {
    int Id = -1;
    int Gain = 0;
    bool Enabled = false;
    bool Exclusive = false;

    int GetId() const { return Id; }
    void SetId(int v) { Id = v; }
    int GetGain() const { return Gain; }
    void SetGain(int v) { Gain = v; }
    bool GetEnabled() const { return Enabled; }
    void SetEnabled(bool v) { Enabled = v; }
    bool GetExclusive() const { return Exclusive; }
    void SetExclusive(bool v) { Exclusive = v; }
};

// Element Function/AudioConsole. Channels element i is the fader of channel Id i + 1.
struct ZvAudioConsoleConfig {
    QVector<ZvAudioChannelEntry> Channels;
    ZvAudioChannelEntry Master;  // element MChannel; its Id stays -1
    bool AgcEnabled = false;
    bool AutoSwitchToMaster = false;

    QVector<ZvAudioChannelEntry> GetChannels() const { return Channels; }
    void SetChannels(const QVector<ZvAudioChannelEntry>& v) { Channels = v; }
    ZvAudioChannelEntry GetMaster() const { return Master; }
    void SetMaster(const ZvAudioChannelEntry& v) { Master = v; }
    bool GetAgcEnabled() const { return AgcEnabled; }
    void SetAgcEnabled(bool v) { AgcEnabled = v; }
    bool GetAutoSwitchToMaster() const { return AutoSwitchToMaster; }
    void SetAutoSwitchToMaster(bool v) { AutoSwitchToMaster = v; }
};

// Element Function/Output: the sound card that plays the programme and the display that shows it.
struct ZvOutputConfig {
    QString AudioDeviceName;        // AudioCardOutput/DeviceName
    int AudioMaxBufferedFrame = 2;  // AudioCardOutput/MaxBufferedFrame
    bool AudioEnabled = false;      // AudioCardOutput/Enabled
    int VideoDisplayId = -1;        // VideoCardOutput/DisplayId
    bool VideoEnabled = false;      // VideoCardOutput/Enabled

    QString GetAudioDeviceName() const { return AudioDeviceName; }
    void SetAudioDeviceName(const QString& v) { AudioDeviceName = v; }
    int GetAudioMaxBufferedFrame() const { return AudioMaxBufferedFrame; }
    void SetAudioMaxBufferedFrame(int v) { AudioMaxBufferedFrame = v; }
    bool GetAudioEnabled() const { return AudioEnabled; }
    void SetAudioEnabled(bool v) { AudioEnabled = v; }
    int GetVideoDisplayId() const { return VideoDisplayId; }
    void SetVideoDisplayId(int v) { VideoDisplayId = v; }
    bool GetVideoEnabled() const { return VideoEnabled; }
    void SetVideoEnabled(bool v) { VideoEnabled = v; }
};

// Section DelayInfo: the delayed-output settings.
struct ZvDelayConfig {
    int DelayType = 0;       // 0 buffer in memory, 1 on a solid-state disk
    int DelayTime = 10000;   // milliseconds
    QString Path;            // folder of the disk buffer

    int GetDelayType() const { return DelayType; }
    void SetDelayType(int v) { DelayType = v; }
    int GetDelayTime() const { return DelayTime; }
    void SetDelayTime(int v) { DelayTime = v; }
    QString GetPath() const { return Path; }
    void SetPath(const QString& v) { Path = v; }
};

// Section LogInfo: one fifth of the picture size for a new project.
struct ZvLogInfo {
    int HeightMax = 240;
    int WidthMax = 320;

    int GetHeightMax() const { return HeightMax; }
    void SetHeightMax(int v) { HeightMax = v; }
    int GetWidthMax() const { return WidthMax; }
    void SetWidthMax(int v) { WidthMax = v; }
};
