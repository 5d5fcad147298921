#include "ui/channel/ZvFaderParts.h"

#include <QFrame>
#include <QSlider>
#include <QString>
#include <QVBoxLayout>
#include <QWidget>

namespace ZvFaderParts {

QSlider* MakeFader(QWidget* parent)
{
    auto* fader = new QSlider(Qt::Vertical, parent);
    fader->setObjectName(QStringLiteral("verticalSlider"));
    fader->setRange(-50, 20);
    fader->setValue(0);
    fader->setFixedSize(136, 216);
    fader->setStyleSheet(QStringLiteral(
        "QSlider::groove:vertical{border-image:url(:/ZVCorvanta/Resources/tune/tune_Big.png);}"
        "QSlider::handle:vertical{image:url(:/ZVCorvanta/Resources/tune/studioSliding_Big.png);"
        "width:40px;height:40px;}"));
    return fader;
}

QFrame* MakeRule(QWidget* parent)
{
    auto* rule = new QFrame(parent);
    rule->setObjectName(QStringLiteral("line_3"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFixedHeight(1);
    rule->setStyleSheet(QStringLiteral("background-color:rgb(45, 45, 45);border:none;"));
    return rule;
}

QWidget* MakeMeterArea(QWidget* parent, const QString& styleSheet, QVBoxLayout** rows)
{
    auto* area = new QWidget(parent);
    area->setObjectName(QStringLiteral("tuneSubChildwidget"));
    area->setMinimumHeight(40);
    area->setStyleSheet(styleSheet);
    *rows = new QVBoxLayout(area);
    (*rows)->setObjectName(QStringLiteral("v_layout"));
    (*rows)->setSpacing(4);
    (*rows)->setContentsMargins(16, 0, 18, 0);
    return area;
}

} // namespace ZvFaderParts
