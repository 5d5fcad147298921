/*
 * Loads a project file by parsing it into a DOM and letting SectionReader copy each section into a
 * staging project, which replaces the target only when everything succeeded. A missing mandatory
 * element or a value out of range throws LoadError from any depth, and Read turns it into a false
 * result with a reason. Optional sections are skipped quietly when absent. The sections run in a
 * fixed order, because later ones rely on the channel count, encoder settings and encoder rows
 * that earlier ones prepare.
 */
#include "core/ZvProjectFileReader.h"

#include "core/ZvProjectData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QDomNodeList>
#include <QFile>

#include <climits>
#include <cmath>
#include <exception>
#include <map>

namespace {

// Carries a failure's reason to the single exit of Read.
struct LoadError {
    QString reason;
};

// Never returns, so callers such as Required need no error path of their own. Call it only beneath
// Read, which catches the LoadError.
[[noreturn]] void Fail(const QString& reason)
{
    throw LoadError{reason};
}

// Looks at direct children only and takes the first of that name. `missing` is the whole reason
// text, and an element that is present but empty passes.
QDomElement Required(const QDomElement& parent, const char* name, const char* missing)
{
    const QDomElement e = parent.firstChildElement(QLatin1String(name));
    if (e.isNull())
        Fail(QString::fromLatin1(missing));
    return e;
}

// Value forms: decimal integers (anything else reads as 0), booleans true only for "true" in any
// case, texts trimmed unless read raw.
int ToInt(const QDomElement& e)
{
    // The whole text must be a number that fits an int: "12" gives 12, while "12.5", an empty text
    // and "3000000000" all give 0.
    return e.text().trimmed().toInt(nullptr, 10);
}

// "True" and " TRUE " are true, but "1" and "yes" are false. Elements written as 1 or 0, such as a
// panel's Show, are therefore read with ReadInt.
bool ToBool(const QDomElement& e)
{
    return e.text().trimmed().toLower() == QLatin1String("true");
}

double ToReal(const QDomElement& e)
{
    return e.text().trimmed().toDouble();
}

// A real number cut toward zero, kept inside the int range.
int ToTruncatedInt(const QDomElement& e)
{
    const double v = ToReal(e);
    // NaN is tested first because it fails both comparisons below and would reach the cast.
    // Casting NaN or a value outside the int range is undefined in C++.
    if (std::isnan(v))
        return 0;
    if (v >= static_cast<double>(INT_MAX))
        return INT_MAX;
    if (v <= static_cast<double>(INT_MIN))
        return INT_MIN;
    // Only values inside the range get here: 2.9 becomes 2 and -2.9 becomes -2, while 4e9 has
    // already been cut to INT_MAX.
    return static_cast<int>(v);
}

int ReadInt(const QDomElement& parent, const char* name, const char* missing)
{
    return ToInt(Required(parent, name, missing));
}

bool ReadBool(const QDomElement& parent, const char* name, const char* missing)
{
    return ToBool(Required(parent, name, missing));
}

double ReadReal(const QDomElement& parent, const char* name, const char* missing)
{
    return ToReal(Required(parent, name, missing));
}

QString ReadText(const QDomElement& parent, const char* name, const char* missing)
{
    return Required(parent, name, missing).text().trimmed();
}

// Fills one ZvProjectData from the document's root element. It holds a reference only, so the
// project must outlive it, and a throw halfway leaves that project partly filled; this is why Read
// hands it a staging copy.
class SectionReader {
public:
    explicit SectionReader(ZvProjectData& data) : m_data(data) {}

