#include "shell/ZvCheckVersionDlg.h"

#include "shell/ZvDialogParts.h"

#include <QLabel>
#include <QUrl>
#include <QVBoxLayout>

namespace {

QLabel* TextLabel(QWidget* parent, const char* name)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // texts come from the update server
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";"));
    return label;
}

} // namespace

ZvCheckVersionDlg::ZvCheckVersionDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    setObjectName(QStringLiteral("ZvCheckVersionDlg"));
    setWindowTitle(QStringLiteral("ZvCheckVersionDlg"));
    resize(500, 380);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ZvCheckVersionDlg{background-color:#636363;border:2px solid #4d4d4d;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("checkVersionDlgChildWidget"), 30, QStringLiteral("checkVersionTitleLabel"),
        QStringLiteral("软件更新"), QStringLiteral("checkVersionDlgClosePushButton"));
    outer->addWidget(title.strip);
    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 14, 20, 14);
    body->addWidget(m_pVersionLabel = TextLabel(this, "versionLabel"));
    body->addWidget(m_pRemarkLabel = TextLabel(this, "remarkLabel"), 1);
    body->addWidget(m_pFileLabel = TextLabel(this, "fileLabel"));
    outer->addLayout(body, 1);
}

void ZvCheckVersionDlg::SetDlgInfo(QString current, QString server, QString last, QString url, QString remark,
                                   bool force)
{
    strCurrentVersion = current;
    strServerVersion = server;
    strLastVersion = last;
    strDownloadURL = url;
    bForce = force;
    m_pVersionLabel->setText(QStringLiteral("当前版本：%1, 检测到新版本:%2").arg(current, server));
    m_pRemarkLabel->setText(remark);
    m_pFileLabel->setText(QUrl(url).fileName());
}

QString ZvCheckVersionDlg::VersionText() const { return m_pVersionLabel->text(); }
QString ZvCheckVersionDlg::RemarkText() const { return m_pRemarkLabel->text(); }
QString ZvCheckVersionDlg::FileNameText() const { return m_pFileLabel->text(); }
