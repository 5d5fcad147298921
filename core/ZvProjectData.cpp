/*
 * Compares the working and loaded copies of a project group by group, sets up new projects, and
 * passes loading and saving on to the file reader and writer. Each Same... helper decides one kind
 * of difference, and ModifiedGroups turns their answers into bits. Where a helper leaves a field
 * out, a change to that field alone does not mark the project as modified. The Quick Sync probe is
 * the one piece of state shared by all projects; the rest belongs to the object.
 */
#include "core/ZvProjectData.h"

#include "core/ZvProjectFileReader.h"
#include "core/ZvProjectFileWriter.h"

#include <algorithm>
#include <atomic>

namespace {

// Atomic because the probe may be installed on one thread while a project loads on another. It
// stays null until SetQuickSyncProbe runs.
std::atomic<ZvProjectData::QuickSyncProbe> g_quickSyncProbe{nullptr};

struct ResolutionRow {
    int width;
    int height;
};

// Picture sizes a project may use; their LogInfo limits are one fifth of each side.
constexpr ResolutionRow kResolutions[] = {
    {160, 120},  {160, 144},  {320, 180},  {320, 240},   {320, 288},   {352, 240},
    {352, 288},  {640, 360},  {640, 384},  {640, 400},   {640, 480},   {720, 240},
    {720, 288},  {720, 480},  {720, 576},  {768, 480},   {768, 576},   {800, 600},
    {864, 486},  {960, 540},  {1024, 576}, {1024, 600},  {1024, 768},  {1064, 600},
    {1152, 864}, {1280, 720}, {1280, 768}, {1280, 800},  {1280, 960},  {1280, 1024},
    {1360, 768}, {1400, 1050}, {1440, 900}, {1440, 1080}, {1680, 1050}, {1920, 1080},
};

// Ids follow position, which keeps the rule that element i has Id i + 1.
template <typename Vector>
void NumberEntries(Vector& entries)
{
    for (int i = 0; i < entries.size(); ++i)
        entries[i].Id = i + 1;
}

// Show takes part, so merely hiding or showing a panel counts as a layout change.
bool SameRect(const ZvWindowRect& a, const ZvWindowRect& b)
{
    return a.X == b.X && a.Y == b.Y && a.Width == b.Width && a.Height == b.Height && a.Show == b.Show;
}

bool SameWindow(const ZvWindowLayout& a, const ZvWindowLayout& b)
{
    for (int i = 0; i < ZvPanelCount; ++i) {
        if (!SameRect(a.Rects[i], b.Rects[i]))
            return false;
    }
    return true;
}

bool SameMedia(const ZvProjectMedia& a, const ZvProjectMedia& b)
{
    return a.Width == b.Width && a.Height == b.Height && a.Fps == b.Fps &&
           a.ChannelCount == b.ChannelCount && a.ChannelRows == b.ChannelRows &&
           a.RecordPath == b.RecordPath;
}

bool SameSubscripts(const ZvSurfaceConfig& a, const ZvSurfaceConfig& b)
{
    for (int i = 0; i < ZvSurfaceConfig::kSubscriptCount; ++i) {
        const ZvSubscriptInfo& x = a.Subscript[i];
        const ZvSubscriptInfo& y = b.Subscript[i];
        if (x.Path != y.Path || x.DrawToPgm != y.DrawToPgm || x.DrawToPvm != y.DrawToPvm)
            return false;
    }
    return true;
}

// Durations are compared exactly, without a tolerance. That holds up after a load because the
// reader stores one parsed value in both copies.
bool SameStyle(const ZvSubtitleConfig& a, const ZvSubtitleConfig& b)
{
    return a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic && a.Color == b.Color &&
           a.Alignment == b.Alignment && a.MoveSpeed == b.MoveSpeed &&
           a.MoveDuration == b.MoveDuration && a.FadeDuration == b.FadeDuration && a.Name == b.Name &&
           a.LoopStatus == b.LoopStatus;
}

// Looks at rows 0 and 1 only. A row present on one side alone is a difference, while a row absent
// from both is not: two working rows against one loaded row differ at i = 1, and two empty lists
// are equal.
bool SameSavePaths(const std::vector<ZvEncoderConfig>& working, const std::vector<ZvEncoderConfig>& loaded)
{
    for (size_t i = 0; i < 2; ++i) {
        const bool inWorking = i < working.size();
        const bool inLoaded = i < loaded.size();
        if (inWorking != inLoaded)
            return false;
        if (inWorking && working[i].recordSetting.target != loaded[i].recordSetting.target)
            return false;
    }
    return true;
}

bool SameChannels(const QVector<ZvChannelRoleEntry>& working, const QVector<ZvChannelRoleEntry>& loaded)
{
    for (int i = 0; i < working.size(); ++i) {
        // Must come before loaded[i] is read. A working channel without a loaded counterpart
        // counts as a change.
        if (i >= loaded.size())
            return false;
        const ZvChannelRoleEntry& a = working[i];
        const ZvChannelRoleEntry& b = loaded[i];
        if (a.Id != b.Id || a.Type != b.Type || a.VideoName != b.VideoName ||
            a.AudioName != b.AudioName || a.ConnectionType != b.ConnectionType)
            return false;
    }
    return true;
}

bool SameFader(const ZvAudioChannelEntry& a, const ZvAudioChannelEntry& b)
{
    return a.Id == b.Id && a.Gain == b.Gain && a.Enabled == b.Enabled && a.Exclusive == b.Exclusive;
}

bool SameAudioConsole(const ZvAudioConsoleConfig& working, const ZvAudioConsoleConfig& loaded)
{
    for (int i = 0; i < working.Channels.size(); ++i) {
        // The size test stands first so that the short circuit keeps loaded.Channels[i] within
        // bounds.
        if (i >= loaded.Channels.size() || !SameFader(working.Channels[i], loaded.Channels[i]))
            return false;
    }
    return SameFader(working.Master, loaded.Master) && working.AgcEnabled == loaded.AgcEnabled &&
           working.AutoSwitchToMaster == loaded.AutoSwitchToMaster;
}

bool SameOutputs(const ZvOutputConfig& a, const ZvOutputConfig& b)
{
    return a.VideoDisplayId == b.VideoDisplayId && a.VideoEnabled == b.VideoEnabled &&
           a.AudioDeviceName == b.AudioDeviceName && a.AudioEnabled == b.AudioEnabled &&
           a.AudioMaxBufferedFrame == b.AudioMaxBufferedFrame;
}

// The values a project file holds for a setting; the encoder's run-time fields are not compared.
bool SameEncoderValues(const ZvEncoderSetting& a, const ZvEncoderSetting& b)
{
    const ZvVideoEncoderParam& v = a.videoParam;
    const ZvVideoEncoderParam& w = b.videoParam;
    return a.audioParam.Bitrate == b.audioParam.Bitrate && a.audioParam.Channels == b.audioParam.Channels &&
           a.audioParam.SampleRate == b.audioParam.SampleRate && v.Width == w.Width &&
           v.Height == w.Height && v.BitRate == w.BitRate && v.Fps == w.Fps &&
           v.KeyFrameInterval == w.KeyFrameInterval && v.ZeroLatency == w.ZeroLatency &&
           v.H264Profile == w.H264Profile;
}

// Same length, and every pair of namesakes holds the same values; a setting without a namesake
// in the other list is not compared.
bool SameEncoders(const QList<ZvEncoderSetting>& working, const QList<ZvEncoderSetting>& loaded)
{
    if (working.size() != loaded.size())
        return false;
    // Settings are paired by codername and not by position, so reordering the list is no change:
    // A, B against B, A compares A with A and B with B.
    for (const ZvEncoderSetting& l : loaded) {
        for (const ZvEncoderSetting& w : working) {
            if (w.codername == l.codername && !SameEncoderValues(w, l))
                return false;
        }
    }
    return true;
}

bool SameDelay(const ZvDelayConfig& a, const ZvDelayConfig& b)
{
    return a.DelayTime == b.DelayTime && a.DelayType == b.DelayType && a.Path == b.Path;
}

}  // namespace

