#pragma once
// EffectButton: one transition of the transition panel, a square checkable button with an
// animated GIF icon. The icon shows its first frame still until the button is clicked, then
// animates until the panel stops it (another transition chosen). A click stores the button's
// (type, index) pair as the chosen transition in the switcher state.
//
// The transition table (display names by type and index, and the order of the panel's buttons)
// lives here too, so the names shown and the pairs stored cannot drift apart.
//
// GUI thread only.
#include <QPushButton>
#include <QString>

class QMovie;

class EffectButton : public QPushButton
{
    Q_OBJECT

public:
    // Panel positions 0..31 hold the timed transitions, four tabs of eight.
    static constexpr int kEffectCount = 32;

    EffectButton(QString iconPath, int type, int index, QWidget* parent = nullptr);
    ~EffectButton() override;

    int Type() const { return m_nType; }
    int Index() const { return m_nIndex; }
    QString DisplayName() const { return m_strName; }
    QMovie* Movie() const { return m_pMovie; }

    // The (type, index) pair of panel position `pos` (0..31); false outside.
    static bool TableEntry(int pos, int& type, int& index);
    // The display name of a pair, such as "右擦除(ID:101)"; empty for a pair that is no transition.
    static QString NameOf(int type, int index);
    // A display name without its parenthesised ID ("右擦除"), the tooltip.
    static QString TipOf(const QString& name);

signals:
    // Declared for listeners of the panel; nothing emits it.
    void effectsNameSignals(int, int);

public slots:
    void SlotClick();
    void inconChangedSlot(int frame);

private:
    QMovie* m_pMovie = nullptr;
    bool m_bFirstFrame = true;
    int m_nType;
    int m_nIndex;
    QString m_strName;
};
