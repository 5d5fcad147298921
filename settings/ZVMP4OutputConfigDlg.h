#pragma once
// ZVMP4OutputConfigDlg: the small frameless window showing the two programme recordings (main and
// sub stream): whether MP4 recording runs, the recorded picture size and the folder written to.
// It edits nothing; it follows the event bus (inputMP4EncodeStauts, inputMP4EncodeInfo) from its
// construction on, so it is current whenever it is shown, and its close button only hides it.
// The main window makes it once and shows it with showNormal().
//
// GUI thread only; the payloads come from the main thread (queued if ever sent from another).
#include "core/events/OutputEvents.h"
#include "shell/ZVBaseDlg.h"

#include <QMetaObject>

class QLabel;
class QPushButton;
class QTableWidget;
class QWidget;

class ZVMP4OutputConfigDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVMP4OutputConfigDlg(QWidget* parent = nullptr);
    ~ZVMP4OutputConfigDlg() override;

    // The form.
    QWidget* MP4OutputConfigDlgChildWidget = nullptr;
    QLabel* label = nullptr;
    QPushButton* MP4OutputConfigDlgClosePushButton = nullptr;
    QTableWidget* MP4OutputConfigTableWidget = nullptr;

public slots:
    void slotsEncodeStauts(const OutputEvents::EncodeStauts& status);
    void slotsMP4EncodeInfo(const OutputEvents::MP4EncodeInfo& info);

private:
    void BuildForm();
    // Replaces the cell's item; rows other than the two recordings are ignored.
    void SetCell(int row, int column, const QString& text);

    QMetaObject::Connection m_statusLink;
    QMetaObject::Connection m_infoLink;
};
