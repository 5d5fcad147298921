#pragma once
// ZvDelinkConfigDlg: the DeckLink card that plays out the programme. Lists the cards the DeckLink
// driver reports (by model name; the card last confirmed here first), and keeps the one chosen in
// the combo box. The main window asks GetDeviceName when the DeckLink output is switched on and
// gives that name to the output, which opens the first card of that name. OK also stores the
// name in the encoder registry, from where the next list puts that card first.
//
// The list is built once, at construction: cards added later appear in a new dialog only.
// Without a driver (or without a readable card) the box stays empty and the name is "no divice".
//
// Threads: GUI thread only.
#include <QDialog>
#include <QString>

#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QPushButton;
class ZvDeckLinkCard;

class ZvDelinkConfigDlg : public QDialog {
    Q_OBJECT
public:
    static const char* const kNoDevice; // "no divice"

    ZvDelinkConfigDlg(QWidget* owner, QWidget* parent = nullptr);
    ~ZvDelinkConfigDlg() override;

    // The chosen card's model name, or "no divice" when none is chosen or it gives no name.
    QString GetDeviceName() const;
    // Lists the cards and chooses the first entry (run once by the constructor).
    void EnumerateDevices();

    QLabel* label = nullptr;
    QComboBox* m_pOutputDevices = nullptr;
    QPushButton* m_pOK = nullptr;
    QPushButton* m_pCancel = nullptr;

public slots:
    void slotsOK();
    void slotsCancel();
    void slotsApply();
    void slotsDiviceChanged(const QString& text);

private:
    void BuildForm();
    static QString ModelName(ZvDeckLinkCard& card, bool* ok);

    std::vector<std::shared_ptr<ZvDeckLinkCard>> m_devices;
    ZvDeckLinkCard* m_pChosen = nullptr; // one of m_devices
    QWidget* m_pOwner = nullptr;
    bool m_bComInitialised = false;
};
