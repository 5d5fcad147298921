/*
 * Lets the operator choose the clock's font and stores it in the project as one subtitle style.
 * The constructor builds the form, fills the lists, connects the buttons and then loads the stored
 * style, and the later steps depend on that order. The chosen colour has no field of its own while
 * the dialog is open: it lives in the colour button's style sheet, written by ColourButtonStyle
 * and read back by ButtonColour. Saving checks family and size, fills m_stFontInfo, copies it into
 * a fresh style under the project mutex and accepts the dialog.
 */
#include "ui/cg/CFont_Config.h"

#include "core/ZvProjectModel.h"
#include "shell/ZVMessageBoxDlg.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

namespace {

// Upper bound for the sizes QFontDatabase offers: 36 still passes, while 48 and 72 are left out.
constexpr int kLargestClockSize = 40;

// The parent owns the button and the caller connects it. Both pictures come from the style sheet,
// so the button needs no text or icon.
QPushButton* TitleCloseButton(QWidget* parent, const QString& name)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(26, 26);
    button->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
        "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"));
    return button;
}

} // namespace

CFont_Config::CFont_Config(QWidget* parent) : ZVBaseDlg(parent)
{
    // Has to come first: the lines below reach the combo boxes and buttons through members that
    // are null until BuildForm sets them.
    BuildForm();
    for (const QString& family : QFontDatabase().families())
        m_cbFont->addItem(family);
    for (int size : QFontDatabase::standardSizes()) {
        if (size <= kLargestClockSize)
            m_cbFontSize->addItem(QString::number(size));
    }
    connect(CFont_ConfigClosePushButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_bConcel, &QPushButton::clicked, this, &QDialog::close);
    connect(m_bSure, &QPushButton::clicked, this, &CFont_Config::onClickSaveButton);
    connect(m_bColor, &QPushButton::clicked, this, &CFont_Config::onClickColorButton);
    // Runs after the lists are filled, because findText can select only entries that already
    // exist.
    LoadFromProject();
}

CFont_Config::~CFont_Config() = default;

// The semicolon straight after the colour matters to ButtonColour, whose pattern reads up to it:
// "#FF0000" becomes "background-color:#FF0000;".
QString CFont_Config::ColourButtonStyle(const QString& colour)
{
    return QStringLiteral("QPushButton{min-height: 30px;max-height: 30px;min-width: 30px;max-width: 30px;"
                          "background-color:")
           + colour + QStringLiteral(";border: 1px solid #434343; border-radius: 3px;}");
}

// Takes the text between "background-color:" and the next semicolon and lets QColor normalise it,
// so "#FF0000" comes back as "#ff0000". Without a match, or with text QColor cannot parse, the
// colour is invalid and name() yields "#000000".
QString CFont_Config::ButtonColour(const QPushButton* button)
{
    static const QRegularExpression pattern(QStringLiteral("background-color:([^;]*);"));
    const QRegularExpressionMatch match = pattern.match(button->styleSheet());
    return QColor(match.hasMatch() ? match.captured(1).trimmed() : QString()).name();
}

