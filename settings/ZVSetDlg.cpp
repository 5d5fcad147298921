/*
 * Hosts three settings pages in one stacked widget and switches between them by button. The
 * constructor first lets BuildForm create the title bar, the page buttons and the empty stack,
 * then inserts the pages at fixed indexes and connects the buttons. A click runs switchWindowSlot,
 * which picks the index from the sender's object name. Object names, insertion order and the
 * indexes in the slot therefore have to be changed together.
 */
#include "settings/ZVSetDlg.h"

#include "shell/ZvDialogParts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// The checked background #636363 is the same colour as the page area below, so the active button
// looks joined to its page.
const char kPageButtonStyle[] =
    "QPushButton{color:#cbcbcb;font:10pt \"宋体\";background-color:#777777;border:1px solid #636363;"
    "border-left:none;border-bottom:none;}"
    "QPushButton:checked{color:#ff6420;background-color:#636363;}";

QPushButton* PageButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    // Auto-exclusive buttons exclude each other only among siblings, so both page buttons need the
    // same parent widget. Checking one then unchecks the other.
    button->setAutoExclusive(true);
    button->setFixedSize(102, 28);
    // Push buttons in a dialog are auto-default unless told otherwise; without this line the Enter
    // key could press a page button.
    button->setAutoDefault(false);
    button->setStyleSheet(QLatin1String(kPageButtonStyle));
    return button;
}

} // namespace

// The pages are value members without a parent at first; inserting them makes the stack their
// parent. On destruction the members go before the base class deletes the child widgets, and each
// page leaves the stack as it dies, so the stack never deletes a member.
ZVSetDlg::ZVSetDlg(QWidget* parent)
    : ZVBaseDlg(parent), m_displayPage(this, nullptr), m_deckLinkPage(this, nullptr), m_audioPage(this, nullptr, true)
{
    // Must come first: stackedWidget and both buttons are null until the form exists.
    BuildForm();
    stackedWidget->insertWidget(0, &m_displayPage);
    stackedWidget->insertWidget(1, &m_deckLinkPage);
    m_audioPage.EmbedAsPage();
    stackedWidget->insertWidget(2, &m_audioPage);
    // Page 0 matches the button that BuildForm has already checked.
    stackedWidget->setCurrentIndex(0);
    connect(m_pbMultiScreenButton, &QPushButton::clicked, this, &ZVSetDlg::switchWindowSlot);
    connect(m_pbAudioDevice, &QPushButton::clicked, this, &ZVSetDlg::switchWindowSlot);
}

ZVSetDlg::~ZVSetDlg() = default;

void ZVSetDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVSetDlg"));
    setWindowTitle(tr("ZVSetDlg"));
    resize(627, 663);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ZVSetDlg{background-color:#777777;border:2px solid #4d4d4d;}"));

    auto* verticalLayout_5 = new QVBoxLayout(this);
    verticalLayout_5->setSpacing(6);
    verticalLayout_5->setContentsMargins(0, 0, 0, 0);
    auto* verticalLayout_4 = new QVBoxLayout;
    verticalLayout_4->setSpacing(0);
    // The 2 pixel margins leave the window's own 2 pixel border visible at the left, top and
    // right.
    verticalLayout_4->setContentsMargins(2, 2, 2, 0);
    verticalLayout_5->addLayout(verticalLayout_4);

    setDlgChildWidget = new QWidget(this);
    setDlgChildWidget->setObjectName(QStringLiteral("setDlgChildWidget"));
    setDlgChildWidget->setFixedHeight(30);
    setDlgChildWidget->setAttribute(Qt::WA_StyledBackground, true);
    setDlgChildWidget->setStyleSheet(QStringLiteral(
        "QWidget#setDlgChildWidget{background-color:#535353;border:2px solid #535353;border-bottom:none;}"));
    auto* verticalLayout = new QVBoxLayout(setDlgChildWidget);
    verticalLayout->setContentsMargins(14, 0, 14, 0);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setSpacing(6);
    verticalLayout->addLayout(horizontalLayout);
    setLabel = new QLabel(QStringLiteral("设置"), setDlgChildWidget);
    setLabel->setObjectName(QStringLiteral("setLabel"));
    setLabel->setFixedHeight(32);
    setLabel->setStyleSheet(QStringLiteral("color:#ffffff;font:12pt \"宋体\";background:transparent;"));
    horizontalLayout->addWidget(setLabel);
    horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    setDlgClosePushButton = ZvDialogParts::MakeCloseButton(setDlgChildWidget, QStringLiteral("setDlgClosePushButton"));
    horizontalLayout->addWidget(setDlgClosePushButton);
    // hide() leaves the window without a close event.
    connect(setDlgClosePushButton, &QPushButton::clicked, this, &QWidget::hide);
    verticalLayout_4->addWidget(setDlgChildWidget);

    auto* widget = new QWidget(this);
    widget->setObjectName(QStringLiteral("widget"));
    widget->setAttribute(Qt::WA_StyledBackground, true);
    widget->setStyleSheet(QStringLiteral("QWidget#widget{background-color:#777777;}"));
    auto* verticalLayout_2 = new QVBoxLayout(widget);
    verticalLayout_2->setContentsMargins(0, 0, 0, 0);
    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setSpacing(0);
    horizontalLayout_2->setContentsMargins(0, 0, 0, 0);
    verticalLayout_2->addLayout(horizontalLayout_2);
    m_pbMultiScreenButton = PageButton(widget, "m_pbMultiScreenButton", QStringLiteral("MultiScreen"));
    // setChecked does not emit clicked, so this marks the button without asking for a page switch.
    m_pbMultiScreenButton->setChecked(true);
    m_pbAudioDevice = PageButton(widget, "m_pbAudioDevice", QStringLiteral("声音设备"));
    horizontalLayout_2->addWidget(m_pbMultiScreenButton);
    horizontalLayout_2->addWidget(m_pbAudioDevice);
    horizontalLayout_2->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    verticalLayout_4->addWidget(widget);

    auto* widget_2 = new QWidget(this);
    widget_2->setObjectName(QStringLiteral("widget_2"));
    widget_2->setAttribute(Qt::WA_StyledBackground, true);
    widget_2->setStyleSheet(QStringLiteral("QWidget#widget_2{background-color:#636363;}"));
    auto* verticalLayout_3 = new QVBoxLayout(widget_2);
    verticalLayout_3->setContentsMargins(20, 10, 20, 15);
    stackedWidget = new QStackedWidget(widget_2);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setStyleSheet(QStringLiteral("QStackedWidget#stackedWidget{background:transparent;}"));
    verticalLayout_3->addWidget(stackedWidget);
    // The stretch of 1 gives the page area the height that the title bar and button row leave
    // over.
    verticalLayout_4->addWidget(widget_2, 1);
}

void ZVSetDlg::switchWindowSlot()
{
    // A direct call has no sender and yields an empty name, which matches neither button, so the
    // page stays. A click on "m_pbAudioDevice" goes to index 2, past the DeckLink page at 1. A
    // renamed button would stop switching without any error.
    const QString name = sender() ? sender()->objectName() : QString();
    if (name == QLatin1String("m_pbMultiScreenButton"))
        stackedWidget->setCurrentIndex(0);
    else if (name == QLatin1String("m_pbAudioDevice"))
        stackedWidget->setCurrentIndex(2);
}
