/*
 * Turns a project's working data into an XML tree and saves that tree through a temporary file.
 * BuildDocument makes the root element and passes it to one builder method per section. Those
 * methods nest further elements, and each value ends up as the text of an element of its own, so
 * the file uses no attributes. Write builds the whole tree before it opens the file, then streams,
 * checks and commits it. Tag names and nesting are the file format, so a change to either changes
 * what saved projects contain.
 */
#include "core/ZvProjectFileWriter.h"

#include "core/ZvLogging.h"
#include "core/ZvProjectData.h"

#include <QDomDocument>
#include <QDomElement>
#include <QSaveFile>
#include <QTextStream>

namespace {

// Appends project sections to one document. Each section method takes the parent element and adds
// its own subtree at the end, so the order of the calls is the order in the file. The builder
// keeps no position between calls; the parent passed in alone decides where an element lands.
class DocumentBuilder {
public:
    // Keeps a reference only, so the document has to outlive the builder.
    explicit DocumentBuilder(QDomDocument& doc) : m_doc(doc) {}

    // Attaches the new element before returning it. A QDomElement is a handle to a shared node, so
    // children that the caller adds to the returned copy still appear in the document.
    QDomElement Element(QDomElement& parent, const QString& name)
    {
        QDomElement e = m_doc.createElement(name);
        parent.appendChild(e);
        return e;
    }

    // The element is created for an empty value too, so an empty setting is still present in the
    // file as a tag without content. Escaping of characters such as < and & is left to QDom when
    // it saves the text node.
    void Text(QDomElement& parent, const QString& name, const QString& value)
    {
        QDomElement e = Element(parent, name);
        e.appendChild(m_doc.createTextNode(value));
    }

    void Int(QDomElement& parent, const QString& name, int value) { Text(parent, name, QString::number(value)); }

    // Writes the words true and false. The Show flag of a window panel does not go through here
    // and is stored as 1 or 0.
    void Bool(QDomElement& parent, const QString& name, bool value)
    {
        Text(parent, name, value ? QStringLiteral("true") : QStringLiteral("false"));
    }

    // Fixed notation with six decimals: 0.5 becomes 0.500000 and 1.0/3 becomes 0.333333, so finer
    // digits are not kept. QString::asprintf formats with a decimal point whatever the system
    // locale is.
    void Real(QDomElement& parent, const QString& name, double value)
    {
        Text(parent, name, QString::asprintf("%f", value));
    }

    void Media(QDomElement& root, const ZvProjectMedia& m)
    {
        QDomElement media = Element(root, QStringLiteral("Media"));
        Int(media, QStringLiteral("Width"), m.Width);
        Int(media, QStringLiteral("Height"), m.Height);
        Int(media, QStringLiteral("Fps"), m.Fps);
        Int(media, QStringLiteral("ChannelCount"), m.ChannelCount);
        Int(media, QStringLiteral("ChannelRows"), m.ChannelRows);
        Text(media, QStringLiteral("RecordPath"), m.RecordPath);
        Text(media, QStringLiteral("AudioRecordPath"), m.AudioRecordPath);
    }

    // An empty list is written as one child with empty text.
    void List(QDomElement& parent, const QString& listName, const QString& itemName, const QStringList& items)
    {
        // The list element itself is written in every case. Because of the placeholder below, an
        // empty list and a list holding one empty string give the same XML.
        QDomElement list = Element(parent, listName);
        if (items.isEmpty()) {
            Text(list, itemName, QString());
            return;
        }
        for (const QString& item : items)
            Text(list, itemName, item);
    }

    // Writes one Channel element per entry, in vector order. VideoName and AudioName occur at two
    // levels: inside VideoList and AudioList they are the list items, directly under Channel they
    // are the entry's single VideoName and AudioName. Code that searches by tag name has to
    // respect the nesting.
    void Channels(QDomElement& function, const QVector<ZvChannelRoleEntry>& channels)
    {
        QDomElement list = Element(function, QStringLiteral("Channels"));
        for (const ZvChannelRoleEntry& c : channels) {
            QDomElement ch = Element(list, QStringLiteral("Channel"));
            Int(ch, QStringLiteral("Type"), c.Type);
            Int(ch, QStringLiteral("Id"), c.Id);
            List(ch, QStringLiteral("VideoList"), QStringLiteral("VideoName"), c.VideoList);
            List(ch, QStringLiteral("AudioList"), QStringLiteral("AudioName"), c.AudioList);
            Text(ch, QStringLiteral("VideoName"), c.VideoName);
            Text(ch, QStringLiteral("AudioName"), c.AudioName);
            Text(ch, QStringLiteral("ConnectionType"), c.ConnectionType);
        }
    }

