/*
 * Fills a combo box with the model names of the installed cards and remembers which card object is
 * chosen. Construction starts COM, lists the cards, puts the stored name first and selects the
 * first entry. From then on a pick in the box moves a raw pointer within the owned card list, and
 * the device name is read from that card whenever it is asked for. Confirming writes the name to
 * the main configuration and closes the owner window, or accepts when there is no owner. COM has
 * to outlive the cards, which fixes the order of the teardown.
 */
#include "dialog/blackmagic_config/ZvDelinkConfigDlg.h"

#include "config/ZvMainConfiguration.h"
#include "core/ZvLogging.h"
#include "platform/ZvDeckLinkCard.h"
#include "platform/ZvDeckLinkDiscovery.h"
#include "platform/com/ZvCom.h"
#include "shell/ZvDialogParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

// slotsApply stores this text too when no card is chosen.
const char* const ZvDelinkConfigDlg::kNoDevice = "no divice";

ZvDelinkConfigDlg::ZvDelinkConfigDlg(QWidget* owner, QWidget* parent) : QDialog(parent), m_pOwner(owner)
{
    BuildForm();
    m_pOutputDevices->setView(new QListView(m_pOutputDevices));
    m_pOutputDevices->setCurrentIndex(-1);
    EnumerateDevices();
    connect(m_pOK, &QPushButton::clicked, this, &ZvDelinkConfigDlg::slotsOK);
    connect(m_pCancel, &QPushButton::clicked, this, &ZvDelinkConfigDlg::slotsCancel);
    // activated reports picks by the user only, not index changes made by code.
    connect(m_pOutputDevices, QOverload<const QString&>::of(&QComboBox::activated), this,
            &ZvDelinkConfigDlg::slotsDiviceChanged);
}

ZvDelinkConfigDlg::~ZvDelinkConfigDlg()
{
    ZVLOG_WARNING("called");
    m_pChosen = nullptr;
    // The cards must be released while COM is still up; left to the member destructors, they would
    // go after CoUninitialize.
    m_devices.clear();
    // Balances only a CoInitialize that succeeded. S_FALSE, for COM already initialised on this
    // thread, is a success as well and needs its own call.
    if (m_bComInitialised)
        CoUninitialize();
}

void ZvDelinkConfigDlg::BuildForm()
{
    setObjectName(QStringLiteral("ZvDelinkConfigDlg"));
    setWindowTitle(QStringLiteral("ZvDelinkConfigDlg"));
    resize(660, 687);
    setMinimumWidth(200);
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral(
        "QWidget#ZvDelinkConfigDlg{background-color:#636363;}"
        "QLabel{color:#cbcbcb;font:12pt \"宋体\";}"
        "QComboBox{color:#ffffff;font:12pt \"宋体\";background-color:rgb(58,58,58);border:1px solid #434343;"
        "border-radius:3px;padding-left:5px;}"
        "QComboBox::drop-down{border:none;width:24px;}"
        "QComboBox::down-arrow{image:url(:/ZVCorvanta/Resources/studio260.png);}"
        "QComboBox QAbstractItemView{color:#ffffff;background-color:rgb(58,58,58);outline:0px;}"
        "QComboBox QAbstractItemView::item{min-height:30px;}"
        "QComboBox QAbstractItemView::item:selected{background-color:#ff6420;}"));

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 10, 0, 0);
    auto* row = new QHBoxLayout;
    label = new QLabel(QStringLiteral("输出设备："), this);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(84, 32);
    row->addWidget(label);
    m_pOutputDevices = new QComboBox(this);
    m_pOutputDevices->setObjectName(QStringLiteral("m_pOutputDevices"));
    m_pOutputDevices->setMinimumSize(104, 32);
    row->addWidget(m_pOutputDevices, 1);
    outer->addLayout(row);
    outer->addSpacerItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* buttons = new QHBoxLayout;
    buttons->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    m_pOK = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pOK"), QStringLiteral("确定"), true);
    m_pCancel = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pCancel"), QStringLiteral("取消"), false);
    buttons->addWidget(m_pOK);
    buttons->addWidget(m_pCancel);
    outer->addLayout(buttons);
}

// The flag tells a failed query from a card whose name is empty, since both return an empty
// string.
QString ZvDelinkConfigDlg::ModelName(ZvDeckLinkCard& card, bool* ok)
{
    std::string name;
    *ok = card.GetModelName(name) == kZvDeckLinkOk;
    return *ok ? QString::fromStdString(name) : QString();
}

void ZvDelinkConfigDlg::EnumerateDevices()
{
    const HRESULT com = CoInitialize(nullptr);
    // Returning here leaves the box empty, no card chosen and the destructor without a
    // CoUninitialize to make.
    if (FAILED(com)) {
        std::fprintf(stderr, "Initialization of COM failed - result = %08x.\n", static_cast<unsigned>(com));
        return;
    }
    m_bComInitialised = true;
    std::vector<std::shared_ptr<ZvDeckLinkCard>> cards;
    if (!ZvDeckLinkDiscovery::ListCards(cards)) {
        std::fprintf(stderr, "A DeckLink iterator could not be created.  The DeckLink drivers may not be installed.\n");
        return;
    }
    const QString stored = main_configuration() ? main_configuration()->m_strDeckLinkOutputDevice : QString();
    QStringList names;
    for (const std::shared_ptr<ZvDeckLinkCard>& card : cards) {
        m_devices.push_back(card);
        bool ok = false;
        const QString name = ModelName(*card, &ok);
        if (!ok)
            continue; // kept, but not offered
        // With cards A, B, C and B stored, the box shows B, A, C. If nothing matches, the driver's
        // order stays.
        if (name == stored)
            names.prepend(name);
        else
            names.append(name);
    }
    m_pOutputDevices->addItems(names);
    if (!names.isEmpty()) {
        // Setting the index does not raise activated, so the slot is called by hand. Without that
        // the box would show a card while GetDeviceName still returned kNoDevice.
        m_pOutputDevices->setCurrentIndex(0);
        slotsDiviceChanged(names.first());
    }
}

QString ZvDelinkConfigDlg::GetDeviceName() const
{
    if (!m_pChosen)
        return QLatin1String(kNoDevice);
    bool ok = false;
    const QString name = ModelName(*m_pChosen, &ok);
    return ok ? name : QLatin1String(kNoDevice);
}

// Looks the card up by name, so of two cards with the same model name the first one listed is
// taken. A text that matches no card keeps the earlier choice.
void ZvDelinkConfigDlg::slotsDiviceChanged(const QString& text)
{
    for (const std::shared_ptr<ZvDeckLinkCard>& card : m_devices) {
        bool ok = false;
        // ModelName runs first and sets ok; testing ok afterwards keeps an unreadable card from
        // matching an empty text.
        if (ModelName(*card, &ok) == text && ok) {
            m_pChosen = card.get();
            return;
        }
    }
}

void ZvDelinkConfigDlg::slotsApply()
{
    if (main_configuration())
        main_configuration()->m_strDeckLinkOutputDevice = GetDeviceName();
}

void ZvDelinkConfigDlg::slotsOK()
{
    // Stored before the owner closes, while this dialog is certain to exist.
    slotsApply();
    if (m_pOwner)
        m_pOwner->close();
    else
        accept();
}

void ZvDelinkConfigDlg::slotsCancel()
{
    if (m_pOwner)
        m_pOwner->close();
    else
        reject();
}
