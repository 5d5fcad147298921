/*
 * Plays a series of pictures as one layer, taking frames from image files or from the bytes saved
 * in JSON. Both ways lead through LoadFramesLocked, which appends decoded frames to m_frames,
 * while m_sources keeps the original bytes for saving. A timer then drives onTimer, which picks
 * the frame shown as m_image and emits a signal. The frame rate comes from the global store, an
 * animated file, the JSON or a caller, and each change re-arms the timer through ArmTimer.
 */
#include "cg/ZVCGImageSerise.h"

#include "cg/ZVCGGlobalSetting.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QJsonArray>
#include <QThread>
#include <QTimer>

#include <cmath>

namespace {

// Period in whole milliseconds, or -1 for no ticking: 25 frames per second give 40, 30 give 33,
// and 2000 give 0, which is below 1 and so becomes -1. The negated range test also catches NaN.
int IntervalFor(double framesPerSecond)
{
    if (framesPerSecond == 0.0)
        return -1;
    const double interval = std::trunc(1000.0 / framesPerSecond);
    // A negative, tiny or huge rate gives no sensible period: the timer stops.
    if (!(interval >= 1.0 && interval <= 86400000.0))
        return -1;
    return int(interval);
}

// 32-bit ARGB with an alpha channel, as every layer picture.
QImage ToLayerFormat(QImage frame)
{
    if (!frame.hasAlphaChannel())
        frame = frame.convertToFormat(QImage::Format_ARGB32); // opaque alpha
    // Premultiplied frames pass unchanged; other formats with alpha, such as an indexed picture
    // with a transparent colour, are converted.
    if (frame.format() != QImage::Format_ARGB32 && frame.format() != QImage::Format_ARGB32_Premultiplied)
        frame = frame.convertToFormat(QImage::Format_ARGB32);
    return frame;
}

} // namespace

ZVCGImageSerise::ZVCGImageSerise(int layerIndex, QObject* parent)
    : ZVCGSubItem(layerIndex, parent)
{
    m_type = 1;
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    m_frameRate = store ? store->GetFrameRate() : 0;
    m_interval = IntervalFor(m_frameRate);
    m_loadTime = QDateTime::currentDateTime();
    // Has no parent, so it does not follow the layer to another thread and is not deleted as its
    // child; the destructor and ArmTimer deal with both.
    m_timer = new QTimer();
    connect(m_timer, &QTimer::timeout, this, &ZVCGImageSerise::onTimer);
    if (m_interval > 0)
        m_timer->start(m_interval);
}

ZVCGImageSerise::~ZVCGImageSerise()
{
    // Disconnected first, so no further tick reaches the layer. A QTimer can be stopped only on
    // its own thread, and deleteLater leaves the deletion to that thread's event loop.
    m_timer->disconnect(this);
    if (m_timer->thread() == QThread::currentThread())
        m_timer->stop();
    m_timer->deleteLater();
    QWriteLocker lock(&m_lock);
    m_frames.clear();
    m_sources.clear();
}

bool ZVCGImageSerise::LoadFramesLocked(QIODevice* device, const QByteArray& format)
{
    QImageReader reader(device, format);
    // The reader goes by the given format name, which comes from the file suffix, and not by the
    // content.
    reader.setDecideFormatFromContent(false);
    const int count = reader.imageCount();
    if (count < 0)
        return false;
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    const int canvasWidth = store ? store->GetWidth() : 0;
    const int canvasHeight = store ? store->GetHeight() : 0;

    qint64 delaySum = 0;
    int taken = 0;
    QImage frame = reader.read();
    while (!frame.isNull() && taken < count) {
        const int delay = reader.nextImageDelay();
        frame = ToLayerFormat(frame);
        m_width = float(frame.width());
        m_height = float(frame.height());
        // Centres the frame on the canvas: 400 x 300 on 1920 x 1080 gives (760, 390). This is
        // redone for each frame, so the last one read sets size and position.
        m_pos = QPoint(int(std::trunc((float(canvasWidth) - m_width) * 0.5f)),
                       int(std::trunc((float(canvasHeight) - m_height) * 0.5f)));
        m_frames.append(frame);
        // The sum gives the mean rate used below: 10 frames of 40 ms add up to 400 ms, and 1000 /
        // 400 * 10 is 25 frames per second.
        delaySum += delay;
        ++taken;
        frame = reader.read();
    }
    // A sum of 0 (no delays stored) would give an endless rate and a busy
    // timer: such a file keeps the rate the layer had.
    if (reader.supportsAnimation() && delaySum > 0)
        ApplyFrameRateLocked(1000.0 / double(delaySum) * count);
    return true;
}

void ZVCGImageSerise::SetImageFiles(const QStringList& paths)
{
    // The same list is not read again, even if the files have changed on disk.
    if (paths == m_files)
        return;
    m_files = paths;
    QWriteLocker lock(&m_lock);
    m_frames.clear();
    m_sources.clear();
    m_loadTime = QDateTime::currentDateTime();
    m_totalBytes = 0;
    int key = 0;
    for (const QString& path : paths) {
        const QString format = QFileInfo(path).suffix().toUpper();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        if (!LoadFramesLocked(&file, format.toLatin1()))
            continue;
        // Decoding has moved the file position, so it is reset to get the whole file. Skipped
        // files use up no key, which keeps the keys running 0, 1, 2 without gaps.
        file.seek(0);
        const QByteArray bytes = file.readAll();
        m_totalBytes += bytes.size();
        m_sources.insert(key++, Source{path, bytes, format});
    }
    if (!m_frames.isEmpty())
        m_image = m_frames.first();
}

