/*
 * Shows a delay as a clock text above a grey panel that stands between two vertical sliders. The
 * constructor builds the whole form and then subscribes to the event bus. From there on, each
 * NotifyDealyChannel signal brings a number of seconds to the slot, TimeText turns it into hours,
 * minutes and seconds, and the label takes the result. The slot changes nothing but that label.
 */
#include "settings/ZVOutputDelayDlg.h"

#include "core/EventManager.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// The groove's 10 pixels match the fixed width BuildPicture gives each slider; change them
// together. The text is pure ASCII, so reading it as Latin-1 there is enough.
const char* const kSliderStyle =
    "QSlider::groove:vertical{background:transparent;width:10px;}"
    "QSlider::add-page:vertical{background:rgb(204,50,50);}"
    "QSlider::sub-page:vertical{background:#383838;}";

// Makes a spring that grows along one direction and keeps its minimum in the other. Each use needs
// a new item, because the layout it is added to owns and deletes it.
QSpacerItem* Expanding(Qt::Orientation along)
{
    return along == Qt::Horizontal ? new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum)
                                   : new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
}

} // namespace

// The link is made after BuildForm because the slot writes to timeLabel, which is null until then.
ZVOutputDelayDlg::ZVOutputDelayDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    m_link = connect(EventManager::instance(), &EventManager::NotifyDealyChannel, this,
                     &ZVOutputDelayDlg::slotsNotifyDealyChannel);
}

// Ends the subscription before this class's members go away, so no signal can reach the slot
// during the rest of the destruction.
ZVOutputDelayDlg::~ZVOutputDelayDlg()
{
    disconnect(m_link);
}

void ZVOutputDelayDlg::BuildForm()
{
    // Sets a name only if there is none; the selector in the style sheet below is made from
    // whichever name results.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVOutputDelayDlg"));
    setWindowTitle(QStringLiteral("ZVOutputDelayDlg"));
    // The width is tight: the 600 pixel panel, two 10 pixel sliders, side margins of 20 and outer
    // margins of 2 add up to 664 of the 668. A wider panel or slider needs a wider window.
    setFixedSize(668, 551);
    setStyleSheet(QStringLiteral("QDialog#%1{background-color:#636363;border:2px solid #4d4d4d;}").arg(objectName()));

    auto* verticalLayout_4 = new QVBoxLayout(this);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(6);
    // The bottom margin stays as the style sets it. The other three are 2 pixels, the width of the
    // dialog's border, so the title strip does not cover that border.
    const QMargins defaults = verticalLayout_4->contentsMargins();
    verticalLayout_4->setContentsMargins(2, 2, 2, defaults.bottom());
    auto* verticalLayout_3 = new QVBoxLayout;
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(6);
    verticalLayout_4->addLayout(verticalLayout_3);

    outputDelayDlgChildWidget = new QWidget(this);
    outputDelayDlgChildWidget->setObjectName(QStringLiteral("outputDelayDlgChildWidget"));
    // Needed for the style sheet's background and bottom border to be painted on a bare QWidget.
    outputDelayDlgChildWidget->setAttribute(Qt::WA_StyledBackground, true);
    outputDelayDlgChildWidget->setFixedHeight(30);
    outputDelayDlgChildWidget->setStyleSheet(QStringLiteral(
        "QWidget#outputDelayDlgChildWidget{background-color:#535353;border-bottom:2px solid #535353;}"));
    auto* verticalLayout = new QVBoxLayout(outputDelayDlgChildWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(14, 0, 14, 0);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setContentsMargins(0, horizontalLayout->contentsMargins().top(), 0,
                                         horizontalLayout->contentsMargins().bottom());
    verticalLayout->addLayout(horizontalLayout);
    label = new QLabel(QStringLiteral("输出延时"), outputDelayDlgChildWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedHeight(32);
    label->setStyleSheet(QStringLiteral("color:#ffffff;font:12pt \"宋体\";"));
    horizontalLayout->addWidget(label);
    horizontalLayout->addSpacerItem(Expanding(Qt::Horizontal));
    outputDelayDlgClosePushButton = new QPushButton(outputDelayDlgChildWidget);
    outputDelayDlgClosePushButton->setObjectName(QStringLiteral("outputDelayDlgClosePushButton"));
    outputDelayDlgClosePushButton->setFixedSize(26, 26);
    // Keeps Enter from pressing this button, since push buttons in a dialog are auto-default
    // unless told otherwise.
    outputDelayDlgClosePushButton->setAutoDefault(false);
    outputDelayDlgClosePushButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
        "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"
        "QPushButton:pressed,QPushButton:checked{"
        "background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio183.png);}"));
    horizontalLayout->addWidget(outputDelayDlgClosePushButton);
    connect(outputDelayDlgClosePushButton, &QPushButton::clicked, this, &QDialog::close);
    verticalLayout_3->addWidget(outputDelayDlgChildWidget);
    verticalLayout_3->addSpacerItem(Expanding(Qt::Vertical));

    auto* verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // Read first and written back, so that only the left and right margins change.
    const QMargins m = verticalLayout_2->contentsMargins();
    verticalLayout_2->setContentsMargins(20, m.top(), 20, m.bottom());
    verticalLayout_3->addLayout(verticalLayout_2);
    BuildPicture(verticalLayout_2);

    // Has to follow BuildPicture, which creates both sliders.
    setTabOrder(leftVerticalSlider, rightVerticalSlider);
    setTabOrder(rightVerticalSlider, outputDelayDlgClosePushButton);
}

