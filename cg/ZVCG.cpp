/*
 * Builds a page's layers, edits their list and draws them. New layers come from CreateLayer, which
 * picks the class through ConstructLayer; the add and paste paths then pass them to AdoptNewLayer
 * for a window and the selection. All editing works on m_layers, whose order is the drawing order,
 * and on m_current, which must be null or point into that list. Drawing goes through RenderAt,
 * either on the play clock that Render advances or at time 0 for thumbnails. Item windows are
 * detached and deleted before their layers or the canvas.
 */
#include "cg/ZVCG.h"

#include "cg/ZVCGClock.h"
#include "cg/ZVCGImageSerise.h"
#include "cg/ZVCGTimer.h"
#include "cg/ZVXData.h"
#include "cg/ZVCGChannel.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCGSubItem.h"
#include "cg/ZVCGWord.h"
#include "cg/ZvCGLayerView.h"
#include "cg/ZvCGViewFactory.h"

#include <QBuffer>
#include <QJsonArray>
#include <QLabel>
#include <QPainter>
#include <QStackedWidget>
#include <QVariantMap>

#include <algorithm>

namespace {

// The default layer names by kind, %1 the layer index.
QString DefaultLayerName(int kind)
{
    switch (kind) {
    case 1: return QStringLiteral("图片_%1");
    case 2: return QStringLiteral("文字_%1");
    case 3: return QStringLiteral("图片序列_%1");
    case 4: return QStringLiteral("通道_%1");
    case 5: return QStringLiteral("倒计时_%1");
    case 6: return QStringLiteral("时钟_%1");
    case 7: return QStringLiteral("GIF动图_%1");
    case 8: return QStringLiteral("数据源_%1");
    default: return QString();
    }
}

// A page without a CG frame rate yet plays at the console's default 25 fps.
constexpr int kFallbackFrameIntervalMs = 40;

} // namespace

// canvasParent only acts as a switch. The list is still empty here, so CreateCanvas makes no item
// windows; later layers get theirs from AdoptNewLayer.
ZVCG::ZVCG(int pageIndex, const QString& name, QWidget* canvasParent)
    : QObject(nullptr)
    , m_name(name)
    , m_pageIndex(pageIndex)
{
    if (canvasParent)
        CreateCanvas();
}

// DestroyCanvas has to come first: it walks m_layers to detach the item windows, so the layers
// must still be alive.
ZVCG::~ZVCG()
{
    DestroyCanvas();
    qDeleteAll(m_layers);
    m_current = nullptr;
    m_layers.clear();
}

// Does nothing when there is no settings store, so pages can also be edited without one.
void ZVCG::MarkFileChanged()
{
    if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance())
        store->SetFileChanged(true);
}

QWidget* ZVCG::GetCurrentWindow() const
{
    return m_current ? m_current->GetWindow() : nullptr;
}

// Index -1 means the current layer, which may be null. The current layer is tested before the
// list, so if two layers share an index the selected one wins, otherwise the lowest in the stack.
ZVCGSubItem* ZVCG::FindLayer(int layerIndex) const
{
    if (layerIndex == -1)
        return m_current;
    if (m_current && m_current->GetLayerIndex() == layerIndex)
        return m_current;
    for (ZVCGSubItem* layer : qAsConst(m_layers))
        if (layer->GetLayerIndex() == layerIndex)
            return layer;
    return nullptr;
}

// An unknown index, or -1 without a selection, gives an empty name; the two getters below answer
// such an index with null and an empty list.
QString ZVCG::GetLayerName(int layerIndex) const
{
    const ZVCGSubItem* layer = FindLayer(layerIndex);
    return layer ? layer->GetLayerName() : QString();
}

QWidget* ZVCG::GetLayerWindow(int layerIndex) const
{
    const ZVCGSubItem* layer = FindLayer(layerIndex);
    return layer ? layer->GetWindow() : nullptr;
}

