/*
 * Gives the recording dialogs access to the project's encoder lists and handles the choice of
 * recording folders. The list functions lock the model's matching mutex for the whole access and
 * hand back copies, so callers work without a lock. Edited rows go back through
 * StoreRecordingRows, while folder choices change just the table until the caller saves.
 */
#include "dialog/mp4_config/ZvRecordingSetup.h"

#include "core/ZvProjectModel.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QTableWidget>

namespace ZvRecordingSetup {

QList<ZvEncoderSetting> ProjectSettings()
{
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return {};
    // The return value is built before the lock is released at the end of the scope.
    QMutexLocker lock(&model->EncoderSettingsMutex());
    return model->GetEncoderSettings();
}

std::vector<ZvEncoderConfig> ProjectConfigs()
{
    std::vector<ZvEncoderConfig> configs;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->EncoderConfigMutex());
        model->GetEncoderConfigs(configs);
    }
    return configs;
}

std::vector<ZvEncoderConfig> StoreRecordingRows(const std::vector<ZvEncoderConfig>& edited)
{
    std::vector<ZvEncoderConfig> current;
    ZvProjectModel* model = ZvProjectModel::Instance();
    if (!model)
        return current;
    // One lock covers reading, merging and writing back, so a change made elsewhere under this
    // mutex cannot slip in between and be overwritten.
    QMutexLocker lock(&model->EncoderConfigMutex());
    model->GetEncoderConfigs(current);
    // Stops at the shortest of two rows, the project's list and the edited list; surplus edited
    // rows are ignored.
    for (size_t j = 0; j < 2 && j < current.size() && j < edited.size(); ++j)
        CopyWholeSetting(current[j].recordSetting, edited[j].recordSetting);
    model->SetEncoderConfigs(current);
    return current;
}

bool FolderUsable(const QString& folder)
{
    return !folder.isEmpty() && QDir().mkpath(folder);
}

QString AskFolder(QWidget* parent)
{
    return QFileDialog::getExistingDirectory(parent, QStringLiteral("打开保存路径"), QStringLiteral("."),
                                             QFileDialog::ShowDirsOnly | QFileDialog::DontResolveSymlinks);
}

bool ChooseStreamFolders(QWidget* parent, QTableWidget* table)
{
    const QString chosen = AskFolder(parent);
    if (chosen.isEmpty())
        return false;
    const QString folders[] = {chosen + QStringLiteral("/主码流"), chosen + QStringLiteral("/子码流")};
    for (int row = 0; row < 2; ++row) {
        if (!FolderUsable(folders[row])) {
            ZVMessageBoxDlg::ShowMessage(parent, QStringLiteral("提示"), QStringLiteral("设置路径失败"),
                                         QDialogButtonBox::Ok, QDialogButtonBox::Ok);
            return false;
        }
        // The table takes ownership of the new item and deletes the one it replaces.
        table->setItem(row, 2, new QTableWidgetItem(folders[row]));
    }
    FitFolderTable(table);
    return true;
}

void FitFolderTable(QTableWidget* table)
{
    table->resizeColumnToContents(0);
    table->resizeColumnToContents(1);
    table->horizontalHeader()->setStretchLastSection(true);
}

} // namespace ZvRecordingSetup
