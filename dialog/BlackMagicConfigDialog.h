#pragma once
// BlackMagicConfigDialog: the page of the input-format dialog for a channel whose source is a
// DeckLink card. The operator chooses the display mode the card captures in, from the 33 mode
// names the DeckLink capture knows (byte for byte: "4k DCI" with a lower-case k, "60.00" in the
// 1080 names but "60" in the 720 one).
//
// The owner primes the page with the channel's stored mode name (SetDisplayMode). A name the
// list lacks is kept as given until OK replaces it with the shown entry; an empty one shows
// "NTSC". OK confirms the shown entry, sets m_bChanged and closes the owner (which takes the
// name over, with the project's frame rate, and clears the flag); cancel closes the owner and
// confirms nothing. Each showing selects the current name again. Without an owner the buttons
// close the page itself.
//
// GUI thread only.
#include <QDialog>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

class BlackMagicConfigDialog : public QDialog
{
    Q_OBJECT

public:
    BlackMagicConfigDialog(int channel, const QString& device, QWidget* owner, QWidget* parent);
    ~BlackMagicConfigDialog() override;

    void SetDisplayMode(const QString& name);
    QString GetDisplayMode() const { return m_strDisplayMode; }

    // The mode names in list order.
    static QStringList ModeNames();

    // Set by OK; the owner reads and clears it.
    bool m_bChanged = false;

    // The form.
    QLabel* label_2 = nullptr;
    QComboBox* m_pstDeviceModeList = nullptr;
    QFrame* line = nullptr;
    QPushButton* m_pstStartButton = nullptr;
    QPushButton* m_pstCloseButton = nullptr;

public slots:
    void onAccept();
    void onReject();

    // Escape: as cancel, so a page never leaves its owner's stack empty.
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CloseOwnerOrSelf();

    int m_iChannel;
    QString m_strDevice;
    QString m_strDisplayMode;
    QWidget* m_pOwner;
};