    // ReadMedia must come first, since it sets m_channelCount and sizes the lists that
    // ReadFunction indexes. ReadSaveMp4Path must come last: it looks up encoder settings by name,
    // which needs ReadCoderList and the defaults, and it writes into the two rows that
    // AddMissingEncoderDefaults creates.
    void ReadAll(const QDomElement& root)
    {
        ReadMedia(root);
        ReadFunction(root);
        ReadWindow(root);
        ReadLogInfo(root);
        ReadClockInfo(root);
        ReadDelayInfo(root);
        ReadCoderList(root);
        AddMissingEncoderDefaults();
        ReadSaveMp4Path(root);
    }

private:
    void ReadMedia(const QDomElement& root)
    {
        const QDomElement media = Required(root, "Media", "missing Media field.");
        const int width = ReadInt(media, "Width", "missing Width field.");
        const int height = ReadInt(media, "Height", "missing Height field.");
        const int fps = ReadInt(media, "Fps", "missing Fps field.");
        const int rows = ReadInt(media, "ChannelRows", "missing ChannelRows field.");
        const int count = ReadInt(media, "ChannelCount", "missing ChannelCount field.");
        // Both record paths are optional and taken untrimmed. When one is absent, the staging copy
        // keeps the path it took over from the target.
        const QDomElement record = media.firstChildElement(QStringLiteral("RecordPath"));
        const QDomElement audioRecord = media.firstChildElement(QStringLiteral("AudioRecordPath"));
        // The same values go into both copies, so the media group shows no change right after a
        // load. Writing before the range checks is harmless, because a failed check discards the
        // staging copy.
        for (ZvProjectMedia* m : {&m_data.GetMedia(), &m_data.GetLoadedMedia()}) {
            m->Width = width;
            m->Height = height;
            m->Fps = fps;
            m->ChannelRows = rows;
            m->ChannelCount = count;
            if (!record.isNull())
                m->RecordPath = record.text();
            if (!audioRecord.isNull())
                m->AudioRecordPath = audioRecord.text();
        }
        // Checked before the resizes below, so a negative or huge count from the file never
        // reaches them. 1 and 100 are both accepted.
        if (count < 1 || count > 100)
            Fail(QStringLiteral("channel out of range."));
        // A stored size the buses cannot hold would have them scale every picture to nothing or
        // allocate gigabytes.
        if (!ZvProjectMedia::IsRunnableSide(width))
            Fail(QStringLiteral("Width out of range."));
        if (!ZvProjectMedia::IsRunnableSide(height))
            Fail(QStringLiteral("Height out of range."));
        // A stored rate the mixers cannot run would spin their clocks at 0 ms.
        if (!ZvProjectMedia::IsRunnableFps(fps))
            Fail(QStringLiteral("Fps out of range."));
        // From here on an Id in 1..count is a valid index Id - 1 in all four lists, which
        // ReadChannels and ReadAudioConsole depend on.
        m_channelCount = count;
        m_data.GetChannels().resize(count);
        m_data.GetLoadedChannels().resize(count);
        m_data.GetAudioConsole().Channels.resize(count);
        m_data.GetLoadedAudioConsole().Channels.resize(count);
    }

    void ReadFunction(const QDomElement& root)
    {
        const QDomElement function = Required(root, "Function", "missing Function field.");
        ReadChannels(Required(function, "Channels", "missing Channels field."));
        ReadAudioConsole(Required(function, "AudioConsole", "missing AudioConsole field."));
        ReadOutput(Required(function, "Output", "missing Output field."));
        ReadSurface(Required(function, "Surface", "missing Surface field."));
        const QDomElement delayLive = Required(function, "DelayLive", "missing DelayLive field.");
        // The element itself is mandatory, but its text may be empty.
        const QString path = ReadText(delayLive, "Path", "missing DelayLive Path field.");
        m_data.SetDelayLivePath(path);
        m_data.SetLoadedDelayLivePath(path);
    }

