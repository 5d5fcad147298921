/*
 * Shows one CG layer as a child window and carries mouse changes back to the layer. Drawing goes
 * through UpdateImage, which under m_mutex asks UpdateGeometry whether anything changed and only
 * then renders the layer, transforms its picture and hands it to ShowPicture. Position flows the
 * other way: moveEvent writes the window's place into the layer and reports it through
 * CGEventManager. The mutex also covers the picture and position that CopyImage and PicturePos
 * return.
 */
#include "ui/cg/ZVCGItemWindow.h"

#include "cg/CGEventManager.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGSubItem.h"

#include <QAction>
#include <QMenu>
#include <QMouseEvent>
#include <QMoveEvent>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPointer>
#include <QThread>
#include <QTransform>

#include <opencv2/core.hpp>

#include <algorithm>

namespace {

// Text, countdown and clock layers take their size from their text.
bool SizedByText(int kind)
{
    return kind == 2 || kind == 5 || kind == 6;
}

// Kinds the mouse can resize: picture, image sequence, channel, GIF, ticker.
bool ResizableByMouse(int kind)
{
    return kind == 1 || kind == 3 || kind == 4 || kind == 7 || kind == 8;
}

} // namespace

ZVCGItemWindow::ZVCGItemWindow(QWidget* parent, ZVCGSubItem* layer)
    : QLabel(parent, Qt::SubWindow)
    , m_layer(layer)
{
    setAttribute(Qt::WA_TranslucentBackground);
    setMinimumSize(30, 10);
    setStyleSheet(QStringLiteral(
        "QMenu{color:rgb(183,183,183);background-color:rgb(83,83,83);padding:1px;"
        "border-style:outset;border:1px solid rgb(55,55,55);}"
        "QMenu::item{background-color:transparent;}"
        "QMenu::item:selected{background-color:#ff5500;color:rgb(255,255,255);}"));
    if (m_layer)
        m_layer->SetSelected(true);
    m_menu = new QMenu(this);
    setAttribute(Qt::WA_MouseTracking);

    if (m_layer)
        resize(m_layer->GetSize().toSize());
    // During this constructor the call uses this class's own UpdateGeometry, even when the object
    // is of a derived class.
    UpdateImage();
    setCursor(Qt::ArrowCursor);

    if (m_layer) {
        const QPoint pos = m_layer->GetPos();
        {
            // The lock ends before move(), because moveEvent takes the same mutex.
            QMutexLocker lock(&m_mutex);
            m_picturePos = pos;
        }
        move(pos);
        setVisible(m_layer->IsShown());
    }
    m_chosen = false;
}

ZVCGItemWindow::~ZVCGItemWindow() = default;

QPoint ZVCGItemWindow::PicturePos() const
{
    QMutexLocker lock(&m_mutex);
    return m_picturePos;
}

// Scales, fades and then rotates, in that order, since the fade works on the unrotated layer
// rectangle. A null source or a size that rounds to nothing gives a null image.
QImage ZVCGItemWindow::Transform(const QImage& source, const QSizeF& layerSize, double transparency, double angle)
{
    const QSize size = layerSize.toSize();
    if (source.isNull() || size.isEmpty())
        return QImage();
    QImage picture = source.scaled(size, Qt::IgnoreAspectRatio, Qt::FastTransformation);
    // The matrix below reads four bytes per pixel, which this format guarantees.
    if (picture.format() != QImage::Format_ARGB32)
        picture = picture.convertToFormat(QImage::Format_ARGB32);

    if (transparency != 0.0) {
        // All four channels of every pixel within the layer's whole-pixel size,
        // rounded to the nearest value and kept within 0..255.
        const int rows = std::min(picture.height(), int(layerSize.height()));
        const int columns = std::min(picture.width(), int(layerSize.width()));
        if (rows > 0 && columns > 0) {
            // The matrix wraps the picture's own memory without a copy. The non-const bits()
            // detaches first, so an image still shared with the source is not altered.
            cv::Mat pixels(picture.height(), picture.width(), CV_8UC4, picture.bits(),
                           size_t(picture.bytesPerLine()));
            cv::Mat covered = pixels(cv::Rect(0, 0, columns, rows));
            // Type -1 keeps the depth, so the result is written in place. Transparency 25 gives
            // the factor 0.75 and turns 200 into 150; 100 clears the pixels.
            covered.convertTo(covered, -1, 1.0 - transparency / 100.0);
        }
    }
    // QTransform turns clockwise on screen, so 360 minus the angle makes it counterclockwise: 90
    // becomes 270. The picture grows to its new bounds, and 100x50 turned by 90 comes out as
    // 50x100.
    if (angle != 0.0)
        picture = picture.transformed(QTransform().rotate(360.0 - angle), Qt::SmoothTransformation);
    return picture;
}

