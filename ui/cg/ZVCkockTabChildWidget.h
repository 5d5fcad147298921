#pragma once
// ZVCkockTabChildWidget: the clock page of the main window's overlay area. The operator lays a
// running clock (date and time, date, or time) over PGM, PVW or both, in a corner 10 pixels
// inside the picture or at a place picked in the position dialog, in the font chosen in the
// clock font dialog. The page draws nothing: it describes the clock in a CLoaclCGInfo record
// (type 0, index 0) and sends it on the event bus (InputLocalCGInfo); each bus's overlay
// filter builds, moves or removes the clock. Changes with neither bus checked are kept and go
// out when a bus is next checked.
//
// GUI thread only; the record goes out by value.
#include "core/events/InputEvents.h"

#include <QWidget>

class QCheckBox;
class QComboBox;
class QPushButton;
class QDialog;

class ZVCkockTabChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVCkockTabChildWidget(QWidget* parent = nullptr);
    ~ZVCkockTabChildWidget() override;

    // Unchecks both buses; each box that changes sends a take-off record.
    void ResetTargets();

    // The date-time pattern of a clock format (0 date and time, 1 date, 2 time; others as 0).
    static QString ClockPattern(int clockType);

    InputEvents::CLoaclCGInfo Record() const { return m_stCGInfo; }

    // The form.
    QCheckBox* PGMCheckBox = nullptr;
    QCheckBox* PVMCheckBox = nullptr;
    QPushButton* m_pbLeftTop = nullptr;
    QPushButton* m_pbRightTop = nullptr;
    QPushButton* m_pbLeftBottom = nullptr;
    QPushButton* m_pbRightBottom = nullptr;
    QPushButton* m_pbUserDefine = nullptr;
    QPushButton* m_pbSettingButton = nullptr;
    QComboBox* m_cbTimeType = nullptr;
    QPushButton* m_pbApply = nullptr;

public slots:
    void slotClock();
    void SlotLeftTop();
    void SlotLeftBottom();
    void SlotRightTop();
    void SlotRightBottom();
    void SlotSetting();
    void slotinputChangeSize(const InputEvents::CChangeSizeInfo& info);
    void SlotUserDefine();
    void SlotPVMCheckBox(int state);
    void SlotPGMCheckBox(int state);
    void SlotApply();

private:
    void BuildForm();
    void MeasureClockText();
    void PlaceClock(int position);
    void SendToTargets();
    void Send(bool programme, bool show);

    InputEvents::CLoaclCGInfo m_stCGInfo;
    int m_nPosition = 0;
    int m_nCustomX = 0;
    int m_nCustomY = 0;
    // The position dialog, owner pair (1, 1), size controls hidden; null where the console
    // has none.
    QDialog* m_pLocationSetDlg = nullptr;
};
