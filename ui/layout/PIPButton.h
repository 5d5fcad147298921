#pragma once
// PIPButton: one of the four picture-in-picture corner buttons of the transition panel (corner 0
// left-down, 1 right-down, 2 left-up, 3 right-up). A single left click (no second click within
// 300 ms) emits buttonSingleClicked, with which the panel chooses the corner; a double click runs
// the button's own position dialog modally. While picture-in-picture is the chosen transition,
// each change in that dialog becomes the free position in the switcher state (index -1), and
// while the picture-in-picture is on the programme it goes to the programme mixer at once as a
// new transition start.
//
// GUI thread only.
#include "core/events/InputEvents.h"

#include <QPushButton>
#include <QString>

class QTimer;
class ZVLocationSetDlg;

class PIPButton : public QPushButton
{
    Q_OBJECT

public:
    // The owner kind the corner buttons hand their dialogs.
    static constexpr int kOwnerKind = 1;
    static constexpr int kClickWaitMs = 300;

    PIPButton(QString iconPath, int corner, QWidget* parent = nullptr);
    ~PIPButton() override;

    int Corner() const { return m_nCorner; }
    QString IconPath() const { return m_strIconPath; }
    ZVLocationSetDlg* LocationDlg() const { return m_pLocationDlg; }

    // The corner preset (x corner, y corner, size) of `corner`; false outside 0..3.
    static bool CornerPreset(int corner, int& xCorner, int& yCorner, double& size);
    // The button's look: its icon as background, 2 px border, red or white.
    static QString CornerStyle(const QString& iconPath, bool red);

signals:
    void buttonSingleClicked();

public slots:
    void mouseClick();
    void slotinputChangeSize(const InputEvents::CChangeSizeInfo& info);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    QTimer* m_pClickTimer = nullptr;
    ZVLocationSetDlg* m_pLocationDlg = nullptr;
    int m_nOwnerKind = kOwnerKind;
    int m_nCorner;
    QString m_strIconPath;
};
