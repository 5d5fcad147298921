// The service stand-in as a program of its own, for local runs of the console
// without a live-platform service: it serves the service's and the update
// server's paths on one loopback port (TLS and plain HTTP), with a demo account,
// two activities (one live from launch, one that starts ten minutes later) and
// one CDN line unless told otherwise.
//
//   zv_service_standin [--port N] [--tls-dir DIR] [--account NAME:PASSWORD]...
//                      [--rtmp-base URL] [--play-base URL] [--latest-version V]
//                      [--package FILE] [--ready-file FILE] [--empty] [--guest NAME=WATCH_URL]...
//
// It also runs the interactive server the guest links use, on a port of its own that the login
// reply names; each --guest is a guest online there from the start (ids 1, 2, ...), listed with
// the same id and watch address as a member and a parallel live of the demo activities, and the
// microphone links of the activities push to "<rtmp-base>/director" and "<rtmp-base>/studio".
//
// An activity is live while a client publishes its push stream on the RTMP server, as that
// server's publish notifications tell: nginx with the RTMP module posts them with
//   on_publish http://127.0.0.1:<port>/standin/publish;
//   on_publish_done http://127.0.0.1:<port>/standin/publish;
//
// Once it listens it prints one line "ZV_STANDIN_READY port=<port> ca=<CA file>"
// on stdout and, with --ready-file, writes the same two "key=value" lines into
// that file (written whole, then renamed into place), so a script can wait for it.
// With the demo activities a third line "push=<URL>" names where a push to the
// live one goes (printed as "push: <URL>" too).
// SIGTERM or SIGINT stops it cleanly.
#include "tools/standin/ServiceStandIn.h"
#include "tools/standin/StandInInteractServer.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int g_signalPipe[2] = {-1, -1};

void OnSignal(int)
{
    const char byte = 1;
    (void)!write(g_signalPipe[1], &byte, 1);
}

constexpr quint64 kLiveActivity = 1000;

// Each guest is a member of the demo activities under the id and with the address its
// interactive server uses, so the guest-link panel lists it and the links and the guest's
// stream meet; it is also one of their parallel lives, which the device dialog offers.
void AddGuests(zvstandin::StandInActivity& activity, const QList<zvstandin::InteractGuestInfo>& guests)
{
    for (const zvstandin::InteractGuestInfo& g : guests) {
        activity.members.append({g.id, g.name, g.watchUrl});
        activity.lives.append({g.id, g.name, g.watchUrl});
    }
    activity.hasMultiList = guests.isEmpty() ? 0 : 1;
}

void SeedDemo(zvstandin::StandInService& service, const QString& rtmpBase,
              const QList<zvstandin::InteractGuestInfo>& guests)
{
    service.SetPushList({{QStringLiteral("默认推流"), rtmpBase + QStringLiteral("/push1")}});
    service.SetCdnLines(QStringLiteral("127.0.0.1"),
                        {{QStringLiteral("本地线路"), rtmpBase + QStringLiteral("/cdntest")}});
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // One the operator can push to at once; it stays live for a day of local runs.
    zvstandin::StandInActivity live;
    live.name = QStringLiteral("本地直播活动");
    live.startTime = now - 60 * 1000;
    live.endTime = now + 24 * 3600 * 1000LL;
    live.recordExpire = now + 3 * 24 * 3600 * 1000LL;
    live.interactEnable = 1;
    live.id = kLiveActivity;
    live.pushCdnInfos = {{QStringLiteral("本地线路"), rtmpBase + QStringLiteral("/act1000")}};
    AddGuests(live, guests);
    service.AddActivity(live);
    // One that has not started yet: a push to it is refused.
    zvstandin::StandInActivity activity;
    activity.name = QStringLiteral("测试活动");
    activity.startTime = now + 10 * 60 * 1000;
    activity.endTime = now + 2 * 3600 * 1000;
    activity.recordExpire = now + 3 * 24 * 3600 * 1000LL;
    activity.interactEnable = 1;
    activity.id = 1001;
    activity.pushCdnInfos = {{QStringLiteral("本地线路"), rtmpBase + QStringLiteral("/act1001")}};
    AddGuests(activity, guests);
    service.AddActivity(activity);
}

bool KnownToken(const zvstandin::StandInService& service, const QString& token)
{
    for (const QString& session : service.Sessions())
        if (!token.isEmpty() && service.TokenOf(session) == token)
            return true;
    return false;
}