QJsonObject ZVCGImageSerise::ToAdvancedJson()
{
    QJsonObject json;
    json.insert(QStringLiteral("framerate"), m_frameRate);
    QJsonArray images;
    for (auto it = m_sources.cbegin(); it != m_sources.cend(); ++it) {
        QJsonObject image;
        image.insert(QStringLiteral("imageindex"), it.key());
        image.insert(QStringLiteral("imagepath"), it->path);
        image.insert(QStringLiteral("imageformat"), it->format);
        // With the size: the QByteArray overload stops at the first zero byte.
        image.insert(QStringLiteral("imagedata"), QString::fromLatin1(it->data.constData(), it->data.size()));
        images.append(image);
    }
    json.insert(QStringLiteral("ImageArray"), images);
    return json;
}

void ZVCGImageSerise::FromAdvancedJson(const QJsonObject& json)
{
    const QJsonArray images = json.value(QStringLiteral("ImageArray")).toArray();
    for (const QJsonValue& value : images) {
        const QJsonObject image = value.toObject();
        Source source;
        source.path = image.value(QStringLiteral("imagepath")).toString();
        source.format = image.value(QStringLiteral("imageformat")).toString();
        source.data = image.value(QStringLiteral("imagedata")).toString().toLatin1();
        // The map sorts by imageindex, so the loop below decodes in that order, however the array
        // was arranged.
        m_sources.insert(image.value(QStringLiteral("imageindex")).toInt(), source);
    }
    for (const Source& source : m_sources) {
        QBuffer buffer;
        buffer.setData(source.data);
        buffer.open(QIODevice::ReadOnly);
        LoadFramesLocked(&buffer, source.format.toLatin1());
    }
    // Applied after decoding, so the saved rate replaces one derived from the delays of an
    // animated file.
    ApplyFrameRateLocked(json.value(QStringLiteral("framerate")).toDouble());
    if (m_image.isNull() && !m_frames.isEmpty())
        m_image = m_frames.first();
}

void ZVCGImageSerise::SetPlaying(bool playing)
{
    QWriteLocker lock(&m_lock);
    m_playing = playing;
}

QImage ZVCGImageSerise::GetImage()
{
    QReadLocker lock(&m_lock);
    // A deep copy, so the caller's picture shares no pixels with the stored frames.
    return m_image.copy();
}

void ZVCGImageSerise::UpdateImage()
{
    // The picture is the shown frame.
}

void ZVCGImageSerise::SetFrameRate(double framesPerSecond)
{
    QWriteLocker lock(&m_lock);
    ApplyFrameRateLocked(framesPerSecond);
}

void ZVCGImageSerise::ApplyFrameRateLocked(double framesPerSecond)
{
    // An unchanged rate leaves the running timer alone; starting it again would delay the next
    // tick.
    if (framesPerSecond == m_frameRate)
        return;
    m_frameRate = framesPerSecond;
    m_interval = IntervalFor(framesPerSecond);
    ArmTimer(m_interval);
}

void ZVCGImageSerise::ArmTimer(int interval)
{
    QTimer* timer = m_timer;
    // Captures the timer and the interval but not the layer, as the call may run after the layer
    // is gone. The timer is also the receiver, so a queued call is dropped once the timer is
    // deleted.
    auto arm = [timer, interval] {
        if (interval > 0)
            timer->start(interval);
        else
            timer->stop();
    };
    if (timer->thread() == QThread::currentThread())
        arm();
    else
        QMetaObject::invokeMethod(timer, arm, Qt::QueuedConnection);
}

double ZVCGImageSerise::GetFrameRate()
{
    QReadLocker lock(&m_lock);
    return m_frameRate;
}

int ZVCGImageSerise::GetInterval()
{
    QReadLocker lock(&m_lock);
    return m_interval;
}

// While playing this is the index of the next frame, since onTimer advances after choosing; -1
// means stopped at the last tick.
int ZVCGImageSerise::GetCurrentIndex()
{
    QReadLocker lock(&m_lock);
    return m_frameIndex;
}

int ZVCGImageSerise::GetFrameCount()
{
    QReadLocker lock(&m_lock);
    return m_frames.size();
}

QMap<int, ZVCGImageSerise::Source> ZVCGImageSerise::GetSources()
{
    QReadLocker lock(&m_lock);
    return m_sources;
}

void ZVCGImageSerise::onTimer()
{
    {
        QWriteLocker lock(&m_lock);
        if (m_playing) {
            // With three frames and a start at -1, the ticks show 0, 1, 2 and then 0 again,
            // because the index 3 is past the end. The same test catches an index left over from a
            // longer series.
            if (m_frameIndex == -1 || m_frameIndex >= m_frames.size())
                m_frameIndex = 0;
            if (!m_frames.isEmpty())
                m_image = m_frames.at(m_frameIndex);
            ++m_frameIndex;
        } else {
            if (!m_frames.isEmpty())
                m_image = m_frames.first();
            // Makes the next playback start at the first frame.
            m_frameIndex = -1;
        }
    }
    // Emitted after the lock is released, so a directly connected slot can call GetImage, which
    // takes the lock itself.
    emit signalOnTimer();
}
