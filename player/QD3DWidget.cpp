/*
 * Turns video frames into a letterboxed picture in memory and paints that picture on the widget.
 * Render clears the surface, has Scale convert the frame through libswscale into an intermediate
 * image and copy it to the centre, may run Deinterlace, then posts a repaint that ends in
 * paintEvent. Drawing and painting can run on different threads and share the surface under one
 * mutex. A size change in resizeEvent replaces the surface and drops the scaler, which the next
 * frame rebuilds.
 */
#include "player/QD3DWidget.h"

#include "core/ZvLogging.h"
#include "core/ZvRepeatedLog.h"
#include "framework/ZvPixelFormat.h"

#include <QMetaObject>
#include <mutex>
#include <QPainter>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

#include <cstring>


QD3DWidget::QD3DWidget(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    const QSize size = parent ? parent->size() : QSize(1, 1);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        InitSurface(size.width(), size.height());
    }
    // Set after the lock is released: resizeEvent takes the same non-recursive mutex.
    setFixedSize(size);
}

QD3DWidget::~QD3DWidget()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    FreeScaler();
}

void QD3DWidget::InitSurface(int width, int height)
{
    // A QImage with a zero side would be null, so a parent of 0x0 gives a 1x1 surface.
    m_iWidth = width > 0 ? width : 1;
    m_iHeight = height > 0 ? height : 1;
    m_surface = QImage(m_iWidth, m_iHeight, QImage::Format_RGB32);
    m_surface.fill(Qt::black);
    m_bNeedsPicture = true;
    FreeScaler();
}

void QD3DWidget::FreeScaler()
{
    // Besides new surfaces, failed conversions come here too, so the next frame starts with a
    // fresh context.
    if (m_pSws) {
        sws_freeContext(m_pSws);
        m_pSws = nullptr;
    }
    m_fitted = QImage();
    m_iKeyDrawWidth = m_iKeyDrawHeight = m_iKeySrcWidth = m_iKeySrcHeight = 0;
    m_iKeyPixelFormat = -1;
}

QImage QD3DWidget::Surface() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A deep copy made under the lock shares no pixels with later drawing.
    return m_surface.copy();
}

void QD3DWidget::Render(const ZvFrameHolder& frame)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (frame) {
            // Clearing first removes the previous picture from the bars, and leaves black if Scale
            // fails.
            m_surface.fill(Qt::black);
            if (Scale(*frame) && frame->m_bDeinterlace)
                Deinterlace();
            m_bNeedsPicture = false;
            ++m_ullDrawn;
        }
    }
    // QWidget::update belongs on the GUI thread, so the call is queued to it.
    QMetaObject::invokeMethod(this, "update", Qt::QueuedConnection);
}

bool QD3DWidget::Scale(const CFrameHolder& frame)
{
    const AVPixelFormat format = ZvToAvPixelFormat(frame.m_iPixelFormat);
    // The data is a tightly packed picture; a frame shorter than that is not read at all.
    if (!ZvHoldsWholePicture(frame, format))
        return false;

    // The smaller ratio makes both sides fit: a 1920x1080 frame on a 960x600 surface gives
    // min(0.5, 0.556) = 0.5, so 960x540.
    const double ratio = std::min(double(m_iWidth) / frame.m_iWidth, double(m_iHeight) / frame.m_iHeight);
    const int fittedWidth = int(frame.m_iWidth * ratio);
    const int fittedHeight = int(frame.m_iHeight * ratio);
    // Truncation can reach zero for extreme shapes: a 1000x1 frame on 100x100 has ratio 0.1 and
    // height 0.
    if (fittedWidth <= 0 || fittedHeight <= 0)
        return false;

    const bool sameKey = m_pSws && m_iKeyDrawWidth == m_iWidth && m_iKeyDrawHeight == m_iHeight &&
                         m_iKeySrcWidth == frame.m_iWidth && m_iKeySrcHeight == frame.m_iHeight &&
                         m_iKeyPixelFormat == frame.m_iPixelFormat;
    if (!sameKey) {
        FreeScaler();
        m_pSws = sws_getCachedContext(nullptr, frame.m_iWidth, frame.m_iHeight, format, fittedWidth,
                                      fittedHeight, AV_PIX_FMT_BGRA, SWS_POINT, nullptr, nullptr, nullptr);
        if (!m_pSws) {
            ZVLOG_WARNING_REPEATED("sws_getCachedContext error ");
            return false;
        }
        m_fitted = QImage(fittedWidth, fittedHeight, QImage::Format_RGB32);
        m_iKeyDrawWidth = m_iWidth;
        m_iKeyDrawHeight = m_iHeight;
        m_iKeySrcWidth = frame.m_iWidth;
        m_iKeySrcHeight = frame.m_iHeight;
        m_iKeyPixelFormat = frame.m_iPixelFormat;
    }

    uint8_t* srcData[4] = {};
    int srcLinesize[4] = {};
    // Only computes plane pointers into the frame's own data, with alignment 1 for rows without
    // padding; nothing is copied.
    if (av_image_fill_arrays(srcData, srcLinesize, frame.m_pData, format, frame.m_iWidth, frame.m_iHeight, 1) < 0) {
        FreeScaler();
        return false;
    }
    uint8_t* dstData[4] = {m_fitted.bits(), nullptr, nullptr, nullptr};
    int dstLinesize[4] = {int(m_fitted.bytesPerLine()), 0, 0, 0};
    if (sws_scale(m_pSws, srcData, srcLinesize, 0, frame.m_iHeight, dstData, dstLinesize) <= 0) {
        FreeScaler();
        return false;
    }

    // Copy row by row into the centred area. The surface is opaque: alpha is forced to 0xff,
    // as a colour-only texture would be shown.
    const int top = (m_iHeight - m_fitted.height()) / 2;
    // With the 960x540 picture on 960x600, top is 30 and left is 0.
    const int left = (m_iWidth - m_fitted.width()) / 2;
    for (int y = 0; y < m_fitted.height(); ++y) {
        const uint32_t* src = reinterpret_cast<const uint32_t*>(m_fitted.constScanLine(y));
        uint32_t* dst = reinterpret_cast<uint32_t*>(m_surface.scanLine(top + y)) + left;
        for (int x = 0; x < m_fitted.width(); ++x)
            dst[x] = src[x] | 0xff000000u;
    }
    return true;
}

void QD3DWidget::Deinterlace()
{
    // Every odd row that has a row below becomes the byte-wise average (rounded down) of its
    // neighbours, across the whole drawing area.
    const int rowBytes = m_iWidth * 4;
    // Only odd rows are written and only even rows read, so working in place is sound. With 4
    // rows, row 1 changes and row 3, having none below, stays. Bytes 10 and 13 give 11; alpha
    // stays 255.
    for (int y = 1; y + 1 < m_iHeight; y += 2) {
        const uint8_t* above = m_surface.constScanLine(y - 1);
        const uint8_t* below = m_surface.constScanLine(y + 1);
        uint8_t* row = m_surface.scanLine(y);
        for (int i = 0; i < rowBytes; ++i)
            row[i] = uint8_t((unsigned(above[i]) + unsigned(below[i])) / 2);
    }
}

void QD3DWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    std::lock_guard<std::mutex> lock(m_mutex);
    painter.drawImage(0, 0, m_surface);
}

void QD3DWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    std::lock_guard<std::mutex> lock(m_mutex);
    // An unchanged size keeps the current picture; otherwise the surface is black until the next
    // Render.
    if (width() != m_iWidth || height() != m_iHeight)
        InitSurface(width(), height());
}
