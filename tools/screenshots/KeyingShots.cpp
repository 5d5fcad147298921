#include "tools/screenshots/KeyingShots.h"

#include "config/ZvMainConfiguration.h"
#include "framework/CFrameHolder.h"
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "ui/cg/ZVAdvancedConfig.h"
#include "ui/cg/ZVAdvancedSetDlg.h"
#include "workspace/ZVMatting.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QThread>

#include <cstring>

namespace {

// A 640 x 360 picture of `channel`, drawn by `paint`, as a channel's input delivers it.
ZvFrameHolder Picture(int64_t channel, const std::function<void(QPainter&)>& paint)
{
    QImage image(640, 360, QImage::Format_ARGB32);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter);
    painter.end();
    ZvFrameHolder f = CreateFrameHolder();
    f->m_iMediaType = ZV_MEDIA_VIDEO;
    f->m_iWidth = image.width();
    f->m_iHeight = image.height();
    f->m_iPictureKind = ZV_PICTURE_RGB32;
    f->m_iPixelFormat = ZV_PIXFMT_BGRA;
    f->m_llChannel = channel;
    f->AllocData(int32_t(image.sizeInBytes()));
    std::memcpy(f->m_pData, image.constBits(), size_t(image.sizeInBytes()));
    return f;
}

void Deliver(const QString& name, ZvFrameHolder frame)
{
    if (ZvFilter* f = ZvTotalFilterMap::GetInstance()->GetFilter(name))
        f->InputData(frame);
}

} // namespace

std::unique_ptr<QWidget> KeyingPanelShot()
{
    if (!main_configuration())
        new ZvMainConfiguration;
    main_configuration()->m_iKeyingIndex.store(1);
    main_configuration()->m_iBackgroundIndex.store(2);
    auto panel = std::make_unique<ZVMatting>(nullptr);
    panel->CreateChannels();
    // The background channel: a studio wall; the keyed channel: a presenter on pure green.
    Deliver(QStringLiteral("fusion-9"), Picture(2, [](QPainter& p) {
        QLinearGradient wall(0, 0, 0, 360);
        wall.setColorAt(0, QColor(30, 60, 120));
        wall.setColorAt(1, QColor(10, 20, 50));
        p.fillRect(0, 0, 640, 360, wall);
        p.setPen(QPen(QColor(80, 140, 220), 3));
        for (int x = 40; x < 640; x += 80)
            p.drawLine(x, 60, x, 300);
    }));
    Deliver(QStringLiteral("mattingorg-8"), Picture(1, [](QPainter& p) {
        p.fillRect(0, 0, 640, 360, QColor(0, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(230, 190, 160));
        p.drawEllipse(QPointF(320, 110), 45, 55);
        p.setBrush(QColor(180, 40, 40));
        p.drawRoundedRect(QRectF(240, 170, 160, 190), 40, 40);
    }));
    // Give the preview players a moment to draw both pictures.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 500) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
    return panel;
}

std::unique_ptr<QWidget> KeyingParameterPageShot()
{
    return std::make_unique<ZVAdvancedConfig>(nullptr);
}

std::unique_ptr<QWidget> KeyingAdvancedFormShot()
{
    return std::make_unique<ZVAdvancedSetDlg>(nullptr);
}
