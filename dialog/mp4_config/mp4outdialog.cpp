/*
 * Lets the operator pick an encoder and a folder for the main and sub recording streams. The
 * constructor copies the project's configurations and settings and shows them in a two-row table,
 * where row 0 is the main stream and row 1 the sub stream. Folder changes touch only the table
 * cells. OnSave reads boxes and cells back into m_configs, stores the rows and announces the
 * result through EventManager.
 */
#include "dialog/mp4_config/mp4outdialog.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "dialog/mp4_config/ZvRecordingSetup.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>

namespace {

const QString kOff = QStringLiteral("不开启");

} // namespace

mp4outdialog::mp4outdialog(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("mp4outdialog"));
    setWindowTitle(QStringLiteral("录像MP4保存配置"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    resize(800, 300);

    m_configs = ZvRecordingSetup::ProjectConfigs();
    m_settings = ZvRecordingSetup::ProjectSettings();
    // Kept parallel to m_configs, index for index, so OnSave can tell whether a folder was
    // changed.
    for (const ZvEncoderConfig& c : m_configs)
        m_folders << c.recordSetting.target;

    m_pTable = new QTableWidget(2, 3, this);
    m_pTable->setObjectName(QStringLiteral("m_pTable"));
    m_pTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTable->verticalHeader()->hide();
    m_pTable->setHorizontalHeaderLabels({QStringLiteral("录像通道"), QStringLiteral("编码器"), QStringLiteral("保存地址")});
    m_pTable->setItem(0, 0, new QTableWidgetItem(QStringLiteral("PGM主码流")));
    m_pTable->setItem(1, 0, new QTableWidgetItem(QStringLiteral("PGM子码流")));
    const QString program = QDir(QString::fromStdString(GetExeDirectory())).absolutePath();
    const QString defaults[] = {program + QStringLiteral("/mp4/主码流"), program + QStringLiteral("/mp4/子码流")};
    for (int row = 0; row < 2; ++row) {
        // value() gives an empty string for a row without a configuration, and the default folder
        // is shown then too.
        const QString folder = m_folders.value(row);
        m_pTable->setItem(row, 2, new QTableWidgetItem(folder.isEmpty() ? defaults[row] : folder));
    }

    m_pMainCombo = new QComboBox(this);
    m_pSubCombo = new QComboBox(this);
    QComboBox* boxes[] = {m_pMainCombo, m_pSubCombo};
    for (int row = 0; row < 2; ++row) {
        for (const ZvEncoderSetting& s : m_settings)
            boxes[row]->addItem(s.showname);
        // Added after the settings, so box index i is also the index into m_settings and the last
        // entry means off.
        boxes[row]->addItem(kOff);
        if (size_t(row) < m_configs.size()) {
            const ZvEncoderSetting& record = m_configs[size_t(row)].recordSetting;
            if (!record.bEnableB) {
                boxes[row]->setCurrentIndex(boxes[row]->count() - 1);
            } else {
                for (int i = 0; i < m_settings.size(); ++i) {
                    // Matched by the internal name, so a setting whose display name has changed is
                    // still found.
                    if (m_settings.at(i).codername == record.codername) {
                        boxes[row]->setCurrentIndex(i);
                        break;
                    }
                }
            }
        }
        m_pTable->setCellWidget(row, 1, boxes[row]);
    }
    ZvRecordingSetup::FitFolderTable(m_pTable);

    m_pSaveButton = new QPushButton(QStringLiteral("保存"), this);
    m_pSaveButton->setObjectName(QStringLiteral("m_pSaveButton"));
    m_pChangeFolderButton = new QPushButton(QStringLiteral("修改保存地址"), this);
    m_pChangeFolderButton->setObjectName(QStringLiteral("m_pChangeFolderButton"));
    for (QPushButton* b : {m_pSaveButton, m_pChangeFolderButton}) {
        b->setFixedSize(100, 30);
        b->setAutoDefault(false);
    }
    auto* grid = new QGridLayout(this);
    grid->addWidget(m_pTable, 0, 0, 1, 3);
    grid->setRowStretch(0, 1);
    grid->addWidget(m_pChangeFolderButton, 3, 1);
    grid->addWidget(m_pSaveButton, 3, 2);
    grid->setColumnStretch(0, 1);
    connect(m_pSaveButton, &QPushButton::clicked, this, &mp4outdialog::OnSave);
    connect(m_pChangeFolderButton, &QPushButton::clicked, this, &mp4outdialog::slotsChangeSaveAddr);
}

mp4outdialog::~mp4outdialog() = default;

void mp4outdialog::OnGetPath()
{
}

void mp4outdialog::OnSetCoder()
{
}

// Does not close the dialog. Rows without a configuration are skipped.
void mp4outdialog::OnSave()
{
    QComboBox* boxes[] = {m_pMainCombo, m_pSubCombo};
    for (int row = 0; row < 2 && size_t(row) < m_configs.size(); ++row) {
        ZvEncoderSetting& record = m_configs[size_t(row)].recordSetting;
        const int chosen = boxes[row]->currentIndex();
        if (boxes[row]->currentText() != kOff && chosen >= 0 && chosen < m_settings.size()) {
            record = m_settings.at(chosen);  // the assignment keeps the row's folder
            // Set after the assignment, so the chosen setting's own flag does not decide whether
            // the row records.
            record.bEnableB = true;
        } else {
            record.bEnableB = false;
        }
        const QTableWidgetItem* cell = m_pTable->item(row, 2);
        const QString folder = cell ? cell->text() : QString();
        if (folder.isEmpty())
            continue;
        // A default folder shown for an empty target differs from the remembered empty text, so
        // saving stores it even if the operator never touched the cell.
        if (folder != m_folders.value(row)) {
            record.target = folder;
            if (row < m_folders.size())
                m_folders[row] = folder;
        }
        record.bEnableA = true;
    }
    // Continues with what the project now holds, so a second save starts from current data;
    // without a project the list comes back empty, and that is what is announced.
    m_configs = ZvRecordingSetup::StoreRecordingRows(m_configs);
    emit EventManager::instance()->inputEncoderChange(m_configs);
}

void mp4outdialog::ShowFolder(int row, const QString& folder)
{
    m_pTable->setItem(row, 2, new QTableWidgetItem(folder));
    ZvRecordingSetup::FitFolderTable(m_pTable);
}

void mp4outdialog::slotsChangeSaveAddr()
{
    // The new folders reach the project only with the next OnSave.
    ZvRecordingSetup::ChooseStreamFolders(this, m_pTable);
}

void mp4outdialog::slotsTableCellPressed(int row, int cloum)
{
    // Column 2 holds the folder; presses on the channel or encoder column are ignored.
    if (cloum != 2)
        return;
    const QString chosen = ZvRecordingSetup::AskFolder(this);
    if (chosen.isEmpty())
        return;
    if (ZvRecordingSetup::FolderUsable(chosen))
        ShowFolder(row, chosen);
    else
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("设置路径失败"), QDialogButtonBox::Ok,
                                     QDialogButtonBox::Ok);
}
