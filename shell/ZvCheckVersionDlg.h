#pragma once
// ZvCheckVersionDlg: "版本更新检测", the offer of a new version. The main window makes it once
// and fills it (SetDlgInfo) when the version check offers a version; the operator's version
// command shows it. Its state is the pair of button texts:
//   "立即更新"/"忽略"  offer          left: start the download (inputBeginDownload)
//   "正在下载"/"取消"  downloading    right: stop it (stopDownload), back to "立即更新"
//   "立即更新"/"取消"  stopped        left starts again, right only stores the version
//   "安装"/"取消"      package on disk left: install
//   "即将安装"/"取消"  mandatory update installing at once
// Every click of the right button stores the offered version as "LastVersion", so the next start
// does not offer it again unless the update is mandatory. While downloading, the dialog refuses
// to close. The download is the service worker's; the two meet only on the event bus.
//
// Installing starts the package only when its detached signature verifies against the update
// key (setting "update_public_key" in config.ini, group "config"; a built-in default otherwise);
// a package that fails is not started, the operator is told why and the console goes on.
//
// GUI thread only; download reports arrive queued.
#include "core/events/VersionEvents.h"
#include "shell/ZVBaseDlg.h"

#include <functional>

class QCloseEvent;
class QLabel;
class QProgressBar;
class QPushButton;
class QTextEdit;

class ZvCheckVersionDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZvCheckVersionDlg(QWidget* parent = nullptr);
    ~ZvCheckVersionDlg() override;

    QString VersionText() const;
    QString RemarkText() const;
    QString FileNameText() const;
    QString FileAddress() const { return m_strFileAddr; }
    bool IsForced() const { return bForce; }

    // Tests: what ends the application after a started installer (default: the event loop's exit).
    static void SetApplicationExitForTesting(std::function<void(int)> exitFn);

signals:
    void signalBeginDownload();

public slots:
    int replayDownloadProgress(VersionEvents::struDownloadProgress stEvent);
    void completeDownload();
    void cancelDownload();
    void slotFinishedDownload(bool bValue);
    void SetDlgInfo(QString strCurrentVersion, QString strServerVersion, QString strLastVersion,
                    QString strDownloadURL, QString strRemark, bool bForce);
    void SetDlgInfo(QString strCurrentVersion, QString strServerVersion, QString strLastVersion,
                    QString strDownloadURL, QString strRemark);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildForm();
    void install();
    QString VersionsLine() const;

    QLabel* m_text = nullptr;
    QLabel* m_tips = nullptr;
    QProgressBar* m_download_progress = nullptr;
    QTextEdit* m_remark = nullptr;
    QPushButton* m_upgrade_btn = nullptr;
    QPushButton* m_cancel_btn = nullptr;
    QList<QMetaObject::Connection> m_busConnections;

    QString m_strFileAddr;
    QString strCurrentVersion;
    QString strServerVersion;
    QString strLastVersion;
    QString strDownloadURL;
    bool bForce = false;
};
