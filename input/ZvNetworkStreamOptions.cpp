#include "input/ZvNetworkStreamOptions.h"

#include "core/ZvIniConfig.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

const char kUserAgent[] = "ZelvoPlayer";

void AddPageOptions(QVector<ZvNetworkStreamOptions::Option>& options, const ZvNetworkStreamOptions::Kind& kind,
                    const QString& pageUrl)
{
    if (kind.rtmp) {
        options.append(ZvNetworkStreamOptions::Option("rtmp_live", "live"));
        if (!pageUrl.isEmpty())
            options.append(ZvNetworkStreamOptions::Option("rtmp_pageurl", pageUrl.toUtf8()));
    } else if (kind.http && !pageUrl.isEmpty()) {
        // A page address with a line break would add headers of its own.
        QByteArray page = pageUrl.toUtf8();
        page.replace('\r', "").replace('\n', "");
        options.append(ZvNetworkStreamOptions::Option("headers", "Referer: " + page + "\r\n"));
    }
}

} // namespace

ZvNetworkStreamOptions::Kind ZvNetworkStreamOptions::Classify(Reader reader, const QString& url)
{
    Kind kind;
    kind.rtmp = url.contains(QLatin1String("rtmp://"));
    kind.http = url.contains(QLatin1String("http://"));
    if (reader == Reader::Channel) {
        kind.hls = url.contains(QLatin1String(".m3u8"));
        kind.rtsp = url.contains(QLatin1String("rtsp://"));
    }
    return kind;
}

QByteArray ZvNetworkStreamOptions::Whitelist(Reader reader)
{
    if (reader == Reader::Guest)
        return "rtmp,rtmps,http,https,tcp,tls,httpproxy";
    return "http,https,tcp,tls,udp,rtp,srtp,rtsp,rtsps,rtmp,rtmps,rtmpt,rtmpts,crypto,httpproxy";
}

bool ZvNetworkStreamOptions::IsNetworkAddress(const QString& url)
{
    static const QRegularExpression scheme(QStringLiteral("^([A-Za-z][A-Za-z0-9+.-]*):"));
    const QRegularExpressionMatch match = scheme.match(url.trimmed());
    if (!match.hasMatch())
        return false;
    const QStringList allowed = QString::fromLatin1(Whitelist(Reader::Channel)).split(QLatin1Char(','));
    const QStringList parts = match.captured(1).toLower().split(QLatin1Char('+'));
    for (const QString& part : parts) {
        if (part != QLatin1String("zvdc") && !allowed.contains(part))
            return false;
    }
    return true;
}

QVector<ZvNetworkStreamOptions::Option> ZvNetworkStreamOptions::Build(Reader reader, const QString& url,
                                                                    const QString& pageUrl)
{
    QVector<Option> options;
    if (reader == Reader::Channel) {
        const Kind kind = Classify(reader, url);
        if (kind.rtsp) {
            options.append(ZvNetworkStreamOptions::Option("timeout", "10000000"));
            options.append(ZvNetworkStreamOptions::Option("rtsp_transport", "tcp"));
        }
        options.append(ZvNetworkStreamOptions::Option("max_delay", "1000"));
        options.append(ZvNetworkStreamOptions::Option("user_agent", kUserAgent));
        AddPageOptions(options, kind, pageUrl);
        if (kind.hls)
            options.append(ZvNetworkStreamOptions::Option("m3u8_hold_counters", QByteArray::number(kHlsHoldReloads)));
    } else {
        // Guest addresses are RTMP or HTTP (the whitelist refuses anything else), so the RTSP
        // options are not set: "timeout" would make an RTMP reader listen instead of connect.
        // A guest stream that goes quiet is given up by the reader's interrupt callback
        // (ZvStreamSilenceWatch) rather than by "rw_timeout": the watch counts the time without a
        // byte whatever protocol carries the stream, and lets the reader say that this was why.
        const Kind kind = Classify(reader, url);
        options.append(ZvNetworkStreamOptions::Option("max_delay", "1000"));
        options.append(ZvNetworkStreamOptions::Option("fflags", "nobuffer"));
        options.append(ZvNetworkStreamOptions::Option("user_agent", kUserAgent));
        AddPageOptions(options, kind, pageUrl);
    }
    options.append(ZvNetworkStreamOptions::Option("protocol_whitelist", Whitelist(reader)));
    return options;
}

QString ZvNetworkStreamOptions::PageUrl()
{
    const QString ini = QString::fromStdString(GetExeDirectory()) + QStringLiteral("/config.ini");
    const QString page = ReadIniValue(ini, QStringLiteral("config"), QStringLiteral("stream_page_url")).trimmed();
    if (!page.isEmpty())
        return page;
    const QString host = ReadIniValue(ini, QStringLiteral("config"), QStringLiteral("service_host")).trimmed();
    return host.isEmpty() ? QString() : QStringLiteral("https://") + host + QLatin1Char('/');
}
