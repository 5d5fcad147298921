#pragma once
// ZvProjectData: everything that describes one production, as stored in a project file.
//
// Every section except the LogInfo limits, the project file path and the valid flag is held twice:
// a working copy, which the program reads, edits and saves, and a loaded copy, the state last read
// from the file. IsModified compares the two.
//
// Copying copies both copies of every section, the path and the valid flag. The main window moves
// whole projects between the global model (ZvProjectModel) and temporary ZvProjectData objects.
//
// Thread safety: none of its own. The global model's mutexes guard it (see ZvProjectModel.h);
// LoadProject and SaveProject touch only this object and the file.

#include "core/ZvEncoderSetting.h"
#include "core/ZvProjectRecords.h"
#include "core/ZvSubtitleConfig.h"

#include <QList>
#include <QString>
#include <QVector>

#include <vector>

// Groups of fields compared by IsModified, as bits of ModifiedGroups().
enum ZvProjectGroup : unsigned {
    ZvGroupWindow = 1u << 0,          // the ten window rectangles
    ZvGroupMedia = 1u << 1,           // size, frame rate, channel count and rows, record path
    ZvGroupSubscripts = 1u << 2,      // the four corner logos
    ZvGroupSubtitles = 1u << 3,       // Subtitle and ClockSubtitle styles
    ZvGroupSavePaths = 1u << 4,       // MP4 save paths of the first two encoder configurations
    ZvGroupChannels = 1u << 5,        // channel entries
    ZvGroupAudioConsole = 1u << 6,    // faders, master, AGC, auto switch
    ZvGroupOutputs = 1u << 7,         // sound-card and display outputs
    ZvGroupEncoders = 1u << 8,        // encoder settings
    ZvGroupClockAndDelay = 1u << 9,   // clock type and delay settings
};

class ZvProjectData {
public:
    ZvProjectData() = default;
    ZvProjectData(const ZvProjectData&) = default;
    ZvProjectData& operator=(const ZvProjectData&) = default;
    virtual ~ZvProjectData() = default;

    // Reads the project file into both copies. True when the whole file was read. The file is
    // read into a staging copy of this object whose encoder settings lists start empty; only a
    // successful read replaces this object, so a failed load changes nothing and a repeated load
    // does not add to earlier settings. Nothing is logged on failure.
    bool LoadProject(const QString& path);
    // The most channels a project may have for the console to open it (it has four strips).
    static constexpr int kMaxConsoleChannels = 4;
    // LoadProject of a project the console can open: false (this object unchanged) also for a
    // file with more channels than the console has strips.
    bool LoadConsoleProject(const QString& path);
    // Writes the working copy. The file is replaced only when the whole document was written;
    // returns false (and logs the cause) otherwise, leaving any earlier file untouched.
    bool SaveProject(const QString& path) const;

    // Sets up a new project: channel and audio entries numbered 1..channelCount in both copies,
    // master fader on at gain 11, the given picture size and rate in the working media, LogInfo
    // limits from the resolution table, clock type 2 in both copies. Always true.
    bool InitNewProject(int channelCount, int channelRows, int width, int height, int fps);

    // Sets WidthMax/HeightMax from the resolution table; an unlisted size changes nothing.
    void LookUpLogInfoSize(int width, int height);

    bool IsModified() const { return ModifiedGroups() != 0; }
    // Which groups (ZvProjectGroup bits) differ between the working and the loaded copy.
    unsigned ModifiedGroups() const;

    // The encoder probe used when a loaded project has no encoder settings: with Quick Sync
    // present the two default settings use it. Install the real probe once at start-up; until
    // then the software encoder is assumed.
    using QuickSyncProbe = bool (*)();
    static void SetQuickSyncProbe(QuickSyncProbe probe);
    static bool HasQuickSync();

    // --- sections; the loaded copies are what the file held at the last load ---
    // Encoder settings (CoderList): guarded by ZvProjectModel's encoder-settings mutex.
    QList<ZvEncoderSetting>& GetEncoderSettings() { return m_encoderSettings; }
    const QList<ZvEncoderSetting>& GetEncoderSettings() const { return m_encoderSettings; }
    void SetEncoderSettings(const QList<ZvEncoderSetting>& v) { m_encoderSettings = v; }
    QList<ZvEncoderSetting>& GetLoadedEncoderSettings() { return m_loadedEncoderSettings; }
    const QList<ZvEncoderSetting>& GetLoadedEncoderSettings() const { return m_loadedEncoderSettings; }

    // Encoder configurations: guarded by ZvProjectModel's encoder-configuration mutex.
    std::vector<ZvEncoderConfig>& GetWorkingEncoderConfigs() { return m_encoderConfigs; }
    const std::vector<ZvEncoderConfig>& GetWorkingEncoderConfigs() const { return m_encoderConfigs; }
    std::vector<ZvEncoderConfig>& GetLoadedEncoderConfigs() { return m_loadedEncoderConfigs; }
    const std::vector<ZvEncoderConfig>& GetLoadedEncoderConfigs() const { return m_loadedEncoderConfigs; }

    QString GetProjectPath() const { return m_projectPath; }
    void SetProjectPath(const QString& v) { m_projectPath = v; }

