#pragma once
// ZVDisplayViewItem: the small combo box on one cell of the multi-view grid: "无", "PGM", "PVW"
// and the input channels 1 to N (N = the project's channel count when it is made). A choice is
// written into the cell at once: its text, and its channel (-1 none, 0 PGM, n input n, N + 1 PVW
// with N read at that moment). The cell is not touched until the operator chooses.
//
// The cell belongs to the display selection dialog, which deletes the items' pages before it
// deletes the cells.
//
// Threads: GUI thread only.
#include <QComboBox>

struct ZvDisplayView;

class ZVDisplayViewItem : public QComboBox {
    Q_OBJECT
public:
    ZVDisplayViewItem(int previewWidth, int previewHeight, ZvDisplayView* cell, QWidget* parent = nullptr);

    ZvDisplayView* Cell() const { return m_pCell; }
    QString ChoiceText() const { return m_strText; }
    int PreviewWidth() const { return m_iPreviewWidth; }
    int PreviewHeight() const { return m_iPreviewHeight; }

    // The project's channel count now (0 without a project).
    static int ProjectChannelCount();

public slots:
    void SlotCurrentTextChange(const QString& text);

private:
    int m_iPreviewWidth;
    int m_iPreviewHeight;
    ZvDisplayView* m_pCell;
    QString m_strText;
};