QList<ZVCartoon*> ZVCG::GetLayerCartoons(int layerIndex) const
{
    const ZVCGSubItem* layer = FindLayer(layerIndex);
    return layer ? layer->GetCartoons() : QList<ZVCartoon*>();
}

// Indices of deleted layers are not handed out again. With layers 1, 2, 3 and layer 3 deleted, the
// count is 2 but the highest index stays 3, so the next layer gets 4.
int ZVCG::NextLayerIndex()
{
    m_highestLayerIndex = std::max(int(m_layers.size()), m_highestLayerIndex) + 1;
    return m_highestLayerIndex;
}

// Reads only the parameters that fit the kind and leaves the rest of the layer at its defaults.
// The layer isn't in the list yet; CreateLayer adds it.
ZVCGSubItem* ZVCG::ConstructLayer(int kind, int layerIndex, const ZVCGLayerParam& param)
{
    // The colour travels by its name, so the layer gets it fully opaque.
    const QColor opaque(param.colour.name());
    ZVCGSubItem* layer = nullptr;
    switch (kind) {
    case 2: {
        auto* word = new ZVCGWord(layerIndex);
        word->SetText(param.text);
        word->SetColor(opaque);
        layer = word;
        break;
    }
    case 4: {
        auto* channel = new ZVCGChannel(layerIndex);
        channel->SetChannel(param.channel);
        layer = channel;
        break;
    }
    // Kinds 1, 3 and 7 share one class and differ here only in the type and default name set
    // below.
    case 1:
    case 3:
    case 7: {
        auto* sequence = new ZVCGImageSerise(layerIndex);
        sequence->SetFrameRate(param.frameRate);
        sequence->SetImageFiles(param.imagePaths);
        layer = sequence;
        break;
    }
    case 5: {
        auto* timer = new ZVCGTimer(layerIndex);
        timer->SetColor(opaque);
        layer = timer;
        break;
    }
    case 6: {
        auto* clock = new ZVCGClock(layerIndex);
        clock->SetColor(opaque);
        layer = clock;
        break;
    }
    case 8: {
        auto* ticker = new ZVXData(layerIndex);
        ticker->SetColor(opaque);
        layer = ticker;
        break;
    }
    default:
        return nullptr;
    }
    // The type has to be set from outside because one class can serve several kinds. The index
    // completes the name: kind 2 with index 3 becomes "文字_3".
    layer->SetType(kind);
    layer->SetLayerName(DefaultLayerName(kind).arg(layerIndex));
    return layer;
}

// The index is settled before the kind is checked, so a refused kind still uses up a number. A
// layer made here has no window and isn't selected; callers that need both go on to AdoptNewLayer.
ZVCGSubItem* ZVCG::CreateLayer(int kind, const ZVCGLayerParam& param, int layerIndex)
{
    // A given index also lifts the counter: if the highest is 3 and 7 is passed in, the next
    // automatic index is 8.
    if (layerIndex == -1)
        layerIndex = NextLayerIndex();
    else
        m_highestLayerIndex = std::max(m_highestLayerIndex, layerIndex);
    if (kind < 1 || kind > 8)
        return nullptr;
    ZVCGSubItem* layer = ConstructLayer(kind, layerIndex, param);
    if (!layer)
        return nullptr;
    // The layer reports a chosen cartoon to the page, which passes it on with its own page index.
    connect(layer, &ZVCGSubItem::signalSelectCartoonC2W, this, &ZVCG::slotChooseCartoonByID);
    m_layers.append(layer);
    return layer;
}

// The window is made before the selection so that SetSelected finds it attached. Without a canvas
// CreateLayerWindow returns null and the layer is simply selected, which is how pages are built
// before they have a canvas.
void ZVCG::AdoptNewLayer(ZVCGSubItem* layer)
{
    ClearSelection();
    CreateLayerWindow(layer);
    SelectItemByIndex(layer->GetLayerIndex());
}