    // Gathers the entries by Id first and stores them only once the set is known to be complete,
    // so their order in the file does not matter. Any child element counts as a channel, whatever
    // its tag.
    void ReadChannels(const QDomElement& channels)
    {
        std::map<int, ZvChannelRoleEntry> byId;  // a later channel with the same Id replaces
        for (QDomElement ch = channels.firstChildElement(); !ch.isNull(); ch = ch.nextSiblingElement()) {
            ZvChannelRoleEntry entry;
            entry.Type = ReadInt(ch, "Type", "missing Type field.");
            entry.Id = ReadInt(ch, "Id", "missing Id field.");
            // Keeps the index id - 1 used below within the resized lists, and is half of the
            // completeness test after the loop.
            if (entry.Id < 1 || entry.Id > m_channelCount)
                Fail(QStringLiteral("Chanel Id out of range while parsing Channels."));
            const QDomElement videoList = Required(ch, "VideoList", "missing VideoList field.");
            for (QDomElement v = videoList.firstChildElement(); !v.isNull(); v = v.nextSiblingElement()) {
                const QString name = v.text().trimmed();
                // Empty video names are dropped, while the audio list below keeps its empty
                // entries.
                if (!name.isEmpty())
                    entry.VideoList.append(name);
            }
            const QDomElement audioList = Required(ch, "AudioList", "missing AudioList field.");
            for (QDomElement a = audioList.firstChildElement(); !a.isNull(); a = a.nextSiblingElement())
                entry.AudioList.append(a.text().trimmed());
            entry.VideoName = ReadText(ch, "VideoName", "missing VideoName field.");
            entry.AudioName = ReadText(ch, "AudioName", "missing AudioName field.");
            const QString role = ReadText(ch, "ConnectionType", "missing ConnectionType field.");
            // Any other text is ignored without failing the load, and the entry keeps its default
            // ConnectionType.
            if (role == QLatin1String("PGM") || role == QLatin1String("PVM"))
                entry.ConnectionType = role;
            byId[entry.Id] = entry;
        }
        // All Ids lie in 1..count and the map holds each once, so an equal size means that none is
        // missing. With a count of 4, the Ids 1, 2, 3, 3 give size 3 and fail; 1, 2, 3, 3, 4 give
        // size 4 and pass, with the second 3 in use.
        if (static_cast<int>(byId.size()) != m_channelCount)
            Fail(QStringLiteral("channel count mismatch."));
        for (const auto& [id, entry] : byId) {
            m_data.GetChannels()[id - 1] = entry;
            m_data.GetLoadedChannels()[id - 1] = entry;
        }
    }

    void ReadAudioConsole(const QDomElement& console)
    {
        std::map<int, ZvAudioChannelEntry> byId;
        // Searches all levels below the console element, so the faders may sit inside a wrapper
        // element.
        const QDomNodeList faders = console.elementsByTagName(QStringLiteral("AudioChannel"));
        for (int i = 0; i < faders.size(); ++i) {
            const QDomElement f = faders.at(i).toElement();
            ZvAudioChannelEntry entry;
            entry.Id = ReadInt(f, "Id", "missing Id field.");
            if (entry.Id < 1 || entry.Id > m_channelCount)
                Fail(QStringLiteral("Chanel Id out of range while parsing AudioChannel."));
            entry.Gain = ReadInt(f, "Gain", "missing Gain field.");
            entry.Exclusive = ReadBool(f, "Exclusive", "missing Exclusive field.");
            entry.Enabled = ReadBool(f, "Enabled", "missing Enable field.");
            byId[entry.Id] = entry;
        }
        // Same test as for the channels: every Id from 1 to the channel count needs a fader. A
        // repeated Id is no failure, and its last entry wins.
        if (static_cast<int>(byId.size()) != m_channelCount)
            Fail(QStringLiteral("audio channel count mismatch."));

        const QDomElement masterElement = Required(console, "MChannel", "missing MChannel field.");
        // No Id is read for the master, so it keeps the default one in both copies.
        ZvAudioChannelEntry master;
        master.Gain = ReadInt(masterElement, "Gain", "missing Gain field.");
        master.Enabled = ReadBool(masterElement, "Enabled", "missing Enable field.");
        const bool agc = ReadBool(console, "AgcEnabled", "missing AgcEnabled field.");
        const bool autoSwitch = ReadBool(console, "AutoSwitchToMaster", "missing AutoSwitchToMaster field.");

        for (ZvAudioConsoleConfig* c : {&m_data.GetAudioConsole(), &m_data.GetLoadedAudioConsole()}) {
            for (const auto& [id, entry] : byId)
                c->Channels[id - 1] = entry;
            c->Master = master;
            c->AgcEnabled = agc;
            c->AutoSwitchToMaster = autoSwitch;
        }
    }

