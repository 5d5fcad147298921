#include "tools/screenshots/KeyingShots.h"

#include "config/ZvMainConfiguration.h"
#include "framework/CFrameHolder.h"
#include "framework/ZvFilter.h"
#include "framework/ZvTotalFilterMap.h"
#include "ui/cg/ZVAdvancedConfig.h"
#include "ui/cg/ZVAdvancedSetDlg.h"
#include "workspace/ZVMatting.h"

#include <QCoreApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QTest>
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

// Lets the preview players draw what they were given.
void RunFor(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents();
        QThread::msleep(10);
    }
}

// The panel with its hosts, channel 1 keyed over channel 2.
std::unique_ptr<ZVMatting> PanelWithHosts()
{
    if (!main_configuration())
        new ZvMainConfiguration;
    main_configuration()->m_iKeyingIndex.store(1);
    main_configuration()->m_iBackgroundIndex.store(2);
    auto panel = std::make_unique<ZVMatting>(nullptr);
    panel->CreateChannels();
    return panel;
}

// A presenter standing in front of `screen`.
void Presenter(QPainter& p, const QColor& screen)
{
    p.fillRect(0, 0, 640, 360, screen);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(230, 190, 160));
    p.drawEllipse(QPointF(320, 110), 45, 55);
    p.setBrush(QColor(180, 40, 40));
    p.drawRoundedRect(QRectF(240, 170, 160, 190), 40, 40);
}

} // namespace

std::unique_ptr<QWidget> KeyingPanelShot()
{
    auto panel = PanelWithHosts();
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
    Deliver(QStringLiteral("mattingorg-8"), Picture(1, [](QPainter& p) { Presenter(p, QColor(0, 255, 0)); }));
    RunFor(500);
    return panel;
}

std::unique_ptr<QWidget> KeyingPanelBlueShot()
{
    auto panel = PanelWithHosts();
    // The background channel: a warm studio wall with a desk; the keyed channel: the presenter on
    // a blue screen.
    Deliver(QStringLiteral("fusion-9"), Picture(2, [](QPainter& p) {
        QLinearGradient wall(0, 0, 0, 360);
        wall.setColorAt(0, QColor(150, 80, 40));
        wall.setColorAt(1, QColor(60, 30, 20));
        p.fillRect(0, 0, 640, 360, wall);
        p.setPen(QPen(QColor(230, 170, 90), 3));
        for (int y = 50; y < 260; y += 50)
            p.drawLine(0, y, 640, y);
        p.fillRect(0, 300, 640, 60, QColor(90, 60, 40));
    }));
    Deliver(QStringLiteral("mattingorg-8"), Picture(1, [](QPainter& p) { Presenter(p, QColor(0, 20, 240)); }));
    RunFor(300);
    return panel;
}

QPixmap PhotographKeyingBlue(QWidget* window)
{
    auto* panel = static_cast<ZVMatting*>(window);
    QWidget* preview = panel->MattingPreview();
    const QPoint spot(40, 40); // the blue screen beside the presenter
    const QPoint global = preview->mapToGlobal(spot);
    QScreen* screen = window->screen();
    // Wait until the source preview shows the blue screen there, as the operator sees it.
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 3000 &&
           qBlue(screen->grabWindow(0, global.x(), global.y(), 1, 1).toImage().pixel(0, 0)) < 200)
        RunFor(50);
    // The eyedropper on, then a click on the blue screen in the source preview.
    panel->findChild<QPushButton*>(QStringLiteral("m_pInhalerColorButton"))->click();
    QCursor::setPos(global);
    QTest::mouseClick(preview, Qt::LeftButton, Qt::NoModifier, spot);
    QCursor::setPos(window->mapToGlobal(QPoint(window->width() / 2, window->height() - 2)));
    RunFor(600); // the keyed picture reaches the composite preview
    window->repaint();
    return screen->grabWindow(window->winId());
}

std::unique_ptr<QWidget> KeyingParameterPageShot()
{
    return std::make_unique<ZVAdvancedConfig>(nullptr);
}

std::unique_ptr<QWidget> KeyingAdvancedFormShot()
{
    return std::make_unique<ZVAdvancedSetDlg>(nullptr);
}
