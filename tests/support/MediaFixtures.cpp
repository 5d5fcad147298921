/*
 * Builds ffmpeg command lines that turn synthetic sources (bars, plain colours, sine tones,
 * painted pictures) into media files in one temporary folder. The video, audio and gif makers put
 * together an argument list and end in RunFfmpeg, which adds the common options and the output
 * path and checks that something was written; png, jpg and bmp stills are saved by Qt instead.
 * CounterFilter draws the frame number into videos and ReadFrameCode reads it back, so both must
 * agree on the strip's place, the cell count and the bit order.
 */
#include "tests/support/MediaFixtures.h"

#include "tests/support/TempFolder.h"
#include "tests/support/ToolProcess.h"

#include <QDir>
#include <QFileInfo>
#include <QPainter>

#include <stdexcept>

namespace zvtest {

namespace {

const char kFontFile[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

// ffmpeg's colour syntax: 0xRRGGBB[@alpha].
QString FfmpegColor(const QColor& c)
{
    QString s = QStringLiteral("0x%1%2%3")
                    .arg(c.red(), 2, 16, QLatin1Char('0'))
                    .arg(c.green(), 2, 16, QLatin1Char('0'))
                    .arg(c.blue(), 2, 16, QLatin1Char('0'));
    if (c.alpha() != 255)
        s += '@' + QString::number(c.alphaF(), 'f', 3);
    return s;
}

QString Num(double v)
{
    // Up to ten significant digits and a decimal point whatever the locale, as ffmpeg expects: 25
    // gives "25", 29.97 gives "29.97".
    return QString::number(v, 'g', 10);
}

// ffmpeg's sine source (1/8 of full scale) in every channel at the same
// level: upmixing with -ac would lower it by 3 dB.
QString SineSource(int frequencyHz, int sampleRate, double seconds, int channels)
{
    QString graph = QStringLiteral("sine=f=%1:r=%2:d=%3").arg(frequencyHz).arg(sampleRate).arg(Num(seconds));
    // Mono needs no pan stage. Two channels give ",pan=stereo|c0=c0|c1=c0", six give ",pan=6c"
    // with six such copies of the source's one channel.
    if (channels > 1) {
        graph += channels == 2 ? QStringLiteral(",pan=stereo") : QStringLiteral(",pan=%1c").arg(channels);
        for (int c = 0; c < channels; ++c)
            graph += QStringLiteral("|c%1=c0").arg(c);
    }
    return graph;
}

// The frame counter: a black strip over the bottom eighth with one white
// cell per set bit of the frame number, then the number as text.
QString CounterFilter(int height)
{
    QStringList parts;
    // The extra pixel of height covers the rounding of ih*7/8 and ih/8; what sticks out of the
    // picture is clipped. At height 240 the strip starts at row 210.
    parts << QStringLiteral("drawbox=x=0:y=ih*7/8:w=iw:h=ih/8+1:color=black:t=fill");
    for (int bit = 0; bit < MediaFixtures::kFrameCodeBits; ++bit) {
        // The box is drawn only on frames whose number has this bit set: frame 5 lights cells 0
        // and 2, as floor(5/1) and floor(5/4) are odd while floor(5/2) is even. The quotes keep
        // the commas of the expression from splitting the filter chain. With 12 bits the code
        // wraps to 0 at frame 4096.
        parts << QStringLiteral("drawbox=x=%1*iw/%2:y=ih*7/8:w=iw/%2+1:h=ih/8+1:color=white:t=fill:"
                                "enable='eq(mod(floor(n/%3),2),1)'")
                     .arg(bit)
                     .arg(MediaFixtures::kFrameCodeBits)
                     .arg(1 << bit);
    }
    // Without this font the text is left out, and the binary strip alone carries the number.
    if (QFileInfo::exists(QString::fromLatin1(kFontFile))) {
        const int size = qMax(8, height / 8);
        parts << QStringLiteral("drawtext=fontfile=%1:text='%{frame_num}':x=%2:y=%2:fontsize=%3:"
                                "fontcolor=white:box=1:boxcolor=black")
                     .arg(QString::fromLatin1(kFontFile))
                     .arg(qMax(2, height / 40))
                     .arg(size);
    }
    return parts.join(',');
}

QImage TwoColourPicture(int width, int height, const QColor& color, const QColor& rightColor)
{
    QImage img(width, height, QImage::Format_ARGB32);
    img.fill(color);
    // An invalid right colour leaves the whole picture in the first one. For odd widths the right
    // part is the wider: width 5 splits into 2 and 3.
    if (rightColor.isValid()) {
        QPainter p(&img);
        // Source mode replaces the pixels. The default mode would blend, so a transparent right
        // colour would leave the left colour showing.
        p.setCompositionMode(QPainter::CompositionMode_Source);
        p.fillRect(width / 2, 0, width - width / 2, height, rightColor);
    }
    return img;
}

} // namespace

// Works on a copy, so one set of parameters can serve as the base for several clips; size, codec
// and tone settings carry over.
MediaFixtures::VideoParams MediaFixtures::VideoParams::Solid(const QColor& c) const
{
    VideoParams s = *this;
    s.pattern = Pattern::Solid;
    s.color = c;
    return s;
}

MediaFixtures::MediaFixtures() : m_folder(std::make_unique<TempFolder>(QStringLiteral("zv-media"))) {}

// Defined here because the header only forward-declares TempFolder, and unique_ptr needs the
// complete type to delete it.
MediaFixtures::~MediaFixtures() = default;

QString MediaFixtures::Folder() const
{
    return m_folder->Path();
}

QString MediaFixtures::FilePath(const QString& fileName) const
{
    return m_folder->FilePath(fileName);
}

QString MediaFixtures::RunFfmpeg(const QString& fileName, const QStringList& args) const
{
    const QString out = FilePath(fileName);
    // Lets fileName contain subfolders, which ffmpeg does not create itself.
    QDir().mkpath(QFileInfo(out).absolutePath());
    QStringList all{QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-v"),
                    QStringLiteral("error"), QStringLiteral("-y")};
    // The output path must come last: ffmpeg applies the options before it to that file and picks
    // the container from its extension.
    all << args << out;
    ToolProcess::RunChecked(QStringLiteral("ffmpeg"), all, 120000);
    // A missing file has size 0 here too, so this catches both no output and empty output after a
    // run that reported success.
    if (QFileInfo(out).size() <= 0)
        throw std::runtime_error(("ffmpeg wrote nothing to " + out).toStdString());
    return out;
}

QString MediaFixtures::Video(const QString& fileName, const VideoParams& params)
{
    if (!params.video && params.toneHz <= 0)
        throw std::invalid_argument("a media file needs video or audio");
    QStringList args;
    // Counts the inputs as they are added, since -map needs their positions: audio is input 1
    // beside a video, but input 0 when there is no video.
    int inputs = 0;
    int videoInput = -1;
    int audioInput = -1;
    if (params.video) {
        // -itsoffset delays the input that follows it, so the offset goes in front of whichever
        // stream starts later, as a positive number. An offset of -0.5 puts "-itsoffset 0.5"
        // before the video; +0.5 puts it before the audio. Without video the offset has no effect.
        if (params.audioOffsetSeconds < 0)
            args << QStringLiteral("-itsoffset") << Num(-params.audioOffsetSeconds);
        const QString size = QStringLiteral("%1x%2").arg(params.width).arg(params.height);
        const QString source = params.pattern == Pattern::Bars
                                   ? QStringLiteral("smptebars=s=%1:r=%2:d=%3").arg(size, Num(params.fps), Num(params.seconds))
                                   : QStringLiteral("color=c=%1:s=%2:r=%3:d=%4")
                                         .arg(FfmpegColor(params.color), size, Num(params.fps), Num(params.seconds));
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i") << source;
        videoInput = inputs++;
    }
    if (params.toneHz > 0) {
        if (params.video && params.audioOffsetSeconds > 0)
            args << QStringLiteral("-itsoffset") << Num(params.audioOffsetSeconds);
        args << QStringLiteral("-f") << QStringLiteral("lavfi") << QStringLiteral("-i")
             << SineSource(params.toneHz, params.sampleRate, params.seconds, params.channels);
        audioInput = inputs++;
    }
    if (videoInput >= 0) {
        args << QStringLiteral("-map") << QStringLiteral("%1:v").arg(videoInput) << QStringLiteral("-vf")
             << CounterFilter(params.height) << QStringLiteral("-c:v") << params.videoCodec << QStringLiteral("-pix_fmt")
             << params.pixelFormat;
        // Other encoders may not know this preset name, so it is passed to libx264 only.
        if (params.videoCodec == QLatin1String("libx264"))
            args << QStringLiteral("-preset") << QStringLiteral("veryfast");
        if (!params.profile.isEmpty())
            args << QStringLiteral("-profile:v") << params.profile;
        if (params.gop > 0)
            args << QStringLiteral("-g") << QString::number(params.gop);
    }
    if (audioInput >= 0) {
        args << QStringLiteral("-map") << QStringLiteral("%1:a").arg(audioInput) << QStringLiteral("-c:a")
             << params.audioCodec << QStringLiteral("-ar") << QString::number(params.sampleRate) << QStringLiteral("-ac")
             << QString::number(params.channels);
    }
    return RunFfmpeg(fileName, args);
}

QString MediaFixtures::Tone(const QString& fileName, int frequencyHz, double seconds, int sampleRate, int channels)
{
    return RunFfmpeg(fileName, {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                                SineSource(frequencyHz, sampleRate, seconds, channels),
                                QStringLiteral("-ar"), QString::number(sampleRate), QStringLiteral("-ac"),
                                QString::number(channels)});
}

// The extension decides the audio and picture codecs, so anything but mp3 or m4a is refused before
// a file is made.
QString MediaFixtures::ToneWithCover(const QString& fileName, int frequencyHz, double seconds, int coverWidth,
                                     int coverHeight)
{
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    const bool mp3 = suffix == QLatin1String("mp3");
    if (!mp3 && suffix != QLatin1String("m4a"))
        throw std::invalid_argument("cover art is made for .mp3 or .m4a files");
    // The cover stays in the fixture folder: "song.mp3" leaves "song-cover.png" beside it. Its red
    // left and yellow right halves show whether a reader mirrored or cropped it.
    const QString cover = Image(QFileInfo(fileName).completeBaseName() + QStringLiteral("-cover.png"), coverWidth,
                                coverHeight, Qt::red, Qt::yellow);
    // attached_pic marks the picture stream as cover art, so that players do not take it for a
    // video track.
    return RunFfmpeg(fileName,
                     {QStringLiteral("-f"), QStringLiteral("lavfi"), QStringLiteral("-i"),
                      SineSource(frequencyHz, 44100, seconds, 2), QStringLiteral("-i"),
                      cover, QStringLiteral("-map"), QStringLiteral("0:a"), QStringLiteral("-map"), QStringLiteral("1:v"),
                      QStringLiteral("-c:a"), mp3 ? QStringLiteral("libmp3lame") : QStringLiteral("aac"),
                      QStringLiteral("-c:v"), mp3 ? QStringLiteral("png") : QStringLiteral("mjpeg"),
                      QStringLiteral("-disposition:v"), QStringLiteral("attached_pic"), QStringLiteral("-ac"),
                      QStringLiteral("2")});
}

QString MediaFixtures::Image(const QString& fileName, int width, int height, const QColor& color,
                             const QColor& rightColor)
{
    const QImage img = TwoColourPicture(width, height, color, rightColor);
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    // The gif is made from a lossless png, which carries the alpha channel into the palette step.
    if (suffix == QLatin1String("gif")) {
        const QString frame = FilePath(QFileInfo(fileName).completeBaseName() + QStringLiteral("-gif-source.png"));
        if (!img.save(frame, "PNG"))
            throw std::runtime_error(("cannot write " + frame).toStdString());
        return GifFrom(fileName, {QStringLiteral("-i"), frame});
    }
    const QString out = FilePath(fileName);
    QDir().mkpath(QFileInfo(out).absolutePath());
    // Jpg and bmp are saved without alpha: the conversion drops it and keeps the colour values.
    const QImage toSave = suffix == QLatin1String("png") ? img : img.convertToFormat(QImage::Format_RGB32);
    // The null format lets Qt choose by extension. Quality 95 keeps jpg colours close to the
    // requested ones; -1 is Qt's default.
    if (!toSave.save(out, nullptr, suffix == QLatin1String("png") ? -1 : 95))
        throw std::runtime_error(("cannot write image " + out).toStdString());
    return out;
}

QString MediaFixtures::AnimatedGif(const QString& fileName, int width, int height, const QVector<QColor>& frameColors,
                                   int frameDelayMs)
{
    if (frameColors.isEmpty() || frameDelayMs <= 0)
        throw std::invalid_argument("an animated gif needs frames and a positive delay");
    const QString base = QFileInfo(fileName).completeBaseName() + QStringLiteral("-gif-frames");
    const QString dir = m_folder->SubFolder(base);
    for (int i = 0; i < frameColors.size(); ++i) {
        // Numbers run from 0000 without gaps, to match the %04d pattern given to ffmpeg below.
        const QString frame = QDir(dir).filePath(QStringLiteral("%1.png").arg(i, 4, 10, QLatin1Char('0')));
        if (!TwoColourPicture(width, height, frameColors[i], QColor()).save(frame, "PNG"))
            throw std::runtime_error(("cannot write " + frame).toStdString());
    }
    // The frame rate is passed as a fraction, so delays that do not divide 1000 stay exact: 100 ms
    // gives 1000/100, ten frames a second. -loop 0 repeats the gif forever.
    return GifFrom(fileName, {QStringLiteral("-framerate"), QStringLiteral("1000/%1").arg(frameDelayMs),
                              QStringLiteral("-i"), QDir(dir).filePath(QStringLiteral("%04d.png")),
                              QStringLiteral("-loop"), QStringLiteral("0")});
}

// Makes the palette and the picture in one run: one copy of the frames yields a palette over all
// of them, the other is mapped to it. Dithering is off so that flat areas stay one colour, and one
// palette entry is kept for transparent pixels.
QString MediaFixtures::GifFrom(const QString& fileName, const QStringList& inputArgs) const
{
    QStringList args = inputArgs;
    args << QStringLiteral("-vf")
         << QStringLiteral("split[a][b];[a]palettegen=stats_mode=full:reserve_transparent=1[p];[b][p]paletteuse=dither=none");
    return RunFfmpeg(fileName, args);
}

int MediaFixtures::ReadFrameCode(const QImage& picture)
{
    // Smaller pictures would leave less than one row for the strip or less than two pixels for a
    // cell.
    if (picture.isNull() || picture.height() < 8 || picture.width() < kFrameCodeBits * 2)
        return -1;
    // RGB32 guarantees four bytes per pixel, which the QRgb cast below relies on.
    const QImage img = picture.convertToFormat(QImage::Format_RGB32);
    const int w = img.width();
    const int h = img.height();
    // Leaves a margin above and below, where scaling and lossy coding blur the edge. Height 240
    // samples rows 215 to 234 of the strip 210 to 239.
    const int y0 = h * 7 / 8 + h / 48;
    const int y1 = h - 1 - h / 48;
    int value = 0;
    for (int bit = 0; bit < kFrameCodeBits; ++bit) {
        const int x0 = bit * w / kFrameCodeBits;
        const int x1 = (bit + 1) * w / kFrameCodeBits;
        // Only the middle half of the cell is averaged, away from its neighbours and from the
        // extra pixel CounterFilter adds. At width 320, cell 0 spans 0 to 25 and columns 6 to 19
        // are read.
        const int cx0 = x0 + (x1 - x0) / 4;
        const int cx1 = x1 - (x1 - x0) / 4;
        long sum = 0;
        long count = 0;
        for (int y = y0; y <= y1; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
            for (int x = cx0; x < cx1; ++x) {
                sum += qGray(line[x]);
                ++count;
            }
        }
        if (count == 0)
            return -1;
        const long mean = sum / count;
        // A mean above 170 is a set bit and one below 85 a clear bit. Anything between makes the
        // whole picture unreadable, rather than returning a guessed number.
        if (mean > 170)
            value |= 1 << bit;
        else if (mean >= 85)
            return -1;
    }
    return value;
}

} // namespace zvtest