    // Both the audio and the video part are mandatory, even when their Enabled is false. One
    // record goes into both copies, so SameOutputs finds no difference after a load.
    void ReadOutput(const QDomElement& output)
    {
        ZvOutputConfig read;
        const QDomElement audio = Required(output, "AudioCardOutput", "Audio Encoder is null.");
        read.AudioDeviceName = ReadText(audio, "DeviceName", "missing DeviceName field.");
        read.AudioMaxBufferedFrame = ReadInt(audio, "MaxBufferedFrame", "missing MaxBufferedFrame field.");
        read.AudioEnabled = ReadBool(audio, "Enabled", "missing Enabled field.");
        const QDomElement video = Required(output, "VideoCardOutput", "missing VideoCardOutput field.");
        read.VideoDisplayId = ReadInt(video, "DisplayId", "missing DisplayId field.");
        read.VideoEnabled = ReadBool(video, "Enabled", "missing Enabled field.");
        m_data.SetOutput(read);
        m_data.GetLoadedOutput() = read;
    }

    void ReadSurface(const QDomElement& surface)
    {
        ZvSurfaceConfig read;  // fields the file does not hold take their defaults on every load

        const QDomElement subtitle = Required(surface, "Subtitle", "missing Subtitle field.");
        ZvSubtitleConfig& s = read.Subtitle;
        s.MoveSpeed = ReadInt(subtitle, "MoveSpeed", "missing MoveSpeed field.");
        s.MoveDuration = ReadReal(subtitle, "MoveDuration", "missing MoveDuration field.");
        s.FadeDuration = ReadReal(subtitle, "FadeDuration", "missing FadeDuration field.");
        s.LoopStatus = ReadBool(subtitle, "LoopStatus", "missing LoopStatus field.");
        s.Alignment = ReadText(subtitle, "Alignment", "missing Alignment field.");
        const QDomElement font = Required(subtitle, "Font", "missing Font field.");
        s.Name = ReadText(font, "Name", "missing Name field.");
        s.Size = ReadInt(font, "Size", "missing Size field.");
        s.Bold = ReadBool(font, "Bold", "missing Bold field.");
        s.Italic = ReadBool(font, "Italic", "missing Italic field.");
        s.Color = ReadText(font, "Color", "missing Color field.");

        const QDomElement clock = Required(surface, "ClockSubtitle", "missing ClockSubtitle field.");
        const QDomElement clockFont = Required(clock, "Font", "missing clock Font field.");
        // The clock has only its font in the file; its movement, fade and alignment fields keep
        // the defaults of a new ZvSubtitleConfig.
        ZvSubtitleConfig& c = read.ClockSubtitle;
        c.Name = ReadText(clockFont, "Name", "missing clock Name field.");
        c.Size = ReadInt(clockFont, "Size", "missing clock Size field.");
        c.Bold = ReadBool(clockFont, "Bold", "missing clock Bold field.");
        c.Italic = ReadBool(clockFont, "Italic", "missing clock Italic field.");
        c.Color = ReadText(clockFont, "Color", "missing clock Color field.");

        // At least one Subscript element is required. They fill the slots in file order: two
        // elements set slots 0 and 1 and leave the rest at their defaults, and elements beyond
        // kSubscriptCount are ignored.
        QDomElement logo = surface.firstChildElement(QStringLiteral("Subscript"));
        if (logo.isNull())
            Fail(QStringLiteral("missing Subscript field."));
        for (int i = 0; i < ZvSurfaceConfig::kSubscriptCount && !logo.isNull(); ++i) {
            ZvSubscriptInfo& info = read.Subscript[i];
            info.Path = ReadText(logo, "Path", "missing Subscript Path field.");
            info.DrawToPgm = ReadBool(logo, "DrawToPgm", "missing Subscript DrawToPgm field.");
            info.DrawToPvm = ReadBool(logo, "DrawToPvm", "missing Subscript DrawToPvm field.");
            // Asking by name steps over other elements that stand between the logos.
            logo = logo.nextSiblingElement(QStringLiteral("Subscript"));
        }
        m_data.SetSurface(read);
        m_data.GetLoadedSurface() = read;
    }