void ZVOutputDelayDlg::BuildPicture(QVBoxLayout* into)
{
    auto* horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->addSpacerItem(Expanding(Qt::Horizontal));
    // The same text TimeText gives for 0, so the label looks alike before the first signal and at
    // no delay.
    timeLabel = new QLabel(QStringLiteral("00:00:00"), this);
    timeLabel->setObjectName(QStringLiteral("timeLabel"));
    timeLabel->setAlignment(Qt::AlignCenter);
    timeLabel->setFixedHeight(26);
    timeLabel->setMinimumWidth(104);
    // The radius of 12 is just under half the label's height of 26, which gives it round ends; a
    // lower label would need a smaller radius.
    timeLabel->setStyleSheet(
        QStringLiteral("color:#ffffff;font:12pt \"宋体\";background-color:#3c3c3c;border-radius:12px;"));
    horizontalLayout_3->addWidget(timeLabel);
    horizontalLayout_3->addSpacerItem(Expanding(Qt::Horizontal));
    into->addLayout(horizontalLayout_3);
    into->addSpacerItem(Expanding(Qt::Vertical));

    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(0);
    auto slider = [this](const char* name) {
        auto* s = new QSlider(Qt::Vertical, this);
        s->setObjectName(QLatin1String(name));
        s->setFixedWidth(10);
        // Ignoring the slider's own height hint lets it follow the height of the row, which comes
        // from the panel beside it, instead of asking for a height of its own.
        s->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Ignored);
        s->setStyleSheet(QLatin1String(kSliderStyle));
        return s;
    };
    leftVerticalSlider = slider("leftVerticalSlider");
    rightVerticalSlider = slider("rightVerticalSlider");
    widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setFixedSize(600, 450);
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background-color:#3a3a3a;}"));
    // Equal springs at both ends keep the sliders and the panel centred, and the zero spacing set
    // above makes the sliders touch the panel's edges.
    horizontalLayout_2->addSpacerItem(Expanding(Qt::Horizontal));
    horizontalLayout_2->addWidget(leftVerticalSlider);
    horizontalLayout_2->addWidget(widget);
    horizontalLayout_2->addWidget(rightVerticalSlider);
    horizontalLayout_2->addSpacerItem(Expanding(Qt::Horizontal));
    into->addLayout(horizontalLayout_2);
}

// Splits whole seconds into three fields. For 3725, the hours are 3725 / 3600 = 1, the remaining
// 125 seconds give 2 minutes, and 3725 % 60 leaves 5, so the text is "01:02:05".
QString ZVOutputDelayDlg::TimeText(long long seconds)
{
    long long hours = 0;
    long long minutes = 0;
    long long rest = 0;
    // Zero and negative values keep the three zeros above and give "00:00:00"; a negative number
    // would otherwise put minus signs into the fields.
    if (seconds > 0) {
        hours = seconds / 3600;
        minutes = (seconds % 3600) / 60;
        rest = seconds % 60;
    }
    const QChar zero(QLatin1Char('0'));
    // The 2 is a minimum width, padded with zeros, not a limit: 360000 seconds give "100:00:00".
    // Hours are not wrapped into days.
    return QStringLiteral("%1:%2:%3").arg(hours, 2, 10, zero).arg(minutes, 2, 10, zero).arg(rest, 2, 10, zero);
}

// Shows the value as it arrives. Nothing counts between signals, so the text stands still until
// the next one.
void ZVOutputDelayDlg::slotsNotifyDealyChannel(const long long& seconds)
{
    timeLabel->setText(TimeText(seconds));
}
