/*
 * Offers a new version, follows its download and starts the downloaded package once its signature
 * has been checked. SetDlgInfo supplies the versions and the address; button clicks then send
 * start and stop requests over the event bus, and progress and completion come back the same way.
 * The button captions are the dialog's only record of its state, so every handler decides by
 * comparing them. A finished download leads to install, directly when the update is mandatory and
 * otherwise on a click, and a started installer ends the application.
 */
#include "shell/ZvCheckVersionDlg.h"

#include "core/EventManager.h"
#include "core/ZvIniConfig.h"
#include "core/ZvLogging.h"
#include "core/ZvVersionInfo.h"
#include "platform/ZvPackageSignature.h"
#include "service/ZvFileDownload.h"
#include "shell/ZVMessageBoxDlg.h"
#include "shell/ZvDialogParts.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

// These captions double as state values that the click handlers and closeEvent compare with.
// Setting a button to any other text would leave its clicks without a matching branch.
const QString kUpdate = QStringLiteral("立即更新");
const QString kDownloading = QStringLiteral("正在下载");
const QString kInstall = QStringLiteral("安装");
const QString kInstalling = QStringLiteral("即将安装");
const QString kIgnore = QStringLiteral("忽略");
const QString kCancel = QStringLiteral("取消");
const QString kDownloadingTip = QStringLiteral("正在下载...");
const QString kDoneTip = QStringLiteral("下载完成");

// Holds the replaceable exit function. While it is empty, install ends the application through
// QCoreApplication.
std::function<void(int)>& ApplicationExit()
{
    static std::function<void(int)> exitFn;
    return exitFn;
}

QString ConfigIni()
{
    return QString::fromStdString(GetExeDirectory()) + QStringLiteral("/config.ini");
}

// The key packages must be signed with: the site's setting, else the one shipped.
QByteArray UpdatePublicKey()
{
    // A value of nothing but white space counts as not set, and white space around a real key is
    // cut off before use.
    const QString configured = ReadIniValue(ConfigIni(), QStringLiteral("config"), QStringLiteral("update_public_key"));
    return configured.trimmed().isEmpty() ? QByteArray(platform::kDefaultUpdatePublicKey)
                                          : configured.trimmed().toLatin1();
}

QPushButton* BottomButton(QWidget* parent, const char* name, const QString& text, const char* background)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(84, 32);
    // Push buttons in a dialog are auto-default otherwise, and Enter could then start a download
    // or an install.
    button->setAutoDefault(false);
    button->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;font:12pt \"宋体\";background-color:%1;"
                                         "border:1px solid #434343;border-radius:3px;}")
                              .arg(QLatin1String(background)));
    return button;
}

} // namespace

void ZvCheckVersionDlg::SetApplicationExitForTesting(std::function<void(int)> exitFn)
{
    ApplicationExit() = std::move(exitFn);
}

ZvCheckVersionDlg::ZvCheckVersionDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    // Comes first because the connections below need the two buttons it creates.
    BuildForm();
    EventManager* bus = EventManager::instance();
    // The handles are kept so that the destructor can cut exactly these bus connections.
    m_busConnections << connect(bus, &EventManager::inputDownloadProgressInJavaServer, this,
                                &ZvCheckVersionDlg::replayDownloadProgress)
                     << connect(bus, &EventManager::inputFinishedDownloadInServer, this,
                                &ZvCheckVersionDlg::slotFinishedDownload);
    connect(m_upgrade_btn, &QPushButton::clicked, this, &ZvCheckVersionDlg::completeDownload);
    connect(m_cancel_btn, &QPushButton::clicked, this, &ZvCheckVersionDlg::cancelDownload);
}

ZvCheckVersionDlg::~ZvCheckVersionDlg()
{
    // Done before the rest of the object is torn down, so that no further bus signal reaches its
    // slots meanwhile.
    for (const QMetaObject::Connection& c : qAsConst(m_busConnections))
        disconnect(c);
    ZVLOG_WARNING("called");
}

void ZvCheckVersionDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZvCheckVersionDlg"));
    setWindowTitle(QStringLiteral("版本更新检测"));
    setModal(true);
    setFixedSize(712, 480);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("titleWidget"), 30, QStringLiteral("subtitleSetLabel"), QStringLiteral("有新的版本可以升级"),
        QStringLiteral("closePushButton"));
    title.title->setFixedHeight(32);
    outer->addWidget(title.strip);

    auto* content = new QWidget(this);
    content->setObjectName(QStringLiteral("m_pContentWidget"));
    content->setAttribute(Qt::WA_StyledBackground, true);
    content->setStyleSheet(QStringLiteral("QWidget#m_pContentWidget{background-color:#636363;}"));
    auto* column = new QVBoxLayout(content);
    column->setContentsMargins(20, 22, 20, 22);
    column->setSpacing(16);
    // An installation without a product name of its own shows the built-in one.
    const QString product = g_strProductName.isEmpty() ? QStringLiteral("ZVCorvanta") : g_strProductName;
    m_text = new QLabel(product, content);
    m_text->setObjectName(QStringLiteral("m_text"));
    m_text->setMinimumHeight(28);
    m_text->setStyleSheet(QStringLiteral("color:#ffffff;font:bold 12pt \"宋体\";"));
    m_tips = new QLabel(content);
    m_tips->setObjectName(QStringLiteral("m_tips"));
    m_tips->setMinimumHeight(28);
    m_tips->setTextFormat(Qt::PlainText);   // versions come from the update server
    m_tips->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";"));
    m_download_progress = new QProgressBar(content);
    m_download_progress->setObjectName(QStringLiteral("m_download_progress"));
    // Percent range for the time before the first report; replayDownloadProgress then changes the
    // maximum to the download's total.
    m_download_progress->setRange(0, 100);
    m_download_progress->setValue(0);
    m_download_progress->setTextVisible(true);
    m_download_progress->setAlignment(Qt::AlignCenter);
    m_download_progress->setStyleSheet(QStringLiteral(
        "QProgressBar{border:1px solid #434343;background-color:#cbcbcb;color:#3a3a3a;text-align:center;}"
        "QProgressBar::chunk{background-color:#ff6420;}"));
    // Stays hidden during the offer; the first click on the left button shows it.
    m_download_progress->hide();
    m_remark = new QTextEdit(content);
    m_remark->setObjectName(QStringLiteral("m_remark"));
    m_remark->setReadOnly(true);
    m_remark->setAcceptRichText(false);
    m_remark->setFixedHeight(240);
    m_remark->setStyleSheet(QStringLiteral("QTextEdit{background-color:#464646;color:#cbcbcb;font:12pt \"宋体\";"
                                           "border:1px solid #434343;}"));
    column->addWidget(m_text);
    column->addWidget(m_tips);
    column->addWidget(m_download_progress);
    column->addWidget(m_remark);
    column->addStretch(1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_upgrade_btn = BottomButton(content, "m_upgrade_btn", kUpdate, "rgb(255,100,32)");
    m_cancel_btn = BottomButton(content, "m_cancel_btn", kIgnore, "#787878");
    buttons->addWidget(m_upgrade_btn);
    buttons->addWidget(m_cancel_btn);
    column->addLayout(buttons);
    outer->addWidget(content, 1);
}

QString ZvCheckVersionDlg::VersionsLine() const
{
    // The two-argument arg() fills both places in one pass, so a "%2" inside the first version
    // text is not replaced. Versions 1.2 and 1.3 give "当前版本：1.2, 检测到新版本:1.3".
    return QStringLiteral("当前版本：%1, 检测到新版本:%2").arg(strCurrentVersion, strServerVersion);
}

QString ZvCheckVersionDlg::VersionText() const { return m_tips->text(); }
QString ZvCheckVersionDlg::RemarkText() const { return m_remark->toPlainText(); }
QString ZvCheckVersionDlg::FileNameText() const { return QFileInfo(m_strFileAddr).fileName(); }

// Fills in the offer but leaves the button captions, and with them the state, as they are. The
// target path is derived from the address here, so install works on the package of the latest
// call.
void ZvCheckVersionDlg::SetDlgInfo(QString current, QString server, QString last, QString url, QString remark,
                                   bool force)
{
    strCurrentVersion = current;
    strServerVersion = server;
    strLastVersion = last;
    strDownloadURL = url;
    bForce = force;
    m_remark->setPlainText(remark);
    // The very file the download writes.
    m_strFileAddr = ZvFileDownload::TargetPathFor(url);
    m_tips->setText(VersionsLine());
}

void ZvCheckVersionDlg::SetDlgInfo(QString current, QString server, QString last, QString url, QString remark)
{
    SetDlgInfo(current, server, last, url, remark, false);
}

void ZvCheckVersionDlg::completeDownload()
{
    ZVLOG_WARNING("completeDownload");
    m_download_progress->show();
    // Read once, before any branch changes the caption. During a mandatory install the caption is
    // kInstalling, which matches no branch, so a click starts nothing a second time.
    const QString state = m_upgrade_btn->text();
    if (state == kUpdate) {
        // Set before the signal goes out, because a directly connected receiver runs inside the
        // emit and must already find the downloading state.
        m_upgrade_btn->setText(kDownloading);
        emit EventManager::instance()->inputBeginDownload(strDownloadURL);
        m_cancel_btn->setText(kCancel);
        m_tips->setText(kDownloadingTip);
    } else if (state == kDownloading) {
        m_tips->setText(kDownloadingTip);
    } else if (state == kInstall) {
        ZVLOG_WARNING("install");
        m_tips->setText(kDoneTip);
        install();
    }
}

