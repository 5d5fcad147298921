/*
 * Builds a read-only information window from the global version strings. The constructor copies
 * those strings into members, then lays out a title strip, a logo and a four-row grid from top to
 * bottom. Caption makes the right-aligned left column and Value the wrapping right column. Nothing
 * is refreshed later, so the globals must be filled before the dialog is constructed.
 */
#include "shell/ZVAboutSoftwareDlg.h"

#include "core/ZvVersionInfo.h"
#include "shell/ZvDialogParts.h"

#include <QGridLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel* Caption(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";"));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    label->setFixedHeight(32);
    return label;
}

QLabel* Value(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setTextFormat(Qt::PlainText); // resource texts are shown as they are
    label->setText(text);
    // Long texts wrap, and the height below is a minimum, not a fixed one as in Caption, so a row
    // can grow with its text.
    label->setWordWrap(true);
    label->setStyleSheet(QStringLiteral("color:white;font:12pt \"宋体\";"));
    label->setMinimumHeight(32);
    return label;
}

} // namespace

ZVAboutSoftwareDlg::ZVAboutSoftwareDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    m_strVersion = g_strProductVersion;
    // The file description wins over the product name; the literal below is used when both are
    // empty, so this row is not blank.
    m_strProductName = g_strFileDescription.isEmpty() ? g_strProductName : g_strFileDescription;
    if (m_strProductName.isEmpty())
        m_strProductName = QStringLiteral("ZVCorvanta 导播台");
    m_strCompanyName = g_strCompanyName;
    m_strCopyright = g_strLegalNotice;

    setObjectName(QStringLiteral("ZVAboutSoftwareDlg"));
    setWindowTitle(QStringLiteral("关于软件"));
    resize(526, 426);
    setMinimumHeight(400);
    // Together with the minimum this leaves 34 pixels of vertical resizing, from 400 to 434; the
    // width has no explicit limit here.
    setMaximumHeight(434);
    setAttribute(Qt::WA_StyledBackground, true);
    // The selector matches the object name set above, so the two must change together. It also
    // keeps the background and border off the child labels.
    setStyleSheet(QStringLiteral("QWidget#ZVAboutSoftwareDlg{background-color:#636363;border:2px solid #4d4d4d;}"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    ZvDialogParts::TitleStrip title = ZvDialogParts::MakeTitleStrip(
        this, QStringLiteral("aboutSoftwareDlgChildWidget"), 30, QStringLiteral("aboutSoftwareDlgTitleLabel"),
        QStringLiteral("关于软件"), QStringLiteral("aboutSoftwareDlgClosePushButton"));
    outer->addWidget(title.strip);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("aboutSoftwareLogoLabel"));
    logo->setPixmap(QPixmap(QStringLiteral(":/ZVCorvanta/Resources/main_logo.png")));
    logo->setAlignment(Qt::AlignCenter);
    logo->setFixedHeight(110);
    outer->addWidget(logo);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(40, 10, 40, 10);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(1, 1);
    grid->addWidget(Caption(this, "productNameCaptionLabel", QStringLiteral("产品名称：")), 0, 0);
    grid->addWidget(m_labProductName = Value(this, "m_labProductName", m_strProductName), 0, 1);
    grid->addWidget(Caption(this, "softWareVersionCaptionLabel", QStringLiteral("软件版本：")), 1, 0);
    grid->addWidget(m_labSoftWareVersion = Value(this, "m_labSoftWareVersion", m_strVersion), 1, 1);
    grid->addWidget(Caption(this, "companyNameCaptionLabel", QStringLiteral("开发单位：")), 2, 0);
    grid->addWidget(m_labCompanyName = Value(this, "m_labCompanyName", m_strCompanyName), 2, 1);
    grid->addWidget(Caption(this, "copyrightCaptionLabel", QStringLiteral("版权信息：")), 3, 0);
    grid->addWidget(m_labCopyright = Value(this, "m_labCopyright", m_strCopyright), 3, 1);
    outer->addLayout(grid);
    // Takes up spare height below the grid, so the rows stay together under the logo.
    outer->addStretch(1);
}
