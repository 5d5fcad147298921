/*
 * Runs one guest's link as a small state machine. Button clicks and bus events change
 * m_nLinkState, and ShowLinkState turns the state into enabled buttons, text and colour. Feed,
 * monitor and volume actions leave as bus events and are dropped unless the state is kLinked.
 * m_bChannelAudio is kept apart from the link state, so the paths that end or restart a link reset
 * it themselves. The form must exist before the first state is set, because showing a state
 * touches its buttons.
 */
#include "ui/guest/ZVConnectSubWidgetForChannel.h"

#include "core/EventManager.h"
#include "core/events/InputEvents.h"
#include "core/events/SoundConsoleEvents.h"
#include "core/events/DblmRequestKinds.h"
#include "ui/guest/ZvConnectRowForm.h"
#include "service/ZvJavaGlobal.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Auto-exclusive buttons exclude each other among siblings, so the three mic buttons must share
// one parent widget, the mic bar.
QPushButton* MicButton(QWidget* parent, const char* name, const QString& text)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setFixedSize(24, 24);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{color:white;background-color:rgb(83,83,83);border:none;}"
        "QPushButton:checked{background-color:rgb(58,58,58);}"));
    return button;
}

QString OperatorText(const char* pattern)
{
    return QString::fromUtf8(pattern).arg(ZvJavaGlobal::instance()->GetLoginName());
}

}  // namespace

ZVConnectSubWidgetForChannel::ZVConnectSubWidgetForChannel(const QString& name, uint64_t guestId, QWidget* parent)
    : ZVBaseDlg(parent), m_nGuestId(guestId), m_strName(name)
{
    // The order matters: SetLinkState writes to the buttons that BuildForm creates. It also emits
    // NotifyApps with false, so a new row announces its guest as offline.
    BuildForm();
    ZvConnectRowForm::ShowName(m_pNameLabel, name);
    setFixedWidth(85);
    m_bChannelAudio = true;
    SetLinkState(kOffline);

    auto* bus = EventManager::instance();
    // The handles are kept so that the destructor can cut these connections while the row's
    // members still exist.
    m_connections = {
        connect(m_pHeadsetButton, &QPushButton::clicked, this, &ZVConnectSubWidgetForChannel::SlotSetChannelAudio),
        connect(m_pDirectorButton, &QPushButton::clicked, this, &ZVConnectSubWidgetForChannel::SlotDB),
        connect(m_pCloseButton, &QPushButton::clicked, this, &ZVConnectSubWidgetForChannel::SlotClose),
        connect(m_pStudioButton, &QPushButton::clicked, this, &ZVConnectSubWidgetForChannel::SlotZB),
        connect(m_pConnectButton, &QPushButton::clicked, this, &ZVConnectSubWidgetForChannel::SlotConnectRequest),
        connect(bus, &EventManager::signalAppOn, this, &ZVConnectSubWidgetForChannel::slotAppOn),
        connect(bus, &EventManager::signalAppAccpetConnection, this,
                &ZVConnectSubWidgetForChannel::slotAppAccpetConnection),
        connect(bus, &EventManager::signalAppExit, this, &ZVConnectSubWidgetForChannel::slotAppExit),
    };
    // valueChanged also fires when code moves the slider, not just when the user does.
    connect(m_pSlider, &QSlider::valueChanged, this, &ZVConnectSubWidgetForChannel::SlotVolChannelAudio);

    m_pDirectorButton->setChecked(false);
    m_pCloseButton->setChecked(true);
    m_pStudioButton->setChecked(false);
    m_pHeadsetButton->setEnabled(false);
}

ZVConnectSubWidgetForChannel::~ZVConnectSubWidgetForChannel()
{
    for (const auto& c : m_connections)
        disconnect(c);
}