void ZvCheckVersionDlg::cancelDownload()
{
    WriteIniValue(ConfigIni(), QStringLiteral("config"), QStringLiteral("LastVersion"), strServerVersion);
    // The caption is kIgnore only until the first download starts; after that it stays kCancel,
    // even when the download is stopped.
    if (m_cancel_btn->text() == kIgnore) {
        close();
        return;
    }
    // With a package ready the dialog just closes and the file stays on disk. After a stop the
    // left caption is kUpdate again, so neither branch applies and the dialog stays open.
    if (m_upgrade_btn->text() == kInstall) {
        close();
    } else if (m_upgrade_btn->text() == kDownloading) {
        // Leaving the downloading state is also what lets closeEvent accept a close again.
        m_upgrade_btn->setText(kUpdate);
        m_tips->setText(VersionsLine());
        emit EventManager::instance()->stopDownload(true);
    }
}

int ZvCheckVersionDlg::replayDownloadProgress(VersionEvents::struDownloadProgress stEvent)
{
    // A total of 0 is skipped, since a range from 0 to 0 would turn the bar into a busy indicator
    // without a value.
    if (stEvent.total != 0) {
        // The maximum goes first because QProgressBar ignores values outside its range: with total
        // 5000 and done 1250 the bar shows 25%, while 1250 against the initial maximum of 100
        // would be dropped.
        m_download_progress->setMaximum(int(stEvent.total));
        m_download_progress->setValue(int(stEvent.done));
    }
    return 0;
}

void ZvCheckVersionDlg::slotFinishedDownload(bool bValue)
{
    // A false report changes neither the captions nor the tip.
    if (!bValue)
        return;
    m_tips->setText(kDoneTip);
    m_upgrade_btn->setText(kInstall);
    if (bForce) {
        // Replaces kInstall at once, so that the left button has no action while the mandatory
        // install runs.
        m_upgrade_btn->setText(kInstalling);
        install();
    }
}

// Checks the package, starts it and leaves the application. Every failure is collected in one
// text, and a non-empty text means the application keeps running and the dialog returns to
// kUpdate.
void ZvCheckVersionDlg::install()
{
    ZVLOG_WARNING("m_strFileAddr : %s ", qPrintable(m_strFileAddr));
    // The signature is expected beside the package under the same name with ".sig" added, so x.run
    // needs x.run.sig.
    const platform::PackageCheck check =
        platform::VerifyPackageSignature(m_strFileAddr, m_strFileAddr + QStringLiteral(".sig"), UpdatePublicKey());
    QString refusal;
    if (!check.ok) {
        refusal = QStringLiteral("安装包未通过校验，已取消安装：%1").arg(check.reason);
        // A package that failed is never left where it could be started by mistake.
        QFile::remove(m_strFileAddr);
        QFile::remove(m_strFileAddr + QStringLiteral(".sig"));
    } else {
        // The owner's execute right is added to the permissions already there; a downloaded file
        // on Unix usually lacks it and could not be started.
        QFile package(m_strFileAddr);
        package.setPermissions(package.permissions() | QFileDevice::ExeOwner | QFileDevice::ExeUser);
        // Started detached so that the installer outlives this process, with the package's own
        // folder as its working directory.
        if (!QProcess::startDetached(QFileInfo(m_strFileAddr).absoluteFilePath(), QStringList(),
                                     QFileInfo(m_strFileAddr).absolutePath()))
            refusal = QStringLiteral("安装程序无法启动");
    }
    if (!refusal.isEmpty()) {
        ZVLOG_WARNING("install refused: %s", qPrintable(refusal));
        // The operator may fetch the package again.
        m_upgrade_btn->setText(kUpdate);
        // The reason also stays in the dialog after the message box is gone.
        m_tips->setText(refusal);
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), refusal, QDialogButtonBox::Ok,
                                     QDialogButtonBox::Ok);
        return;
    }
    // The project is told to exit while the application is still running; directly connected
    // receivers finish before the dialog closes.
    emit EventManager::instance()->inputExitProject();
    close();
    if (ApplicationExit())
        ApplicationExit()(0);
    else
        QCoreApplication::exit(0);
}

void ZvCheckVersionDlg::closeEvent(QCloseEvent* event)
{
    // Every close() passes through here, including the one from the title strip's button. Stopping
    // the download first is the way to get the dialog closed.
    if (m_upgrade_btn->text() == kDownloading) {
        event->ignore();
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("正在下载，请安心等待..."),
                                     QDialogButtonBox::Ok, QDialogButtonBox::Ok);
        return;
    }
    ZVBaseDlg::closeEvent(event);
}
