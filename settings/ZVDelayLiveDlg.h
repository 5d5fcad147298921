#pragma once
// ZVDelayLiveDlg: the delayed-live page of the system settings window. It chooses whether the
// programme is held back in memory (1 to 60 s) or in a folder on a solid-state disk, and by how
// much. The longest disk delay is the number of seconds of raw YUV 4:2:0 programme pictures that
// fit into 80 % of the folder's free space; it is measured when a folder is chosen.
//
// Confirm stores the choice in the project (DelayInfo, and for disk mode the DelayLive folder),
// emits delayTypeAndTimeSignal (type, delay in ms, folder) and closes the settings window (the
// page's grandparent). Cancel closes it and changes nothing; showing the page again puts back
// what was last built or confirmed.
//
// The page reads the project only when it is built; the settings window is rebuilt when another
// project opens.
//
// GUI thread only; the project's delay fields are written on the GUI thread.
#include "core/ZvDelaySaveType.h"

#include <QString>
#include <QWidget>

#include <cstdint>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

class ZVDelayLiveDlg : public QWidget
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
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void ShowRemembered();
    void SetMemoryEditable(bool memory);
    void RememberTexts();
    void WarnNotSolidState();
    void CloseHub();

    int m_iDiskMaximum = 60000;
    int m_iDelayType = 0;
    double m_dDelay = 0;
    QString m_strDiskPath;
    QString m_strMemoryText = QStringLiteral("10");
    QString m_strDiskText;
};
