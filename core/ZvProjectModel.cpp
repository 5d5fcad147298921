/*
 * Holds the process-wide project model and the settings that live in INI files beside the project
 * data. Encoder configurations and display views are handed over as copies, so callers never work
 * on the model's own elements. Recent files are different: the INI file is read again on each
 * request, and the caller gets the list itself.
 */
#include "core/ZvProjectModel.h"

#include "core/ZvIniConfig.h"

#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>

#include <atomic>

namespace {

// Not owned here: SetInstance only swaps the pointer and deletes nothing.
std::atomic<ZvProjectModel*> g_projectModel{nullptr};

const QString kConfigGroup = QStringLiteral("config");
const QString kRecentGroup = QStringLiteral("RecentFile");
const QString kRecentCount = QStringLiteral("RecentOpenCount");

QString RecentKey(int number)
{
    return QStringLiteral("file%1").arg(number);
}

}  // namespace

// Text that is not a number also converts to 0, so it reads as off or zero luminosity.
ZvProjectModel::ZvProjectModel()
{
    const QString ini = ConfigIniPath();
    m_keyboardBackground = ReadIniValue(ini, kConfigGroup, QStringLiteral("Keyboard_Background")).toInt() != 0;
    m_keyboardLuminosity = ReadIniValue(ini, kConfigGroup, QStringLiteral("Keyboard_Luminosity")).toInt();
}

ZvProjectModel* ZvProjectModel::Instance()
{
    return g_projectModel.load();
}

void ZvProjectModel::SetInstance(ZvProjectModel* model)
{
    g_projectModel.store(model);
}

QString ZvProjectModel::ConfigIniPath()
{
    return QDir(QString::fromStdString(GetExeDirectory())).filePath(QStringLiteral("config.ini"));
}

// `out` must not be the working vector itself, which would be emptied before it is copied.
void ZvProjectModel::GetEncoderConfigs(std::vector<ZvEncoderConfig>& out) const
{
    out.clear();
    for (const ZvEncoderConfig& c : GetWorkingEncoderConfigs())
        out.push_back(c);
}

// The working vector is cleared first, so `configs` must not refer to it.
void ZvProjectModel::SetEncoderConfigs(const std::vector<ZvEncoderConfig>& configs)
{
    std::vector<ZvEncoderConfig>& working = GetWorkingEncoderConfigs();
    working.clear();
    for (const ZvEncoderConfig& c : configs)
        working.push_back(c);
}

// With a stored count of 3 and file2 gone, the list keeps file1 and file3. The INI file then holds
// count 2 with the kept paths as file1 and file2, file3 is empty, and 3 is returned.
int ZvProjectModel::LoadRecentFiles(const QString& iniPath)
{
    m_recentFiles.clear();
    const int stored = ReadIniValue(iniPath, kRecentGroup, kRecentCount).toInt();
    bool anyMissing = false;
    for (int i = 1; i <= stored; ++i) {
        const QString path = ReadIniValue(iniPath, kRecentGroup, RecentKey(i));
        if (!path.isEmpty() && QFileInfo::exists(path))
            m_recentFiles.append(path);
        else
            anyMissing = true;
    }
    if (anyMissing) {
        // Blanking comes before saving, because SaveRecentFiles writes only as many keys as were
        // kept and would leave old paths in the rest.
        for (int i = 1; i <= stored; ++i)
            WriteIniValue(iniPath, kRecentGroup, RecentKey(i), QString());
        SaveRecentFiles(iniPath);
    }
    return stored;
}

void ZvProjectModel::SaveRecentFiles(const QString& iniPath)
{
    WriteIniValue(iniPath, kRecentGroup, kRecentCount, QString::number(m_recentFiles.size()));
    for (int i = 0; i < m_recentFiles.size(); ++i)
        WriteIniValue(iniPath, kRecentGroup, RecentKey(i + 1), m_recentFiles[i]);
}

// Each call reloads the list, so edits not yet saved are lost at the next call.
QStringList& ZvProjectModel::GetRecentFiles(const QString& iniPath)
{
    LoadRecentFiles(iniPath);
    return m_recentFiles;
}

void ZvProjectModel::SetKeyboardBackground(bool on)
{
    m_keyboardBackground = on;
    WriteIniValue(ConfigIniPath(), kConfigGroup, QStringLiteral("Keyboard_Background"),
                  on ? QStringLiteral("1") : QStringLiteral("0"));
}

void ZvProjectModel::SetKeyboardLuminosity(int luminosity)
{
    m_keyboardLuminosity = luminosity;
    WriteIniValue(ConfigIniPath(), kConfigGroup, QStringLiteral("Keyboard_Luminosity"),
                  QString::number(luminosity));
}

void ZvProjectModel::SetDisplayViews(const QList<ZvDisplayView*>& cells)
{
    QMutexLocker lock(&m_displayViewMutex);
    m_displayViews.clear();
    // Null cells leave no gap: A, null, B is stored as two views, so positions can differ from
    // those in `cells`.
    for (const ZvDisplayView* cell : cells) {
        if (cell)
            m_displayViews.push_back(*cell);
    }
}

void ZvProjectModel::GetDisplayViews(std::deque<ZvDisplayView>& out) const
{
    out.clear();
    QMutexLocker lock(&m_displayViewMutex);
    out.insert(out.end(), m_displayViews.begin(), m_displayViews.end());
}
