#include "core/ZvUrlMask.h"

#include <QStringList>

namespace {

const QString kMask = QStringLiteral("****");

QString MaskAuthority(const QString& authority)
{
    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at < 0)
        return authority;
    const QString userInfo = authority.left(at);
    const int colon = userInfo.indexOf(QLatin1Char(':'));
    const QString user = colon < 0 ? userInfo : userInfo.left(colon);
    return colon < 0 ? authority : user + QLatin1Char(':') + kMask + authority.mid(at);
}

QString MaskPath(const QString& path)
{
    // path starts with '/' (or is empty). Keep the first segment, hide the rest.
    if (path.isEmpty())
        return path;
    const int second = path.indexOf(QLatin1Char('/'), 1);
    if (second < 0 || second == path.size() - 1)
        return path;
    return path.left(second + 1) + kMask;
}

QString MaskQuery(const QString& query)
{
    QStringList parts = query.split(QLatin1Char('&'));
    for (QString& part : parts) {
        if (part.isEmpty())
            continue;
        const int eq = part.indexOf(QLatin1Char('='));
        part = eq < 0 ? kMask : part.left(eq + 1) + kMask;
    }
    return parts.join(QLatin1Char('&'));
}

} // namespace

QString MaskUrl(const QString& url)
{
    if (url.isEmpty())
        return url;
    const int schemeEnd = url.indexOf(QStringLiteral("://"));
    if (schemeEnd <= 0)
        return kMask;
    const int authorityStart = schemeEnd + 3;

    int fragment = url.indexOf(QLatin1Char('#'), authorityStart);
    const QString beforeFragment = fragment < 0 ? url : url.left(fragment);
    int query = beforeFragment.indexOf(QLatin1Char('?'), authorityStart);
    const QString beforeQuery = query < 0 ? beforeFragment : beforeFragment.left(query);
    int pathStart = beforeQuery.indexOf(QLatin1Char('/'), authorityStart);
    if (pathStart < 0)
        pathStart = beforeQuery.size();

    QString out = url.left(authorityStart);
    out += MaskAuthority(beforeQuery.mid(authorityStart, pathStart - authorityStart));
    out += MaskPath(beforeQuery.mid(pathStart));
    if (query >= 0)
        out += QLatin1Char('?') + MaskQuery(beforeFragment.mid(query + 1));
    if (fragment >= 0)
        out += QLatin1Char('#') + kMask;
    return out;
}

std::string MaskUrl(const std::string& url)
{
    return MaskUrl(QString::fromStdString(url)).toStdString();
}

QString MaskSecret(const QString& secret)
{
    return secret.isEmpty() ? QString() : kMask;
}
