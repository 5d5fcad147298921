/*
 * Runs a one-combo form that keeps two states apart: the entry shown in the list and the confirmed
 * name in m_strDisplayMode. The constructor fills the list from ModeNames, SetDisplayMode and
 * onAccept write the name, and showEvent copies it back to the list. Both buttons end in
 * CloseOwnerOrSelf, while reject handles Escape. The owner is a plain pointer that is never reset
 * here, so it has to outlive the page.
 */
#include "dialog/BlackMagicConfigDialog.h"

#include "core/ZvLogging.h"
#include "dialog/ZvDeviceDialogParts.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QSpacerItem>
#include <QVBoxLayout>

BlackMagicConfigDialog::BlackMagicConfigDialog(int channel, const QString& device, QWidget* owner, QWidget* parent)
    : QDialog(parent), m_iChannel(channel), m_strDevice(device), m_pOwner(owner)
{
    setObjectName(QStringLiteral("BlackMagicConfigDialog"));
    setWindowTitle(QStringLiteral("BlackMagic参数设置"));
    resize(526, 306);
    ZvDeviceDialogParts::PaintPageBackground(this);
    using namespace ZvDeviceDialogParts;
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 14, 20, 10);
    auto* row = new QHBoxLayout;
    label_2 = MakeFormLabel(this, "label_2", QStringLiteral("模式 ："));
    m_pstDeviceModeList = MakeCombo(this, "m_pstDeviceModeList", 180, false);
    row->addWidget(label_2);
    row->addWidget(m_pstDeviceModeList, 1);
    layout->addLayout(row);
    layout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    line = MakeLine(this, "line");
    layout->addWidget(line);
    m_pstStartButton = MakeConfirmButton(this, "m_pstStartButton");
    m_pstCloseButton = MakeCancelButton(this, "m_pstCloseButton");
    layout->addLayout(MakeButtonRow(m_pstStartButton, m_pstCloseButton));

    // Selecting entry 0 changes just the list; m_strDisplayMode stays empty until SetDisplayMode
    // or OK fills it.
    m_pstDeviceModeList->addItems(ModeNames());
    m_pstDeviceModeList->setCurrentIndex(0);
    connect(m_pstStartButton, &QPushButton::clicked, this, &BlackMagicConfigDialog::onAccept);
    connect(m_pstCloseButton, &QPushButton::clicked, this, &BlackMagicConfigDialog::onReject);
}

BlackMagicConfigDialog::~BlackMagicConfigDialog()
{
    ZVLOG_WARNING("called");
}

// SetDisplayMode and showEvent look names up by exact, case-sensitive text, so changing one letter
// here makes a stored name unfindable.
QStringList BlackMagicConfigDialog::ModeNames()
{
    return {QStringLiteral("NTSC"),           QStringLiteral("NTSC 23.98"),     QStringLiteral("PAL"),
            QStringLiteral("NTSC Progressive"), QStringLiteral("PAL Progressive"), QStringLiteral("HD 1080p 23.98"),
            QStringLiteral("HD 1080p 24"),    QStringLiteral("HD 1080p 25"),    QStringLiteral("HD 1080p 29.97"),
            QStringLiteral("HD 1080p 30"),    QStringLiteral("HD 1080i 50"),    QStringLiteral("HD 1080i 59.94"),
            QStringLiteral("HD 1080i 60.00"), QStringLiteral("HD 1080p 50"),    QStringLiteral("HD 1080p 59.94"),
            QStringLiteral("HD 1080p 60.00"), QStringLiteral("HD 720p 50"),     QStringLiteral("HD 720p 59.94"),
            QStringLiteral("HD 720p 60"),     QStringLiteral("2K 23.98"),       QStringLiteral("2K 24"),
            QStringLiteral("2K 25"),          QStringLiteral("2K DCI 23.98"),   QStringLiteral("2K DCI 24"),
            QStringLiteral("2K DCI 25"),      QStringLiteral("4K 2160p 23.98"), QStringLiteral("4K 2160p 24"),
            QStringLiteral("4K 2160p 25"),    QStringLiteral("4K 2160p 29.97"), QStringLiteral("4K 2160p 30"),
            QStringLiteral("4k DCI 23.98"),   QStringLiteral("4k DCI 24"),      QStringLiteral("4k DCI 25")};
}

void BlackMagicConfigDialog::SetDisplayMode(const QString& name)
{
    // Stored before the search, so an unlisted name survives. "4K DCI 24" finds nothing, because
    // the entry is spelled "4k DCI 24"; the list then keeps its selection and GetDisplayMode
    // returns the text as given.
    m_strDisplayMode = name;
    const int index = m_pstDeviceModeList->findText(name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index < 0)
        return;
    m_pstDeviceModeList->setCurrentIndex(index);
    m_strDisplayMode = m_pstDeviceModeList->currentText();
}

void BlackMagicConfigDialog::showEvent(QShowEvent* event)
{
    // The fallback is for display alone: m_strDisplayMode remains empty, and GetDisplayMode keeps
    // returning an empty name until OK.
    const QString shown = m_strDisplayMode.isEmpty() ? QStringLiteral("NTSC") : m_strDisplayMode;
    const int index = m_pstDeviceModeList->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (index >= 0)
        m_pstDeviceModeList->setCurrentIndex(index);
    event->accept();
}

void BlackMagicConfigDialog::onAccept()
{
    // The name and the flag are set before the owner is closed, so they are ready when it reacts
    // to closing. The message box's answer is not read; the choice is already confirmed by then.
    m_strDisplayMode = m_pstDeviceModeList->currentText();
    m_bChanged = true;
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("设置成功"),
                                 QDialogButtonBox::Yes | QDialogButtonBox::No, QDialogButtonBox::Yes);
    CloseOwnerOrSelf();
}

void BlackMagicConfigDialog::onReject()
{
    CloseOwnerOrSelf();
}

void BlackMagicConfigDialog::CloseOwnerOrSelf()
{
    if (m_pOwner)
        m_pOwner->close();
    else
        close();
}

// Without an owner this must call QDialog::reject and not close(): QDialog answers a close event
// on a visible dialog by calling reject(), so close() here would lead straight back into this
// method.
void BlackMagicConfigDialog::reject()
{
    if (m_pOwner)
        m_pOwner->close();
    else
        QDialog::reject();
}
