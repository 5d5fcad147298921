#pragma once
// ZVInputFormatSetDlg: edits its own copy of a channel's source descriptor (deinterlacing, and
// the capture size of a device). After exec the owner reads the copy and the applied flag (set
// when the user applied a change) and clears the flag again.
//
// This is the smallest form of the dialog: one page with the deinterlace switch and the capture
// size; the device property pages are not offered.
//
// GUI thread only.
#include "framework/ZvInputSourceInfo.h"

#include <QDialog>

class QCheckBox;
class QSpinBox;

class ZVInputFormatSetDlg : public QDialog
{
    Q_OBJECT

public:
    ZVInputFormatSetDlg(const ZvInputSourceInfo& info, QWidget* parent);

    const ZvInputSourceInfo& SourceInfo() const { return m_stSourceInfo; }
    bool IsApplied() const { return m_bApplied; }
    void SetApplied(bool applied) { m_bApplied = applied; }

    QCheckBox* DeinterlaceBox() const { return m_pDeinterlace; }

public slots:
    void SlotApply();

private:
    ZvInputSourceInfo m_stSourceInfo;
    bool m_bApplied = false;
    QCheckBox* m_pDeinterlace = nullptr;
    QSpinBox* m_pWidth = nullptr;
    QSpinBox* m_pHeight = nullptr;
};