    // The AudioChannel elements sit directly under AudioConsole, followed by one MChannel and the
    // two console switches. With no channels only MChannel and the switches are written.
    void AudioConsole(QDomElement& function, const ZvAudioConsoleConfig& a)
    {
        QDomElement console = Element(function, QStringLiteral("AudioConsole"));
        for (const ZvAudioChannelEntry& f : a.Channels) {
            QDomElement fader = Element(console, QStringLiteral("AudioChannel"));
            Int(fader, QStringLiteral("Id"), f.Id);
            Int(fader, QStringLiteral("Gain"), f.Gain);
            Bool(fader, QStringLiteral("Exclusive"), f.Exclusive);
            Bool(fader, QStringLiteral("Enabled"), f.Enabled);
        }
        QDomElement master = Element(console, QStringLiteral("MChannel"));
        Int(master, QStringLiteral("Gain"), a.Master.Gain);
        Bool(master, QStringLiteral("Enabled"), a.Master.Enabled);
        Bool(console, QStringLiteral("AgcEnabled"), a.AgcEnabled);
        Bool(console, QStringLiteral("AutoSwitchToMaster"), a.AutoSwitchToMaster);
    }

    // Both cards have a child called Enabled, so each card needs its own parent element to keep
    // the two flags apart.
    void Output(QDomElement& function, const ZvOutputConfig& o)
    {
        QDomElement output = Element(function, QStringLiteral("Output"));
        QDomElement audio = Element(output, QStringLiteral("AudioCardOutput"));
        Text(audio, QStringLiteral("DeviceName"), o.AudioDeviceName);
        Int(audio, QStringLiteral("MaxBufferedFrame"), o.AudioMaxBufferedFrame);
        Bool(audio, QStringLiteral("Enabled"), o.AudioEnabled);
        QDomElement video = Element(output, QStringLiteral("VideoCardOutput"));
        Int(video, QStringLiteral("DisplayId"), o.VideoDisplayId);
        Bool(video, QStringLiteral("Enabled"), o.VideoEnabled);
    }

    // Shared by the subtitle and the clock subtitle. It writes just the five font fields of the
    // struct; the caller adds the others where they are wanted.
    void Font(QDomElement& parent, const ZvSubtitleConfig& s)
    {
        QDomElement font = Element(parent, QStringLiteral("Font"));
        Text(font, QStringLiteral("Name"), s.Name);
        Int(font, QStringLiteral("Size"), s.Size);
        Bool(font, QStringLiteral("Bold"), s.Bold);
        Bool(font, QStringLiteral("Italic"), s.Italic);
        Text(font, QStringLiteral("Color"), s.Color);
    }

    void Surface(QDomElement& function, const ZvSurfaceConfig& s)
    {
        QDomElement surface = Element(function, QStringLiteral("Surface"));
        QDomElement subtitle = Element(surface, QStringLiteral("Subtitle"));
        Font(subtitle, s.Subtitle);
        Text(subtitle, QStringLiteral("Alignment"), s.Subtitle.Alignment);
        Int(subtitle, QStringLiteral("MoveSpeed"), s.Subtitle.MoveSpeed);
        Real(subtitle, QStringLiteral("MoveDuration"), s.Subtitle.MoveDuration);
        Real(subtitle, QStringLiteral("FadeDuration"), s.Subtitle.FadeDuration);
        Bool(subtitle, QStringLiteral("LoopStatus"), s.Subtitle.LoopStatus);
        // Only the font of the clock subtitle is stored. Its alignment, movement, fade and loop
        // fields are not written, although it is passed to Font as the same struct type.
        QDomElement clock = Element(surface, QStringLiteral("ClockSubtitle"));
        Font(clock, s.ClockSubtitle);
        // Logos have no enclosing list element: each becomes another Subscript directly under
        // Surface, in container order, and none is written when there are no logos.
        for (const ZvSubscriptInfo& logo : s.Subscript) {
            QDomElement e = Element(surface, QStringLiteral("Subscript"));
            Text(e, QStringLiteral("Path"), logo.Path);
            Bool(e, QStringLiteral("DrawToPgm"), logo.DrawToPgm);
            Bool(e, QStringLiteral("DrawToPvm"), logo.DrawToPvm);
        }
    }