ZVCGSubItem* ZVCG::AddLayer(int kind, const ZVCGLayerParam& param)
{
    ZVCGSubItem* layer = CreateLayer(kind, param, -1);
    if (!layer)
        return nullptr;
    AdoptNewLayer(layer);
    return layer;
}

// A missing "type" reads 0, which CreateLayer refuses, so such an object adds nothing. The
// settings are loaded before the window is made, so the window is created for a filled layer.
void ZVCG::AddLayerFromJson(const QJsonObject& layerJson)
{
    const QVariantMap base = layerJson.value(QStringLiteral("BaseSet")).toObject().toVariantMap();
    const int layerIndex = base.value(QStringLiteral("Layer_Index")).toInt();
    const int kind = base.value(QStringLiteral("type")).toInt();
    ZVCGSubItem* layer = CreateLayer(kind, ZVCGLayerParam(), layerIndex);
    if (!layer)
        return;
    layer->FromLayerJson(layerJson);
    AdoptNewLayer(layer);
}

// The envelope's Layer_Index is not used for the new layer, so pasting into the page the layer
// came from still yields a fresh index.
ZVCGSubItem* ZVCG::PasteLayer(const QJsonObject& layerJson)
{
    const QVariantMap base = layerJson.value(QStringLiteral("BaseSet")).toObject().toVariantMap();
    const int kind = base.value(QStringLiteral("type")).toInt();
    ZVCGSubItem* layer = CreateLayer(kind, ZVCGLayerParam(), -1);
    if (!layer)
        return nullptr;
    layer->FromLayerJson(layerJson);
    // Must follow FromLayerJson, since the suffix is added to the name the layer has after
    // loading, not to its default name.
    layer->SetLayerName(QStringLiteral("%1_%2").arg(layer->GetLayerName()).arg(layer->GetLayerIndex()));
    AdoptNewLayer(layer);
    return layer;
}

// Takes a snapshot as JSON, so later edits to the layer, or its deletion, don't alter the copy.
// With no match the stored copy stays as it was.
void ZVCG::CopyLayer(int layerIndex)
{
    if (layerIndex == -1) {
        if (!m_current)
            return;
        layerIndex = m_current->GetLayerIndex();
    }
    for (ZVCGSubItem* layer : qAsConst(m_layers)) {
        if (layer->GetLayerIndex() != layerIndex)
            continue;
        if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance())
            store->SetCopyLayer(layer->ToLayerJson());
        return;
    }
}

// The pointer is fetched before DetachWindow and the widget deleted after it, so the layer never
// holds a deleted window. The delete is immediate, which ties this to the GUI thread.
void ZVCG::DropWindow(ZVCGSubItem* layer)
{
    QWidget* window = layer->GetWindow();
    layer->DetachWindow();
    if (window) {
        window->hide();
        delete window;
    }
}

// Index -1 deletes the current layer. An unknown index changes nothing and doesn't mark the file.
// Deleting a layer that isn't selected leaves the selection alone.
void ZVCG::DeleteLayer(int layerIndex)
{
    ZVCGSubItem* layer = FindLayer(layerIndex);
    const bool wasCurrent = layer && layer == m_current;
    // m_current is cleared before the layer is deleted, otherwise the SelectItemByIndex call below
    // would work on a dangling pointer.
    if (wasCurrent) {
        m_current->SetSelected(false);
        m_current = nullptr;
    }
    if (!layer)
        return;
    MarkFileChanged();
    const int position = m_layers.indexOf(layer);
    m_layers.removeAt(position);
    DropWindow(layer);
    delete layer;
    if (wasCurrent && !m_layers.isEmpty()) {
        // The layer that moved into the freed place is selected, or the new top one if the top was
        // deleted. With A, B, C, deleting B selects C and deleting C selects B.
        ZVCGSubItem* next = position < m_layers.size() ? m_layers.at(position) : m_layers.last();
        SelectItemByIndex(next->GetLayerIndex());
    }
}

