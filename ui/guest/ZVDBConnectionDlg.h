#pragma once
// ZVDBConnectionDlg: the operator's guest-link panel ("连线"). One horizontally scrolling strip
// holds the director-mic and studio-mic rows followed by one guest row per member of the live
// activity, in the order the service listed them. The panel owns the guest-monitor renderer that
// plays the guest mix "mixapp" (102) on the sound card the operator chose.
//
// The main window keeps one panel as the guest-link page and replaces it by a fresh one after a
// remote login and at every live start; it calls CloseAllLinks (orderly end), CutAllLinks (the
// emergency hang-up) and SetSoundCard.
//
// The device the guest-monitor renderer plays on is recorded on every change and forgotten once
// that renderer is torn down, so the sound-card stop events the panel raises name only its own
// device and never reach an output the operator later put on a device the panel used before.
//
// GUI thread only.
#include <QMutex>
#include <QString>
#include <QWidget>

#include <cstdint>
#include <deque>
#include <memory>

class QHBoxLayout;
class QScrollArea;
class ZVConnectSubWidgetForChannel;
class ZVConnectSubWidgetForDirectorOrStudio;
class ZvAuidoRendererCategoryFilter;

class ZVDBConnectionDlg : public QWidget
{
    Q_OBJECT

public:
    struct GuestRowEntry {
        ZVConnectSubWidgetForChannel* row = nullptr;
        QString name;
        uint64_t id = 0;
    };
    static constexpr int32_t kGuestMixIndex = 102;

    explicit ZVDBConnectionDlg(QWidget* parent = nullptr);
    ~ZVDBConnectionDlg() override;

    void CloseAllLinks();
    void CutAllLinks();
    void SetSoundCard(const QString& deviceName);

    ZVConnectSubWidgetForDirectorOrStudio* DirectorRow() const { return m_pDirectorRow; }
    ZVConnectSubWidgetForDirectorOrStudio* StudioRow() const { return m_pStudioRow; }
    std::deque<GuestRowEntry> GuestRows() const;
    // The guest row of this id made first, or none.
    ZVConnectSubWidgetForChannel* FindGuestRow(uint64_t id) const;
    ZvAuidoRendererCategoryFilter* MonitorRenderer() const { return m_pRenderer.get(); }
    QString MonitorDevice() const { return m_strMonitorDevice; }

public slots:
    void slotSetAllApp();

private:
    void BuildForm();
    void StopMonitor();

    QScrollArea* m_pScrollArea = nullptr;
    QWidget* m_pContent = nullptr;
    QHBoxLayout* m_pRowsLayout = nullptr;
    ZVConnectSubWidgetForDirectorOrStudio* m_pDirectorRow = nullptr;
    ZVConnectSubWidgetForDirectorOrStudio* m_pStudioRow = nullptr;
    mutable QMutex m_rowMutex;
    std::deque<GuestRowEntry> m_guestRows;
    std::unique_ptr<ZvAuidoRendererCategoryFilter> m_pRenderer;
    QString m_strMonitorDevice;
    bool m_bOnlineQueried = false;
    QMetaObject::Connection m_setAllAppConnection;
};
