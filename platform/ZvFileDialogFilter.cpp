/*
 * Rewrites a dialog filter string by cutting it at ";;" and rejoining the patterns in each piece's
 * closing parentheses.
 */
#include "platform/ZvFileDialogFilter.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// "text(patterns)": the patterns separated by semicolons, blanks or both.
QString OneFilter(const QString& filter)
{
    // The last "(" opens the patterns, so "Video (HD) (*.mp4;*.rm)" keeps its caption and becomes
    // "Video (HD) (*.mp4 *.rm)".
    const int open = filter.lastIndexOf(QLatin1Char('('));
    // A piece without a closing pattern list passes through as it is.
    if (open < 0 || !filter.endsWith(QLatin1Char(')')))
        return filter;
    static const QRegularExpression separators(QStringLiteral("[;\\s]+"));
    const QStringList patterns =
        filter.mid(open + 1, filter.size() - open - 2).split(separators, Qt::SkipEmptyParts);
    return filter.left(open + 1) + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
}

} // namespace

QString ZvFileDialogFilter::ForQt(const QString& windowsFilter)
{
    QStringList filters = windowsFilter.split(QStringLiteral(";;"));
    for (QString& filter : filters)
        filter = OneFilter(filter.trimmed());
    return filters.join(QStringLiteral(";;"));
}
