#pragma once
// ZvProjectModel: the one in-memory description of the open production.
//
// It is a ZvProjectData (the sections of the project file) plus the locks that guard it, the
// recently used project files, the display views of the full-screen output and the control
// keyboard's lighting settings. The main window creates the one instance before it reads or
// writes any project and publishes it with SetInstance; it lives until the process ends.
//
// Whole projects move in and out by ZvProjectData copies (all under ProjectMutex()):
//     ZvProjectData copy = *ZvProjectModel::Instance();                       // save
//     static_cast<ZvProjectData&>(*ZvProjectModel::Instance()) = loaded;     // open / new
//
// Locking (callers lock, except for the display views):
//  - ProjectMutex(): copying a whole project into or out of the model and loading the model
//    from a file; the overlay pages take it while copying a style or logo in or out.
//  - EncoderSettingsMutex(): the working and loaded encoder settings lists (GetEncoderSettings,
//    GetLoadedEncoderSettings); readers copy the list and release it.
//  - EncoderConfigMutex(): the two encoder configuration vectors; hold it around
//    GetEncoderConfigs / SetEncoderConfigs and any other access to them.
//  - the display-view mutex is private: SetDisplayViews / GetDisplayViews lock it themselves.
// The model's own operations never hold two of the mutexes at once, and none is recursive.
// The recent-file list, the keyboard values, the clock type and the remaining sections are read
// and changed without a lock, on the GUI thread.

#include "core/ZvDisplayView.h"
#include "core/ZvProjectData.h"

#include <QList>
#include <QMutex>
#include <QStringList>

#include <deque>
#include <vector>

class ZvProjectModel : public ZvProjectData {
public:
    // Reads "Keyboard_Background" (non-zero = on) and "Keyboard_Luminosity" of group "config" from
    // "config.ini" in the program's folder; a missing file or key reads as false / 0.
    ZvProjectModel();
    ZvProjectModel(const ZvProjectModel&) = delete;
    ZvProjectModel& operator=(const ZvProjectModel&) = delete;

    // The process-wide model (null until the main window publishes it).
    static ZvProjectModel* Instance();
    static void SetInstance(ZvProjectModel* model);

    QMutex& ProjectMutex() { return m_projectMutex; }
    QMutex& EncoderSettingsMutex() { return m_encoderSettingsMutex; }
    QMutex& EncoderConfigMutex() { return m_encoderConfigMutex; }

    // Caller holds EncoderConfigMutex(). Get empties `out` and appends a copy of every working
    // configuration; Set replaces the working configurations with copies of `configs`.
    void GetEncoderConfigs(std::vector<ZvEncoderConfig>& out) const;
    void SetEncoderConfigs(const std::vector<ZvEncoderConfig>& configs);

    // Recent project files, most recently used first, kept in group "RecentFile" of the INI file
    // at `iniPath` ("RecentOpenCount", "file1", "file2", ...).
    // LoadRecentFiles keeps the entries whose files exist; when any was missing it empties the
    // stored keys and writes the kept list back. Returns the count stored in the file, not the
    // number kept.
    int LoadRecentFiles(const QString& iniPath);
    // Writes "RecentOpenCount" and "file1".."fileN" from the list; keys beyond N stay as they are.
    void SaveRecentFiles(const QString& iniPath);
    // LoadRecentFiles, then the list itself, which the caller may edit in place (then save).
    QStringList& GetRecentFiles(const QString& iniPath);

    // Keyboard lighting: the setters store the value and write it to "config.ini" in the
    // program's folder ("1"/"0" and the decimal luminosity).
    void SetKeyboardBackground(bool on);
    bool GetKeyboardBackground() const { return m_keyboardBackground; }
    void SetKeyboardLuminosity(int luminosity);
    int GetKeyboardLuminosity() const { return m_keyboardLuminosity; }

    // Replaces the display views with copies of the set (non-null) cells, in order.
    void SetDisplayViews(const QList<ZvDisplayView*>& cells);
    // Empties `out`, then appends a copy of every display view in order.
    void GetDisplayViews(std::deque<ZvDisplayView>& out) const;

    // "config.ini" in the program's folder.
    static QString ConfigIniPath();

private:
    QMutex m_projectMutex;
    QMutex m_encoderSettingsMutex;
    QMutex m_encoderConfigMutex;
    QStringList m_recentFiles;
    mutable QMutex m_displayViewMutex;
    std::deque<ZvDisplayView> m_displayViews;  // guarded by m_displayViewMutex
    bool m_keyboardBackground = false;
    int m_keyboardLuminosity = 0;
};
