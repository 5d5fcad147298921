#pragma once
// QDisplaySelectionDialog: the monitor of the full-screen display output and what each cell of
// that screen shows. Monitors are listed as "Display-<k>:<left>,<top>,<right>,<bottom>" (virtual
// desktop pixels, right and bottom exclusive). The screen can be split into 1, 4, 10, 13 or 16
// cells, or not at all (-1); each cell gets its source from a ZVDisplayViewItem. Only the
// one-screen mode button is shown; the other modes are reached through their slots.
//
// On accept the cells of the current mode go to the project model (SetDisplayViews) and the
// monitor's number becomes GetDisplayIndex; the display output reads both when it starts.
// Choosing another monitor rebuilds every grid for its size (all cells back to "无").
//
//   Cell rectangles for a W x H monitor, a = W/10, b = H/10, c = W/4/5, d = H/4/5 (truncated):
//   four (5a·i, 5b·j, 5a, 5b); ten: two (5a·i, 0, 5a, 5b) above eight (5c·i, 5b + 5d·j, 5c, 5d);
//   thirteen: one (10c, 0, 5a, 5b) and twelve (5c·i, 5d·j, 5c, 5d); sixteen (5c·i, 5d·j, 5c, 5d);
//   cells listed column by column (i outer, j inner).
//
// Threads: GUI thread only.
#include "core/ZvDisplayView.h"

#include <QDialog>
#include <QList>

class QComboBox;
class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QWidget;

// -1 off, 0 one screen, 1 four, 2 ten, 3 thirteen, 4 sixteen.
using ZvDisplaySplitMode = int;

class QDisplaySelectionDialog : public QDialog {
    Q_OBJECT
public:
    static constexpr int kModeCount = 5;

    QDisplaySelectionDialog(QWidget* owner, QWidget* parent = nullptr);
    ~QDisplaySelectionDialog() override;

    // The 1-based monitor number taken by the last accept (or construction); 0 before any.
    int GetDisplayIndex() const { return m_iDisplayIndex; }
    ZvDisplaySplitMode SplitMode() const { return m_splitMode; }
    int ScreenWidth() const { return m_iScreenWidth; }
    int ScreenHeight() const { return m_iScreenHeight; }
    // The cells of mode 0..4, in list order.
    const QList<ZvDisplayView*>& Cells(ZvDisplaySplitMode mode) const;

    // The monitor texts of the desktop, in order.
    static QStringList MonitorTexts();
    // Reads a monitor text; false (outputs untouched) when it does not match.
    static bool ParseMonitorText(const QString& text, int* index, int* width, int* height);

    QLabel* label = nullptr;
    QComboBox* m_pComboMonitor = nullptr;
    QLabel* label_2 = nullptr;
    QScrollArea* scrollArea = nullptr;
    QPushButton* m_pModeButtons[6] = {}; // off, one, four, ten, thirteen, sixteen
    QLabel* label_4 = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QPushButton* m_pstAcceptButton = nullptr;
    QPushButton* m_pstRejectButton = nullptr;

public slots:
    void onAccept();
    void onReject();
    void slotDisplayChange(const QString& text);
    void slotForbidden();
    void slotOneScreen();
    void slotFourScreen();
    void slotTenScreen();
    void slotThirteenScreen();
    void slotSixteenScreen();

private:
    void BuildForm();
    void InitFromCurrentMonitor();
    void ClearGrids();
    void BuildGrids();
    // Checks mode button `button` (0 off .. 5 sixteen) alone, shows its page, sets the mode.
    void ShowMode(int button);
    // A new cell of mode list `mode` with its preview widget (of the preview size, holding its item).
    QWidget* AddCell(int mode, int x, int y, int width, int height, int previewWidth, int previewHeight,
                     int extraWidth, int extraHeight);

    QWidget* m_pOwner = nullptr;
    int m_iDisplayIndex = 0;
    int m_iScreenWidth = 0;
    int m_iScreenHeight = 0;
    ZvDisplaySplitMode m_splitMode = -1;
    QList<ZvDisplayView*> m_cells[kModeCount];
};