// The highest index is kept, so after removing layers 1 to 3 the next new layer is 4.
void ZVCG::RemoveAllLayers()
{
    MarkFileChanged();
    for (ZVCGSubItem* layer : qAsConst(m_layers)) {
        DropWindow(layer);
        delete layer;
    }
    m_layers.clear();
    m_current = nullptr;
}

// Finds both positions in one pass, then reorders the list and the windows alike, so the editor
// shows the stacking that RenderAt draws.
void ZVCG::MoveLayer(int layerIndex, int belowIndex)
{
    MarkFileChanged();
    ZVCGSubItem* moved = nullptr;
    ZVCGSubItem* target = nullptr;
    int from = -1;
    int to = -1;
    for (int i = 0; i < m_layers.size() && !(moved && target); ++i) {
        ZVCGSubItem* layer = m_layers.at(i);
        if (!moved && layer->GetLayerIndex() == layerIndex) {
            moved = layer;
            from = i;
        } else if (!target && layer->GetLayerIndex() == belowIndex) {
            target = layer;
            to = i;
        }
    }
    if (!moved)
        return;
    // Removing the layer shifts everything above it down by one, hence the --to. In A, B, C, D,
    // moving A below D gives from 0 and to 3; after the removal D is at 2, and inserting there
    // yields B, C, A, D.
    m_layers.removeAt(from);
    if (!target)
        to = m_layers.size();
    else if (from < to)
        --to;
    m_layers.insert(to, moved);

    // stackUnder needs a target window; if the target has none, the window order stays as it is
    // and only the list changes.
    if (QWidget* window = moved->GetWindow()) {
        if (target && target->GetWindow())
            window->stackUnder(target->GetWindow());
        else if (!target)
            window->raise();
    }
}

// Goes by the literal index; -1 is not taken as the current layer here, unlike in the methods that
// use FindLayer.
void ZVCG::RenameLayer(int layerIndex, const QString& name)
{
    for (ZVCGSubItem* layer : qAsConst(m_layers)) {
        if (layer->GetLayerIndex() == layerIndex) {
            layer->SetLayerName(name);
            return;
        }
    }
}

void ZVCG::ShowLayer(int layerIndex, bool show)
{
    if (ZVCGSubItem* layer = FindLayer(layerIndex))
        layer->slotShowOrHideWindow(show);
}

// An unknown index still drops the old selection and returns null. Index -1 keeps the current
// layer if there is one.
ZVCGSubItem* ZVCG::SelectItemByIndex(int layerIndex)
{
    const bool keep = m_current && (layerIndex == -1 || m_current->GetLayerIndex() == layerIndex);
    if (!keep) {
        if (m_current) {
            m_current->SetSelected(false);
            m_current = nullptr;
        }
        m_current = FindLayer(layerIndex);
        if (!m_current)
            return nullptr;
    }
    // Also runs when the layer was already current, so its selected state is applied again.
    m_current->SetSelected(true);
    return m_current;
}

void ZVCG::ClearSelection()
{
    if (!m_current)
        return;
    m_current->SetSelected(false);
    m_current = nullptr;
}

void ZVCG::SetCartoonDelay(float seconds, int layerIndex, int cartoonIndex)
{
    if (ZVCGSubItem* layer = FindLayer(layerIndex))
        layer->SetCartoonDelayTime(seconds, cartoonIndex);
}

void ZVCG::SetCartoonDuration(float seconds, int layerIndex, int cartoonIndex)
{
    if (ZVCGSubItem* layer = FindLayer(layerIndex))
        layer->SetCartoonDuration(seconds, cartoonIndex);
}

