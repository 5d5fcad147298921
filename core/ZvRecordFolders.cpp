/*
 * Picks the folder for a recording: the configured one exactly as given, or else a default under
 * the directory that GetExeDirectory reports.
 */
#include "core/ZvRecordFolders.h"

#include "core/ZvIniConfig.h"

namespace {

QString ProgramFolder()
{
    return QString::fromStdString(GetExeDirectory());
}

} // namespace

QString ZvRecordFolders::Programme(int line, const QString& configured)
{
    if (!configured.isEmpty())
        return configured;
    // Lines past the sub-stream have no name of their own: they are numbered from 1.
    const QString name = line == 0   ? QStringLiteral("主码流")
                         : line == 1 ? QStringLiteral("子码流")
                                     : QStringLiteral("线路%1").arg(line + 1);
    return ProgramFolder() + QStringLiteral("/mp4/") + name;
}

QString ZvRecordFolders::Channels(const QString& configured)
{
    // This default ends in a slash and the other two do not, so code that appends a file name must
    // handle both forms.
    return configured.isEmpty() ? ProgramFolder() + QStringLiteral("/record/") : configured;
}

QString ZvRecordFolders::Audio(const QString& configured)
{
    return configured.isEmpty() ? ProgramFolder() + QStringLiteral("/record/audio") : configured;
}
