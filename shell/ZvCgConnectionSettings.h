#pragma once
// Settings of the title-server connection, the default save folder, the recently opened title
// files and the picture-format presets, kept in three groups of "config.ini" in the program's
// folder:
//   "CONFIG"          ip, port, password (stored protected), save_path
//   "LAST_OPEN_FILE"  total_num, file_1 .. file_N (most recent first, at most 10)
//   "RP_SET"          total_num, name_N, width_N, height_N, fps_N
// Missing keys read as empty; integers that are not numbers read as 0. Nothing reports a failure.
//
// The connection password defaults to the installation's default title-server password (the one
// the title server itself accepts when its own password key is empty); it lives in the
// installation settings, never in the program.
//
// Threads: any thread. The recent-file list is one list for the process, guarded by a mutex.
#include <QList>
#include <QString>
#include <QStringList>

struct ZvPresetInfo {
    QString name;
    int width = 0;
    int height = 0;
    int fps = 0;
};

QString ReadConfigIp();
int ReadConfigPort();
QString ReadConfigPassword();
// The stored folder with native separators; an empty value becomes the program's folder, which
// is then stored.
QString ReadConfigSavePath();
void WriteConfigSavePath(const QString& path);

// Fills the process's recent-file list from the file and copies it to `files`; returns 1.
int ReadLastOpenFiles(QStringList& files);
// Moves or puts `path` at the front (dropping the oldest beyond 10) and stores the list; returns 1.
int AddLastOpenFile(const QString& path);
// Replaces `presets` with the stored presets; returns 1.
int ReadPresetList(QList<ZvPresetInfo>& presets);

// Test hook: forgets the process's recent-file list, as at program start.
void ResetLastOpenFilesForTesting();
