/*
 * Keeps a layer's state and animations, finds the animation for a play time, and ties both to an
 * item window and its panels. For a frame, GetFrameAt asks CartoonAt for the animation and its
 * local time, takes the present picture from GetPlainFrame and lets the animation change it.
 * CartoonAt clamps to the play length that TotalCartoonTime caches; StartPlay drops that cache, so
 * it comes first in a run. AttachWindow creates the panels and DetachWindow removes them; while
 * they exist, selecting an animation also updates its title and row.
 */
#include "cg/ZVCGSubItem.h"

#include "cg/CGEventManager.h"
#include "cg/ZVCGGlobalSetting.h"
#include "cg/ZVCartoon.h"
#include "cg/ZvCGCartoonPanels.h"
#include "cg/ZvCGLayerView.h"
#include "cg/ZvCGViewFactory.h"

#include <QJsonArray>
#include <QTreeWidgetItem>
#include <QVariantMap>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// Doubles compared as the change marks need them: a NaN on either side counts
// as a change.
bool Differs(double a, double b)
{
    return !(a == b);
}

} // namespace

ZVCGSubItem::ZVCGSubItem(int layerIndex, QObject* parent)
    : QObject(parent)
    , m_layerIndex(layerIndex)
{
}

ZVCGSubItem::~ZVCGSubItem()
{
    // Must run while the animations still exist, because the rows to delete are reached through
    // them.
    DetachWindow();
    qDeleteAll(m_cartoons);
    m_cartoons.clear();
    m_currentCartoon = nullptr;
}

void ZVCGSubItem::MarkFileChanged()
{
    if (ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance())
        store->SetFileChanged(true);
}

int ZVCGSubItem::JsonWholeNumber(const QJsonValue& value)
{
    if (!value.isDouble())
        return 0;
    const double number = value.toDouble();
    // The negated test also rejects NaN, and the range is tested before the cast because
    // converting an out-of-range double to int is undefined. 12.0 gives 12; 12.5 and 3000000000
    // give 0.
    if (!(number == std::trunc(number)) || number < double(INT_MIN) || number > double(INT_MAX))
        return 0;
    return int(number);
}

void ZVCGSubItem::PreviewCartoon(bool on, int cartoonIndex)
{
    for (ZVCartoon* cartoon : m_cartoons) {
        const bool mine = cartoonIndex == -1 || cartoon->GetIndex() == cartoonIndex;
        cartoon->slotParentPreView(mine && on);
    }
}

QImage ZVCGSubItem::GetImage()
{
    QReadLocker lock(&m_lock);
    return m_image;
}

void ZVCGSubItem::SetLayerName(const QString& name)
{
    m_name = name;
    if (m_panels)
        m_panels->SetLayerName(name);
}

QWidget* ZVCGSubItem::GetWindow() const
{
    return m_window ? m_window->GetWidget() : nullptr;
}

ZVTreeWidget* ZVCGSubItem::GetCartoonTree() const
{
    return m_panels ? m_panels->GetTree() : nullptr;
}

void ZVCGSubItem::SetSelected(bool selected)
{
    m_selected = selected;
    if (m_window)
        m_window->OnChoose(selected);
}

QPoint ZVCGSubItem::GetPos()
{
    QReadLocker lock(&m_lock);
    return m_pos;
}

void ZVCGSubItem::SetPos(const QPoint& pos)
{
    QWriteLocker lock(&m_lock);
    // The mark is set with the write lock held, so nothing it triggers on this thread may call a
    // locking getter of this layer.
    if (pos != m_pos)
        MarkFileChanged();
    m_pos = pos;
}

float ZVCGSubItem::GetWidth()
{
    QReadLocker lock(&m_lock);
    return m_width;
}

float ZVCGSubItem::GetHeight()
{
    QReadLocker lock(&m_lock);
    return m_height;
}

void ZVCGSubItem::SetWidth(float width)
{
    QWriteLocker lock(&m_lock);
    if (Differs(width, m_width))
        MarkFileChanged();
    m_width = width;
}

void ZVCGSubItem::SetHeight(float height)
{
    QWriteLocker lock(&m_lock);
    if (Differs(height, m_height))
        MarkFileChanged();
    m_height = height;
}

QSizeF ZVCGSubItem::GetSize()
{
    QReadLocker lock(&m_lock);
    return QSizeF(double(m_width), double(m_height));
}

