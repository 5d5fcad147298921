/*
 * Manages a row of layout thumbnails and the settings window opened from it. The flow layout is
 * the only list of thumbnails, and the checked and published flags are read from the widgets, so
 * lookups walk the layout each time. A press on a thumbnail arrives in select, which unchecks the
 * others and reports the style through select_s. A click on its set-up button arrives in
 * removeWidget, which runs the window modally while SlotValueChange stores the edits. Indexes must
 * stay in step with the configuration's layouts, since they are passed to ZvPIPModelRules as they
 * are.
 */
#include "ui/layout/ZVPictureInPictureWidget.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "ui/layout/ZVPictureInPictureSetWidget.h"
#include "ui/layout/ZvLayoutThumbnails.h"
#include "ui/layout/ZvPIPModelRules.h"
#include "ui/widgets/FlowLayout.h"

#include <QGuiApplication>
#include <QScreen>

namespace {

// The settings window is 520 x 830 at most; it opens centred on the primary screen.
constexpr int kSetupWidth = 520;
// This is 300 px more than the window's own height of 530, so centring leaves that strip below it
// for the preview.
constexpr int kSetupHeight = 830;
constexpr int kPreviewBelow = 530;

} // namespace

ZVPictureInPictureWidget::ZVPictureInPictureWidget(QWidget* parent)
    : QFrame(parent), m_pFlow(new FlowLayout(20, 24, 24))
{
    ZVPictureWidget::RegisterStyleType();
    setObjectName(QStringLiteral("ZVPictureInPictureWidget"));
    m_pFlow->setContentsMargins(26, 20, 0, 0);
    setLayout(m_pFlow);
}

ZVPictureInPictureWidget::~ZVPictureInPictureWidget() = default;

int ZVPictureInPictureWidget::Count() const
{
    return m_pFlow->count();
}

ZVPictureWidget* ZVPictureInPictureWidget::Thumbnail(int index) const
{
    if (index < 0 || index >= m_pFlow->count())
        return nullptr;
    // The loops in this class use the result without a null check, so m_pFlow must hold nothing
    // but ZVPictureWidget items; CreateModelThumbnail is where they are added.
    return qobject_cast<ZVPictureWidget*>(m_pFlow->itemAt(index)->widget());
}

int ZVPictureInPictureWidget::IndexOf(const ZVPictureWidget* pictureWidget) const
{
    for (int i = 0; i < Count(); ++i)
        if (Thumbnail(i) == pictureWidget)
            return i;
    return -1;
}

int ZVPictureInPictureWidget::CreateModelThumbnail(PictureInPictureStyle style)
{
    if (ZVPictureWidget* thumbnail = ZvLayoutThumbnails::Create(style, 1)) {
        connect(thumbnail, &ZVPictureWidget::select, this, &ZVPictureInPictureWidget::select);
        connect(thumbnail, &ZVPictureWidget::removeWidget_s, this, &ZVPictureInPictureWidget::removeWidget);
        m_pFlow->addWidget(thumbnail);
    }
    // SetChecked emits nothing, so select_s is sent by hand here to tell listeners about the
    // automatic choice.
    if (!HasChecked() && Count() > 0) {
        Thumbnail(0)->SetChecked(true);
        emit select_s(Thumbnail(0)->GetStyle());
    }
    return Count();
}

int ZVPictureInPictureWidget::CheckedIndex() const
{
    for (int i = 0; i < Count(); ++i)
        if (Thumbnail(i)->IsChecked())
            return i;
    return -1;
}

PictureInPictureStyle ZVPictureInPictureWidget::CheckedStyle() const
{
    // With nothing checked the index is -1, Thumbnail(-1) is null and the style comes out as 0,
    // which callers read as "none".
    const ZVPictureWidget* checked = Thumbnail(CheckedIndex());
    return checked ? checked->GetStyle() : 0;
}

bool ZVPictureInPictureWidget::HasChecked() const
{
    return CheckedIndex() >= 0;
}

bool ZVPictureInPictureWidget::IsReleatedAt(int index) const
{
    const ZVPictureWidget* thumbnail = Thumbnail(index);
    return thumbnail && thumbnail->IsReleated();
}

int ZVPictureInPictureWidget::MarkPublished()
{
    int marked = -1;
    for (int i = 0; i < Count(); ++i) {
        ZVPictureWidget* t = Thumbnail(i);
        // A checked thumbnail that already carries the mark falls into the else branch and loses
        // it, so two calls in a row on the same thumbnail first return its index and then -1.
        if (t->IsChecked() && !t->IsReleated()) {
            t->SetReleated(true);
            marked = i;
        } else {
            t->SetReleated(false);
        }
    }
    return marked;
}

void ZVPictureInPictureWidget::ClearReleated()
{
    for (int i = 0; i < Count(); ++i)
        Thumbnail(i)->SetReleated(false);
}

void ZVPictureInPictureWidget::SelectFirst()
{
    if (Count() == 0)
        return;
    // The others are unchecked first, so two thumbnails are not checked at once; select_s goes out
    // even if thumbnail 0 was checked before.
    for (int i = 1; i < Count(); ++i)
        Thumbnail(i)->SetChecked(false);
    Thumbnail(0)->SetChecked(true);
    emit select_s(Thumbnail(0)->GetStyle());
}