    // Gathers the parts nested below Function. DelayLive holds its own path, separate from the
    // Path that Settings writes under DelayInfo.
    void Function(QDomElement& root, const ZvProjectData& d)
    {
        QDomElement function = Element(root, QStringLiteral("Function"));
        Channels(function, d.GetChannels());
        AudioConsole(function, d.GetAudioConsole());
        Output(function, d.GetOutput());
        Surface(function, d.GetSurface());
        QDomElement delayLive = Element(function, QStringLiteral("DelayLive"));
        Text(delayLive, QStringLiteral("Path"), d.GetDelayLivePath());
    }

    void Window(QDomElement& root, const ZvWindowLayout& layout)
    {
        QDomElement window = Element(root, QStringLiteral("Window"));
        // The tag of each panel comes from PanelName, so the names must be valid XML element names
        // and differ from each other. Rects has to hold at least ZvPanelCount entries, since its
        // size is not checked here.
        for (int i = 0; i < ZvPanelCount; ++i) {
            const ZvWindowRect& r = layout.Rects[i];
            QDomElement panel = Element(window, QString::fromLatin1(ZvWindowLayout::PanelName(i)));
            Int(panel, QStringLiteral("X"), r.X);
            Int(panel, QStringLiteral("Y"), r.Y);
            Int(panel, QStringLiteral("Width"), r.Width);
            Int(panel, QStringLiteral("Height"), r.Height);
            Int(panel, QStringLiteral("Show"), r.Show ? 1 : 0);
        }
    }

    // Adds three separate sections, LogInfo, ClockInfo and DelayInfo, as siblings under the root;
    // there is no Settings element in the file.
    void Settings(QDomElement& root, const ZvProjectData& d)
    {
        QDomElement logInfo = Element(root, QStringLiteral("LogInfo"));
        Int(logInfo, QStringLiteral("WidthMax"), d.GetLogInfo().WidthMax);
        Int(logInfo, QStringLiteral("HeightMax"), d.GetLogInfo().HeightMax);
        QDomElement clock = Element(root, QStringLiteral("ClockInfo"));
        Int(clock, QStringLiteral("ClockType"), d.GetClockType());
        QDomElement delay = Element(root, QStringLiteral("DelayInfo"));
        Int(delay, QStringLiteral("DelayType"), d.GetDelay().DelayType);
        Int(delay, QStringLiteral("DelayTime"), d.GetDelay().DelayTime);
        Text(delay, QStringLiteral("Path"), d.GetDelay().Path);
    }

    // Writes one Encoder element per setting, in list order. XML names are case-sensitive, so the
    // spellings matter: the video part uses BitRate, the audio part Bitrate, and the first three
    // tags are all lower case.
    void CoderList(QDomElement& root, const QList<ZvEncoderSetting>& settings)
    {
        QDomElement list = Element(root, QStringLiteral("CoderList"));
        for (const ZvEncoderSetting& s : settings) {
            QDomElement e = Element(list, QStringLiteral("Encoder"));
            Text(e, QStringLiteral("codername"), s.codername);
            Text(e, QStringLiteral("showname"), s.showname);
            Int(e, QStringLiteral("encodertype"), s.encodertype);
            QDomElement video = Element(e, QStringLiteral("VideoEncoder"));
            Int(video, QStringLiteral("Width"), s.videoParam.Width);
            Int(video, QStringLiteral("Height"), s.videoParam.Height);
            Int(video, QStringLiteral("BitRate"), s.videoParam.BitRate);
            Int(video, QStringLiteral("Fps"), s.videoParam.Fps);
            Bool(video, QStringLiteral("ZeroLatency"), s.videoParam.ZeroLatency);
            Int(video, QStringLiteral("KeyFrameInterval"), s.videoParam.KeyFrameInterval);
            Text(video, QStringLiteral("H264Profile"), QString::fromStdString(s.videoParam.H264Profile));
            QDomElement audio = Element(e, QStringLiteral("AudioEncoder"));
            Int(audio, QStringLiteral("SampleRate"), s.audioParam.SampleRate);
            Int(audio, QStringLiteral("Bitrate"), s.audioParam.Bitrate);
            Int(audio, QStringLiteral("Channels"), s.audioParam.Channels);
        }
    }

