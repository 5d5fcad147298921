#pragma once
// ZvCheckVersionDlg: the software update dialog. The main window makes it once and fills it when
// the version check offers a newer version; filling never shows it, the operator's version command
// does. This is the dialog's offer view: the running and the offered version, the release notes
// and the package's file name, and whether the update is mandatory. Downloading and installing
// the package are not part of it yet.
//
// GUI thread only.
#include "shell/ZVBaseDlg.h"

class QLabel;

class ZvCheckVersionDlg : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZvCheckVersionDlg(QWidget* parent = nullptr);

    void SetDlgInfo(QString strCurrentVersion, QString strServerVersion, QString strLastVersion,
                    QString strDownloadURL, QString strRemark, bool bForce);

    QString VersionText() const;
    QString RemarkText() const;
    QString FileNameText() const;
    bool IsForced() const { return bForce; }

private:
    QLabel* m_pVersionLabel = nullptr;
    QLabel* m_pRemarkLabel = nullptr;
    QLabel* m_pFileLabel = nullptr;
    QString strCurrentVersion;
    QString strServerVersion;
    QString strLastVersion;
    QString strDownloadURL;
    bool bForce = false;
};
