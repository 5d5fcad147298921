#pragma once
// ZVCartoonSetWidget: the settings panel of one animation: effect list, duration
// and delay fields (seconds, 0..100, two decimals), repeat list (0..10) and a
// preview button. While attached it writes every committed edit into the
// animation and announces it with CGEventManager::signalSetAnimate; a field
// commits when it loses the focus, which Return or Enter makes it do.
// DetachFromCartoon cuts the panel off for good: from then on nothing it shows
// reaches the animation.
//
// The layer makes one panel per animation while its item window is attached;
// the panel keeps that window to know whose it is.
//
// Threads: GUI thread only.
#include <QWidget>

class QComboBox;
class QLineEdit;
class QPushButton;
class ZVCartoon;

class ZVCartoonSetWidget : public QWidget {
    Q_OBJECT
public:
    ZVCartoonSetWidget(ZVCartoon* cartoon, QWidget* itemWindow, QWidget* parent = nullptr);
    ~ZVCartoonSetWidget() override;

    ZVCartoon* GetCartoon() const { return m_cartoon; }
    QWidget* GetItemWindow() const { return m_itemWindow; }

    void DetachFromCartoon();
    // Shows the delay and stores it in the animation.
    void SetDelayTime(float seconds);
    // Shows and stores seconds / repeat count as the duration; nothing for a
    // repeat count of 0.
    void SetDuration(float seconds);

signals:
    void signalBeginPreview(int iCartoonIndex);

public slots:
    void slotTypeChanged(const QString& strEffect);
    void slotDurationChanged();
    void slotDelayTimeChanged();
    void slotRepeatTimesChanged(int iRepeat);
    void slotPreView();
    // The animation asks for arguments that fit its layer's place: applies the
    // listed effect, then builds the motion for the item window's rectangle.
    void slotUpdateType();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void AnnounceTiming();

    ZVCartoon* m_cartoon;
    QWidget* m_itemWindow;
    QComboBox* m_uiEffect = nullptr;
    QLineEdit* m_uiDuration = nullptr;
    QLineEdit* m_uiTimeDelay = nullptr;
    QComboBox* m_uiRepeat = nullptr;
    QPushButton* m_uiPreView = nullptr;
};
