/*
 * Builds a scroll area over a button bar and wires no signals. The bar's eight buttons share one
 * array: the constructor's loop fills indexes 0 to 3 and two PictureGroup calls fill 4 to 7, so a
 * button's index fixes both its name and its place from left to right.
 */
#include "ui/cg/ZVCGTabChildWidget.h"

#include "ui/cg/ZvCGPageParts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace ZvCGPageParts;

namespace {

// Names run one ahead of the index and the first has no number: 0 gives pushButton, 3 gives
// pushButton_4.
QString ButtonName(int index)
{
    return index == 0 ? QStringLiteral("pushButton") : QStringLiteral("pushButton_%1").arg(index + 1);
}

} // namespace

ZVCGTabChildWidget::ZVCGTabChildWidget(QWidget* parent) : QWidget(parent)
{
    SetUpPage(this, QStringLiteral("ZVCGTabChildWidget"), 936, 313);
    auto* column = new QVBoxLayout(this);
    scrollArea = new QScrollArea(this);
    scrollArea->setObjectName(QStringLiteral("scrollArea"));
    // The contents widget follows the size of the viewport. It is created without a parent because
    // setWidget hands it to the scroll area.
    scrollArea->setWidgetResizable(true);
    scrollArea->setStyleSheet(QStringLiteral("QScrollArea#scrollArea{background-color:#343434;border:none;}"));
    scrollAreaWidgetContents = new QWidget;
    scrollAreaWidgetContents->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    scrollAreaWidgetContents->setStyleSheet(QStringLiteral("background-color:#343434;"));
    scrollArea->setWidget(scrollAreaWidgetContents);
    column->addWidget(scrollArea);

    widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setMaximumHeight(56);
    widget_2->setAttribute(Qt::WA_StyledBackground, true);
    widget_2->setStyleSheet(QStringLiteral("QWidget#widget_2{background-color:#535353;}"));
    auto* bar = new QHBoxLayout(widget_2);
    const char* const icons[] = {":/ZVCorvanta/Resources/studio110.png", ":/ZVCorvanta/Resources/studio115.png",
                                 ":/ZVCorvanta/Resources/studio75.png", ":/ZVCorvanta/Resources/studio91.png"};
    for (int i = 0; i < 4; ++i) {
        buttons[i] = IconButton(widget_2, ButtonName(i), QLatin1String(icons[i]));
        buttons[i]->setFixedSize(72, 30);
        bar->addWidget(buttons[i]);
    }
    // The stretch separates the icon buttons on the left from the two groups on the right.
    bar->addStretch();
    // widget_2 has to exist by now: PictureGroup makes it the parent of the group. The number is
    // the first of the two indexes the group fills, so 4 covers 4 and 5 and the next call starts
    // at 6.
    widget = PictureGroup("widget", 4, ":/ZVCorvanta/Resources/PVM_PGM/studio4701.png",
                          ":/ZVCorvanta/Resources/PVM_PGM/studio473.png", false);
    widget_3 = PictureGroup("widget_3", 6, ":/ZVCorvanta/Resources/PVM_PGM/studio475.png",
                            ":/ZVCorvanta/Resources/PVM_PGM/studio477.png", true);
    bar->addWidget(widget);
    bar->addWidget(widget_3);
    column->addWidget(widget_2);
}

ZVCGTabChildWidget::~ZVCGTabChildWidget() = default;

// With first = 6 this fills buttons[6] and buttons[7], named pushButton_7 and pushButton_8. The
// group is returned without being placed; the caller adds it to the bar.
QWidget* ZVCGTabChildWidget::PictureGroup(const char* name, int first, const char* firstImage,
                                          const char* secondImage, bool firstCheckable)
{
    auto* group = new QWidget(widget_2);
    group->setObjectName(QLatin1String(name));
    group->setStyleSheet(QStringLiteral("background:transparent;"));
    auto* row = new QHBoxLayout(group);
    // Without margins the group's buttons line up with the icon buttons beside it.
    row->setContentsMargins(0, 0, 0, 0);
    const char* const images[] = {firstImage, secondImage};
    for (int i = 0; i < 2; ++i) {
        auto* button = new QPushButton(group);
        button->setObjectName(ButtonName(first + i));
        // Only the first button of a group can toggle; the second is a plain push button whatever
        // the flag says.
        button->setCheckable(i == 0 && firstCheckable);
        button->setStyleSheet(QStringLiteral("QPushButton{color:rgb(203,203,203);font:12pt \"宋体\";"
                                             "background-color:rgb(103,103,103);image:url(%1);}")
                                  .arg(QLatin1String(images[i])));
        button->setMinimumSize(72, 30);
        row->addWidget(button);
        buttons[first + i] = button;
    }
    return group;
}