void ZVCGSubItem::SetSize(const QSizeF& size)
{
    QWriteLocker lock(&m_lock);
    // Narrowed to float before comparing, since the stored size is float: 0.1 as a double never
    // equals its float value, so an unchanged size would count as a change.
    const float width = float(size.width());
    const float height = float(size.height());
    if (Differs(width, m_width) || Differs(height, m_height))
        MarkFileChanged();
    m_width = width;
    m_height = height;
}

double ZVCGSubItem::GetTransparency()
{
    QReadLocker lock(&m_lock);
    return m_transparency;
}

void ZVCGSubItem::SetTransparency(double transparency)
{
    QWriteLocker lock(&m_lock);
    m_transparency = transparency;
}

double ZVCGSubItem::GetAngle()
{
    QReadLocker lock(&m_lock);
    return m_angle;
}

void ZVCGSubItem::SetAngle(double angle)
{
    QWriteLocker lock(&m_lock);
    m_angle = angle;
}

double ZVCGSubItem::GetZ()
{
    QReadLocker lock(&m_lock);
    return m_z;
}

ZVCartoon* ZVCGSubItem::FindCartoon(int index) const
{
    if (index == -1)
        return m_currentCartoon;
    // Indices read from JSON are not checked for duplicates; the first match in play order wins.
    for (ZVCartoon* cartoon : m_cartoons)
        if (cartoon->GetIndex() == index)
            return cartoon;
    return nullptr;
}

ZVCartoon* ZVCGSubItem::AddCartoon()
{
    ZVCartoon* cartoon = AddCartoonWithIndex(-1);
    if (m_window) {
        AddCartoonRows(cartoon);
    }
    return cartoon;
}

ZVCartoon* ZVCGSubItem::AddCartoonWithIndex(int index)
{
    if (index == -1) {
        const int count = m_cartoons.size();
        // Picks a number above the highest index so far, so gaps are not filled: indices 1 and 5
        // give count 2, which is below 5, hence 6; indices 1 and 2 give 3.
        index = count < m_highestCartoonIndex ? m_highestCartoonIndex + 1 : count + 1;
    }
    m_highestCartoonIndex = std::max(m_highestCartoonIndex, index);
    auto* cartoon = new ZVCartoon(index);
    m_cartoons.append(cartoon);
    MarkFileChanged();
    return cartoon;
}

void ZVCGSubItem::SelectCartoon(int index)
{
    if (!m_panels) {
        m_currentCartoon = FindCartoon(index);
        return;
    }
    if (m_currentCartoon && m_currentCartoon->GetIndex() == index) {
        m_panels->SetTitleChecked(m_currentCartoon, true);
        return;
    }
    // The current animation is cleared before the lookup, so with panels an unknown index, or -1,
    // leaves none selected.
    if (m_currentCartoon) {
        m_panels->SetTitleChecked(m_currentCartoon, false);
        m_currentCartoon = nullptr;
    }
    ZVCartoon* found = FindCartoon(index);
    if (!found)
        return;
    m_currentCartoon = found;
    m_panels->SetTitleChecked(found, true);
    if (found->GetTreeItem())
        m_panels->MakeCurrent(found);
}

void ZVCGSubItem::TitleToggled(int iCartoonIdex, bool checked)
{
    if (checked) {
        const int before = m_currentCartoon ? m_currentCartoon->GetIndex() : 0;
        SelectCartoon(iCartoonIdex);
        // The signal goes out only when the selection really moved; checking the title of the
        // current animation again stays silent.
        if (m_currentCartoon && m_currentCartoon->GetIndex() != before)
            emit signalSelectCartoonC2W(m_layerIndex, m_currentCartoon->GetIndex());
    }
    // Unchecking folds the row but keeps the animation current.
    if (m_currentCartoon && m_currentCartoon->GetIndex() == iCartoonIdex && m_currentCartoon->GetTreeItem())
        m_currentCartoon->GetTreeItem()->setExpanded(checked);
}

void ZVCGSubItem::SetCartoonDelayTime(float seconds, int index)
{
    ZVCartoon* cartoon = FindCartoon(index);
    if (cartoon && cartoon->GetSetWidget() && m_panels)
        m_panels->SetDelayTime(cartoon, seconds);
}

void ZVCGSubItem::SetCartoonDuration(float seconds, int index)
{
    ZVCartoon* cartoon = FindCartoon(index);
    if (cartoon && cartoon->GetSetWidget() && m_panels)
        m_panels->SetDuration(cartoon, seconds);
}