bool WriteReadyFile(const QString& path, const QByteArray& text)
{
    QSaveFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size() && file.commit();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("zv_service_standin"));
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Loopback stand-in of the live-platform service"));
    parser.addHelpOption();
    const QCommandLineOption port({"p", "port"}, "Port to listen on (0: any free port).", "port", "0");
    const QCommandLineOption tlsDir("tls-dir", "Folder of the TLS material (made when missing).", "folder");
    const QCommandLineOption account("account", "An account as NAME:PASSWORD (repeatable).", "account");
    const QCommandLineOption rtmpBase("rtmp-base", "Base of the push addresses.", "url", "rtmp://127.0.0.1/live");
    const QCommandLineOption playBase("play-base", "Base of the play addresses.", "url", "http://127.0.0.1/live");
    const QCommandLineOption latest("latest-version", "Newest version the update server offers.", "version");
    const QCommandLineOption package("package", "Installer package offered for download.", "file");
    const QCommandLineOption readyFile("ready-file", "File written once the stand-in listens.", "file");
    const QCommandLineOption empty("empty", "No demo activity, CDN line or push address.");
    const QCommandLineOption guest("guest", "A guest online for links, as NAME=WATCH_URL (repeatable).", "guest");
    parser.addOptions({port, tlsDir, account, rtmpBase, playBase, latest, package, readyFile, empty, guest});
    parser.process(app);

    zvstandin::ServiceStandIn standIn;
    zvstandin::StandInService& service = standIn.Service();
    QStringList accounts = parser.values(account);
    if (accounts.isEmpty())
        accounts << QStringLiteral("operator:zv-standin");
    for (const QString& a : accounts) {
        const int colon = a.indexOf(':');
        if (colon <= 0) {
            fprintf(stderr, "bad account \"%s\": use NAME:PASSWORD\n", qPrintable(a));
            return 2;
        }
        service.AddAccount(a.left(colon), a.mid(colon + 1));
    }
    service.SetAddressBases(parser.value(rtmpBase), parser.value(playBase));
    service.SetMicLinks(parser.value(rtmpBase) + QStringLiteral("/director"),
                        parser.value(playBase) + QStringLiteral("/director"),
                        parser.value(rtmpBase) + QStringLiteral("/studio"),
                        parser.value(playBase) + QStringLiteral("/studio"));
    QList<zvstandin::InteractGuestInfo> guests;
    for (const QString& g : parser.values(guest)) {
        const int equals = g.indexOf('=');
        if (equals <= 0) {
            fprintf(stderr, "bad guest \"%s\": use NAME=WATCH_URL\n", qPrintable(g));
            return 2;
        }
        guests.append({quint64(guests.size() + 1), g.left(equals), g.mid(equals + 1), true});
    }
    if (!parser.isSet(empty))
        SeedDemo(service, parser.value(rtmpBase), guests);
    QString packageName;
    if (parser.isSet(package)) {
        QFile file(parser.value(package));
        if (!file.open(QIODevice::ReadOnly)) {
            fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
            return 2;
        }
        packageName = QFileInfo(file.fileName()).fileName();
        service.AddPackage(packageName, file.readAll());
    }
    service.SetLatestVersion(parser.value(latest), QStringLiteral("本地测试版本"), 0, packageName);

    zvstandin::ServiceStandIn::Options options;
    bool portOk = false;
    options.port = quint16(parser.value(port).toUInt(&portOk));
    options.tlsFolder = parser.value(tlsDir);
    QString error;
    if (!portOk || !standIn.Start(options, &error)) {
        fprintf(stderr, "stand-in cannot start: %s\n", qPrintable(portOk ? error : QStringLiteral("bad port")));
        return 1;
    }

    zvstandin::StandInInteractServer interact;
    if (!interact.Start()) {
        fprintf(stderr, "the interactive server cannot start\n");
        return 1;
    }
    interact.SetTokenCheck([&service](const QString& token) { return KnownToken(service, token); });
    service.SetInteractServer(QStringLiteral("127.0.0.1"), interact.Port());
    for (const zvstandin::InteractGuestInfo& g : guests)
        interact.GuestOnline(g);

    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0)
        return 1;
    QSocketNotifier stopper(g_signalPipe[0], QSocketNotifier::Read);
    QObject::connect(&stopper, &QSocketNotifier::activated, &app, &QCoreApplication::quit);
    signal(SIGTERM, OnSignal);
    signal(SIGINT, OnSignal);

    QByteArray ready = "port=" + QByteArray::number(standIn.Port()) + "\nca=" + standIn.CaFile().toUtf8() + "\n";
    // Where a push to the live activity goes: the address the console is handed for it.
    const QString push = parser.isSet(empty) ? QString() : service.PushUrlOf(kLiveActivity);
    if (!push.isEmpty())
        ready += "push=" + push.toUtf8() + "\n";
    if (parser.isSet(readyFile) && !WriteReadyFile(parser.value(readyFile), ready)) {
        fprintf(stderr, "cannot write %s\n", qPrintable(parser.value(readyFile)));
        return 1;
    }
    printf("ZV_STANDIN_READY port=%u ca=%s\n", unsigned(standIn.Port()), qPrintable(standIn.CaFile()));
    for (const QString& a : accounts)
        printf("account: %s\n", qPrintable(a.left(a.indexOf(':'))));
    if (!push.isEmpty())
        printf("push: %s\n", qPrintable(push));
    fflush(stdout);

    const int code = app.exec();
    interact.Stop();
    standIn.Stop();
    return code;
}