void ZVConnectSubWidgetForChannel::BuildForm()
{
    QVBoxLayout* column = ZvConnectRowForm::BuildColumn(this, "ZVConnectSubWidgetForChannel", QSize(543, 355));
    ZvConnectRowForm::BuildTitleBar(this, column, m_pNameLabel, m_pHeadsetButton);

    auto* micBar = new QWidget(this);
    micBar->setObjectName(QStringLiteral("widget"));
    micBar->setFixedHeight(30);
    // The #widget selector limits the transparent background to the bar; a bare rule would reach
    // the buttons inside it as well.
    micBar->setStyleSheet(QStringLiteral("QWidget#widget{background:transparent;}"));
    auto* micOuter = new QVBoxLayout(micBar);
    micOuter->setObjectName(QStringLiteral("verticalLayout_2"));
    micOuter->setContentsMargins(0, 0, 0, 0);
    auto* mics = new QHBoxLayout();
    mics->setObjectName(QStringLiteral("horizontalLayout"));
    mics->setSpacing(0);
    mics->setContentsMargins(4, 0, 4, 0);
    m_pDirectorButton = MicButton(micBar, "m_directorPushButton", QStringLiteral("导"));
    m_pCloseButton = MicButton(micBar, "m_closePushButton", QStringLiteral("关"));
    m_pStudioButton = MicButton(micBar, "m_studioPushButton", QStringLiteral("演"));
    mics->addWidget(m_pDirectorButton);
    mics->addWidget(m_pCloseButton);
    mics->addWidget(m_pStudioButton);
    micOuter->addLayout(mics);
    column->addWidget(micBar);

    ZvConnectRowForm::BuildSliderArea(this, column, m_pSlider, -50, QStringLiteral(":/ZVCorvanta/Resources/tune1.png"));

    m_pConnectButton = new QPushButton(QStringLiteral("连线"), this);
    m_pConnectButton->setObjectName(QStringLiteral("m_connectPushButton"));
    m_pConnectButton->setFixedHeight(26);
    m_pConnectButton->setStyleSheet(QStringLiteral(
        "font:10pt \"宋体\";background-color:#676767;border:1px solid #434343;border-radius:3px;"));
    ZvConnectRowForm::BuildButtonArea(column, 6, {m_pConnectButton});
}

// The two slopes meet at gain 1 for value 0. For example -50 gives 0, -25 gives 0.5, 10 gives 2
// and 20 gives 3.
float ZVConnectSubWidgetForChannel::GainOfSlider(int value)
{
    const float v = float(value);
    return value < 0 ? v / 50.0f + 1.0f : v / 10.0f + 1.0f;
}

// Setting the state the row already has is not a no-op: the display is rebuilt, and kOffline and
// kOnlineIdle emit NotifyApps again.
void ZVConnectSubWidgetForChannel::SetLinkState(int state)
{
    m_nLinkState = state;
    ShowLinkState(state);
}

// Resets just this row's flag and button and emits nothing, so listeners on the bus do not learn
// of it.
void ZVConnectSubWidgetForChannel::ResetChannelAudio()
{
    m_bChannelAudio = true;
    m_pHeadsetButton->setChecked(false);
    m_pHeadsetButton->setEnabled(false);
}

// Checking the close button is what clears the other two, because the checked button of an
// exclusive set ignores setChecked(false). setChecked does not emit clicked, so SlotClose does not
// run and no request goes out.
void ZVConnectSubWidgetForChannel::CheckCloseMic()
{
    m_pDirectorButton->setChecked(false);
    m_pCloseButton->setChecked(true);
    m_pStudioButton->setChecked(false);
}

