/*
 * Runs ffprobe once in the constructor and keeps its JSON answer; each accessor then converts what
 * it needs from that object on every call and returns it by value. Lookups are not checked one by
 * one, because a missing key gives an empty value that ends as the field's "absent" default.
 * Numbers that ffprobe may write as text go through one helper, and frame rates, written as
 * fractions, through another.
 */
#include "tests/support/FfprobeReader.h"

#include "tests/support/ToolProcess.h"

#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>
#include <limits>
#include <stdexcept>

namespace zvtest {

namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// ffprobe writes most numbers as strings ("2.000000", "128000").
double Number(const QJsonValue& v, double absent)
{
    // Takes both a JSON number and a numeric string. A missing key or a text such as "N/A" fails
    // the conversion and gives `absent`, so the caller decides between 0 and NaN.
    if (v.isDouble())
        return v.toDouble();
    bool ok = false;
    const double d = v.toString().toDouble(&ok);
    return ok ? d : absent;
}

// Turns "30000/1001" into about 29.97 and "25/1" into 25. "0/0", ffprobe's way to say unknown,
// gives 0 instead of a division by zero; text without a slash is read as a plain number, 0 if it
// is none.
double Rational(const QString& text)
{
    const QStringList parts = text.split('/');
    if (parts.size() != 2)
        return text.toDouble();
    const double den = parts[1].toDouble();
    return den != 0 ? parts[0].toDouble() / den : 0;
}

// Fields read with toInt are those ffprobe writes as real JSON numbers; toInt gives the default
// for a string, so the values written as strings, such as sample_rate and bit_rate, need Number
// instead.
FfprobeReader::Stream ToStream(const QJsonObject& o)
{
    FfprobeReader::Stream s;
    // A stream without an index gets -1, the value by which Exists tells that there is no stream.
    s.index = o.value(QStringLiteral("index")).toInt(-1);
    s.type = o.value(QStringLiteral("codec_type")).toString();
    s.codec = o.value(QStringLiteral("codec_name")).toString();
    s.profile = o.value(QStringLiteral("profile")).toString();
    s.level = o.value(QStringLiteral("level")).toInt();
    s.width = o.value(QStringLiteral("width")).toInt();
    s.height = o.value(QStringLiteral("height")).toInt();
    s.pixelFormat = o.value(QStringLiteral("pix_fmt")).toString();
    s.frameRate = Rational(o.value(QStringLiteral("avg_frame_rate")).toString());
    // An unknown average rate arrives here as 0, and the stream's base rate then stands in for it.
    if (s.frameRate <= 0)
        s.frameRate = Rational(o.value(QStringLiteral("r_frame_rate")).toString());
    s.sampleRate = static_cast<int>(Number(o.value(QStringLiteral("sample_rate")), 0));
    s.channels = o.value(QStringLiteral("channels")).toInt();
    s.sampleFormat = o.value(QStringLiteral("sample_fmt")).toString();
    s.bitRate = static_cast<qint64>(Number(o.value(QStringLiteral("bit_rate")), 0));
    s.duration = Number(o.value(QStringLiteral("duration")), kNaN);
    s.startTime = Number(o.value(QStringLiteral("start_time")), kNaN);
    s.frameCount = static_cast<qint64>(Number(o.value(QStringLiteral("nb_frames")), 0));
    // Cover art is listed as a video stream; this flag tells it from real video. Without a
    // disposition object the chain ends in 0, so the flag is false.
    s.attachedPicture =
        o.value(QStringLiteral("disposition")).toObject().value(QStringLiteral("attached_pic")).toInt() != 0;
    // The whole object is kept so that a test can reach values that have no field of their own.
    s.json = o;
    return s;
}

} // namespace

FfprobeReader::FfprobeReader(const QString& fileOrUrl) : FfprobeReader(fileOrUrl, Options()) {}

FfprobeReader::FfprobeReader(const QString& fileOrUrl, const Options& options)
{
    QStringList args{QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-print_format"),
                     QStringLiteral("json"), QStringLiteral("-show_format"), QStringLiteral("-show_streams")};
    if (options.packets)
        args << QStringLiteral("-show_packets");
    if (options.frames)
        args << QStringLiteral("-show_frames");
    args << options.extraArgs << fileOrUrl;
    const ToolResult r = ToolProcess::RunChecked(QStringLiteral("ffprobe"), args, options.timeoutMs);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(r.out, &error);
    // A document that failed to parse is null and so no object either; this one check covers
    // broken JSON, empty output and JSON of another shape. The stderr text is added because it
    // usually names the cause.
    if (!doc.isObject())
        throw std::runtime_error(("ffprobe gave no JSON for " + fileOrUrl + ": " + error.errorString() + "\n"
                                  + QString::fromLocal8Bit(r.err))
                                     .toStdString());
    m_json = doc.object();
}

