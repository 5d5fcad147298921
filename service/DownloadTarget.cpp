/*
 * Builds the download path from the program's folder and turns a file name into a path directly
 * inside it.
 */
#include "service/DownloadTarget.h"

#include "core/ZvIniConfig.h"

#include <QDir>
#include <QFileInfo>

QString DownloadFolder()
{
    return QString::fromStdString(GetExeDirectory()) + QStringLiteral("/download");
}

QString DownloadTargetFor(const QString& name)
{
    // "../a.bin" is refused for its slash, while "..a.bin" is an ordinary name and passes.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
        name.contains(QLatin1Char('/')) || name.contains(QChar(0)))
        return QString();
    const QString folder = QDir(DownloadFolder()).absolutePath();
    const QString target = QDir(folder).absoluteFilePath(name);
    return QFileInfo(target).absolutePath() == folder ? target : QString();
}
