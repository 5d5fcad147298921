#pragma once
// What the recording dialogs and pages share: copies of the project's encoder lists taken under
// the model's locks, the storing of the two programme recording rows, and the folder choices.
//
// GUI thread only.
#include "config/ZvEncoderSetting.h"

#include <QList>
#include <QString>

#include <vector>

class QTableWidget;
class QWidget;

namespace ZvRecordingSetup {

// Copy of the project's encoder settings (empty without a project), under the encoder-list lock.
QList<ZvEncoderSetting> ProjectSettings();
// Copy of the project's encoder configurations, under the configuration lock.
std::vector<ZvEncoderConfig> ProjectConfigs();

// Writes the recording settings of rows 0 and 1 of `edited` (the main and sub stream, each with
// its folder and flags) into the project's configurations and returns what the project then holds.
// The rest of each configuration (the live push of the line) is the project's own at that moment,
// so a push set up while a dialog was open is not undone.
std::vector<ZvEncoderConfig> StoreRecordingRows(const std::vector<ZvEncoderConfig>& edited);

// True when `folder` exists or could be made with its parents.
bool FolderUsable(const QString& folder);
// The platform folder dialog "打开保存路径", starting in ".", folders only, links not resolved;
// empty when cancelled.
QString AskFolder(QWidget* parent);
// Asks for a folder D and puts D/主码流 and D/子码流 into column 2 of rows 0 and 1 of `table`,
// each once it exists or was made. A folder that cannot be made shows "设置路径失败" and ends the
// choice (a main folder already shown stays). True when both were put in.
bool ChooseStreamFolders(QWidget* parent, QTableWidget* table);
// Sizes the table's first two columns to their contents; the folder column takes the rest.
void FitFolderTable(QTableWidget* table);

} // namespace ZvRecordingSetup
