#pragma once
// ZVPictureInPictureSetWidget: the modal "画中画设置" window. It edits the pictures of one layout
// that do not fill the whole frame, one tab (a ZVPictureInPictureParamWidget) per picture:
//   styles 1-4: "B"; style 5: "A", "B"; style 6: "A", "B", "C"; styles 7, 8: "A" to "D".
// It writes nothing itself: every change of a page goes out at once, with the layout's index,
// through SignalSendUpdateData to the opener, which stores it. "全部重置" puts the visible tab
// back to the template.
//
// While it is open the set-up preview stands directly below it: every mouse move that reaches
// the window (dragging by the title bar included) sends NotifyPIPSetUPDlgShow with the window's
// bottom-left corner; closing sends the hide. The window deletes itself when closed.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QList>
#include <QString>

class ZVButton;
class ZVPictureInPictureParamWidget;
class ZVSimpleTitlebar;
class ZVTabWidget;

class ZVPictureInPictureSetWidget : public ZVBaseDlg
{
    Q_OBJECT

public:
    ZVPictureInPictureSetWidget(int style, int modelIndex, QWidget* parent = nullptr);
    ~ZVPictureInPictureSetWidget() override;

    ZVTabWidget* TabWidget() const { return m_pTabWidget; }
    ZVButton* ResetButton() const { return m_pResetAll; }
    ZVPictureInPictureParamWidget* Page(int index) const;
    int ModelIndex() const { return m_modelIndex; }

signals:
    void SignalSendUpdateData(int modelIndex, QString role, double x, double y, double xsize, double ysize, double x1,
                              double y1, double x2, double y2);

public slots:
    void SlotUpdateData(QString role, double x, double y, double xsize, double ysize, double x1, double y1, double x2,
                        double y2);
    void resetAll();

protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void BuildPages(int style);

    int m_modelIndex;
    ZVSimpleTitlebar* m_pTitlebar;
    ZVTabWidget* m_pTabWidget;
    ZVButton* m_pResetAll;
    QList<ZVPictureInPictureParamWidget*> m_pages;
};