void ZVCGSubItem::DetachCartoonPanel(ZVCartoon* cartoon)
{
    if (cartoon && cartoon->GetSetWidget() && m_panels)
        m_panels->DetachPanel(cartoon);
}

void ZVCGSubItem::AddCartoonRows(ZVCartoon* cartoon)
{
    m_panels->AddRows(cartoon, GetWindow());
    SelectCartoon(cartoon->GetIndex());
}

void ZVCGSubItem::RemoveCartoonRows(ZVCartoon* cartoon)
{
    // Deleting the row takes its panel and title with it: the tree owns the
    // widgets set on its rows.
    delete cartoon->GetTreeItem();
    // The animation outlives its row, so both pointers are cleared; AttachWindow and DetachWindow
    // test them to decide whether there are rows to remove.
    cartoon->SetTreeItem(nullptr);
    cartoon->SetSetWidget(nullptr);
}

void ZVCGSubItem::AttachWindow(ZvCGLayerView* window)
{
    if (m_windowAttached)
        return;
    ZvCGViewFactory* factory = ZvCGViewFactory::Registered();
    if (!factory)
        return;  // no window library: nothing can have made a window either
    m_windowAttached = true;
    m_panels = factory->CreateCartoonPanels(this);
    // A null window still counts as attached: the panels exist without new rows, and a later
    // window is ignored until DetachWindow has run.
    m_window = window;
    if (!window)
        return;
    for (ZVCartoon* cartoon : m_cartoons) {
        if (cartoon->GetSetWidget() && m_panels->PanelWindow(cartoon) == window->GetWidget())
            continue;
        if (cartoon->GetTreeItem())
            RemoveCartoonRows(cartoon);
        AddCartoonRows(cartoon);
    }
}

void ZVCGSubItem::DetachWindow()
{
    if (!m_windowAttached)
        return;
    m_windowAttached = false;
    m_window = nullptr;
    for (ZVCartoon* cartoon : m_cartoons)
        if (cartoon->GetTreeItem())
            RemoveCartoonRows(cartoon);
    m_panels.reset();
}

void ZVCGSubItem::StartPlay(bool playing)
{
    // Previews and durations may have changed since the last run, and -1 makes TotalCartoonTime
    // add them up afresh. Changes made during play do not alter a length already cached.
    m_totalCartoonMs.store(-1);
    SetPlaying(playing);
}

int ZVCGSubItem::CartoonSpanMs(const ZVCartoon* cartoon)
{
    // Truncates to whole milliseconds: 1.5 s gives 1500, and a positive time below 1 ms gives 0,
    // which the play layout treats as endless.
    return int(cartoon->GetTotalTime() * 1000.0f);
}

int ZVCGSubItem::TotalCartoonTime()
{
    const int cached = m_totalCartoonMs.load();
    if (cached != -1)
        return cached;
    int total = 0;
    for (const ZVCartoon* cartoon : m_cartoons) {
        if (!cartoon->IsPreview())
            continue;
        const int span = CartoonSpanMs(cartoon);
        if (span == 0) {
            // One endless animation makes the whole length 0, whatever was added before it. The
            // result is also 0 when nothing is previewed.
            total = 0;
            break;
        }
        total += span;
    }
    m_totalCartoonMs.store(total);
    return total;
}

ZVCartoon* ZVCGSubItem::CartoonAt(qint64 ms, qint64* localMs)
{
    // At 0 ms nothing plays yet, so the first frame is the plain picture.
    if (ms < 1)
        return nullptr;
    const int total = TotalCartoonTime();
    // Past the end the time stays at the total, which holds the last previewed animation at its
    // final moment. An endless layout has total 0 and is not clamped.
    if (total != 0)
        ms = std::min<qint64>(ms, total);
    for (ZVCartoon* cartoon : m_cartoons) {
        if (!cartoon->IsPreview())
            continue;
        const int span = CartoonSpanMs(cartoon);
        // A boundary belongs to the earlier animation. With spans 2000 and 3000, ms 2000 gives the
        // first at 2000, 2500 gives the second at 500, and 9000 is clamped to 5000 and gives the
        // second at 3000. A span of 0 takes all the remaining time, so later animations are not
        // reached.
        if (span == 0 || ms - span < 1) {
            if (localMs)
                *localMs = ms;
            return cartoon;
        }
        ms -= span;
    }
    return nullptr;
}

