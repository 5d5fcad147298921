/*
 * Builds a settings page with three mutually exclusive options and sends the chosen one as a
 * signal on the shared EventManager. SetupUi creates the widgets, after which the constructor
 * wires the two buttons. The folder button's slot only fills the path field; the confirm slot
 * reads the check boxes and that field, emits one SetBlackScreen and closes the container two
 * levels up. The widgets themselves hold the state between the two slots.
 */
#include "shell/ZVBlackFrame.h"

#include "core/EventManager.h"
#include "shell/ZvFileChooser.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// One resource path serves both the preview on the page and the picture announced on confirm, so
// the two can't differ.
const char* const kColorBar = ":/ZVCorvanta/Resources/tv_ball.png";

const char* const kCheckStyle =
    "QCheckBox{color:#cbcbcb;font:12pt \"宋体\";}"
    "QCheckBox::indicator{width:15px;height:15px;}"
    "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio180.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio182.png);}";

} // namespace

ZVBlackFrame::ZVBlackFrame(QWidget* parent) : QWidget(parent)
{
    SetupUi();
    connect(m_pDirPushButton, &QPushButton::clicked, this, &ZVBlackFrame::openImageSlot);
    connect(m_pBlackFrameConfirmButton, &QPushButton::clicked, this, &ZVBlackFrame::confirmSlot);
}

ZVBlackFrame::~ZVBlackFrame() = default;

void ZVBlackFrame::SetupUi()
{
    // The style sheet below selects the page by this object name; under another name the grey
    // background would not apply.
    setObjectName(QStringLiteral("ZVBlackFrame"));
    resize(762, 422);
    setStyleSheet(QStringLiteral("QWidget#ZVBlackFrame{background-color:rgb(83,83,83);}"
                                 "QGroupBox{color:#cbcbcb;font:12pt \"宋体\";}") +
                  QLatin1String(kCheckStyle));
    auto* outer = new QVBoxLayout(this);
    groupBox = new QGroupBox(QStringLiteral("黑场设置"), this);
    groupBox->setObjectName(QStringLiteral("groupBox"));
    groupBox->setMinimumSize(614, 228);
    outer->addWidget(groupBox);
    outer->addStretch();

    auto* grid = new QGridLayout(groupBox);
    m_pPureColorCheckBox = new QCheckBox(QStringLiteral("纯色"), groupBox);
    m_pPureColorCheckBox->setObjectName(QStringLiteral("m_pPureColorCheckBox"));
    label = new QLabel(groupBox);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedSize(160, 32);
    label->setStyleSheet(QStringLiteral("background-color:black;"));
    m_pColorBarCheckBox = new QCheckBox(QStringLiteral("color bar"), groupBox);
    m_pColorBarCheckBox->setObjectName(QStringLiteral("m_pColorBarCheckBox"));
    label_2 = new QLabel(groupBox);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedSize(160, 90);
    label_2->setPixmap(QPixmap(QLatin1String(kColorBar)));
    // Stretches the picture to the fixed 160 by 90 label, whatever its own size.
    label_2->setScaledContents(true);
    m_pUserDefineCheckBox = new QCheckBox(QStringLiteral("自定义图片"), groupBox);
    m_pUserDefineCheckBox->setObjectName(QStringLiteral("m_pUserDefineCheckBox"));
    m_pstPathEdit = new QLineEdit(groupBox);
    m_pstPathEdit->setObjectName(QStringLiteral("m_pstPathEdit"));
    // The operator can't type here, so the path comes from the file dialog in openImageSlot.
    m_pstPathEdit->setReadOnly(true);
    m_pstPathEdit->setContextMenuPolicy(Qt::NoContextMenu);
    m_pDirPushButton = new QPushButton(groupBox);
    m_pDirPushButton->setObjectName(QStringLiteral("m_pDirPushButton"));
    m_pDirPushButton->setFixedSize(62, 30);
    m_pDirPushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio171.png")));
    m_pDirPushButton->setIconSize(QSize(32, 32));
    m_pBlackFrameConfirmButton = new QPushButton(QStringLiteral("确定"), groupBox);
    m_pBlackFrameConfirmButton->setObjectName(QStringLiteral("m_pBlackFrameConfirmButton"));
    m_pBlackFrameConfirmButton->setStyleSheet(
        QStringLiteral("QPushButton{background-color:rgb(255,100,32);color:white;font:12pt \"宋体\";"
                       "min-width:80px;min-height:30px;border:none;}"));

    // One parent and auto-exclusive: the three boxes act as one radio group.
    for (QCheckBox* box : {m_pPureColorCheckBox, m_pColorBarCheckBox, m_pUserDefineCheckBox})
        box->setAutoExclusive(true);
    // Starts the group with one box checked. An auto-exclusive box can't be unchecked by clicking
    // it, so confirmSlot finds a choice even if the operator touched nothing.
    m_pPureColorCheckBox->setChecked(true);

    // Column 0 holds the options, column 1 the matching preview or path.
    grid->addWidget(m_pPureColorCheckBox, 0, 0);
    grid->addWidget(label, 0, 1);
    grid->addWidget(m_pColorBarCheckBox, 1, 0);
    grid->addWidget(label_2, 1, 1);
    grid->addWidget(m_pUserDefineCheckBox, 2, 0);
    auto* pathRow = new QHBoxLayout;
    pathRow->addWidget(m_pstPathEdit);
    pathRow->addWidget(m_pDirPushButton);
    grid->addLayout(pathRow, 2, 1);
    grid->addWidget(m_pBlackFrameConfirmButton, 3, 1, Qt::AlignRight);
}

void ZVBlackFrame::openImageSlot()
{
    QFileDialog dialog(this, QStringLiteral("打开图片文件"));
    ZvFileChooser::ApplyFilter(dialog, QStringLiteral("图片文件(*.png; *.jpg; *.bmp)"));
    dialog.setObjectName(QStringLiteral("ZVBlackFrameFileDialog"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    // Qt's own dialog is shown instead of the platform's, so style sheets can reach it by the
    // object name above.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setModal(true);
    // Cancelling leaves the earlier path in place; the check for an empty list guards first()
    // below.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    m_pstPathEdit->setText(dialog.selectedFiles().first());
}

// Emits the option as a picture and a number: an empty string with 0 for solid black, the
// colour-bar resource with 1, the path field's text with 2. The emit comes before the close, so
// the choice is out before the container goes away. A page without a parent or grandparent still
// announces its choice and closes nothing.
void ZVBlackFrame::confirmSlot()
{
    EventManager* bus = EventManager::instance();
    if (m_pPureColorCheckBox->isChecked())
        emit bus->SetBlackScreen(QString(), 0);
    else if (m_pColorBarCheckBox->isChecked())
        emit bus->SetBlackScreen(QLatin1String(kColorBar), 1);
    else if (m_pUserDefineCheckBox->isChecked())
        emit bus->SetBlackScreen(m_pstPathEdit->text(), 2);
    // The page sits on the container's page stack: its parent's parent is the container.
    if (QWidget* stack = parentWidget())
        if (QWidget* container = stack->parentWidget())
            container->close();
}