    void ReadWindow(const QDomElement& root)
    {
        const QDomElement window = root.firstChildElement(QStringLiteral("Window"));
        // A file without a Window section keeps the layout the staging copy took from the target.
        // Once the section exists, though, each panel and each of its five values is mandatory,
        // and a gap fails the whole load.
        if (window.isNull())
            return;
        static const char kMissing[] = "missing  field.";
        ZvWindowLayout read;
        for (int i = 0; i < ZvPanelCount; ++i) {
            const QDomElement panel = Required(window, ZvWindowLayout::PanelName(i), kMissing);
            ZvWindowRect& r = read.Rects[i];
            r.X = ReadInt(panel, "X", kMissing);
            r.Y = ReadInt(panel, "Y", kMissing);
            r.Width = ReadInt(panel, "Width", kMissing);
            r.Height = ReadInt(panel, "Height", kMissing);
            // Show is a number here, and only 1 means visible; 0, 2 and the text "true" all hide
            // the panel.
            r.Show = ReadInt(panel, "Show", kMissing) == 1;
        }
        m_data.SetWindowLayout(read);
        m_data.GetLoadedWindowLayout() = read;
    }

    void ReadLogInfo(const QDomElement& root)
    {
        const QDomElement logInfo = root.firstChildElement(QStringLiteral("LogInfo"));
        // A child lookup on a null element gives another null element, so a missing LogInfo needs
        // no test of its own.
        const QDomElement width = logInfo.firstChildElement(QStringLiteral("WidthMax"));
        const QDomElement height = logInfo.firstChildElement(QStringLiteral("HeightMax"));
        // The two limits are taken as a pair or not at all, so one from the file is never mixed
        // with an older one.
        if (width.isNull() || height.isNull())
            return;
        m_data.GetLogInfo().WidthMax = ToInt(width);
        m_data.GetLogInfo().HeightMax = ToInt(height);
    }

    void ReadClockInfo(const QDomElement& root)
    {
        const QDomElement type =
            root.firstChildElement(QStringLiteral("ClockInfo")).firstChildElement(QStringLiteral("ClockType"));
        if (!type.isNull())
            m_data.SetClockType(ToInt(type));
    }

    void ReadDelayInfo(const QDomElement& root)
    {
        const QDomElement delay = root.firstChildElement(QStringLiteral("DelayInfo"));
        const QDomElement type = delay.firstChildElement(QStringLiteral("DelayType"));
        const QDomElement time = delay.firstChildElement(QStringLiteral("DelayTime"));
        const QDomElement path = delay.firstChildElement(QStringLiteral("Path"));
        // All three elements must be there, otherwise the earlier delay settings stay whole. Their
        // absence does not fail the load.
        if (type.isNull() || time.isNull() || path.isNull())
            return;
        ZvDelayConfig read;
        read.DelayType = ToInt(type);
        read.DelayTime = ToInt(time);
        read.Path = path.text();
        m_data.SetDelay(read);
        m_data.GetLoadedDelay() = read;
    }