// The caller must hold m_mutex and have checked m_layer. The layer renders first, so that GetImage
// returns the fresh picture.
void ZVCGItemWindow::RenderLocked()
{
    m_layer->UpdateImage();
    m_picture = Transform(m_layer->GetImage(), m_layer->GetSize(), m_layer->GetTransparency(), m_layer->GetAngle());
    ShowPicture(m_picture);
}

// Returns true only if a new picture was made. paintEvent calls this and setPixmap asks for
// another paint; the unchanged geometry then returns false here, which ends the cycle.
bool ZVCGItemWindow::UpdateImage()
{
    QMutexLocker lock(&m_mutex);
    if (!m_layer || !UpdateGeometry())
        return false;
    RenderLocked();
    return true;
}

void ZVCGItemWindow::ShowPicture(const QImage& picture)
{
    // Widgets and pixmaps belong to the GUI thread. The queued call holds its own QImage, so a
    // later render does not change what it shows.
    if (QThread::currentThread() != thread()) {
        // Posted to this window: deleting the window drops the pending call.
        QMetaObject::invokeMethod(this, [this, picture] { ShowPicture(picture); }, Qt::QueuedConnection);
        return;
    }
    setPixmap(QPixmap::fromImage(picture));
    // The window does not shrink below its minimum: a 20x50 picture gets a 30x50 window.
    resize(picture.size().expandedTo(minimumSize()));
}

QImage ZVCGItemWindow::CopyImage()
{
    // Finished before the lock below, because UpdateImage takes the mutex itself.
    UpdateImage();
    QMutexLocker lock(&m_mutex);
    return m_picture;
}

// Needs a non-null layer. A difference is stored as it is found, so it is reported once, and there
// is no early return, so one call refreshes all three values. Sizes are compared after rounding:
// 100.2 to 100.4 is no change.
bool ZVCGItemWindow::UpdateGeometry()
{
    const QSize size = m_layer->GetSize().toSize();
    const double transparency = m_layer->GetTransparency();
    const double angle = m_layer->GetAngle();
    bool changed = false;
    if (size != m_cachedSize) {
        m_cachedSize = size;
        changed = true;
    }
    if (!(transparency == m_cachedTransparency)) {
        m_cachedTransparency = transparency;
        changed = true;
    }
    if (!(angle == m_cachedAngle)) {
        m_cachedAngle = angle;
        changed = true;
    }
    return changed;
}

void ZVCGItemWindow::OnChoose(bool chosen)
{
    if (chosen) {
        CGEventManager::EmitUpdateParam(CGEventManager::GetInstance(), pos(), m_layer);
        if (chosen != m_chosen)
            setFocus(Qt::OtherFocusReason);
    } else {
        setCursor(Qt::ArrowCursor);
    }
    // Remembered so that focus is taken only on the change to chosen; the frame colour comes from
    // the layer's own selected flag.
    m_chosen = chosen;
    update();
}

void ZVCGItemWindow::UpdateVisible()
{
    setVisible(m_layer && m_layer->IsShown());
}

void ZVCGItemWindow::SetLayerWidth(float width)
{
    if (!m_layer || SizedByText(m_layer->GetType()))
        return;
    m_layer->SetWidth(width);
    // The repaint brings the new width into the picture, as paintEvent calls UpdateImage.
    update();
}

void ZVCGItemWindow::SetLayerHeight(float height)
{
    if (!m_layer || SizedByText(m_layer->GetType()))
        return;
    m_layer->SetHeight(height);
    update();
}

void ZVCGItemWindow::slotDel()
{
    if (m_layer)
        emit signalDelLayer(m_layer->GetLayerIndex());
}

void ZVCGItemWindow::slotCopy()
{
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    if (m_layer && store)
        store->SetCopyLayer(m_layer->ToLayerJson());
}

// Codes the place as row and column digits, with 22 as the middle. In a 100x60 window the point
// (2, 30) gives 21, the left edge, and (97, 57) gives 33, the bottom right corner.
int ZVCGItemWindow::Zone(const QPoint& point, const QSize& size)
{
    const int column = point.x() < 5 ? 1 : point.x() > size.width() - 5 ? 3 : 2;
    const int row = point.y() < 5 ? 1 : point.y() > size.height() - 5 ? 3 : 2;
    return 10 * row + column;
}

Qt::CursorShape ZVCGItemWindow::ZoneCursor(int zone)
{
    switch (zone) {
    case 11:
    case 33: return Qt::SizeFDiagCursor;
    case 13:
    case 31: return Qt::SizeBDiagCursor;
    case 12:
    case 32: return Qt::SizeVerCursor;
    case 21:
    case 23: return Qt::SizeHorCursor;
    default: return Qt::ArrowCursor;
    }
}

