/*
 * Asks the update server for the latest version and announces it on the event bus when it should
 * be offered to the user. The constructor takes the server and the last version from the
 * configuration, checkVersion sends one blocking request, and checkVersionString reads the reply
 * and decides. Failures end in a log line without a signal, so a listener cannot tell a failed
 * check from one with nothing to offer.
 */
#include "service/ZvCheckVersionEx.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvVersionInfo.h"
#include "core/events/VersionEvents.h"
#include "service/JW_HttpClient.h"
#include "service/ZvJavaGlobal.h"
#include "service/ZvJsonParse.h"
#include "service/ZvServiceRequest.h"

#include <cstdio>

namespace {

QString ConfigValue(const char* key)
{
    const QString ini = QString::fromStdString(GetExeDirectory()) + QStringLiteral("/config.ini");
    return ReadIniValue(ini, QStringLiteral("config"), QLatin1String(key));
}

} // namespace

// The configuration is read once, here; a later change to the file needs a new object. A port that
// is missing or not a number becomes 0, as toInt gives 0 on failure.
ZvCheckVersionEx::ZvCheckVersionEx()
    : lastVersion(ConfigValue("LastVersion")),
      ownVersion(g_strProductVersion),
      serverAddress(ConfigValue("ZELVO_APP_ADDRESS")),
      serverPort(ConfigValue("ZELVO_APP_PORT").toInt())
{
}

void ZvCheckVersionEx::checkVersion()
{
    char url[4096];
    // If formatting fails the address is made empty, so the log line and the request below get a
    // terminated string and not half an address.
    if (format_text(url, sizeof url, "%s:%d%s", serverAddress.toLatin1().constData(), serverPort,
                    "/UpdateServer/services/version/get_latest") < 0)
        url[0] = 0;
    // The update server is spoken to in plain HTTP whatever scheme its address names.
    if (serverAddress.startsWith(QLatin1String("https"), Qt::CaseInsensitive))
        ZVLOG_WARNING("the update server is asked over plain HTTP: %s", url);
    std::string body;
    if (!ZvServiceRequest::FillBody(body, "{\"version\":\"%s\",\"app_name\":\"%s\"}",
                                    ZvServiceRequest::JsonEscaped(ownVersion).constData(), kAppName)) {
        ZVLOG_WARNING("version request too long: not sent");
        return;
    }
    std::string reply;
    if (JW_HttpPost(url, body, kTimeoutMs, reply, m_cancel) != 0) {
        ZVLOG_WARNING("JW_HttpPost failed!");
        return;
    }
    checkVersionString(QByteArray(reply.c_str()));   // up to the first zero byte
}

int ZvCheckVersionEx::checkVersionString(const QByteArray& reply)
{
    using namespace ZvJsonParse;
    rapidjson::Document doc;
    if (Parse(reply, doc) != 0) {
        ZVLOG_WARNING("parse json failed. \n%s", reply.constData());
        return -1;
    }
    QString result;
    JsonParseToString(doc, "result", result);
    if (result != QLatin1String("RESULT_OK")) {
        ZVLOG_WARNING("Json Parse result error : %s", result.toUtf8().constData());
        return -1;
    }
    rapidjson::Value value;
    if (JsonParseToObject(doc, "value", value) != 0) {
        ZVLOG_WARNING("Json Parse value error");
        return -1;
    }
    QString serverUrl;
    QString serverVersion;
    int isCurrent = 0;
    QString remark;
    int force = 0;
    QString downloadUrl;
    if (JsonParseToString(value, "server_url", serverUrl) != 0) {
        ZVLOG_WARNING("Json Parse server_url error");
        return -1;
    }
    ZVLOG_WARNING("appkey url : %s", serverUrl.toUtf8().constData());
    ZvJavaGlobal* s = ZvJavaGlobal::instance();
    // The first address received is kept: a later reply does not replace one the session already
    // has. It is stored before the remaining members are read, so it stays even when one of those
    // fails.
    if (s->GetUpdateServerUrl().isEmpty())
        s->SetUpdateServerUrl(serverUrl);
    if (JsonParseToString(value, "version_string", serverVersion) != 0) {
        ZVLOG_WARNING("Json Parse version_string error");
        return -1;
    }
    if (JsonParseToInt(value, "is_current", isCurrent) != 0) {
        ZVLOG_WARNING("Json Parse is_current error");
        return -1;
    }
    if (JsonParseToString(value, "remark", remark) != 0) {
        ZVLOG_WARNING("Json Parse remark error");
        return -1;
    }
    // The session flag is only ever set here; a reply with another value does not clear it.
    if (isCurrent == 1)
        s->SetVersionIsCurrent(true);
    ZVLOG_WARNING("is_current : %d", isCurrent);
    if (JsonParseToInt(value, "update_force", force) != 0) {
        ZVLOG_WARNING("Json Parse update_force error");
        return -1;
    }
    if (JsonParseToString(value, "download_url", downloadUrl) != 0) {
        ZVLOG_WARNING("Json Parse download_url error");
        return -1;
    }
    // A version marked current is not offered, even with force 1. Otherwise force 1 or an empty
    // lastVersion is enough; failing both, the server's version must sort after the own one and
    // differ from lastVersion. With own "2.1.0" and server "2.2.0", a lastVersion of "2.0.0" leads
    // to an offer and "2.2.0" does not.
    const bool offered =
        isCurrent == 0 && (force == 1 || lastVersion.isEmpty() ||
                           (ownVersion.compare(serverVersion, Qt::CaseSensitive) < 0 && serverVersion != lastVersion));
    if (offered)
        EmitVersionCheck(serverVersion, downloadUrl, remark, force != 0);
    // 0 means the reply was read in full, whether or not a version was offered.
    return 0;
}

// Sends the version in use and the configured last version along with the server's, so receivers
// need not read the configuration. It does not save the offered version as the last one.
int ZvCheckVersionEx::EmitVersionCheck(const QString& serverVersion, const QString& downloadUrl,
                                       const QString& remark, bool force)
{
    VersionEvents::struCheckVersion info;
    info.strCurrentVersion = ownVersion;
    info.strServerVersion = serverVersion;
    info.strLastVersion = lastVersion;
    info.strDownloadURL = downloadUrl;
    info.strRemark = remark;
    info.bForce = force;
    emit EventManager::instance()->inputCompeleteVersionCheck(info);
    return 0;
}
