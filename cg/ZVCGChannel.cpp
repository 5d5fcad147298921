/*
 * Supplies the picture of a live channel, or of a placeholder while no channel picture is
 * attached. The constructor prepares a scaled placeholder and a crop covering the whole canvas,
 * and GetImage then picks the source and applies the crop on each call. Settings sit under the
 * item lock, the shared channel picture under its own mutex, and GetImage takes them in that
 * order.
 */
#include "cg/ZVCGChannel.h"

#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZvCGChannelPicture.h"

#include <QCoreApplication>

#include <cmath>

// Without a settings store the canvas counts as 0x0, which leaves the scaled placeholder null and
// the crop empty.
ZVCGChannel::ZVCGChannel(int layerIndex, QObject* parent)
    : ZVCGSubItem(layerIndex, parent)
{
    m_type = 4;
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    const int canvasWidth = store ? store->GetWidth() : 0;
    const int canvasHeight = store ? store->GetHeight() : 0;
    m_resolution = QSize(canvasWidth, canvasHeight);

    QImage placeholder(PlaceholderPath());
    if (!placeholder.isNull() && !placeholder.hasAlphaChannel())
        placeholder = placeholder.convertToFormat(QImage::Format_ARGB32); // opaque: alpha 255 everywhere
    SetSize(QSizeF(placeholder.width(), placeholder.height()));

    QWriteLocker lock(&m_lock);
    m_image = placeholder;
    // Centres the placeholder, so it relies on the size set above: 400 pixels wide on a 1920
    // canvas starts at 760.
    m_pos = QPoint(int(std::trunc((float(canvasWidth) - m_width) * 0.5f)),
                   int(std::trunc((float(canvasHeight) - m_height) * 0.5f)));
    if (!m_image.isNull() && !m_resolution.isEmpty())
        m_scaledPlaceholder = m_image.scaled(m_resolution, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    m_crop = QRect(QPoint(0, 0), m_resolution);
}

// Gives back the count taken in AttachChannelPicture. The channel picture isn't owned and must
// outlive the layer.
ZVCGChannel::~ZVCGChannel()
{
    if (m_channelPicture) {
        QMutexLocker lock(&m_channelPicture->mutex);
        --m_channelPicture->users;
    }
}

QString ZVCGChannel::PlaceholderPath()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/images/channel.png");
}

QSize ZVCGChannel::GetResolution()
{
    QReadLocker lock(&m_lock);
    return m_resolution;
}

// Scales from the original m_image, not from the last scaled copy, so repeated changes don't add
// up in lost quality.
void ZVCGChannel::SetResolution(const QSize& resolution)
{
    QWriteLocker lock(&m_lock);
    m_resolution = resolution;
    m_scaledPlaceholder = (m_image.isNull() || resolution.isEmpty())
                              ? QImage()
                              : m_image.scaled(resolution, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

QRect ZVCGChannel::GetClipRect()
{
    QReadLocker lock(&m_lock);
    return m_crop;
}

void ZVCGChannel::SetClipRect(const QRect& crop)
{
    QWriteLocker lock(&m_lock);
    m_crop = crop;
}

// The user count is shared with other threads, so it changes only under the channel's mutex.
void ZVCGChannel::AttachChannelPicture(ZvCGChannelPicture* channel)
{
    m_channelPicture = channel;
    if (!channel)
        return;
    QMutexLocker lock(&channel->mutex);
    ++channel->users;
}

QJsonObject ZVCGChannel::ToAdvancedJson()
{
    QJsonObject json;
    json.insert(QStringLiteral("channel"), m_channel);
    json.insert(QStringLiteral("channelx"), m_crop.left());
    json.insert(QStringLiteral("channely"), m_crop.top());
    json.insert(QStringLiteral("channelw"), m_crop.width());
    json.insert(QStringLiteral("channelh"), m_crop.height());
    json.insert(QStringLiteral("channelresolutionw"), m_resolution.width());
    json.insert(QStringLiteral("channelresolutionh"), m_resolution.height());
    return json;
}

void ZVCGChannel::FromAdvancedJson(const QJsonObject& json)
{
    // Called under the item lock for writing.
    m_channel = json.value(QStringLiteral("channel")).toInt();
    const int x = json.value(QStringLiteral("channelx")).toInt();
    const int y = json.value(QStringLiteral("channely")).toInt();
    const int w = json.value(QStringLiteral("channelw")).toInt();
    const int h = json.value(QStringLiteral("channelh")).toInt();
    // Fields are set directly because SetClipRect and SetResolution take m_lock themselves. If the
    // crop keys are missing the crop is empty and GetImage returns a null picture.
    m_crop = QRect(x, y, w, h);
    m_resolution = QSize(json.value(QStringLiteral("channelresolutionw")).toInt(),
                         json.value(QStringLiteral("channelresolutionh")).toInt());
}

void ZVCGChannel::SetPlaying(bool playing)
{
    Q_UNUSED(playing);
}

// Nothing to prepare: GetImage fetches the current picture on each call.
void ZVCGChannel::UpdateImage()
{
}

QImage ZVCGChannel::GetImage()
{
    QReadLocker lock(&m_lock);
    // QImage::copy of a null rectangle copies everything; an empty crop shows
    // nothing.
    if (m_crop.isEmpty())
        return QImage();
    if (!m_channelPicture)
        return m_scaledPlaceholder.copy(m_crop);
    QMutexLocker channelLock(&m_channelPicture->mutex);
    const QImage& live = m_channelPicture->picture;
    if (live.isNull())
        return QImage();
    // With an assumed 1920x1080 and a real 1280x720 picture, the full crop returns the 1280x720
    // picture; copying by the rectangle would pad it to 1920x1080.
    if (m_crop.topLeft() == QPoint(0, 0) && m_crop.size() == m_resolution)
        return live.copy();
    return live.copy(m_crop);
}
