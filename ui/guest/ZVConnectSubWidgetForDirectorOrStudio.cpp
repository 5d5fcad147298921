/*
 * Lets the user pick the sound source of one mix, either a capture device or a numbered player
 * channel, and set its monitoring and volume. A menu choice carries a kind and a value to
 * SlotIndexChannelAudio, which resets the row or goes through ChangeSource. ChangeSource swaps the
 * source both in the filter map's links and, through bus events, in the mix. The mix id given at
 * construction decides which set of members (index, text, capture) the row uses. A device is
 * numbered by the mix id itself, a channel by its own number.
 */
#include "ui/guest/ZVConnectSubWidgetForDirectorOrStudio.h"

#include "core/EventManager.h"
#include "core/events/SoundConsoleEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "ui/guest/ZVConnectSubWidgetForChannel.h"
#include "ui/guest/ZvConnectRowForm.h"
#include "input/ZvCaptureDeviceInfo.h"
#include "input/ZvDShowDeviceDiscovery.h"
#include "input/ZvPhysicalAudioDeviceFilter.h"
#include "core/ZvLogging.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <vector>

namespace {

const QString kInput = QStringLiteral("input");
const QString kPlayer = QStringLiteral("player");

// The action's data is a pair of kind and value, which SlotIndexChannelAudio unpacks; both places
// must keep the same order and size.
QAction* AddSource(QMenu* menu, const QString& text, int kind, const QVariant& value)
{
    QAction* action = menu->addAction(text);
    action->setData(QVariantList{kind, value});
    return action;
}

}  // namespace

ZVConnectSubWidgetForDirectorOrStudio::ZVConnectSubWidgetForDirectorOrStudio(const QString& name, qint64 mixId,
                                                                             QWidget* parent)
    : ZVBaseDlg(parent), m_nMixId(mixId)
{
    BuildForm();
    ZvConnectRowForm::ShowName(m_pNameLabel, name);
    setFixedWidth(85);
    connect(m_pSourceButton, &QPushButton::clicked, this, &ZVConnectSubWidgetForDirectorOrStudio::SlotMenmu);
    connect(m_pHeadsetButton, &QPushButton::clicked, this, &ZVConnectSubWidgetForDirectorOrStudio::SlotSetChannelAudio);
    connect(m_pSlider, &QSlider::valueChanged, this, &ZVConnectSubWidgetForDirectorOrStudio::SlotVolChannelAudio);
}

ZVConnectSubWidgetForDirectorOrStudio::~ZVConnectSubWidgetForDirectorOrStudio()
{
    disconnect(m_pHeadsetButton, nullptr, this, nullptr);
    // Looping over the addresses lets reset() act on the members themselves. A row fills just the
    // capture of its own mix, so the other one is normally null and is skipped.
    for (auto* capture : {&m_pStudioCapture, &m_pDirectorCapture}) {
        if (*capture) {
            (*capture)->Stop();
            capture->reset();
        }
    }
}

void ZVConnectSubWidgetForDirectorOrStudio::BuildForm()
{
    QVBoxLayout* column =
        ZvConnectRowForm::BuildColumn(this, "ZVConnectSubWidgetForDirectorOrStudio", QSize(516, 343));
    ZvConnectRowForm::BuildTitleBar(this, column, m_pNameLabel, m_pHeadsetButton);

    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("widget"));
    bar->setFixedHeight(30);
    auto* barLayout = new QVBoxLayout(bar);
    barLayout->setObjectName(QStringLiteral("verticalLayout_2"));
    // Nothing is placed in this layout; the bar keeps its 30 pixels, the same as the control bar
    // in the other guest columns.
    auto* empty = new QHBoxLayout();
    empty->setObjectName(QStringLiteral("horizontalLayout"));
    empty->setSpacing(6);
    empty->setContentsMargins(4, 0, 4, 0);
    barLayout->addLayout(empty);
    column->addWidget(bar);

    QHBoxLayout* sliderBox = ZvConnectRowForm::BuildSliderArea(this, column, m_pSlider, -50,
                                                               QStringLiteral(":/ZVCorvanta/Resources/tune1.png"));
    m_pSlider->setFixedSize(66, 216);
    auto* scale = new QVBoxLayout();
    scale->setObjectName(QStringLiteral("verticalLayout_3"));
    sliderBox->addLayout(scale);

    auto* strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("widget_2"));
    strip->setStyleSheet(QStringLiteral("QWidget#widget_2{background-color:#535353;}"));
    auto* stripLayout = new QVBoxLayout(strip);
    stripLayout->setObjectName(QStringLiteral("verticalLayout_7"));
    m_pSourceButton = new QPushButton(QStringLiteral("选择音频"), this);
    m_pSourceButton->setObjectName(QStringLiteral("m_pSelectAudioPushButton"));
    m_pSourceButton->setFixedHeight(26);
    m_pSourceButton->setStyleSheet(QStringLiteral(
        "QPushButton{color:#cbcbcb;font:10pt \"宋体\";background-color:#676767;border:1px solid #434343;"
        "border-radius:3px;text-align:center;}QPushButton::menu-indicator{image:none;}"));
    ZvConnectRowForm::BuildButtonArea(column, 0, {strip, m_pSourceButton});
}

