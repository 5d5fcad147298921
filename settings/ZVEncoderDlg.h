#pragma once
// ZVEncoderDlg: the encoder page of the system settings. A table of the project's encoder
// settings, one row each, whose parameters the operator changes with combo boxes; a row is added
// through the encoder settings dialog (Mp4ConfigDialog) and deleted unless it is one of the two
// default encoders ("1", "2") or in use by a recording or a push.
//
// Nothing reaches the project until Save: it rebuilds the project's encoder list from the table,
// registers the settings that are new to the encoder registry (filter "encode-<codername>") and
// announces the change with EventManager::inputChangeEncoder. An already registered encoder keeps
// its parameters until an output next acquires it, when the registry rebuilds it from the project.
// Edits stay while the settings window shows other pages; the window opened anew drops what was
// not saved (see ZvSettingsPage). A Save of another page leaves the table to the window's
// question when it closes.
//
// A value that is not among a column's presets (a size, rate or interval entered elsewhere) is
// shown as an extra entry of its combo box and kept by saving.
//
// The page is a plain widget meant for the settings window's page stack; the window asks
// IsModified when it closes and may call slotsSaveSetting.
//
// GUI thread only. The project's encoder list and configurations are read and replaced under the
// model's two locks, each held only for the copy.
#include "core/ZvEncoderSetting.h"
#include "settings/ZvSettingsPage.h"

#include <QList>

class QComboBox;
class QHBoxLayout;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

class ZVEncoderDlg : public ZvSettingsPage
{
    Q_OBJECT

public:
    // Table columns.
    enum Column {
        kName = 0, kType, kUse, kSize, kBitRate, kFps, kInterval, kProfile, kAudioBitRate, kSampleRate,
        kZeroLatency, kCoderName, kColumnCount
    };

    explicit ZVEncoderDlg(QWidget* parent = nullptr);
    ~ZVEncoderDlg() override;

    // Whether the table differs from the list last loaded or saved (names and use are not compared).
    bool IsModified() const;
    // The setting row `row` of the table describes.
    ZvEncoderSetting RowSetting(int row) const;
    const QList<ZvEncoderSetting>& SavedList() const { return m_savedList; }

    // The use column's text for a setting's two in-use flags.
    static QString UseText(const ZvEncoderSetting& setting);

    // The form.
    QVBoxLayout* verticalLayout = nullptr;
    QVBoxLayout* verticalLayout_9 = nullptr;
    QHBoxLayout* horizontalLayout_15 = nullptr;
    QPushButton* m_pbAddCoder = nullptr;
    QPushButton* m_pbDeleteCoder = nullptr;
    QPushButton* m_pbSaveSetting = nullptr;
    QTableWidget* encoderTableWidget = nullptr;

public slots:
    void slotsAddCoder();
    void slotsDeleteCoder();
    void slotsSaveSetting();
    void UpdateUseStatus();

protected:
    void ShowStored() override;
    // Also follows the use flags, which change outside the table.
    void showEvent(QShowEvent* event) override;

private:
    void BuildForm();
    void InitTable();
    void FillRow(const ZvEncoderSetting& setting, int row);
    void RestoreTable();
    QComboBox* CellCombo(int row, int column) const;
    QComboBox* MakeCombo(const QStringList& entries, int visible);

    QList<ZvEncoderSetting> m_savedList;
    QString m_strComboStyle;
    QString m_strTableStyle;
};