// Passing null takes the probe out again, after which HasQuickSync answers false.
void ZvProjectData::SetQuickSyncProbe(QuickSyncProbe probe)
{
    g_quickSyncProbe.store(probe);
}

bool ZvProjectData::HasQuickSync()
{
    // Read once into a local, so that the null test and the call use the same pointer even if
    // another thread stores a new one in between.
    const QuickSyncProbe probe = g_quickSyncProbe.load();
    return probe != nullptr && probe();
}

bool ZvProjectData::LoadProject(const QString& path)
{
    return ZvProjectFileReader::Read(*this, path, nullptr);
}

// Loads into a fresh object, so optional sections the file lacks get default values here, whereas
// LoadProject would keep those of this object. The channel limit can be tested only after the
// load: a valid file with 5 channels loads into the staged object and is then turned down with
// this object untouched.
bool ZvProjectData::LoadConsoleProject(const QString& path)
{
    ZvProjectData staged;
    if (!staged.LoadProject(path) || staged.GetMedia().GetChannelCount() > kMaxConsoleChannels)
        return false;
    *this = staged;
    return true;
}

bool ZvProjectData::SaveProject(const QString& path) const
{
    return ZvProjectFileWriter::Write(*this, path, nullptr);
}

bool ZvProjectData::InitNewProject(int channelCount, int channelRows, int width, int height, int fps)
{
    // A negative count gives empty lists, since resize needs a size of zero or more.
    const int count = std::max(channelCount, 0);
    // The loaded media is left alone, so ModifiedGroups reports ZvGroupMedia for a new project
    // unless these values happen to equal the loaded ones.
    m_media.Width = width;
    m_media.Height = height;
    m_media.Fps = fps;
    m_media.ChannelCount = channelCount;
    m_media.ChannelRows = channelRows;

    // resize keeps entries that already exist, so on an object used before, their other fields
    // survive and NumberEntries only renews the Ids. Both copies get the same length and
    // numbering.
    m_channels.resize(count);
    m_loadedChannels.resize(count);
    m_audioConsole.Channels.resize(count);
    m_loadedAudioConsole.Channels.resize(count);
    NumberEntries(m_channels);
    NumberEntries(m_loadedChannels);
    NumberEntries(m_audioConsole.Channels);
    NumberEntries(m_loadedAudioConsole.Channels);

    for (ZvAudioConsoleConfig* console : {&m_audioConsole, &m_loadedAudioConsole}) {
        console->Master.Enabled = true;
        console->Master.Gain = 11;
    }
    m_audioConsole.AutoSwitchToMaster = true;

    m_valid = true;
    LookUpLogInfoSize(width, height);
    m_clockType = 2;
    m_loadedClockType = 2;
    return true;
}

