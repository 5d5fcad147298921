/*
 * Offers the project's encoder settings in a combo box and, on OK, turns the picked text back into
 * a whole setting. The constructor fills the box and m_names from one reading of the list;
 * slotsSelectCoder maps the current text to an internal name through m_names, then searches a
 * second reading for that name. The result stays in m_chosen and m_bChosen for the caller to fetch
 * after exec().
 */
#include "dialog/mp4_config/selectcoderdialog.h"

#include "core/ZvLogging.h"
#include "core/ZvProjectModel.h"
#include "dialog/mp4_config/ZvEncoderChoices.h"
#include "dialog/mp4_config/ZvRecordingSetup.h"
#include "shell/ZvDialogParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>


selectcoderdialog::selectcoderdialog(QWidget* parent) : ZVBaseDlg(parent)
{
    setObjectName(QStringLiteral("selectcoderdialog"));
    setWindowTitle(QStringLiteral("selectcoderdialog"));
    setStyleSheet(QStringLiteral("QDialog#selectcoderdialog{background-color:#636363;border:2px solid #4d4d4d;}"));
    resize(420, 130);

    auto* top = new QVBoxLayout(this);
    top->setContentsMargins(2, 2, 2, 2);
    top->setSpacing(0);
    const ZvDialogParts::TitleStrip title =
        ZvDialogParts::MakeTitleStrip(this, QStringLiteral("selectCoderTitleWidget"), 30,
                                      QStringLiteral("m_pTitleLabel"), QStringLiteral("编码器选择"),
                                      QStringLiteral("m_pClosePushButton"));
    title.layout->setContentsMargins(14, 0, 14, 0);
    m_pTitleLabel = title.title;
    m_pTitleLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_pClosePushButton = title.close;
    m_pClosePushButton->setDefault(false);
    // The strip's button closes the dialog, which rejects it: exec() returns 0.
    top->addWidget(title.strip);

    auto* row = new QHBoxLayout;
    row->setContentsMargins(20, 0, 20, 0);
    m_pPromptLabel = new QLabel(QStringLiteral("选择编码器"), this);
    m_pPromptLabel->setObjectName(QStringLiteral("m_pPromptLabel"));
    m_pPromptLabel->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";"));
    m_pCoderComboBox = new QComboBox(this);
    m_pCoderComboBox->setObjectName(QStringLiteral("m_pCoderComboBox"));
    m_pCoderComboBox->setMinimumSize(150, 30);
    ZvEncoderChoices::StyleCombo(m_pCoderComboBox, this, QStringLiteral("#3a3a3a"));
    m_pOkPushButton = ZvDialogParts::MakeDialogButton(this, QStringLiteral("m_pOkPushButton"), QStringLiteral("确定"), true);
    row->addWidget(m_pPromptLabel);
    row->addWidget(m_pCoderComboBox, 1);
    row->addWidget(m_pOkPushButton);
    top->addStretch();
    top->addLayout(row);
    top->addStretch();
    connect(m_pOkPushButton, &QPushButton::clicked, this, &selectcoderdialog::slotsSelectCoder);

    for (const ZvEncoderSetting& s : ZvRecordingSetup::ProjectSettings()) {
        // Settings that share a shown name each get a row, but only the first one's internal name
        // is kept. With internal names x and y both shown as "A", picking either row yields x.
        if (!m_names.contains(s.showname))
            m_names.insert(s.showname, s.codername);
        m_pCoderComboBox->addItem(s.showname);
    }
    m_pOkPushButton->setFocus();
}

selectcoderdialog::~selectcoderdialog()
{
    ZVLOG_WARNING("called");
}

void selectcoderdialog::ChooseRow(int row)
{
    // With -1 no item is current, so the text is empty and OK looks up an empty name.
    m_pCoderComboBox->setCurrentIndex(row);
}

void selectcoderdialog::slotsSelectCoder()
{
    const QList<ZvEncoderSetting> settings = ZvRecordingSetup::ProjectSettings();
    const auto name = m_names.constFind(m_pCoderComboBox->currentText());
    if (name != m_names.constEnd()) {
        for (const ZvEncoderSetting& s : settings) {
            // The match is on the internal name, so a setting removed since the dialog opened is
            // not found and m_bChosen keeps its earlier value.
            if (s.codername != *name)
                continue;
            m_chosen = ZvEncoderSetting(s);
            // The flags are set on the dialog's own copy; the list read above stays as it was.
            m_chosen.bEnableA = true;
            m_chosen.bEnableB = true;
            m_bChosen = true;
            break;
        }
    }
    accept();
}