void ZVConnectSubWidgetForChannel::ShowLinkState(int state)
{
    // Each state starts from the mic buttons disabled and the connect button enabled, and its case
    // changes what differs. An unknown state keeps this start and the previous text.
    m_pDirectorButton->setEnabled(false);
    m_pCloseButton->setEnabled(false);
    m_pStudioButton->setEnabled(false);
    m_pConnectButton->setEnabled(true);
    QPalette palette = QApplication::palette();
    // name() yields the colour as #rrggbb, so QColor(255, 85, 0) enters the style sheet as
    // #ff5500.
    auto show = [&](const QColor& colour, const QString& text) {
        palette.setColor(QPalette::ButtonText, colour);
        m_pConnectButton->setText(text);
        m_pConnectButton->setPalette(palette);
        // The style sheet decides the drawn colour; the palette carries it for readers.
        m_pConnectButton->setStyleSheet(QStringLiteral(
            "font:10pt \"宋体\";background-color:#676767;border:1px solid #434343;border-radius:3px;color:%1;")
                                            .arg(colour.name()));
    };
    auto* bus = EventManager::instance();
    switch (state) {
    case kOffline:
        m_pConnectButton->setEnabled(false);
        show(QColor(203, 203, 203), QStringLiteral("离线"));
        CheckCloseMic();
        m_pHeadsetButton->setEnabled(false);
        emit bus->NotifyApps(qlonglong(m_nGuestId), m_strName, false);
        break;
    case kOnlineIdle:
        show(QColor(0, 255, 0), QStringLiteral("连接"));
        CheckCloseMic();
        m_pHeadsetButton->setChecked(false);
        m_pHeadsetButton->setEnabled(false);
        emit bus->NotifyApps(qlonglong(m_nGuestId), m_strName, true);
        break;
    case kRequesting:
        show(QColor(255, 0, 0), QStringLiteral("连接中"));
        CheckCloseMic();
        m_pHeadsetButton->setEnabled(false);
        break;
    // The checked mic button is left alone here, so whoever moves the row to kLinked also has to
    // choose the feed, as slotAppAccpetConnection does.
    case kLinked:
        m_pDirectorButton->setEnabled(true);
        m_pCloseButton->setEnabled(true);
        m_pStudioButton->setEnabled(true);
        m_pHeadsetButton->setEnabled(true);
        show(QColor(255, 85, 0), QStringLiteral("断开"));
        break;
    default:
        break;
    }
}

// One button serves all states: it invites from kOnlineIdle and hangs up from kRequesting or
// kLinked, so a second click during an invitation withdraws it.
void ZVConnectSubWidgetForChannel::SlotConnectRequest()
{
    auto* bus = EventManager::instance();
    if (m_nLinkState == kOnlineIdle) {
        const QString text = OperatorText("%1请求连线");
        emit bus->NotifyMsg(text, 1);
        emit bus->signalDBRequest(m_nGuestId, DBLM_REQ_INVITE, DBLM_RTMP_NONE, text);
        SetLinkState(kRequesting);
    } else if (m_nLinkState == kOffline) {
        // The button is disabled while offline, so this answers calls that reach the public slot
        // in another way.
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("该用户已离线"),
                                     QDialogButtonBox::Yes, QDialogButtonBox::Yes);
    } else {
        const QString text = OperatorText("%1断开连线");
        emit bus->NotifyMsg(text, 1);
        emit bus->signalDBRequest(m_nGuestId, DBLM_REQ_HANGUP, DBLM_RTMP_NONE, text);
        // SetLinkState resets the mic and headset buttons but not m_bChannelAudio, hence the
        // separate assignment.
        SetLinkState(kOnlineIdle);
        m_bChannelAudio = true;
        emit bus->NotifyCloseAppConnect(qlonglong(m_nGuestId));
    }
}

// The guest is heard in "mixapp" only while it has the studio mic.
void ZVConnectSubWidgetForChannel::SwitchFeed(bool inGuestMix, int feed, const QString& text)
{
    if (m_nLinkState != kLinked)
        return;
    SoundConsoleEvents::SetMixAudio mix;
    // The guest's id goes into exactly one of the two lists and the other stays empty. For a guest
    // named A, the text "(%1)连接导播麦" becomes "(A)连接导播麦".
    mix.nMixIndex = kGuestMixIndex;
    (inGuestMix ? mix.listAdd : mix.listRemove).append(qint64(m_nGuestId));
    auto* bus = EventManager::instance();
    emit bus->inputSetMixAudio(mix);
    emit bus->signalDBRequest(m_nGuestId, DBLM_REQ_SWITCH_RTMP, E_DBLM_RTMP_TYPE(feed), text.arg(m_strName));
}