    // Ties values to streams by the index in the tag name, counted from 0. Two configurations give
    // Encoder-0, Encoder-1, RecordEncoder-0 and RecordEncoder-1, in that order. The target path is
    // written whether or not recording is enabled.
    void SaveMp4Path(QDomElement& root, const std::vector<ZvEncoderConfig>& configs)
    {
        QDomElement paths = Element(root, QStringLiteral("SaveMP4Path"));
        for (size_t i = 0; i < configs.size(); ++i)
            Text(paths, QStringLiteral("Encoder-%1").arg(i), configs[i].recordSetting.target);
        // The encoder chosen to record each stream, empty for none: kept with the project, so a
        // recording set up once records again after the project is opened.
        for (size_t i = 0; i < configs.size(); ++i) {
            const ZvEncoderSetting& record = configs[i].recordSetting;
            // A codername is stored only when both enable flags are set. With just one of them set
            // the text is empty, the same as for no recorder, but the element is still written so
            // that each index is present.
            Text(paths, QStringLiteral("RecordEncoder-%1").arg(i),
                 record.bEnableA && record.bEnableB ? record.codername : QString());
        }
    }

private:
    QDomDocument& m_doc;
};

}  // namespace

// The local document can be returned by value because QDomDocument shares its tree: the copy keeps
// the nodes alive after the local handle and the builder are gone.
QDomDocument ZvProjectFileWriter::BuildDocument(const ZvProjectData& data)
{
    QDomDocument doc;
    doc.appendChild(doc.createProcessingInstruction(QStringLiteral("xml"),
                                                    QStringLiteral("version=\"1.0\" encoding='utf-8'")));
    QDomElement root = doc.createElement(QStringLiteral("Project"));
    doc.appendChild(root);

    DocumentBuilder b(doc);
    b.Media(root, data.GetMedia());
    b.Function(root, data);
    b.Window(root, data.GetWindowLayout());
    b.Settings(root, data);
    b.CoderList(root, data.GetEncoderSettings());
    b.SaveMp4Path(root, data.GetWorkingEncoderConfigs());
    return doc;
}

bool ZvProjectFileWriter::Write(const ZvProjectData& data, const QString& path, QString* reason)
{
    const QDomDocument doc = BuildDocument(data);
    // Doubles as the result: it stays empty on success, and each failure branch below fills it.
    QString why;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
        // The %s of QString::asprintf expects UTF-8, hence qUtf8Printable for the path and the
        // error text.
        why = QString::asprintf("open file '%s' failed, error: %s !\n", qUtf8Printable(path),
                                qUtf8Printable(file.errorString()));
    } else {
        QTextStream out(&file);
        // Must come before save: with EncodingFromTextStream the stream's codec decides the
        // encoding of the output, not the declaration in the document.
        out.setCodec("UTF-8");
        doc.save(out, 4, QDomNode::EncodingFromTextStream);
        // Pushes the text still buffered in the stream to the file, so that the status check
        // covers all of it and commit does not miss the tail.
        out.flush();
        if (out.status() != QTextStream::Ok) {
            // The file device does not always record a failed write (a full disk, a size limit),
            // and would then commit a truncated file: the stream's status is the one to trust.
            const QString error = QStringLiteral("the document could not be written completely");
            // Marks the save as cancelled, so the commit that follows cannot replace the target.
            file.cancelWriting();
            file.commit();  // discards the temporary file
            why = QString::asprintf("write file '%s' failed, error: %s !\n", qUtf8Printable(path),
                                    qUtf8Printable(error));
        } else if (!file.commit()) {
            why = QString::asprintf("write file '%s' failed, error: %s !\n", qUtf8Printable(path),
                                    qUtf8Printable(file.errorString()));
        }
    }
    if (why.isEmpty())
        return true;
    // The messages end in a line break; trimming removes it for the log, while the caller's reason
    // receives the text untrimmed.
    ZVLOG_ERROR("save project failed: %s", qUtf8Printable(why.trimmed()));
    if (reason)
        *reason = why;
    return false;
}
