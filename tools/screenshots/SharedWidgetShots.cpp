/*
 * Builds windows filled with fixed sample content and hands them, unparented and not yet shown, to
 * the caller, who owns them through the unique_ptr. Two are panels sharing one style sheet; the
 * others are a scroll area and a label carrying a finished picture. Opening the calendar and
 * scrolling the strip wait on timers, so the caller must show the window and let the event loop
 * run before photographing it.
 */
#include "tools/screenshots/SharedWidgetShots.h"

#include "settings/ZVScrollArea.h"
#include "ui/layout/CTopWidget.h"
#include "ui/layout/DefDateTimeEdit.h"
#include "ui/layout/ZVSimpleTitlebar.h"
#include "ui/layout/ZVSlider.h"
#include "ui/widgets/FlowLayout.h"
#include "ui/widgets/ZVButton.h"
#include "ui/widgets/ZVLabel.h"
#include "ui/widgets/ZVLineEdit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>

namespace {


// The selectors match object names and the dynamic "type" property as well as classes, so renaming
// a widget or changing its property silently drops its rule.
const char* const kPanelStyle =
    "QWidget#SharedWidgetsPanel{background:#3a3a3a;border:1px solid #4d4d4d;}"
    "QFrame#ZVSimpleTitlebar{background:#535353;}"
    "ZVLabel{color:#cbcbcb;font:12pt \"宋体\";}"
    "ZVLabel#ZVSimpleTitlebar_m_title{color:white;}"
    "ZVButton#close{border:none;min-width:26px;max-width:26px;min-height:26px;max-height:26px;"
    "border-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
    "ZVButton#close:hover{border-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"
    "ZVButton[type=\"channel\"]{color:#cbcbcb;background:#4d4d4d;border:1px solid #626262;border-radius:3px;"
    "min-width:72px;min-height:28px;font:12pt \"宋体\";}"
    "ZVButton[type=\"channel\"]:checked{color:white;background:rgb(255,100,32);}"
    "ZVLineEdit[type=\"ZVSlider_m_lineEdit\"]{color:white;background:#2d2d2d;border:1px solid #434343;"
    "border-radius:3px;min-width:56px;max-width:56px;min-height:22px;font:11pt \"宋体\";}"
    "ZVDoubleSlider::groove:horizontal{height:4px;background:#2d2d2d;border-radius:2px;}"
    "ZVDoubleSlider::sub-page:horizontal{background:rgb(0,159,149);border-radius:2px;}"
    "ZVDoubleSlider::handle:horizontal{width:12px;margin:-5px 0;border-radius:6px;background:#e0e0e0;}";

// The limits are whole numbers while the value may be a fraction between them, such as 0.28 in 0
// to 1. Label and slider have no parent here; they get one when the grid joins the panel's layout.
ZVSlider* AddSliderRow(QGridLayout* grid, int row, const QString& caption, int min, int max, double value)
{
    auto* label = new ZVLabel(QStringLiteral("SharedWidgetsPanel_caption%1").arg(row));
    label->setText(caption);
    auto* slider = new ZVSlider(min, max);
    slider->setValue(value);
    grid->addWidget(label, row, 0);
    grid->addWidget(slider, row, 1);
    return slider;
}

// Opens `edit`'s calendar as a click on its drop-down button does, once the photographed window
// has been raised and activated: a calendar opened before would end up beneath it.
void OpenCalendar(DefDateTimeEdit* edit)
{
    // Tries again every 50 ms until the window is active, so the call may be made before the
    // window is shown. In a window that never becomes active the calendar stays closed. With
    // `edit` as the timer's context, a pending retry is dropped if the field is destroyed.
    if (!edit->window()->isActiveWindow()) {
        QTimer::singleShot(50, edit, [edit] { OpenCalendar(edit); });
        return;
    }
    // Asks the field's own style where an editable combo box of this size has its arrow, so the
    // click follows the style instead of a fixed offset.
    QStyleOptionComboBox option;
    option.initFrom(edit);
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QRect arrow = edit->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, edit);
    QTest::mouseClick(edit, Qt::LeftButton, {}, arrow.center());
}

// A stand-in for a channel's picture: colour bars over a soft gradient.
QPixmap PreviewPicture(QSize size)
{
    QPixmap picture(size);
    QPainter p(&picture);
    QLinearGradient sky(0, 0, 0, size.height());
    sky.setColorAt(0, QColor(0x1d, 0x3a, 0x5f));
    sky.setColorAt(1, QColor(0x6a, 0x8f, 0xb5));
    p.fillRect(picture.rect(), sky);
    const QColor bars[] = {Qt::white, Qt::yellow, Qt::cyan, Qt::green, Qt::magenta, Qt::red, Qt::blue};
    // Whole-number division: at 640 by 360 a bar is 91 wide, so seven cover 637 pixels and the
    // last 3 show only the gradient. The bars fill the middle third, from y 120 to 240.
    const int w = size.width() / 7;
    for (int i = 0; i < 7; ++i)
        p.fillRect(QRect(i * w, size.height() / 3, w, size.height() / 3), bars[i]);
    return picture;
}

} // namespace