void ZVCGItemWindow::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton) {
        m_pressed = true;
        m_lastGlobal = event->globalPos();
        // The zone is fixed at the press, so the drag keeps its edge even if the pointer leaves
        // it.
        m_pressZone = Zone(event->pos(), size());
        if (m_layer)
            emit signalChoose(m_layer->GetLayerIndex());
        if (m_pressZone != 22) {
            event->accept(); // an edge: the canvas does not see it
            return;
        }
        QLabel::mousePressEvent(event); // the middle: left to the canvas
        return;
    }
    if (event->button() == Qt::RightButton) {
        QAction* copy = m_menu->addAction(QStringLiteral("复制"), this, &ZVCGItemWindow::slotCopy);
        QAction* remove = m_menu->addAction(QStringLiteral("删除"), this, &ZVCGItemWindow::slotDel);
        QPointer<ZVCGItemWindow> self(this);
        m_menu->exec(QCursor::pos());
        if (!self)
            return; // its page went while the menu was open; the menu went with it
        // The menu is reused, so the entries are taken out again; otherwise each right click would
        // add another pair.
        m_menu->removeAction(copy);
        m_menu->removeAction(remove);
        delete copy;
        delete remove;
        event->accept();
        return;
    }
    QLabel::mousePressEvent(event);
}

void ZVCGItemWindow::mouseReleaseEvent(QMouseEvent* event)
{
    m_pressed = false;
    event->ignore();
}

void ZVCGItemWindow::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_layer || !m_layer->IsSelected()) {
        event->accept();
        return;
    }
    if (!ResizableByMouse(m_layer->GetType())) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    if (!m_pressed) {
        const Qt::CursorShape shape = ZoneCursor(Zone(event->pos(), size()));
        if (shape != m_cursorShape) {
            m_cursorShape = shape;
            setCursor(shape);
        }
        QLabel::mouseMoveEvent(event);
        return;
    }
    // Measured in global coordinates, since a drag of the left or top edge moves the window and
    // would shift local ones.
    const QPoint delta = event->globalPos() - m_lastGlobal;
    if (m_pressZone == 22) {
        QLabel::mouseMoveEvent(event);
        return;
    }
    QRect area = geometry();
    // The layer gets the difference of the sizes, which keeps its fraction: dragging the left edge
    // 10 pixels outwards takes a layer width of 200.5 to 210.5.
    const int oldWidth = area.width();
    const int oldHeight = area.height();
    const int row = m_pressZone / 10;
    const int column = m_pressZone % 10;
    if (column == 1)
        area.setLeft(area.left() + delta.x());
    if (column == 3)
        area.setRight(area.right() + delta.x());
    if (row == 1)
        area.setTop(area.top() + delta.y());
    if (row == 3)
        area.setBottom(area.bottom() + delta.y());
    // With the left or top edge the window also moves, and moveEvent passes the new position to
    // the layer.
    setGeometry(area); // the window keeps its minimum size; the layer follows the request
    // The layer follows the requested rectangle, down to one pixel.
    m_layer->SetWidth(std::max(1.0f, m_layer->GetWidth() + float(area.width() - oldWidth)));
    m_layer->SetHeight(std::max(1.0f, m_layer->GetHeight() + float(area.height() - oldHeight)));
    UpdateImage();
    m_lastGlobal = event->globalPos();
    CGEventManager::EmitUpdateParam(CGEventManager::GetInstance(), pos(), m_layer);
    event->accept();
}

void ZVCGItemWindow::moveEvent(QMoveEvent* event)
{
    event->ignore();
    {
        QMutexLocker lock(&m_mutex);
        m_picturePos = event->pos();
    }
    // A move to the place the layer already has is not reported, so positioning the window from
    // the layer causes no echo.
    if (m_layer && event->pos() != m_layer->GetPos()) {
        m_layer->SetPos(event->pos());
        CGEventManager::EmitUpdateParam(CGEventManager::GetInstance(), event->pos(), m_layer);
    }
}

void ZVCGItemWindow::paintEvent(QPaintEvent* event)
{
    // Picks up layer changes made since the last paint. The label then draws the picture, and the
    // frame goes on top.
    UpdateImage();
    QLabel::paintEvent(event);
    QPainter painter(this);
    // An unselected layer gets a fully transparent pen, so the rectangle below is drawn but not
    // seen.
    QPen pen(m_layer && m_layer->IsSelected() ? QColor(0, 255, 0, 255) : QColor(0, 0, 0, 0));
    pen.setWidth(m_frameWidth);
    pen.setStyle(Qt::SolidLine);
    pen.setCapStyle(Qt::SquareCap);
    pen.setJoinStyle(Qt::BevelJoin);
    painter.setPen(pen);
    painter.drawRect(rect().adjusted(1, 1, -1, -1));
}