    // One CoderList entry; false when an element is missing (Channels is not read).
    static bool ReadEncoder(const QDomElement& e, ZvEncoderSetting& s)
    {
        const QDomElement video = e.firstChildElement(QStringLiteral("VideoEncoder"));
        const QDomElement audio = e.firstChildElement(QStringLiteral("AudioEncoder"));
        // The order here is tied to the numbered parts[...] reads below, so a new element belongs
        // at the end, or the later indexes must move with it. A missing VideoEncoder or
        // AudioEncoder shows up as null children and needs no separate test.
        const QDomElement parts[] = {
            e.firstChildElement(QStringLiteral("codername")),
            e.firstChildElement(QStringLiteral("showname")),
            e.firstChildElement(QStringLiteral("encodertype")),
            video.firstChildElement(QStringLiteral("Width")),
            video.firstChildElement(QStringLiteral("Height")),
            video.firstChildElement(QStringLiteral("BitRate")),
            video.firstChildElement(QStringLiteral("Fps")),
            video.firstChildElement(QStringLiteral("ZeroLatency")),
            video.firstChildElement(QStringLiteral("KeyFrameInterval")),
            video.firstChildElement(QStringLiteral("H264Profile")),
            audio.firstChildElement(QStringLiteral("SampleRate")),
            audio.firstChildElement(QStringLiteral("Bitrate")),
        };
        // Everything is checked before the first assignment, so a rejected entry leaves `s`
        // untouched.
        for (const QDomElement& part : parts) {
            if (part.isNull())
                return false;
        }
        s.codername = parts[0].text().trimmed();
        s.showname = parts[1].text().trimmed();
        s.encodertype = ToInt(parts[2]);
        s.videoParam.Width = ToInt(parts[3]);
        s.videoParam.Height = ToInt(parts[4]);
        s.videoParam.BitRate = ToInt(parts[5]);
        s.videoParam.Fps = ToInt(parts[6]);
        s.videoParam.ZeroLatency = ToBool(parts[7]);
        // Read as a real number and cut, so "2.5" gives 2; ToInt would turn that text into 0.
        s.videoParam.KeyFrameInterval = ToTruncatedInt(parts[8]);
        s.videoParam.H264Profile = parts[9].text().trimmed().toStdString();
        s.audioParam.SampleRate = ToInt(parts[10]);
        s.audioParam.Bitrate = ToInt(parts[11]);
        s.audioParam.Channels = 2;
        return true;
    }

    // Appends to both lists and so counts on Read having emptied them. If the second of three
    // entries is incomplete, only the first is kept, and the load still succeeds.
    void ReadCoderList(const QDomElement& root)
    {
        const QDomElement list = root.firstChildElement(QStringLiteral("CoderList"));
        for (QDomElement e = list.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
            ZvEncoderSetting setting;
            if (!ReadEncoder(e, setting))
                break;  // this entry and all after it are dropped
            m_data.GetEncoderSettings().append(setting);
            m_data.GetLoadedEncoderSettings().append(setting);
        }
    }

    void AddMissingEncoderDefaults()
    {
        // Covers a missing or empty CoderList as well as one whose first entry was incomplete. The
        // defaults go into the working list only; the loaded list goes on showing what the file
        // held.
        if (m_data.GetEncoderSettings().isEmpty())
            m_data.GetEncoderSettings().append(ZvDefaultEncoderSettings(ZvProjectData::HasQuickSync()));
        // Read has cleared both row lists, so this adds exactly two fresh rows to each.
        // SetSavePath and SetRecordEncoder skip rows that do not exist, so without this step the
        // paths and recording encoders from the file would be lost.
        if (m_data.GetWorkingEncoderConfigs().size() != 2) {
            for (int i = 0; i < 2; ++i) {
                m_data.GetWorkingEncoderConfigs().emplace_back();
                m_data.GetLoadedEncoderConfigs().emplace_back();
            }
        }
    }

    // Writes the path to both copies, so SameSavePaths sees no change after a load.
    void SetSavePath(size_t index, const QString& path)
    {
        for (std::vector<ZvEncoderConfig>* configs :
             {&m_data.GetWorkingEncoderConfigs(), &m_data.GetLoadedEncoderConfigs()}) {
            if (index < configs->size())
                (*configs)[index].recordSetting.target = path;
        }
    }

    // The encoder setting that records programme stream `index`: the setting of that name is
    // copied into the row (its folder stays) and the row records. A name the list no longer holds
    // leaves the row off, as an empty name does.
    void SetRecordEncoder(size_t index, const QString& name)
    {
        if (name.isEmpty())
            return;
        // The first setting of that name wins, because the function returns after copying it. The
        // names come from the working list, so the default settings can be found too.
        for (const ZvEncoderSetting& setting : m_data.GetEncoderSettings()) {
            if (setting.codername != name)
                continue;
            for (std::vector<ZvEncoderConfig>* configs :
                 {&m_data.GetWorkingEncoderConfigs(), &m_data.GetLoadedEncoderConfigs()}) {
                if (index >= configs->size())
                    continue;
                ZvEncoderSetting& record = (*configs)[index].recordSetting;
                record = setting;  // the assignment keeps the row's folder
                record.bEnableA = true;
                record.bEnableB = true;
            }
            return;
        }
    }