ZVCGLayerPicture ZVCGSubItem::GetFrameAt(qint64 ms)
{
    qint64 local = 0;
    ZVCartoon* playing = CartoonAt(ms, &local);
    if (!playing)
        return GetPlainFrame();
    return playing->ApplyToPicture(GetPlainFrame(), int(local));
}

ZVCGLayerPicture ZVCGSubItem::GetPlainFrame()
{
    ZVCGLayerPicture picture;
    QRectF area;
    // With a window, its picture and position count and m_lock is not taken. Without one, the area
    // starts at the origin and has the picture's pixel size, whatever m_width and m_height say.
    if (m_window) {
        picture.image = m_window->CopyImage();
        area = QRectF(m_window->PicturePos(), QSizeF(picture.image.size()));
    } else {
        QReadLocker lock(&m_lock);
        picture.image = m_image;
        area = QRectF(QPointF(0, 0), QSizeF(m_image.size()));
    }
    picture.baseRect = area;
    picture.curRect = area;
    return picture;
}

void ZVCGSubItem::slotShowOrHideWindow(bool bShow)
{
    m_shown = bShow;
    if (m_window)
        m_window->UpdateVisible();
}

void ZVCGSubItem::slotPreviewNoticeUnder(int iCartoonIndex)
{
    CGEventManager::EmitPreviewNoticeFromUnder(CGEventManager::GetInstance(), m_layerIndex, iCartoonIndex);
}

QJsonObject ZVCGSubItem::ToLayerJson()
{
    QReadLocker lock(&m_lock);
    QJsonArray cartoons;
    for (ZVCartoon* cartoon : m_cartoons)
        cartoons.append(cartoon->ToJson());

    QJsonObject base;
    base.insert(QStringLiteral("Layer_Name"), m_name);
    base.insert(QStringLiteral("Layer_Index"), m_layerIndex);
    base.insert(QStringLiteral("type"), m_type);
    base.insert(QStringLiteral("z"), m_z);
    base.insert(QStringLiteral("x"), m_pos.x());
    base.insert(QStringLiteral("y"), m_pos.y());
    base.insert(QStringLiteral("width"), double(m_width));
    base.insert(QStringLiteral("height"), double(m_height));
    base.insert(QStringLiteral("hide"), m_shown);
    base.insert(QStringLiteral("Transparency"), m_transparency);
    base.insert(QStringLiteral("Angle"), m_angle);

    QJsonObject json;
    json.insert(QStringLiteral("BaseSet"), base);
    json.insert(QStringLiteral("AdvancedSet"), ToAdvancedJson());
    json.insert(QStringLiteral("CartoonArray"), cartoons);
    return json;
}

void ZVCGSubItem::FromLayerJson(const QJsonObject& json)
{
    QWriteLocker lock(&m_lock);
    for (const QJsonValue& element : json.value(QStringLiteral("CartoonArray")).toArray()) {
        const QJsonObject object = element.toObject();
        // Read through QVariant, so the text "3" counts as 3 here, unlike in JsonWholeNumber. A
        // missing index gives 0, and -1 asks for the next free one.
        const int index = object.toVariantMap().value(QStringLiteral("cartoonindex")).toInt();
        AddCartoonWithIndex(index)->FromJson(object);
    }
    FromAdvancedJson(json.value(QStringLiteral("AdvancedSet")).toObject());

    const QJsonObject base = json.value(QStringLiteral("BaseSet")).toObject();
    // Members are set directly from here on: the setters would take the write lock a second time
    // and block, since m_lock is not recursive.
    m_name = base.value(QStringLiteral("Layer_Name")).toString();
    m_type = JsonWholeNumber(base.value(QStringLiteral("type")));
    m_z = base.value(QStringLiteral("z")).toDouble(0.0);
    m_pos.setY(JsonWholeNumber(base.value(QStringLiteral("y"))));
    m_pos.setX(JsonWholeNumber(base.value(QStringLiteral("x"))));
    m_width = float(base.value(QStringLiteral("width")).toDouble(0.0));
    m_height = float(base.value(QStringLiteral("height")).toDouble(0.0));
    // A missing value hides the layer, although a newly constructed one starts as shown.
    m_shown = base.value(QStringLiteral("hide")).toBool(false);
    m_transparency = base.value(QStringLiteral("Transparency")).toDouble(0.0);
    m_angle = base.value(QStringLiteral("Angle")).toDouble(0.0);
}