QString ZVConnectSubWidgetForDirectorOrStudio::MixName() const
{
    // Any id other than kDirectorMix counts as the studio mix, here and wherever the row picks its
    // members.
    return m_nMixId == kDirectorMix ? QStringLiteral("mixdb") : QStringLiteral("mixzb");
}

// Null until a device has been chosen. The row keeps ownership, and ChooseDevice replaces the
// object, so a caller must not hold the pointer across a new choice.
ZvPhysicalAudioDeviceFilter* ZVConnectSubWidgetForDirectorOrStudio::CaptureFilter() const
{
    return m_nMixId == kDirectorMix ? m_pDirectorCapture.get() : m_pStudioCapture.get();
}

void ZVConnectSubWidgetForDirectorOrStudio::addEnableSelectedAudio(QMenu* menu)
{
    // The menu is refilled each time it opens, so the device list is current. clear() deletes the
    // actions the menu owns, so pointers to earlier ones become invalid.
    menu->clear();
    menu->setStyleSheet(QStringLiteral(
        "QMenu{color:black;font:11pt \"宋体\";border:1px solid transparent;}"
        "QMenu::item{height:25px;padding:0px 20px 0px 20px;}"
        "QMenu::item:selected{color:white;background-color:#ff6420;}"
        "QMenu::separator{height:1px;background:lightgray;margin:5px 0px;}"));
    AddSource(menu, QStringLiteral("选择音频"), kSourceReset, QVariant());
    std::vector<ZvAudioDeviceInfo> devices;
    ZvDShowDeviceDiscovery::Instance()->GetAudioDeviceList(devices);
    for (const ZvAudioDeviceInfo& device : devices) {
        const QString deviceName = QString::fromStdString(device.name);
        // The device name serves as both the visible text and the stored value; ChooseDevice opens
        // the device by that name.
        AddSource(menu, deviceName, kSourceDevice, deviceName);
    }
    ZVLOG_WARNING("THE AUDIO SIZE IS:%d", int(devices.size()));
    // The number is stored as qint64 and read back with toLongLong, so "通道3" carries the value 3.
    for (int n = 1; n <= 4; ++n)
        AddSource(menu, QStringLiteral("通道%1").arg(n), kSourceChannel, qint64(n));
}

void ZVConnectSubWidgetForDirectorOrStudio::SlotMenmu()
{
    addEnableSelectedAudio(&m_menu);
    // exec() blocks until the menu closes and returns null if it is dismissed, which leaves the
    // current source in place.
    QAction* chosen = m_menu.exec(QCursor::pos());
    if (chosen)
        SlotIndexChannelAudio(chosen);
}

void ZVConnectSubWidgetForDirectorOrStudio::SlotIndexChannelAudio(QAction* action)
{
    if (!action)
        return;
    const QVariantList tag = action->data().toList();
    // Actions not built by AddSource lack the two-part data and are ignored before the button text
    // changes.
    if (tag.size() != 2)
        return;
    m_pSourceButton->setText(action->text());
    switch (tag.at(0).toInt()) {
    case kSourceReset:
        ResetAudioSource();
        break;
    case kSourceDevice:
        ChooseDevice(action->text(), tag.at(1).toString());
        break;
    case kSourceChannel:
        ChooseChannel(action->text(), tag.at(1).toLongLong());
        break;
    default:
        break;
    }
}

void ZVConnectSubWidgetForDirectorOrStudio::UnlinkSource(qint64 index)
{
    // The index alone tells the kind of source: channel 3 is unlinked as player 3, while a device
    // carries the mix id and is unlinked as input. This holds as long as mix ids are 100 or more
    // and channel numbers stay below 100.
    const QString& prefix = index < 100 ? kPlayer : kInput;
    ZvTotalFilterMap::GetInstance()->RemoveFilterNext(prefix, int32_t(index), MixName(), int32_t(m_nMixId));
}

// A new source: the old one leaves the mix (and its link), the text is remembered; `link` opens
// and links the new one; then the mix swaps the channels and the index follows.
void ZVConnectSubWidgetForDirectorOrStudio::ChangeSource(const QString& text, qint64 newIndex,
                                                         const std::function<void()>& link)
{
    const bool director = m_nMixId == kDirectorMix;
    // A reference to the member, which must keep the old number until the removal event and
    // UnlinkSource have used it.
    qint64& index = director ? m_nDirectorIndex : m_nStudioIndex;
    auto* bus = EventManager::instance();
    SoundConsoleEvents::SetMixAudio removeOld;
    removeOld.nMixIndex = int(m_nMixId);
    removeOld.listRemove.append(index);
    emit bus->inputSetMixAudio(removeOld);

    (director ? m_strDirectorText : m_strStudioText) = text;
    UnlinkSource(index);
    // Called right here and not stored, so the callers' lambdas may capture their arguments by
    // reference.
    link();

    // The copy still lists the old source for removal. Going from channel 2 to 3, the first event
    // removes 2 and this one removes 2 and adds 3.
    SoundConsoleEvents::SetMixAudio swap = removeOld;
    swap.listAdd.append(newIndex);
    emit bus->inputSetMixAudio(swap);
    index = newIndex;
}

