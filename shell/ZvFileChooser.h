#pragma once
// ZvFileChooser: the console's "open one file" chooser, with filters written as the operators
// know them ("视频文件(*.mp4; *.rm; *.avi)").
//
// Qt's own file dialog splits a filter's patterns on blanks only, so "*.mp4;" would match no
// file at all. The chooser shows the filter text unchanged and lists files by the same
// patterns without their semicolons.
//
//   QString folder;
//   const QString file = ZvFileChooser::ChooseOne(this, "打开视频文件", start, filter, &folder);
//
// GUI thread only.
#include <QString>
#include <QStringList>

class QFileDialog;
class QWidget;

namespace ZvFileChooser {

// The patterns of a filter text, without separators: "视频(*.mp4; *.ts)" -> {"*.mp4", "*.ts"}.
QStringList Patterns(const QString& filter);

// Makes `dialog` list files by Patterns(filter) while it shows `filter`.
void ApplyFilter(QFileDialog& dialog, const QString& filter);

// Runs a modal chooser for one existing file (object name "ZvFileChooser"). Returns the first
// chosen file, empty when cancelled; `folder` (when given) receives the chooser's folder then.
QString ChooseOne(QWidget* parent, const QString& caption, const QString& startFolder, const QString& filter,
                  QString* folder = nullptr);

} // namespace ZvFileChooser