std::unique_ptr<QWidget> SmallControlsShot()
{
    auto panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    panel->setObjectName(QStringLiteral("SharedWidgetsPanel"));
    // Lets the style sheet paint the background and border of this plain QWidget.
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QLatin1String(kPanelStyle));
    panel->resize(460, 330);
    auto* column = new QVBoxLayout(panel.get());
    column->setContentsMargins(0, 0, 0, 12);
    auto* bar = new ZVSimpleTitlebar(panel.get());
    bar->setTitle(QStringLiteral("画中画设置"));
    bar->setFixedHeight(36);
    column->addWidget(bar);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(16, 8, 12, 0);
    AddSliderRow(grid, 0, QStringLiteral("宽度"), 0, 1, 0.5);
    AddSliderRow(grid, 1, QStringLiteral("高度"), 0, 1, 0.28);
    AddSliderRow(grid, 2, QStringLiteral("水平"), -1, 1, -0.35);
    column->addLayout(grid);

    auto* channels = new QWidget;
    auto* flow = new FlowLayout(16, 12, 10);
    channels->setLayout(flow);
    for (int i = 1; i <= 6; ++i) {
        auto* button = new ZVButton(QStringLiteral("channel%1").arg(i));
        button->setText(QStringLiteral("通道%1").arg(i));
        button->setProperty("type", QStringLiteral("channel"));
        button->setCheckable(true);
        // Checks channel 2 alone, to show both button states. It must follow setCheckable, since a
        // button that is not checkable ignores setChecked.
        button->setChecked(i == 2);
        flow->addWidget(button);
    }
    column->addWidget(channels, 1);
    return panel;
}

std::unique_ptr<QWidget> DateTimeEditorShot()
{
    auto panel = std::make_unique<QWidget>(nullptr, Qt::FramelessWindowHint);
    panel->setObjectName(QStringLiteral("SharedWidgetsPanel"));
    panel->setAttribute(Qt::WA_StyledBackground, true);
    panel->setStyleSheet(QLatin1String(kPanelStyle));
    panel->resize(440, 300);
    auto* caption = new ZVLabel(QStringLiteral("SharedWidgetsPanel_start"), panel.get());
    caption->setText(QStringLiteral("开始时间"));
    caption->setGeometry(20, 24, 80, 22);
    auto* edit = new DefDateTimeEdit(panel.get());
    edit->setGeometry(100, 20, 230, 30);
    edit->setDateTime(QDateTime(QDate(2026, 12, 15), QTime(19, 30)));
    // Called last, with the date already set, so the calendar opens on it. The window is not
    // active yet, so this only starts the retries; the settling time must leave room for
    // activation and at least one 50 ms wait.
    OpenCalendar(edit);
    return panel;
}

// The rectangle is a translucent window of its own; an X server without a compositing manager
// (Xvfb) shows its inside black instead of the picture beneath. The picture is therefore put
// together as a composited desktop shows it: the preview, and over it what the rectangle draws.
std::unique_ptr<QWidget> SelectionRectangleShot()
{
    const QSize size(640, 360);
    QWidget target;
    target.resize(size);
    // Declared after its parent, so it is destroyed first and the parent does not delete it a
    // second time. Neither widget is shown: grab() renders the rectangle off screen.
    CTopWidget rectangle(&target);
    rectangle.resize(260, 170);
    QPixmap shot = PreviewPicture(size);
    QPainter painter(&shot);
    // Centres the rectangle: (640 - 260) / 2 = 190 and (360 - 170) / 2 = 95.
    painter.drawPixmap(190, 95, rectangle.grab());
    painter.end();
    auto label = std::make_unique<QLabel>();
    label->setWindowFlags(Qt::FramelessWindowHint);
    label->setPixmap(shot);
    label->setFixedSize(size);
    return label;
}

std::unique_ptr<QWidget> DragScrollAreaShot()
{
    auto area = std::make_unique<ZVScrollArea>();
    area->resize(600, 124);
    QWidget* strip = area->GetWidget();
    auto* row = new QHBoxLayout(strip);
    row->setContentsMargins(10, 10, 10, 10);
    row->setSpacing(10);
    // Twelve thumbnails of 160 with 11 gaps of 10 and two margins of 10 make a strip 2050 wide,
    // far more than the 600 of the area, so there is something to scroll.
    for (int i = 1; i <= 12; ++i) {
        auto* thumbnail = new ZVLabel(QStringLiteral("thumbnail%1").arg(i));
        thumbnail->setFixedSize(160, 90);
        thumbnail->setAlignment(Qt::AlignCenter);
        thumbnail->setText(QStringLiteral("镜头%1").arg(i));
        // Steps the hue by 29 degrees per thumbnail so neighbours differ; the twelfth reaches 348,
        // and the modulo keeps further ones below 360.
        thumbnail->setStyleSheet(QStringLiteral("color:white;font:12pt \"宋体\";border:1px solid #626262;"
                                                "background:hsv(%1,120,150);")
                                     .arg((i * 29) % 360));
        row->addWidget(thumbnail);
    }
    // The strip is handed over after its layout is set, the order QScrollArea requires.
    area->setWidget(strip);
    ZVScrollArea* shown = area.get();
    // Deferred because the scroll bar has no useful range until the area is laid out, and an
    // earlier value would be clamped. At 250 the left edge cuts 70 pixels into the second
    // thumbnail, which starts at 180.
    QTimer::singleShot(0, shown, [shown] { shown->horizontalScrollBar()->setValue(250); });
    return area;
}
