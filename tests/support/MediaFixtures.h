#pragma once
// Small media files made at test time with the ffmpeg tool, in a folder owned
// by the fixture (removed with it). Every maker returns the file's path and
// throws std::runtime_error with ffmpeg's stderr when ffmpeg fails.
//
//   zvtest::MediaFixtures media;
//   zvtest::MediaFixtures::VideoParams params;
//   params.width = 640; params.height = 360; params.fps = 25; params.seconds = 2;
//   params.toneHz = 1000;                       // 0: no audio track
//   QString mp4 = media.Video("clip.mp4", params);
//   QString red = media.Video("red.mp4", params.Solid(Qt::red));
//   QString wav = media.Tone("a.wav", 440, 1.0);
//   QString png = media.Image("logo.png", 64, 32, QColor(255, 0, 0, 128));
//
// Every video frame carries its frame number twice: as large text in the top
// left corner (for a person looking at it) and as a binary code in the bottom
// eighth of the picture (for tests): kFrameCodeBits equal cells from left to
// right, cell i white when bit i of the frame number is set, black otherwise.
// ReadFrameCode() reads it back from a decoded picture, also after lossy
// encoding and scaling.
// Not thread-safe; use from one thread.
#include <QColor>
#include <QImage>
#include <QString>
#include <QStringList>
#include <QVector>

#include <memory>

namespace zvtest {

class TempFolder;

class MediaFixtures
{
public:
    static constexpr int kFrameCodeBits = 12;

    enum class Pattern { Bars, Solid };

    struct VideoParams
    {
        int width = 320;
        int height = 240;
        double fps = 25;
        double seconds = 2;
        Pattern pattern = Pattern::Bars;
        QColor color = Qt::blue;            // background of Pattern::Solid
        bool video = true;                  // false: audio only
        QString videoCodec = QStringLiteral("libx264");
        QString pixelFormat = QStringLiteral("yuv420p");
        QString profile;                    // e.g. "baseline", "main", "high"; empty: encoder default
        int gop = 0;                        // key frame interval in frames; 0: encoder default
        int toneHz = 1000;                  // 0: no audio
        QString audioCodec = QStringLiteral("aac");
        int sampleRate = 48000;
        int channels = 2;
        // Positive: the audio starts this many seconds after the video;
        // negative: the video starts later.
        double audioOffsetSeconds = 0;

        VideoParams Solid(const QColor& c) const;
    };

    MediaFixtures();
    ~MediaFixtures();
    MediaFixtures(const MediaFixtures&) = delete;
    MediaFixtures& operator=(const MediaFixtures&) = delete;

    QString Folder() const;
    QString FilePath(const QString& fileName) const;

    // A video (with a sine tone unless params.toneHz is 0) in the container
    // given by the file name's extension (mp4, flv, mkv, ts, mov...).
    QString Video(const QString& fileName, const VideoParams& params);
    // A sine tone; format from the extension (wav, mp3, m4a/aac, flac...).
    QString Tone(const QString& fileName, int frequencyHz, double seconds, int sampleRate = 48000,
                 int channels = 2);
    // Sine tone with an attached cover picture (mp3 or m4a).
    QString ToneWithCover(const QString& fileName, int frequencyHz, double seconds, int coverWidth = 64,
                          int coverHeight = 64);
    // A still picture of one colour, alpha kept where the format has it
    // (png; gif keeps fully transparent pixels). With a valid rightColor the
    // right half is painted in it (e.g. a transparent right half). png, jpg
    // and bmp are written by Qt, gif by ffmpeg with a palette made from the
    // picture, so plain colours stay exact.
    QString Image(const QString& fileName, int width, int height, const QColor& color,
                  const QColor& rightColor = QColor());
    // An animated gif: one frame per colour, each shown frameDelayMs, looping.
    QString AnimatedGif(const QString& fileName, int width, int height, const QVector<QColor>& frameColors,
                        int frameDelayMs = 100);

    // The frame number coded in the bottom strip of a decoded picture, or -1
    // when the strip is not readable as black and white cells.
    static int ReadFrameCode(const QImage& picture);

private:
    QString RunFfmpeg(const QString& fileName, const QStringList& args) const;
    QString GifFrom(const QString& fileName, const QStringList& inputArgs) const;

    std::unique_ptr<TempFolder> m_folder;
};

} // namespace zvtest
