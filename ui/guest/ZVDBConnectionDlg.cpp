/*
 * Lays out the two source rows and the guest rows in one strip, follows the activity list
 * announced by EventManager, and runs the renderer that monitors the guest mix. slotSetAllApp
 * appends to m_guestRows under m_rowMutex, and CloseAllLinks and CutAllLinks walk the same list to
 * hang guests up; nothing here takes a row out of it. SetSoundCard and StopMonitor are
 * counterparts sharing m_pRenderer and m_strMonitorDevice: the first registers the renderer and
 * records its device, the second undoes both.
 */
#include "ui/guest/ZVDBConnectionDlg.h"

#include "config/ZvMainConfiguration.h"
#include "core/EventManager.h"
#include "core/events/OutputEvents.h"
#include "framework/ZvTotalFilterMap.h"
#include "core/events/Activity.h"
#include "core/events/DblmRequestKinds.h"
#include "ui/guest/ZVConnectSubWidgetForChannel.h"
#include "ui/guest/ZVConnectSubWidgetForDirectorOrStudio.h"
#include "output/ZvAuidoRendererCategoryFilter.h"
#include "service/ZvJavaGlobal.h"

#include <QHBoxLayout>
#include <QMutexLocker>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {

// Passed with kGuestMixIndex to both AddFilterNext and RemoveFilterNext, so the removal names the
// same mix as the registration.
const QString kGuestMix = QStringLiteral("mixapp");

// Reads the login name at each call, so a request carries the name current when it is sent.
QString HangUpText()
{
    return QStringLiteral("%1请求断开连线").arg(ZvJavaGlobal::instance()->GetLoginName());
}

}  // namespace

ZVDBConnectionDlg::ZVDBConnectionDlg(QWidget* parent) : QWidget(parent)
{
    // Has to come first, because it creates the m_pContent on which the row layout is installed.
    BuildForm();
    m_pRowsLayout = new QHBoxLayout(m_pContent);
    m_pRowsLayout->setSpacing(2);
    // The scroll area stretches the content to its own width; left alignment keeps a few rows
    // packed together instead of spread over it.
    m_pRowsLayout->setAlignment(Qt::AlignLeft);
    m_pRowsLayout->setContentsMargins(2, 2, 6, 2);

    m_pDirectorRow = new ZVConnectSubWidgetForDirectorOrStudio(
        QStringLiteral("导播麦"), ZVConnectSubWidgetForDirectorOrStudio::kDirectorMix, this);
    m_pRowsLayout->addWidget(m_pDirectorRow);
    m_pStudioRow = new ZVConnectSubWidgetForDirectorOrStudio(
        QStringLiteral("演播麦"), ZVConnectSubWidgetForDirectorOrStudio::kStudioMix, this);
    m_pRowsLayout->addWidget(m_pStudioRow);

    // Connected once the row layout exists, since the slot adds widgets to it.
    m_setAllAppConnection =
        connect(EventManager::instance(), &EventManager::signalSetAllApp, this, &ZVDBConnectionDlg::slotSetAllApp);
    m_strMonitorDevice.clear();
    m_bOnlineQueried = false;
}

ZVDBConnectionDlg::~ZVDBConnectionDlg()
{
    // Cut first, so that no list announcement can add a row to a panel being torn down.
    disconnect(m_setAllAppConnection);
    StopMonitor();
    // Deleting a child also detaches it from its parent, so the QWidget destructor does not delete
    // these rows again. Guest rows go with m_pContent.
    delete m_pDirectorRow;
    delete m_pStudioRow;
}

void ZVDBConnectionDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZVDBConnectionDlg"));
    resize(720, 337);
    setWindowTitle(QStringLiteral("ZVDBConnectionDlg"));
    const QString res = QStringLiteral(":/ZVCorvanta/Resources/");
    setStyleSheet(QStringLiteral(
        "QWidget#ZVDBConnectionDlg{background-color:#343434;border:none;}"
        "QScrollArea{background-color:#343434;border:none;}"
        "QScrollBar:horizontal{height:14px;background:#3a3a3a;border:none;}"
        "QScrollBar::handle:horizontal{background:#6f6f6f;border-radius:5px;min-width:20px;}"
        "QScrollBar::add-line:horizontal{image:url(%1studio171.png);width:14px;}"
        "QScrollBar::sub-line:horizontal{image:url(%1studio171.png);width:14px;}")
                      .arg(res));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName(QStringLiteral("verticalLayout"));
    layout->setSpacing(6);
    layout->setContentsMargins(0, 0, 0, 0);
    m_pScrollArea = new QScrollArea(this);
    m_pScrollArea->setObjectName(QStringLiteral("scrollArea"));
    m_pScrollArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_pScrollArea->setWidgetResizable(true);
    m_pContent = new QWidget();
    m_pContent->setObjectName(QStringLiteral("scrollAreaWidgetContents"));
    m_pContent->setGeometry(0, 0, 719, 21);
    m_pContent->setStyleSheet(QStringLiteral("QWidget\n{\n\tbackground-color: #343434;\n}\n"));
    // The content widget was made without a parent; setWidget hands its ownership to the scroll
    // area.
    m_pScrollArea->setWidget(m_pContent);
    layout->addWidget(m_pScrollArea);
}