void ZVConnectSubWidgetForChannel::SlotDB()
{
    SwitchFeed(false, DBLM_RTMP_DIRECTOR, QStringLiteral("(%1)连接导播麦"));
}

void ZVConnectSubWidgetForChannel::SlotZB()
{
    SwitchFeed(true, DBLM_RTMP_STUDIO, QStringLiteral("(%1)连接演播麦"));
}

// Turns off the return feed and takes the guest out of the mix, but the row stays kLinked; hanging
// up is left to SlotConnectRequest.
void ZVConnectSubWidgetForChannel::SlotClose()
{
    SwitchFeed(false, DBLM_RTMP_NONE, QStringLiteral("(%1)关闭连接"));
}

void ZVConnectSubWidgetForChannel::SlotSetChannelAudio()
{
    if (m_nLinkState != kLinked)
        return;
    // true is the resting value and goes with an unchecked headset button, so the first click
    // after linking sends false and the next one true.
    m_bChannelAudio = !m_bChannelAudio;
    emit EventManager::instance()->signalUpdateGuestAudio(qlonglong(m_nGuestId), m_bChannelAudio);
}

void ZVConnectSubWidgetForChannel::SlotVolChannelAudio(int value)
{
    if (m_nLinkState != kLinked)
        return;
    SoundConsoleEvents::ChannelVolume volume;
    volume.nChannel = qint64(m_nGuestId);
    // A slider value of 10 is sent as gain 2.0.
    volume.fVolume = GainOfSlider(value);
    volume.nBalance = 100;
    volume.bVolumeValid = true;
    volume.nBalanceType = 0;
    emit EventManager::instance()->InputGuestVolume(volume);
}

void ZVConnectSubWidgetForChannel::slotAppOn(const InputEvents::ZvRmoteInfo& info)
{
    // The bus delivers the event to all rows, so the id picks the one concerned. That row goes to
    // kOnlineIdle from whichever state it was in.
    if (!ZvJavaGlobal::instance()->IsLiveRunning() || info.nId != m_nGuestId)
        return;
    SetLinkState(kOnlineIdle);
}

void ZVConnectSubWidgetForChannel::slotAppAccpetConnection(const InputEvents::ZvAPPConnectInfo& info)
{
    if (!ZvJavaGlobal::instance()->IsLiveRunning() || info.nId != m_nGuestId)
        return;
    if (info.bAccepted) {
        // The state must be kLinked before SlotDB, since SwitchFeed returns early otherwise.
        // SlotDB sends the request without touching the buttons, so the director button is checked
        // by hand afterwards.
        SetLinkState(kLinked);
        SlotDB();
        m_pDirectorButton->setChecked(true);
        m_pCloseButton->setChecked(false);
        ShowLinkState(m_nLinkState);
    } else {
        SetLinkState(kOnlineIdle);
        emit EventManager::instance()->NotifyCloseAppConnect(qlonglong(m_nGuestId));
    }
    m_bChannelAudio = true;
}

void ZVConnectSubWidgetForChannel::slotAppExit(uint64_t guestId)
{
    // Unlike the other two answers, an exit is handled even when no live session is running.
    if (guestId != m_nGuestId)
        return;
    m_nLinkState = kOffline;
    // ShowLinkState disables the headset button for kOffline but does not uncheck it, so that is
    // done here.
    m_pHeadsetButton->setChecked(false);
    ShowLinkState(m_nLinkState);
    m_bChannelAudio = true;
    // Sends the resting value, so listeners drop any monitoring of a guest who has left.
    emit EventManager::instance()->signalUpdateGuestAudio(qlonglong(m_nGuestId), true);
}

// An ignored event is passed on by Qt to the parent widget.
void ZVConnectSubWidgetForChannel::mousePressEvent(QMouseEvent* event) { event->ignore(); }
void ZVConnectSubWidgetForChannel::mouseReleaseEvent(QMouseEvent* event) { event->ignore(); }
void ZVConnectSubWidgetForChannel::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }
void ZVConnectSubWidgetForChannel::keyPressEvent(QKeyEvent* event) { event->ignore(); }
