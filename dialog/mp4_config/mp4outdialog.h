#pragma once
// mp4outdialog: which encoder setting records the programme's main stream ("PGM主码流") and sub
// stream ("PGM子码流"), or "不开启", and the folder each records into. Save writes the choices into
// the project's encoder configurations 0 and 1 and announces them with
// EventManager::inputEncoderChange; the dialog stays open. The recording page of the system
// settings is where the console edits these; nothing opens this dialog.
//
// GUI thread only. It works on copies of the project's lists taken when it is built.
#include "config/ZvEncoderSetting.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <vector>

class QComboBox;
class QPushButton;
class QTableWidget;

class mp4outdialog : public QDialog
{
    Q_OBJECT

public:
    explicit mp4outdialog(QWidget* parent = nullptr);
    ~mp4outdialog() override;

    QTableWidget* m_pTable = nullptr;
    QComboBox* m_pMainCombo = nullptr;
    QComboBox* m_pSubCombo = nullptr;
    QPushButton* m_pSaveButton = nullptr;
    QPushButton* m_pChangeFolderButton = nullptr;

public slots:
    void OnGetPath();
    void OnSave();
    void OnSetCoder();
    void slotsTableCellPressed(int row, int cloum);
    void slotsChangeSaveAddr();

private:
    void ShowFolder(int row, const QString& folder);

    QList<ZvEncoderSetting> m_settings;
    std::vector<ZvEncoderConfig> m_configs;
    QStringList m_folders;
};