// Adds a row for each listed app whose id and name together match no known row. With a row for (7,
// "A") and a list of (7, "A") and (7, "B"), only the second gets a new row. Rows missing from the
// list stay.
void ZVDBConnectionDlg::slotSetAllApp()
{
    QList<Activity> apps;
    ZvJavaGlobal::instance()->GetAllAppList(apps);
    // Held until the slot returns, the emit below included. QMutex is not recursive, so nothing
    // called directly from here may use GuestRows or FindGuestRow.
    QMutexLocker lock(&m_rowMutex);
    // Only rows that existed before this call are matched: a pair listed twice gets two rows.
    const size_t known = m_guestRows.size();
    for (const Activity& app : apps) {
        bool found = false;
        for (size_t i = 0; i < known && !found; ++i)
            found = m_guestRows[i].id == app.id && m_guestRows[i].name == app.name;
        if (found)
            continue;
        // Created without a parent; addWidget gives it to m_pContent, which then owns it, while
        // m_guestRows keeps just a plain pointer.
        auto* row = new ZVConnectSubWidgetForChannel(app.name, app.id);
        m_pRowsLayout->addWidget(row);
        m_guestRows.push_back({row, app.name, app.id});
    }
    // Sent once per panel, at the first announcement, even if that list was empty.
    if (!m_bOnlineQueried) {
        emit EventManager::instance()->signalDBRequest(0, DBLM_REQ_QUERY_APP, DBLM_RTMP_NONE, QString());
        m_bOnlineQueried = true;
    }
}

// Returns a copy, so callers can iterate without the mutex; the row pointers inside still belong
// to the panel.
std::deque<ZVDBConnectionDlg::GuestRowEntry> ZVDBConnectionDlg::GuestRows() const
{
    QMutexLocker lock(&m_rowMutex);
    return m_guestRows;
}

// An id can occur in several rows, because slotSetAllApp compares id and name together; scanning
// from the front decides which row is returned.
ZVConnectSubWidgetForChannel* ZVDBConnectionDlg::FindGuestRow(uint64_t id) const
{
    QMutexLocker lock(&m_rowMutex);
    for (const GuestRowEntry& entry : m_guestRows) {
        if (entry.id == id)
            return entry.row;
    }
    return nullptr;
}

// Tears down the guest-monitor output: the stop event for the recorded device, the renderer,
// and the registry's guest sound-card name. The recorded device is then forgotten.
void ZVDBConnectionDlg::StopMonitor()
{
    OutputEvents::SoundCardStop stop;
    stop.strDeviceName = m_strMonitorDevice;
    // An empty name means no monitor is recorded, so a repeated call raises no second stop event.
    if (!m_strMonitorDevice.isEmpty())
        emit EventManager::instance()->inputSoundCardStop(stop);
    if (m_pRenderer) {
        // The map was given a raw pointer, so the renderer must leave the mix before reset()
        // destroys it.
        ZvTotalFilterMap::GetInstance()->RemoveFilterNext(kGuestMix, kGuestMixIndex, m_pRenderer.get());
        m_pRenderer->Stop();
        m_pRenderer.reset();
    }
    m_strMonitorDevice.clear();
}

// Unlike CutAllLinks, this also resets both source rows, and it marks every guest offline and
// sends it a hang-up whatever its link state.
void ZVDBConnectionDlg::CloseAllLinks()
{
    if (m_pDirectorRow)
        m_pDirectorRow->ResetAudioSource();
    if (m_pStudioRow)
        m_pStudioRow->ResetAudioSource();
    auto* bus = EventManager::instance();
    emit bus->UrlCloseAll();
    QMutexLocker lock(&m_rowMutex);
    for (const GuestRowEntry& entry : m_guestRows) {
        if (!entry.row)
            continue;
        entry.row->SetLinkState(ZVConnectSubWidgetForChannel::kOffline);
        emit bus->signalDBRequest(entry.id, DBLM_REQ_HANGUP, DBLM_RTMP_NONE, HangUpText());
    }
    StopMonitor();
    // StopMonitor forgets only the panel's own record, so the configured name is cleared
    // separately; a device switch through SetSoundCard leaves it alone.
    if (ZvMainConfiguration* config = main_configuration())
        config->guestSoundCardName.clear();
}

// Touches only guests that are requesting or linked and returns them to idle with their channel
// audio reset; the director and studio rows keep their sources.
void ZVDBConnectionDlg::CutAllLinks()
{
    auto* bus = EventManager::instance();
    emit bus->UrlCloseAll();
    QMutexLocker lock(&m_rowMutex);
    for (const GuestRowEntry& entry : m_guestRows) {
        if (!entry.row)
            continue;
        const int state = entry.row->GetLinkState();
        if (state != ZVConnectSubWidgetForChannel::kRequesting && state != ZVConnectSubWidgetForChannel::kLinked)
            continue;
        entry.row->SetLinkState(ZVConnectSubWidgetForChannel::kOnlineIdle);
        entry.row->ResetChannelAudio();
        emit bus->signalDBRequest(entry.id, DBLM_REQ_HANGUP, DBLM_RTMP_NONE, HangUpText());
    }
    emit bus->NotifyMsg(QStringLiteral("紧急挂断全部连线"), 1);
    StopMonitor();
    if (ZvMainConfiguration* config = main_configuration())
        config->guestSoundCardName.clear();
}

void ZVDBConnectionDlg::SetSoundCard(const QString& deviceName)
{
    if (deviceName.isEmpty())
        return;
    // Runs before the new name is recorded, so the stop event still names the old device: going
    // from A to B raises stop(A), then start(B). Choosing the same device again restarts it.
    if (m_pRenderer)
        StopMonitor();
    m_pRenderer = std::make_unique<ZvAuidoRendererCategoryFilter>(deviceName);
    m_pRenderer->Start();
    m_strMonitorDevice = deviceName;
    ZvTotalFilterMap::GetInstance()->AddFilterNext(kGuestMix, kGuestMixIndex, m_pRenderer.get());
    OutputEvents::SoundCardStart start;
    start.strDeviceName = deviceName;
    start.nDelay = 0;
    emit EventManager::instance()->inputSoundCardStart(start);
}
