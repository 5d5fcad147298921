/*
 * Places and toggles a small preview window on request from the event bus. The constructor builds
 * a titled group box around a fixed 444 x 260 widget and subscribes to EventManager; from then on
 * SlotShowOrHide moves the window and shows or hides it. The inner widget is handed out through
 * the header as a drawing surface, and nothing is painted into it here.
 */
#include "ui/layout/ZVPIPSetUpPreviewDlg.h"

#include "core/EventManager.h"

#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

ZVPIPSetUpPreviewDlg::ZVPIPSetUpPreviewDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    setObjectName(QStringLiteral("ZVPIPSetUpPreviewDlg"));
    resize(522, 336);
    setMinimumSize(522, 0);
    // 16777215 is Qt's largest widget size, so the height may grow freely while equal minimum and
    // maximum widths pin the window at 522.
    setMaximumSize(522, 16777215);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ZVPIPSetUpPreviewDlg{background-color:#636363;"
                                 "border:1px solid rgb(77,77,77);border-top:none;}"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout->setContentsMargins(11, 11, 11, 11);
    m_pGroupBox = new QGroupBox(this);
    m_pGroupBox->setObjectName(QStringLiteral("groupBox"));
    m_pGroupBox->setStyleSheet(QStringLiteral(
        "QGroupBox{color:rgb(203, 203, 203);font:12pt \"宋体\";background:none;border:1px solid #434343;"
        "border-radius:8px;margin-top:3ex;}"
        "QGroupBox::title{subcontrol-origin:margin;subcontrol-position:top left;left:20px;padding:0 1px;}"));
    auto* horizontalLayout = new QHBoxLayout(m_pGroupBox);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(6);
    horizontalLayout->setContentsMargins(11, 11, 11, 11);
    m_pWidget = new QWidget(m_pGroupBox);
    m_pWidget->setObjectName(QStringLiteral("widget"));
    m_pWidget->setFixedSize(444, 260);
    m_pWidget->setStyleSheet(QStringLiteral("background-color: #3a3a3a;"));
    horizontalLayout->addWidget(m_pWidget);
    verticalLayout->addWidget(m_pGroupBox);
    setWindowTitle(QCoreApplication::translate("ZVPIPSetUpPreviewDlg", "ZVPIPSetUpPreviewDlg"));
    m_pGroupBox->setTitle(QCoreApplication::translate("ZVPIPSetUpPreviewDlg", "预览"));

    connect(EventManager::instance(), &EventManager::NotifyPIPSetUPDlgShow, this,
            &ZVPIPSetUpPreviewDlg::SlotShowOrHide);
}

ZVPIPSetUpPreviewDlg::~ZVPIPSetUpPreviewDlg() = default;

void ZVPIPSetUpPreviewDlg::SlotShowOrHide(int x, int y, bool bshow)
{
    // Moved before it is shown, so the window does not appear at its former place first; a hide
    // request updates the position too.
    move(x, y);
    if (bshow)
        show();
    else
        hide();
}
