/*
 * Decodes media into pictures or raw sound by running ffmpeg and taking its standard output.
 * Pictures come as PPM images one after another, which are split by reading each header and
 * stepping over the pixels it announces; sound is returned as it comes. A single picture is got by
 * decoding all those before it as well.
 */
#include "tests/support/MediaDecoder.h"

#include "tests/support/ToolProcess.h"

#include <cctype>
#include <stdexcept>

namespace zvtest {

namespace {

QStringList Head()
{
    return {QStringLiteral("-hide_banner"), QStringLiteral("-nostdin"), QStringLiteral("-v"), QStringLiteral("error")};
}

// "P6 <width> <height> 255" followed by one whitespace byte.
bool ParsePpmHeader(const QByteArray& data, int pos, int* width, int* height, int* headerBytes)
{
    int p = pos;
    auto token = [&]() -> QByteArray {
        // A token is the text between whitespace, and p is left on the byte that ended it; the
        // check after "255" relies on that.
        while (p < data.size() && std::isspace(static_cast<unsigned char>(data[p])))
            ++p;
        const int start = p;
        while (p < data.size() && !std::isspace(static_cast<unsigned char>(data[p])))
            ++p;
        return data.mid(start, p - start);
    };
    if (token() != "P6")
        return false;
    bool okW = false;
    bool okH = false;
    *width = token().toInt(&okW);
    *height = token().toInt(&okH);
    // The order matters: "255" is read only once both sizes are good, and p is compared after that
    // read has moved it. Exactly one byte is then skipped, because the first pixel may itself look
    // like whitespace. For "P6\n320 240\n255\n" p stops at 14 and the header is 15 bytes long.
    if (!okW || !okH || *width <= 0 || *height <= 0 || token() != "255" || p >= data.size())
        return false;
    *headerBytes = p + 1 - pos;
    return true;
}

} // namespace

QVector<QImage> MediaDecoder::VideoFrames(const QString& input, int maxFrames, QSize size,
                                          const QStringList& inputArgs, int timeoutMs)
{
    // No pictures wanted means an empty list, without running ffmpeg.
    if (maxFrames <= 0)
        return {};
    QStringList args = Head();
    // inputArgs stands before -i and so acts on the input, as a seek would. Only the first video
    // stream is decoded, and passthrough keeps ffmpeg from repeating or dropping pictures to even
    // out the rate, so the list holds the pictures as decoded.
    args << inputArgs << QStringLiteral("-i") << input << QStringLiteral("-map") << QStringLiteral("0:v:0")
         << QStringLiteral("-fps_mode") << QStringLiteral("passthrough") << QStringLiteral("-frames:v")
         << QString::number(maxFrames);
    // An invalid size leaves the pictures as large as they are in the stream.
    if (size.isValid())
        args << QStringLiteral("-vf") << QStringLiteral("scale=%1:%2:flags=bilinear").arg(size.width()).arg(size.height());
    // A stream of binary PPM pictures: each carries its own size, so no
    // probing is needed and a size change mid-stream is kept.
    args << QStringLiteral("-pix_fmt") << QStringLiteral("rgb24") << QStringLiteral("-c:v") << QStringLiteral("ppm")
         << QStringLiteral("-f") << QStringLiteral("image2pipe") << QStringLiteral("-");
    const QByteArray raw = ToolProcess::RunChecked(QStringLiteral("ffmpeg"), args, timeoutMs).out;
    QVector<QImage> frames;
    int pos = 0;
    while (pos < raw.size()) {
        int width = 0;
        int height = 0;
        int header = 0;
        if (!ParsePpmHeader(raw, pos, &width, &height, &header))
            throw std::runtime_error(("unreadable picture data from ffmpeg for " + input).toStdString());
        // Three bytes a pixel: 320x240 makes 230400 bytes, so with a 15-byte header the next
        // picture starts 230415 bytes further on.
        const int bytes = width * height * 3;
        if (pos + header + bytes > raw.size())
            throw std::runtime_error(("truncated picture data from ffmpeg for " + input).toStdString());
        // This image only points into raw, so the conversion has to copy it before raw goes away.
        // The line length is given because QImage otherwise expects lines padded to 4 bytes: at
        // width 321 a line here has 963 bytes, not 964.
        const QImage rgb(reinterpret_cast<const uchar*>(raw.constData() + pos + header), width, height, width * 3,
                         QImage::Format_RGB888);
        frames << rgb.convertToFormat(QImage::Format_RGB32);  // deep copy
        pos += header + bytes;
    }
    return frames;
}

QImage MediaDecoder::VideoFrame(const QString& input, int index, QSize size, int timeoutMs)
{
    // The index counts from 0, so picture 2 needs three decoded; the cost grows with the index.
    const QVector<QImage> frames = VideoFrames(input, index + 1, size, QStringList(), timeoutMs);
    if (frames.size() <= index)
        throw std::runtime_error(("only " + QString::number(frames.size()) + " pictures in " + input + ", wanted #"
                                  + QString::number(index))
                                     .toStdString());
    return frames[index];
}

QByteArray MediaDecoder::AudioPcm(const QString& input, int sampleRate, int channels, double maxSeconds,
                                  const QStringList& inputArgs, int timeoutMs)
{
    QStringList args = Head();
    args << inputArgs << QStringLiteral("-i") << input << QStringLiteral("-map") << QStringLiteral("0:a:0");
    // Zero or less sets no limit and the whole track is decoded. Placed after -i, -t limits the
    // length of the output.
    if (maxSeconds > 0)
        args << QStringLiteral("-t") << QString::number(maxSeconds, 'g', 10);
    // The result has no header: signed 16-bit little-endian samples with the channels interleaved.
    // One second at 48000 Hz in stereo is 48000 * 2 * 2 = 192000 bytes.
    args << QStringLiteral("-ar") << QString::number(sampleRate) << QStringLiteral("-ac") << QString::number(channels)
         << QStringLiteral("-f") << QStringLiteral("s16le") << QStringLiteral("-");
    return ToolProcess::RunChecked(QStringLiteral("ffmpeg"), args, timeoutMs).out;
}

} // namespace zvtest
