#pragma once
// ZVDelayLiveDlg: the delayed-live page of the system settings window. It chooses whether the
// programme is held back in memory (1 to 60 s) or in a folder on a solid-state disk, and by how
// much. The longest disk delay is the number of seconds of raw YUV 4:2:0 programme pictures that
// fit into 80 % of the folder's free space; it is measured when a folder is chosen.
//
// Storing the page (its Confirm, or a Save of another page while the page holds edits; see
// ZvSettingsPage) puts the choice into the project (DelayInfo, and for disk mode the DelayLive
// folder) and emits delayTypeAndTimeSignal (type, delay in ms, folder); a disk folder that is not
// on a solid-state disk is refused. Confirm then closes the settings window, Cancel closes it
// storing nothing; the window opened anew shows what was last built or stored.
//
// The page reads the project only when it is built; the settings window is rebuilt when another
// project opens.
//
// GUI thread only; the project's delay fields are written on the GUI thread.
#include "core/ZvDelaySaveType.h"
#include "settings/ZvSettingsPage.h"

#include <QString>

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ZVDelayLiveDlg : public ZvSettingsPage
{
    Q_OBJECT

public:
    explicit ZVDelayLiveDlg(QWidget* parent = nullptr);
    ~ZVDelayLiveDlg() override;

    // Free space of the volume holding `folder` in whole MiB (all free blocks, not only those
    // open to this user); 0 with a warning when it cannot be read.
    static int64_t GetDiskFreeSpaceW(const QString& folder);
    // Bytes of one packed YUV 4:2:0 planar picture (chroma halves rounded up).
    static int64_t FrameBytes(int width, int height);
    // Whole seconds of `width` x `height` pictures at `fps` that fit into 80 % of `freeMiB`;
    // 0 when a picture has no bytes or the rate is not positive.
    static int MaxDiskDelaySeconds(int64_t freeMiB, int width, int height, int fps);

    int DiskMaximum() const { return m_iDiskMaximum; }
    bool HasEditsToStore() const override;

    QGroupBox* delayLiveGroupBox = nullptr;
    QCheckBox* memoryCheckBox = nullptr;
    QCheckBox* diskCheckBox = nullptr;
    QLineEdit* memoryDelayTimeLineEdit = nullptr;
    QLineEdit* diskDelayTimeLineEdit = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* m_labSSDMaxTime = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* m_pstDiskPathEdit = nullptr;
    QPushButton* diskDirPushButton = nullptr;
    QPushButton* delayLiveTabConfirmPushButton = nullptr;
    QPushButton* delayLiveTabCancelPushButton = nullptr;

signals:
    void delayTypeAndTimeSignal(DelaySaveType type, double delay, QString path);

private slots:
    void delayLiveTabConfirmPushButtonSlot();
    void memoryCheckBoxCheckedSlot();
    void diskCheckBoxCheckedSlot();
    void diskDirPushButtonSlot();
    void delayLiveTabCancelPushButtonSlot();

protected:
    void ShowStored() override;
    QString RefuseToStore(bool own) override;
    void StoreEdits(bool own) override;

private:
    // What the form shows: the mode checked, both delay texts and the disk folder.
    struct Form {
        bool memory = true;
        QString memoryText;
        QString diskText;
        QString path;
        bool operator==(const Form& o) const
        {
            return memory == o.memory && memoryText == o.memoryText && diskText == o.diskText && path == o.path;
        }
    };

    void BuildForm();
    Form Shown() const;
    void SetMemoryEditable(bool memory);
    void RememberTexts();
    void WarnNotSolidState();

    int m_iDiskMaximum = 60000;
    int m_iDelayType = 0;
    double m_dDelay = 0;
    QString m_strDiskPath;
    QString m_strMemoryText = QStringLiteral("10");
    QString m_strDiskText;
    Form m_stored;  // the form as last built, put back or stored
};