// Either index at -1 applies the switch to every layer and all its cartoons. Otherwise one layer
// previews and the others are stopped: (true, 2, 0) plays cartoon 0 of layer 2 alone.
void ZVCG::PreviewCartoons(bool on, int layerIndex, int cartoonIndex)
{
    const bool all = layerIndex == -1 || cartoonIndex == -1;
    for (ZVCGSubItem* layer : qAsConst(m_layers)) {
        if (all)
            layer->PreviewCartoon(on, -1);
        else if (layer->GetLayerIndex() == layerIndex)
            layer->PreviewCartoon(on, cartoonIndex);
        else
            layer->PreviewCartoon(false, -1);
    }
}

// Rewinds the clock on stop as well as on start. The interval is in whole milliseconds: 25 fps
// gives 40, 30 fps gives 33.
void ZVCG::StartPlay(bool playing)
{
    m_clockMs = 0;
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    const int frameRate = store ? store->GetFrameRate() : 0;
    m_frameIntervalMs = frameRate > 0 ? 1000 / frameRate : kFallbackFrameIntervalMs;
    for (ZVCGSubItem* layer : qAsConst(m_layers))
        layer->StartPlay(playing);
}

// The clock moves before drawing, so at 25 fps the first frame after StartPlay shows time 40, not
// 0. Until StartPlay has run the interval is 0 and the clock stands still.
ZVCGLayerPicture ZVCG::Render(ZVCGLayerPicture target)
{
    m_clockMs += quint64(m_frameIntervalMs);
    return RenderAt(m_clockMs, std::move(target));
}

ZVCGLayerPicture ZVCG::RenderAt(quint64 ms, ZVCGLayerPicture target)
{
    const QRectF visible = target.baseRect;
    // One painter for every layer of this frame, begun at the first layer that
    // is drawn; beginning it detaches the target from the caller's copy.
    QPainter painter;
    // Walks from the bottom layer to the top, so later pictures cover earlier ones.
    for (ZVCGSubItem* layer : qAsConst(m_layers)) {
        if (!layer->IsShown())
            continue;
        ZVCGLayerPicture picture = layer->GetFrameAt(qint64(ms));
        QRectF area = picture.curRect;
        if (!area.intersects(visible) || (area.width() <= 0 && area.height() <= 0))
            continue;
        const QRectF inside = area.intersected(visible);
        // Cuts the part outside the base rectangle. With a 1920x1080 base, a 200x100 picture at
        // (-50, 10) leaves (0, 10) 150x100, copied from offset (50, 0) of the picture.
        if (inside != area) {
            picture.image = picture.image.copy(int(inside.x() - area.x()), int(inside.y() - area.y()),
                                               int(inside.width()), int(inside.height()));
            area = inside;
        }
        // If the target image can't be painted on, for instance because it is null, the loop ends
        // and the target is returned undrawn.
        if (!painter.isActive() && !painter.begin(&target.image))
            break;
        painter.drawImage(area, picture.image);
    }
    // The painter has to release the image before it is returned from the function.
    if (painter.isActive())
        painter.end();
    return target;
}

// Draws at time 0 without touching the play clock, so it doesn't disturb a running page.
QImage ZVCG::RenderThumbnailImage()
{
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    const int width = store ? store->GetWidth() : 0;
    const int height = store ? store->GetHeight() : 0;
    ZVCGLayerPicture target;
    target.image = QImage(width, height, QImage::Format_ARGB32);
    // A new QImage has undefined pixels; without the fill, areas no layer covers would show
    // garbage.
    target.image.fill(0);
    target.baseRect = QRectF(0, 0, width, height);
    target.curRect = target.baseRect;
    return RenderAt(0, target).image;
}

QPixmap ZVCG::RenderThumbnail()
{
    return QPixmap::fromImage(RenderThumbnailImage());
}

// The thumbnail is rendered afresh, not taken from m_thumbnail. Layers are written in list order,
// so the array carries the stacking.
QJsonObject ZVCG::ToJson(bool withThumbnail)
{
    QJsonObject page;
    page.insert(QStringLiteral("CG_Name"), m_name);
    if (withThumbnail) {
        // Encoded straight from the rendered image, which also keeps ToJson
        // usable away from the GUI thread.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        RenderThumbnailImage().save(&buffer, "png");
        page.insert(QStringLiteral("CG_TempletImage"), QString::fromLatin1(png.toBase64()));
    }
    QJsonArray layers;
    for (ZVCGSubItem* layer : qAsConst(m_layers))
        layers.append(layer->ToLayerJson());
    page.insert(QStringLiteral("LayerS"), layers);
    return page;
}