void CFont_Config::BuildForm()
{
    // The style sheet below selects by this name; if the two differ, the dialog loses its
    // background and border.
    setObjectName(QStringLiteral("CFont_Config"));
    setFixedSize(368, 228);
    setStyleSheet(QStringLiteral("QWidget#CFont_Config\n{\n\tbackground-color: #636363;\n\tborder: 2px solid #4d4d4d;\n}"
                                 "QLabel,QCheckBox{color:#cbcbcb;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    CFont_ConfigDlgChildWidget = new QWidget(this);
    CFont_ConfigDlgChildWidget->setObjectName(QStringLiteral("CFont_ConfigDlgChildWidget"));
    CFont_ConfigDlgChildWidget->setMaximumHeight(32);
    CFont_ConfigDlgChildWidget->setStyleSheet(
        QStringLiteral("QWidget#CFont_ConfigDlgChildWidget{background-color:#535353;}"));
    CFont_ConfigDlgChildWidget->setAttribute(Qt::WA_StyledBackground);
    auto* title = new QHBoxLayout(CFont_ConfigDlgChildWidget);
    title->setContentsMargins(14, 3, 6, 3);
    subtitleSetLabel = new QLabel(QStringLiteral("时钟字体设置"), CFont_ConfigDlgChildWidget);
    subtitleSetLabel->setObjectName(QStringLiteral("subtitleSetLabel"));
    subtitleSetLabel->setStyleSheet(QStringLiteral("color:#ffffff;"));
    CFont_ConfigClosePushButton = TitleCloseButton(CFont_ConfigDlgChildWidget, QStringLiteral("CFont_ConfigClosePushButton"));
    title->addWidget(subtitleSetLabel);
    title->addStretch();
    title->addWidget(CFont_ConfigClosePushButton);
    outer->addWidget(CFont_ConfigDlgChildWidget);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 12, 20, 12);
    body->setSpacing(12);
    auto* fontRow = new QHBoxLayout;
    auto* fontLabel = new QLabel(QStringLiteral("字体："), this);
    fontLabel->setObjectName(QStringLiteral("label"));
    m_cbFont = new QComboBox(this);
    m_cbFont->setObjectName(QStringLiteral("m_cbFont"));
    m_cbFont->setMinimumWidth(150);
    m_cbFont->setView(new QListView(m_cbFont));
    m_cbFontSize = new QComboBox(this);
    m_cbFontSize->setObjectName(QStringLiteral("m_cbFontSize"));
    m_cbFontSize->setFixedWidth(102);
    m_cbFontSize->setView(new QListView(m_cbFontSize));
    fontRow->addWidget(fontLabel);
    fontRow->addWidget(m_cbFont, 1);
    fontRow->addWidget(m_cbFontSize);
    body->addLayout(fontRow);

    auto* styleRow = new QHBoxLayout;
    auto* colourLabel = new QLabel(QStringLiteral("颜色："), this);
    colourLabel->setObjectName(QStringLiteral("label_3"));
    m_bColor = new QPushButton(this);
    m_bColor->setObjectName(QStringLiteral("m_bColor"));
    m_bColor->setFixedSize(30, 30);
    auto* styleLabel = new QLabel(QStringLiteral("样式："), this);
    styleLabel->setObjectName(QStringLiteral("label_5"));
    m_chCT = new QCheckBox(QStringLiteral("粗体"), this);
    m_chCT->setObjectName(QStringLiteral("m_chCT"));
    m_chXT = new QCheckBox(QStringLiteral("斜体"), this);
    m_chXT->setObjectName(QStringLiteral("m_chXT"));
    styleRow->addWidget(colourLabel);
    styleRow->addWidget(m_bColor);
    styleRow->addStretch();
    styleRow->addWidget(styleLabel);
    styleRow->addWidget(m_chCT);
    styleRow->addWidget(m_chXT);
    body->addLayout(styleRow);

    auto* line = new QFrame(this);
    line->setObjectName(QStringLiteral("line_3"));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    body->addWidget(line);

    auto* buttons = new QHBoxLayout;
    m_bSure = new QPushButton(QStringLiteral("确定"), this);
    m_bSure->setObjectName(QStringLiteral("m_bSure"));
    m_bConcel = new QPushButton(QStringLiteral("取消"), this);
    m_bConcel->setObjectName(QStringLiteral("m_bConcel"));
    for (QPushButton* b : {m_bSure, m_bConcel})
        b->setFixedSize(72, 30);
    m_bSure->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#ff5500;border:none;}"));
    m_bConcel->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#7A7A7A;border:none;}"));
    buttons->addStretch();
    buttons->addWidget(m_bSure);
    buttons->addWidget(m_bConcel);
    body->addLayout(buttons);
    outer->addLayout(body);
}

// Copies the style out under the mutex and sets the controls after releasing it. Without a project
// model the controls show the defaults of ZvSubtitleConfig.
void CFont_Config::LoadFromProject()
{
    ZvSubtitleConfig style;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        style = model->GetSurface().GetClockSubtitle();
    }
    // findText returns -1 for a family that is not in the list; the box then stays on the first
    // entry, which became current when the list was filled.
    const int family = m_cbFont->findText(style.Name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (family >= 0)
        m_cbFont->setCurrentIndex(family);
    // Sizes are compared as text, so 12 finds the entry "12"; a size outside the list, such as 13,
    // leaves the selection alone.
    const int size = m_cbFontSize->findText(QString::number(style.Size), Qt::MatchExactly);
    if (size >= 0)
        m_cbFontSize->setCurrentIndex(size);
    m_chCT->setChecked(style.Bold);
    m_chXT->setChecked(style.Italic);
    m_bColor->setStyleSheet(ColourButtonStyle(style.Color));
}

// An empty family or size brings up a message and returns before the project is touched, so the
// dialog stays open for another try.
void CFont_Config::onClickSaveButton()
{
    const QString family = m_cbFont->currentText().trimmed();
    if (family.isEmpty()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("字体不能为空"));
        return;
    }
    // Stored before the size is checked, so m_stFontInfo is complete only once the dialog has been
    // accepted.
    m_stFontInfo.strFontName = family;
    const QString size = m_cbFontSize->currentText().trimmed();
    if (size.isEmpty()) {
        ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), QStringLiteral("字号不能为空"));
        return;
    }
    m_stFontInfo.nFontSize = size.toInt();
    m_stFontInfo.bBold = m_chCT->isChecked();
    m_stFontInfo.bItalic = m_chXT->isChecked();
    m_stFontInfo.strFontColor = ButtonColour(m_bColor);

    ZvSubtitleConfig style;
    style.Name = m_stFontInfo.strFontName;
    style.Bold = m_stFontInfo.bBold;
    style.Italic = m_stFontInfo.bItalic;
    style.Size = m_stFontInfo.nFontSize;
    style.Color = m_stFontInfo.strFontColor;
    // Without a project model nothing is stored, yet the dialog still accepts and m_stFontInfo
    // holds the choice.
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        model->GetSurface().SetClockSubtitle(style);
    }
    accept();
}

void CFont_Config::onClickColorButton()
{
    // The picker opens on black, whatever the button shows. Cancelling it returns an invalid
    // colour and the button keeps its style sheet; a picked colour stays on the button until
    // saving reads it.
    const QColor colour = QColorDialog::getColor(Qt::black, this, QString());
    if (colour.isValid())
        m_bColor->setStyleSheet(ColourButtonStyle(colour.name()));
}