// Needs an exact match of both sides. The division drops the remainder: 1920 x 1080 gives 384 x
// 216, and 1064 x 600 gives 212 x 120.
void ZvProjectData::LookUpLogInfoSize(int width, int height)
{
    for (const ResolutionRow& row : kResolutions) {
        if (row.width == width && row.height == height) {
            m_logInfo.WidthMax = width / 5;
            m_logInfo.HeightMax = height / 5;
            return;
        }
    }
}

// Tests every group without stopping at the first difference, so the result can carry several
// bits. A new group needs its enum bit and a test here, or IsModified will not see it.
unsigned ZvProjectData::ModifiedGroups() const
{
    unsigned groups = 0;
    if (!SameWindow(m_window, m_loadedWindow))
        groups |= ZvGroupWindow;
    if (!SameMedia(m_media, m_loadedMedia))
        groups |= ZvGroupMedia;
    if (!SameSubscripts(m_surface, m_loadedSurface))
        groups |= ZvGroupSubscripts;
    // Both styles share one bit, so the result does not tell which of the two changed.
    if (!SameStyle(m_surface.Subtitle, m_loadedSurface.Subtitle) ||
        !SameStyle(m_surface.ClockSubtitle, m_loadedSurface.ClockSubtitle))
        groups |= ZvGroupSubtitles;
    if (!SameSavePaths(m_encoderConfigs, m_loadedEncoderConfigs))
        groups |= ZvGroupSavePaths;
    if (!SameChannels(m_channels, m_loadedChannels))
        groups |= ZvGroupChannels;
    if (!SameAudioConsole(m_audioConsole, m_loadedAudioConsole))
        groups |= ZvGroupAudioConsole;
    if (!SameOutputs(m_output, m_loadedOutput))
        groups |= ZvGroupOutputs;
    if (!SameEncoders(m_encoderSettings, m_loadedEncoderSettings))
        groups |= ZvGroupEncoders;
    if (m_clockType != m_loadedClockType || !SameDelay(m_delay, m_loadedDelay))
        groups |= ZvGroupClockAndDelay;
    return groups;
}