    ZvWindowLayout& GetWindowLayout() { return m_window; }
    const ZvWindowLayout& GetWindowLayout() const { return m_window; }
    void SetWindowLayout(const ZvWindowLayout& v) { m_window = v; }
    ZvWindowLayout& GetLoadedWindowLayout() { return m_loadedWindow; }
    const ZvWindowLayout& GetLoadedWindowLayout() const { return m_loadedWindow; }

    ZvProjectMedia& GetMedia() { return m_media; }
    const ZvProjectMedia& GetMedia() const { return m_media; }
    void SetMedia(const ZvProjectMedia& v) { m_media = v; }
    ZvProjectMedia& GetLoadedMedia() { return m_loadedMedia; }
    const ZvProjectMedia& GetLoadedMedia() const { return m_loadedMedia; }

    ZvSurfaceConfig& GetSurface() { return m_surface; }
    const ZvSurfaceConfig& GetSurface() const { return m_surface; }
    void SetSurface(const ZvSurfaceConfig& v) { m_surface = v; }
    ZvSurfaceConfig& GetLoadedSurface() { return m_loadedSurface; }
    const ZvSurfaceConfig& GetLoadedSurface() const { return m_loadedSurface; }

    ZvOutputConfig& GetOutput() { return m_output; }
    const ZvOutputConfig& GetOutput() const { return m_output; }
    void SetOutput(const ZvOutputConfig& v) { m_output = v; }
    ZvOutputConfig& GetLoadedOutput() { return m_loadedOutput; }
    const ZvOutputConfig& GetLoadedOutput() const { return m_loadedOutput; }

    ZvAudioConsoleConfig& GetAudioConsole() { return m_audioConsole; }
    const ZvAudioConsoleConfig& GetAudioConsole() const { return m_audioConsole; }
    void SetAudioConsole(const ZvAudioConsoleConfig& v) { m_audioConsole = v; }
    ZvAudioConsoleConfig& GetLoadedAudioConsole() { return m_loadedAudioConsole; }
    const ZvAudioConsoleConfig& GetLoadedAudioConsole() const { return m_loadedAudioConsole; }

    // Element i is the channel with Id i + 1.
    QVector<ZvChannelRoleEntry>& GetChannels() { return m_channels; }
    const QVector<ZvChannelRoleEntry>& GetChannels() const { return m_channels; }
    void SetChannels(const QVector<ZvChannelRoleEntry>& v) { m_channels = v; }
    QVector<ZvChannelRoleEntry>& GetLoadedChannels() { return m_loadedChannels; }
    const QVector<ZvChannelRoleEntry>& GetLoadedChannels() const { return m_loadedChannels; }

    // Folder of the delayed-output disk buffer (Function/DelayLive/Path).
    QString GetDelayLivePath() const { return m_delayLivePath; }
    void SetDelayLivePath(const QString& v) { m_delayLivePath = v; }
    QString GetLoadedDelayLivePath() const { return m_loadedDelayLivePath; }
    void SetLoadedDelayLivePath(const QString& v) { m_loadedDelayLivePath = v; }

    // True once a load succeeded or InitNewProject ran.
    bool IsValid() const { return m_valid; }
    void SetValid(bool v) { m_valid = v; }

    ZvLogInfo& GetLogInfo() { return m_logInfo; }
    const ZvLogInfo& GetLogInfo() const { return m_logInfo; }
    void SetLogInfo(const ZvLogInfo& v) { m_logInfo = v; }

    // Sets the working clock type only.
    void SetClockType(int type) { m_clockType = type; }
    int GetClockType() const { return m_clockType; }
    int GetLoadedClockType() const { return m_loadedClockType; }
    void SetLoadedClockType(int type) { m_loadedClockType = type; }

    ZvDelayConfig& GetDelay() { return m_delay; }
    const ZvDelayConfig& GetDelay() const { return m_delay; }
    void SetDelay(const ZvDelayConfig& v) { m_delay = v; }
    ZvDelayConfig& GetLoadedDelay() { return m_loadedDelay; }
    const ZvDelayConfig& GetLoadedDelay() const { return m_loadedDelay; }

private:
    QList<ZvEncoderSetting> m_encoderSettings;
    QList<ZvEncoderSetting> m_loadedEncoderSettings;
    std::vector<ZvEncoderConfig> m_encoderConfigs;
    std::vector<ZvEncoderConfig> m_loadedEncoderConfigs;
    QString m_projectPath;
    ZvWindowLayout m_window;
    ZvWindowLayout m_loadedWindow;
    ZvProjectMedia m_media;
    ZvProjectMedia m_loadedMedia;
    ZvSurfaceConfig m_surface;
    ZvSurfaceConfig m_loadedSurface;
    ZvOutputConfig m_output;
    ZvOutputConfig m_loadedOutput;
    ZvAudioConsoleConfig m_audioConsole;
    ZvAudioConsoleConfig m_loadedAudioConsole;
    QVector<ZvChannelRoleEntry> m_channels;
    QVector<ZvChannelRoleEntry> m_loadedChannels;
    QString m_delayLivePath;
    QString m_loadedDelayLivePath;
    bool m_valid = false;
    ZvLogInfo m_logInfo;
    int m_clockType = 2;
    int m_loadedClockType = 2;
    ZvDelayConfig m_delay;
    ZvDelayConfig m_loadedDelay;
};