void ZVConnectSubWidgetForDirectorOrStudio::ChooseDevice(const QString& text, const QString& deviceName)
{
    // The mix id doubles as the new source index, which is how UnlinkSource later recognises a
    // device.
    ChangeSource(text, m_nMixId, [&] {
        auto& capture = m_nMixId == kDirectorMix ? m_pDirectorCapture : m_pStudioCapture;
        // The previous capture is stopped and released before its successor is created, as both go
        // by the same name and number.
        if (capture) {
            capture->Stop();
            capture.reset();
        }
        capture = std::make_unique<ZvPhysicalAudioDeviceFilter>(int32_t(m_nMixId), deviceName.toStdString(), 0);
        // The name and number set here are the pair used to link the filter below and to unlink it
        // in UnlinkSource.
        capture->SetName(kInput, int32_t(m_nMixId));
        capture->Start();
        ZvTotalFilterMap::GetInstance()->AddFilterNext(kInput, int32_t(m_nMixId), MixName(), int32_t(m_nMixId));
    });
}

// A capture filter of this row stays open, only unlinked.
void ZVConnectSubWidgetForDirectorOrStudio::ChooseChannel(const QString& text, qint64 channel)
{
    ChangeSource(text, channel, [&] {
        ZvTotalFilterMap::GetInstance()->AddFilterNext(kPlayer, int32_t(channel), MixName(), int32_t(m_nMixId));
    });
}

void ZVConnectSubWidgetForDirectorOrStudio::ResetAudioSource()
{
    m_pSourceButton->setText(QStringLiteral("选择音频"));
    // Flag, listeners and button are reset together. setChecked does not emit clicked, so
    // SlotSetChannelAudio does not run and flip the flag back.
    m_bMonitor = false;
    emit EventManager::instance()->signalUpdateChannelAudio(m_nMixId, false);
    m_pHeadsetButton->setChecked(false);
    auto* map = ZvTotalFilterMap::GetInstance();
    const QString db = QStringLiteral("mixdb");
    const QString zb = QStringLiteral("mixzb");
    // Both mixes lose their monitor and source links, whichever row is reset.
    map->RemoveFilterNext(db, int32_t(kDirectorMix), QStringLiteral("dbaudioplay"), int32_t(kDirectorMix));
    map->RemoveFilterNext(zb, int32_t(kStudioMix), QStringLiteral("zbaudioplay"), int32_t(kStudioMix));
    // Each index is tried under both prefixes, so the kind of source need not be known. The stored
    // indexes stay as they are, and the next ChangeSource still names the old source in its
    // removal.
    map->RemoveFilterNext(kInput, int32_t(m_nDirectorIndex), db, int32_t(kDirectorMix));
    map->RemoveFilterNext(kPlayer, int32_t(m_nDirectorIndex), db, int32_t(kDirectorMix));
    map->RemoveFilterNext(kInput, int32_t(m_nStudioIndex), zb, int32_t(kStudioMix));
    map->RemoveFilterNext(kPlayer, int32_t(m_nStudioIndex), zb, int32_t(kStudioMix));
}

void ZVConnectSubWidgetForDirectorOrStudio::SlotSetChannelAudio()
{
    // The flag is toggled without reading the button, so code that unchecks the button must clear
    // the flag too, as ResetAudioSource does.
    m_bMonitor = !m_bMonitor;
    emit EventManager::instance()->signalUpdateChannelAudio(m_nMixId, m_bMonitor);
}

void ZVConnectSubWidgetForDirectorOrStudio::SlotVolChannelAudio(int value)
{
    SoundConsoleEvents::ChangeVolume volume;
    volume.nMixIndex = m_nMixId;
    volume.nChannel = m_nMixId;
    // Uses the same curve as the guest rows: -25 becomes gain 0.5 and 0 becomes 1.
    volume.fVolume = ZVConnectSubWidgetForChannel::GainOfSlider(value);
    volume.bVolumeValid = true;
    volume.nLeftPercent = 100;
    volume.nRightPercent = 100;
    volume.nBalanceType = 0;
    emit EventManager::instance()->inputChangeVolume(volume);
}

// Ignoring the events leaves them to the parent widget, so the row does not react to drags or keys
// itself.
void ZVConnectSubWidgetForDirectorOrStudio::mousePressEvent(QMouseEvent* event) { event->ignore(); }
void ZVConnectSubWidgetForDirectorOrStudio::mouseReleaseEvent(QMouseEvent* event) { event->ignore(); }
void ZVConnectSubWidgetForDirectorOrStudio::mouseMoveEvent(QMouseEvent* event) { event->ignore(); }
void ZVConnectSubWidgetForDirectorOrStudio::keyPressEvent(QKeyEvent* event) { event->ignore(); }
