/*
 * Edits one check box against a confirmed value, m_bDeinterlace, which starts from the
 * constructor's argument and is changed by onAccept alone. The box is a working copy: showEvent
 * and closeEvent overwrite it with the confirmed value. With an owner, each way out closes the
 * owner, which therefore has to outlive the page; without one, the page ends with its own dialog
 * result.
 */
#include "dialog/InputSourceConfigDialog.h"

#include "dialog/ZvDeviceDialogParts.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char kCheckStyle[] =
    "QCheckBox{color:#cbcbcb;font:12pt \"Consolas\";min-height:32px;max-height:32px;min-width:64px;"
    "background:transparent;}"
    "QCheckBox:checked{color:#ffffff;}"
    "QCheckBox::indicator{width:15px;height:15px;}"
    "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio155.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio152.png);}";

} // namespace

InputSourceConfigDialog::InputSourceConfigDialog(QWidget* owner, QWidget* parent, bool deinterlace)
    : QDialog(parent), m_bDeinterlace(deinterlace), m_pOwner(owner)
{
    setObjectName(QStringLiteral("InputSourceConfigDialog"));
    setWindowTitle(QStringLiteral("InputSourceConfigDialog"));
    resize(440, 226);
    ZvDeviceDialogParts::PaintPageBackground(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 10);
    m_pstDeinterlaceCheckBox = new QCheckBox(QStringLiteral("反交错"), this);
    m_pstDeinterlaceCheckBox->setObjectName(QStringLiteral("m_pstDeinterlaceCheckBox"));
    m_pstDeinterlaceCheckBox->setStyleSheet(QString::fromUtf8(kCheckStyle));
    layout->addWidget(m_pstDeinterlaceCheckBox);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    line = ZvDeviceDialogParts::MakeLine(this, "line");
    layout->addWidget(line);
    m_pstAcceptButton = ZvDeviceDialogParts::MakeConfirmButton(this, "m_pstAcceptButton");
    m_pstRejectButton = ZvDeviceDialogParts::MakeCancelButton(this, "m_pstRejectButton");
    layout->addLayout(ZvDeviceDialogParts::MakeButtonRow(m_pstAcceptButton, m_pstRejectButton));

    // The connection handles are kept so the destructor can cut exactly these two links before the
    // buttons, which are child widgets, are destroyed.
    m_acceptConnection = connect(m_pstAcceptButton, &QPushButton::clicked, this, &InputSourceConfigDialog::onAccept);
    m_rejectConnection = connect(m_pstRejectButton, &QPushButton::clicked, this, &InputSourceConfigDialog::onReject);
    m_pstDeinterlaceCheckBox->setChecked(m_bDeinterlace);
}

InputSourceConfigDialog::~InputSourceConfigDialog()
{
    disconnect(m_acceptConnection);
    disconnect(m_rejectConnection);
}

void InputSourceConfigDialog::onAccept()
{
    // The box is read before anything closes, because closeEvent and the next showEvent reset it
    // from m_bDeinterlace.
    m_bChanged = true;
    m_bDeinterlace = m_pstDeinterlaceCheckBox->isChecked();
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("设置成功"), QDialogButtonBox::Yes,
                                 QDialogButtonBox::Ok);
    if (m_pOwner)
        m_pOwner->close();
    else
        accept();
}

void InputSourceConfigDialog::onReject()
{
    if (m_pOwner)
        m_pOwner->close();
    else
        reject();
}

// Reached when the page itself is closed; closing an owner window sends the close event to that
// window and not to its child pages. Accepting here without the base handler means reject() is not
// called on this path.
void InputSourceConfigDialog::closeEvent(QCloseEvent* event)
{
    m_pstDeinterlaceCheckBox->setChecked(m_bDeinterlace);
    event->accept();
}

// For a page inside an owner this is the step that drops an unconfirmed change, since closing the
// owner merely hides the page.
void InputSourceConfigDialog::showEvent(QShowEvent* event)
{
    m_pstDeinterlaceCheckBox->setChecked(m_bDeinterlace);
    event->accept();
}

// onReject also arrives here when there is no owner, and the base call then ends the dialog as
// rejected.
void InputSourceConfigDialog::reject()
{
    if (m_pOwner)
        m_pOwner->close();
    else
        QDialog::reject();
}
