#pragma once
// What a file or stream really holds, as ffprobe reports it
// (ffprobe -v error -print_format json -show_format -show_streams
// [-show_packets] [-show_frames]). Probes in the constructor; throws
// std::runtime_error with ffprobe's stderr when it fails.
//
//   zvtest::FfprobeReader probe(path);
//   EXPECT_EQ(probe.Video().codec, "h264");
//   EXPECT_EQ(probe.Video().width, 1280);
//   EXPECT_NEAR(probe.Video().frameRate, 25.0, 0.01);
//   EXPECT_EQ(probe.Audio().sampleRate, 48000);
//
//   zvtest::FfprobeReader::Options o; o.packets = true;
//   zvtest::FfprobeReader packets(path, o);
//   for (const auto& p : packets.Packets("video")) if (p.key) ...
//
// Times are in seconds; absent numbers read as 0 (durations and start times
// as NaN, so "absent" and "zero" stay apart). Immutable after construction,
// so it may be read from any thread.
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVector>

#include <limits>

namespace zvtest {

class FfprobeReader
{
public:
    struct Options
    {
        bool packets = false;
        bool frames = false;
        QStringList extraArgs;  // before the input, e.g. {"-read_intervals", "%+3"} for a live URL
        int timeoutMs = 30000;
    };

    struct Stream
    {
        int index = -1;           // -1: no such stream
        QString type;             // "video", "audio", "data", ...
        QString codec;            // codec_name, e.g. "h264", "aac"
        QString profile;          // e.g. "High", "LC"
        int level = 0;            // H.264: 30 for level 3.0
        int width = 0;
        int height = 0;
        QString pixelFormat;
        double frameRate = 0;     // avg_frame_rate, else r_frame_rate
        int sampleRate = 0;
        int channels = 0;
        QString sampleFormat;
        qint64 bitRate = 0;
        double duration = std::numeric_limits<double>::quiet_NaN();
        double startTime = std::numeric_limits<double>::quiet_NaN();
        qint64 frameCount = 0;    // nb_frames when the container says it
        bool attachedPicture = false;
        QJsonObject json;

        bool Exists() const { return index >= 0; }
    };

    struct Packet
    {
        int streamIndex = -1;
        QString type;
        double pts = std::numeric_limits<double>::quiet_NaN();
        double dts = std::numeric_limits<double>::quiet_NaN();
        double duration = 0;
        qint64 size = 0;
        bool key = false;
    };

    struct Frame
    {
        int streamIndex = -1;
        QString type;
        double pts = std::numeric_limits<double>::quiet_NaN();
        bool key = false;
        QString pictureType;      // "I", "P", "B"
        int width = 0;
        int height = 0;
        int samples = 0;          // audio frames: samples per channel
    };

    explicit FfprobeReader(const QString& fileOrUrl);
    FfprobeReader(const QString& fileOrUrl, const Options& options);

    const QJsonObject& Json() const { return m_json; }

    // Container.
    QString FormatName() const;   // e.g. "mov,mp4,m4a,3gp,3g2,mj2", "flv"
    double Duration() const;      // NaN when absent
    double StartTime() const;     // NaN when absent
    qint64 BitRate() const;

    QVector<Stream> Streams() const;
    int StreamCount(const QString& type = QString()) const;
    // The nth stream of a type; Exists() is false when there is none.
    Stream StreamOf(const QString& type, int nth = 0) const;
    Stream Video(int nth = 0) const { return StreamOf(QStringLiteral("video"), nth); }
    Stream Audio(int nth = 0) const { return StreamOf(QStringLiteral("audio"), nth); }

    // Packets/frames in file order (Options::packets/frames), all or of one type.
    QVector<Packet> Packets(const QString& type = QString()) const;
    QVector<Frame> Frames(const QString& type = QString()) const;

private:
    QJsonObject m_json;
};

} // namespace zvtest