void ZVPictureInPictureWidget::LabelProgrammePictures()
{
    for (int i = 0; i < Count(); ++i) {
        ZVPictureWidget* t = Thumbnail(i);
        // The role that fills the frame depends on the style: 1 for styles 1 to 4 and 3 for style
        // 5. Styles 6 to 8 keep their texts.
        if (t->GetStyle() >= 1 && t->GetStyle() <= 4)
            t->SetPictureText(1, QStringLiteral("PGM"));
        else if (t->GetStyle() == 5)
            t->SetPictureText(3, QStringLiteral("PGM"));
    }
}

void ZVPictureInPictureWidget::SetPictureTextAt(int index, int role, const QString& text)
{
    if (ZVPictureWidget* t = Thumbnail(index))
        t->SetPictureText(role, text);
}

void ZVPictureInPictureWidget::SetTextOnChecked(int role, const QString& text)
{
    for (int i = 0; i < Count(); ++i)
        if (Thumbnail(i)->IsChecked())
            Thumbnail(i)->SetPictureText(role, text);
}

void ZVPictureInPictureWidget::TakeThumbnail(int index)
{
    QLayoutItem* item = m_pFlow->takeAt(index);
    if (!item)
        return;
    // takeAt hands over the layout item but not its widget, so both are released here. The widget
    // is hidden at once because deleteLater waits for the event loop, which also lets a signal it
    // is still delivering finish.
    if (QWidget* w = item->widget()) {
        w->hide();
        w->deleteLater();
    }
    delete item;
}

// Leaves no thumbnail checked and emits nothing, so picking a new one is up to the caller.
// Thumbnails behind the removed one move down by one index.
int ZVPictureInPictureWidget::RemoveChecked()
{
    const int index = CheckedIndex();
    if (index >= 0)
        TakeThumbnail(index);
    return index;
}

void ZVPictureInPictureWidget::RemoveAllThumbnails()
{
    ZvMainConfiguration* cfg = main_configuration();
    // Counting down keeps each remaining index equal to its layout's. With three thumbnails and
    // layout 1 published, i = 2 is taken, i = 1 clears the published index and is taken, then i =
    // 0. Without a configuration the thumbnails still go.
    for (int i = Count() - 1; i >= 0; --i) {
        if (cfg && i == cfg->m_publishedModelIndex.load())
            ZvPIPModelRules::SetPublished(*cfg, -1);
        TakeThumbnail(i);
    }
}

void ZVPictureInPictureWidget::select(ZVPictureWidget* pictureWidget)
{
    for (int i = 0; i < Count(); ++i)
        if (Thumbnail(i) != pictureWidget)
            Thumbnail(i)->SetChecked(false);
    // A pressed thumbnail sets its checked flag before it emits, so its style is sent; a null or
    // unchecked one reports 0.
    emit select_s(pictureWidget && pictureWidget->IsChecked() ? pictureWidget->GetStyle() : 0);
}

QPoint ZVPictureInPictureWidget::SetupWindowPlace(QSize screen)
{
    // On a 1920 x 1080 screen this gives (700, 125), and SetupPreviewPlace then gives (700, 655).
    return {(screen.width() - kSetupWidth) / 2, (screen.height() - kSetupHeight) / 2};
}

QPoint ZVPictureInPictureWidget::SetupPreviewPlace(QSize screen)
{
    return SetupWindowPlace(screen) + QPoint(0, kPreviewBelow);
}

void ZVPictureInPictureWidget::removeWidget(ZVPictureWidget* pictureWidget)
{
    const int n = IndexOf(pictureWidget);
    const PictureInPictureStyle style = CheckedStyle();
    ZvMainConfiguration* cfg = main_configuration();
    if (style == 0 || n < 0 || !cfg)
        return;
    // The layout is set before the notification, so a listener that reads the configuration at
    // once already finds n.
    ZvPIPModelRules::SetSetupModel(*cfg, n);
    EventManager* bus = EventManager::instance();
    emit bus->NotifyPIPValueChange(2);
    auto* window = new ZVPictureInPictureSetWidget(style, n, this);
    connect(window, &ZVPictureInPictureSetWidget::SignalSendUpdateData, this,
            &ZVPictureInPictureWidget::SlotValueChange);
    const QSize screen = QGuiApplication::primaryScreen()->size();
    const QPoint place = SetupWindowPlace(screen);
    window->move(place);
    const QPoint preview = SetupPreviewPlace(screen);
    // Must come before exec, which blocks until the window closes.
    emit bus->NotifyPIPSetUPDlgShow(preview.x(), preview.y(), true);
    window->exec();
    // The window deletes itself on closing, so the saved n is used here and the pointer must not
    // be touched any more.
    emit SetupClosed(n);
}

void ZVPictureInPictureWidget::SlotValueChange(int, QString role, double x, double y, double xsize, double ysize,
                                               double x1, double y1, double x2, double y2)
{
    // Without a configuration the edit is dropped.
    if (ZvMainConfiguration* cfg = main_configuration())
        ZvPIPModelRules::ValueChange(*cfg, CheckedIndex(), role, x, y, xsize, ysize, x1, y1, x2, y2);
}
