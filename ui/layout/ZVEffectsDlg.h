#pragma once
// ZVEffectsDlg: the transition panel, where the operator chooses the timed transition the next
// automatic cut runs: 32 transitions on four tabs (wipe, slide, dissolve, stretch). A choice is
// written at once into the switcher state as the pair (m_effectType, m_effectIndex); the main
// window reads the pair when it starts an automatic cut. The panel also owns the four
// picture-in-picture corner buttons; their tab is taken out of the tab widget, so they stay
// alive but are never shown.
//
// The main window makes the panel once, hidden, and shows it from its effects button; the close
// button only hides it.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

#include <QStringList>

#include <array>

class EffectButton;
class PIPButton;
class QAbstractButton;
class QGridLayout;
class QLabel;
class QTabWidget;

class ZVEffectsDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    static constexpr int kCornerCount = 4;

    // `iconPaths`: the icons of the 32 transitions and the 4 corners, in panel order. A missing
    // entry gives a button without an icon.
    ZVEffectsDlg(QStringList iconPaths, QWidget* parent = nullptr);
    ~ZVEffectsDlg() override;

    // The program's 36 icons, in panel order.
    static QStringList StandardIconPaths();

    EffectButton* EffectAt(int pos) const { return m_effectButtons[size_t(pos)]; }
    PIPButton* CornerAt(int corner) const { return m_pipButtons[size_t(corner)]; }
    EffectButton* CurrentEffect() const { return m_pCurrentEffect; }
    QAbstractButton* CurrentCorner() const { return m_pCurrentPIP; }

public slots:
    void SlotClickPIPLeftDownPushButton();
    void SlotClickPIPRightDownPushButton();
    void SlotClickPIPLeftUpPushButton();
    void SlotClickPIPRightUpPushButton();
    void SlotTabSwitch(int index);
    void SlotSetEffectNameLabel();

private:
    void BuildForm();
    QWidget* AddEffectTab(const QString& name, const QString& title, const QString& gridName, int first,
                          bool minimumCell);
    void ChooseCorner(int corner);
    void SetPIPButtonState(int corner);
    void SetPIPButtonChecked(QAbstractButton* corner);
    void SetPIPButtonBorder(QWidget* corner, int red);
    static void StopAnimation(EffectButton* button);

    std::array<EffectButton*, 32> m_effectButtons{};
    std::array<PIPButton*, kCornerCount> m_pipButtons{};
    EffectButton* m_pCurrentEffect = nullptr;
    QAbstractButton* m_pCurrentPIP = nullptr;
    QLabel* m_pNameLabel = nullptr;
    QTabWidget* m_pTabWidget = nullptr;
};
