/*
 * Builds the file paths of audio recordings from a folder, an index or device name and a time, and
 * creates the folder when needed.
 */
#include "output/ZvAudioRecordPath.h"

#include "core/ZvLogging.h"

#include <QDir>

bool ZvAudioRecordPath::EnsureFolder(const QString& folder)
{
    QDir current;
    if (current.exists(folder))
        return true;
    if (!current.mkdir(folder)) {
        ZVLOG_WARNING("Create audio_record path failer.....");
        return false;
    }
    return true;
}

QString ZvAudioRecordPath::SafeName(const QString& name, int maxBytes)
{
    QString safe;
    safe.reserve(name.size());
    for (const QChar ch : name) {
        const bool separator = ch == QLatin1Char('/') || ch == QLatin1Char('\\');
        safe.append(separator || ch.category() == QChar::Other_Control ? QLatin1Char('_') : ch);
    }
    // Shorten by whole characters (never splitting a surrogate pair) until the UTF-8 form fits.
    while (!safe.isEmpty() && safe.toUtf8().size() > maxBytes) {
        // Removing the low half of a pair leaves its high half at the end, which is not a
        // character by itself and goes too.
        safe.chop(1);
        if (!safe.isEmpty() && QChar(safe.back()).isHighSurrogate())
            safe.chop(1);
    }
    return safe;
}

QString ZvAudioRecordPath::Build(const QString& folder, int index, const QString& name, const QString& extension,
                                 const QDateTime& when)
{
    QString path = folder;
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    const QString stamp = when.toString(QStringLiteral("yyyyMMddHHmmss"));
    // Index 0 gives a name ending in _1. For a device, at most 200 bytes of name, 14 digits and an
    // extension such as .aac make 218 bytes, within the file name limit.
    if (index < kFirstDeviceIndex)
        path += stamp + QLatin1Char('_') + QString::number(index + 1);
    else
        path += SafeName(name) + stamp;
    return path + extension;
}