// The flag is set even when no factory is registered, so further calls return early until
// DestroyCanvas resets it.
void ZVCG::CreateCanvas()
{
    if (m_canvasCreated)
        return;
    m_canvasCreated = true;
    ZvCGViewFactory* factory = ZvCGViewFactory::Registered();
    if (!factory)
        return;  // no window library in this program: layers draw their own pictures
    m_canvas = factory->CreateCanvas(this);
    m_borderLabel = new QLabel(m_canvas);
    for (ZVCGSubItem* layer : qAsConst(m_layers))
        CreateLayerWindow(layer);
}

// The label is a child of the canvas and would be deleted with it; deleting and clearing it first
// keeps SetBorder from using a stale pointer. Afterwards CreateCanvas may be called again.
void ZVCG::DestroyCanvas()
{
    if (!m_canvasCreated)
        return;
    m_canvasCreated = false;
    for (ZVCGSubItem* layer : qAsConst(m_layers))
        DropWindow(layer);
    delete m_borderLabel;
    m_borderLabel = nullptr;
    delete m_canvas;
    m_canvas = nullptr;
}

QWidget* ZVCG::GetCanvas() const
{
    return m_canvas;
}

// A false show does nothing; the canvas isn't hidden. addWidget makes the stack the canvas's
// parent, so DestroyCanvas must run before the stack is deleted.
void ZVCG::ShowCanvasIn(bool show, QStackedWidget* stack)
{
    if (!show || !m_canvas || !stack)
        return;
    if (stack->indexOf(m_canvas) < 0)
        stack->addWidget(m_canvas);
    stack->setCurrentWidget(m_canvas);
}

QWidget* ZVCG::CreateLayerWindow(ZVCGSubItem* layer)
{
    if (!m_canvas || !layer)
        return nullptr;
    MarkFileChanged();
    // A canvas exists only with a registered factory.
    ZvCGLayerView* view = ZvCGViewFactory::Registered()->CreateLayerView(m_canvas, this, layer);
    if (!view)
        return nullptr;
    layer->AttachWindow(view);
    return view->GetWidget();
}

// Position and size are in canvas coordinates, as the label is the canvas's child. Without a
// canvas the call is ignored.
void ZVCG::SetBorder(bool show, const QString& colour, int lineWidth, int x, int y, int width, int height)
{
    if (!m_borderLabel)
        return;
    if (!show) {
        m_borderLabel->hide();
        return;
    }
    m_borderLabel->resize(width, height);
    m_borderLabel->setStyleSheet(QStringLiteral("border-color: %1;border-width: %2px;border-style: solid;")
                                     .arg(colour)
                                     .arg(lineWidth));
    m_borderLabel->move(x, y);
    m_borderLabel->show();
}

// Only announces the choice together with the page index; m_current changes when SelectItemByIndex
// is called.
void ZVCG::slotChooseItemByID(int iIndex)
{
    if (m_canvas)
        m_canvas->setFocus(Qt::OtherFocusReason);
    emit signalChooseItemByIndex(m_pageIndex, iIndex);
}

// Passes the request on; the layer stays in the list until DeleteLayer is called.
void ZVCG::slotDelItemByID(int iIndex)
{
    emit signalDelLayer(iIndex);
}

// The layer index is dropped: receivers get the page index and the cartoon index.
void ZVCG::slotChooseCartoonByID(int iLayIndex, int iCartoonIndex)
{
    Q_UNUSED(iLayIndex);
    emit signalChooseCartoonC2W(m_pageIndex, iCartoonIndex);
}