QString FfprobeReader::FormatName() const
{
    return m_json.value(QStringLiteral("format")).toObject().value(QStringLiteral("format_name")).toString();
}

double FfprobeReader::Duration() const
{
    // With no "format" object the first lookup gives an empty object and the second an undefined
    // value, which Number turns into NaN.
    return Number(m_json.value(QStringLiteral("format")).toObject().value(QStringLiteral("duration")), kNaN);
}

double FfprobeReader::StartTime() const
{
    return Number(m_json.value(QStringLiteral("format")).toObject().value(QStringLiteral("start_time")), kNaN);
}

qint64 FfprobeReader::BitRate() const
{
    return static_cast<qint64>(
        Number(m_json.value(QStringLiteral("format")).toObject().value(QStringLiteral("bit_rate")), 0));
}

QVector<FfprobeReader::Stream> FfprobeReader::Streams() const
{
    QVector<Stream> out;
    for (const QJsonValue& v : m_json.value(QStringLiteral("streams")).toArray())
        out << ToStream(v.toObject());
    return out;
}

int FfprobeReader::StreamCount(const QString& type) const
{
    int n = 0;
    // The comparison adds 1 or 0; an empty type counts every stream.
    for (const Stream& s : Streams())
        n += type.isEmpty() || s.type == type;
    return n;
}

FfprobeReader::Stream FfprobeReader::StreamOf(const QString& type, int nth) const
{
    for (const Stream& s : Streams()) {
        // nth goes down only on a stream of the right type, because && skips the decrement
        // otherwise. With streams video, audio, audio and nth 1 for "audio", the video leaves it
        // at 1, the first audio takes it to 0 and the second is returned.
        if (s.type == type && nth-- == 0)
            return s;
    }
    // Too few streams of the type give a default Stream with index -1, so callers test Exists
    // rather than catch an exception.
    return Stream();
}

QVector<FfprobeReader::Packet> FfprobeReader::Packets(const QString& type) const
{
    QVector<Packet> out;
    // A missing "packets" array reads as an empty one, so a probe made without Options::packets
    // gives no packets and no error.
    for (const QJsonValue& v : m_json.value(QStringLiteral("packets")).toArray()) {
        const QJsonObject o = v.toObject();
        Packet p;
        p.type = o.value(QStringLiteral("codec_type")).toString();
        if (!type.isEmpty() && p.type != type)
            continue;
        p.streamIndex = o.value(QStringLiteral("stream_index")).toInt(-1);
        p.pts = Number(o.value(QStringLiteral("pts_time")), kNaN);
        p.dts = Number(o.value(QStringLiteral("dts_time")), kNaN);
        p.duration = Number(o.value(QStringLiteral("duration_time")), 0);
        p.size = static_cast<qint64>(Number(o.value(QStringLiteral("size")), 0));
        // The flags are a short text such as "K__", in which K marks a key packet.
        p.key = o.value(QStringLiteral("flags")).toString().contains('K');
        out << p;
    }
    return out;
}

QVector<FfprobeReader::Frame> FfprobeReader::Frames(const QString& type) const
{
    QVector<Frame> out;
    for (const QJsonValue& v : m_json.value(QStringLiteral("frames")).toArray()) {
        const QJsonObject o = v.toObject();
        Frame f;
        f.type = o.value(QStringLiteral("media_type")).toString();
        if (!type.isEmpty() && f.type != type)
            continue;
        f.streamIndex = o.value(QStringLiteral("stream_index")).toInt(-1);
        f.pts = Number(o.value(QStringLiteral("pts_time")), kNaN);
        // A frame without its own timestamp takes the one ffprobe estimated for it; pts stays NaN
        // only when both are missing.
        if (std::isnan(f.pts))
            f.pts = Number(o.value(QStringLiteral("best_effort_timestamp_time")), kNaN);
        f.key = o.value(QStringLiteral("key_frame")).toInt() != 0;
        f.pictureType = o.value(QStringLiteral("pict_type")).toString();
        // Values that do not belong to the frame's media type are absent and read as 0: the size
        // of an audio frame, the sample count of a picture.
        f.width = o.value(QStringLiteral("width")).toInt();
        f.height = o.value(QStringLiteral("height")).toInt();
        f.samples = o.value(QStringLiteral("nb_samples")).toInt();
        out << f;
    }
    return out;
}

} // namespace zvtest