    // RecordEncoder-0 and RecordEncoder-1 are each optional and independent of the path elements
    // that follow.
    void ReadSaveMp4Path(const QDomElement& root)
    {
        const QDomElement paths = root.firstChildElement(QStringLiteral("SaveMP4Path"));
        for (size_t i = 0; i < 2; ++i) {
            const QDomElement encoder = paths.firstChildElement(QStringLiteral("RecordEncoder-%1").arg(i));
            if (!encoder.isNull())
                SetRecordEncoder(i, encoder.text().trimmed());
        }
        const QDomElement first = paths.firstChildElement(QStringLiteral("Encoder-0"));
        // Encoder-1 is looked at only when Encoder-0 exists. Paths are stored untrimmed, unlike
        // the encoder names above.
        if (first.isNull())
            return;
        SetSavePath(0, first.text());
        const QDomElement second = paths.firstChildElement(QStringLiteral("Encoder-1"));
        if (!second.isNull())
            SetSavePath(1, second.text());
    }

    ZvProjectData& m_data;
    // Set by ReadMedia once the count has passed its range check; it is the upper bound for
    // channel Ids.
    int m_channelCount = 0;
};

// Returns false with a reason when the file cannot be opened or parsed. Problems in the content do
// not come back this way: they leave as a LoadError from ReadAll, so the caller has to handle
// both.
bool ReadInto(ZvProjectData& stage, const QString& path, QString& reason)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        reason = QString::asprintf("open file '%s' failed, error: %s !\n", qUtf8Printable(path),
                                   qUtf8Printable(file.errorString()));
        return false;
    }
    // Set on the staging copy, so the target takes the new path only together with the new
    // content.
    stage.SetProjectPath(path);

    QDomDocument doc;
    QString message;
    int line = 0;
    int column = 0;
    // False turns namespace processing off, so elements are found by their tag names just as
    // written in the file.
    if (!doc.setContent(&file, false, &message, &line, &column)) {
        reason = QString::asprintf("parse file failed at line %d column %d, error: %s !\n", line, column,
                                   qUtf8Printable(message));
        return false;
    }
    if (doc.isNull()) {
        reason = QStringLiteral("document is null !\n");
        return false;
    }
    const QDomElement root = doc.documentElement();
    if (root.isNull()) {
        reason = QStringLiteral("root is null !\n");
        return false;
    }
    SectionReader(stage).ReadAll(root);
    // Reached only when no section threw, so the flag stands for a complete read.
    stage.SetValid(true);
    return true;
}

}  // namespace

// Leaves `target` as it was on every failure, whether reported by a return value or by an
// exception. `reason` may be null and is written only when the result is false.
bool ZvProjectFileReader::Read(ZvProjectData& target, const QString& path, QString* reason)
{
    QString why;
    try {
        // Starts as a copy of the target and not as an empty project, so what an optional section
        // would have set keeps its current value if the file lacks that section.
        ZvProjectData stage(target);
        // The list sections are filled by appending; start them empty so that nothing of an
        // earlier load is added to.
        stage.GetEncoderSettings().clear();
        stage.GetLoadedEncoderSettings().clear();
        stage.GetWorkingEncoderConfigs().clear();
        stage.GetLoadedEncoderConfigs().clear();
        if (ReadInto(stage, path, why)) {
            // The single point where the target changes, after the file has been read to the end.
            target = stage;
            return true;
        }
    } catch (const LoadError& e) {
        why = e.reason;
    } catch (const std::exception& e) {
        // Covers library exceptions such as a failed allocation, so that a load ends in false and
        // does not throw at the caller.
        why = QString::fromUtf8(e.what());
    } catch (...) {
        why = QStringLiteral("unknown failure while loading.");
    }
    if (reason)
        *reason = why;
    return false;
}
