/*
 * Edits the project's subtitle style: font, colour, place on screen and movement. The constructor
 * builds the form, fills the lists, connects the signals and loads the stored style;
 * SetCurrentConfig then supplies the movement switch and cycle count, which the loading leaves
 * alone. A fixed place and movement exclude each other in the controls, and an alignment of -1
 * stands for movement. Saving checks the inputs, writes a fresh style under the project mutex and
 * accepts, while the getters read the controls directly. The colour is kept in its button's style
 * sheet through the helpers of CFont_Config.
 */
#include "ui/cg/SubtitleConfigDialog.h"

#include "core/ZvProjectModel.h"
#include "core/ZvLogging.h"
#include "shell/ZVMessageBoxDlg.h"
#include "ui/cg/CFont_Config.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QFormLayout>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegExpValidator>
#include <QVBoxLayout>

namespace {

QFrame* Separator(QWidget* parent, const QString& name)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QLabel* Label(QWidget* parent, const QString& name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    return label;
}

// The box is not editable, so its current text is one of its entries, or empty when nothing is
// selected. The box takes ownership of the view.
QComboBox* List(QWidget* parent, const QString& name)
{
    auto* box = new QComboBox(parent);
    box->setObjectName(name);
    box->setView(new QListView(box));
    return box;
}

} // namespace

SubtitleConfigDialog::SubtitleConfigDialog(QWidget* parent) : ZVBaseDlg(parent)
{
    // Creates the widgets that the rest of the constructor uses; the member pointers must not be
    // touched before it.
    BuildForm();
    // Digits, optionally after a minus sign; a lone minus sign is accepted while typing.
    m_pstMoveSpeed->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("-?[0-9]*")), m_pstMoveSpeed));
    for (const QString& family : QFontDatabase().families())
        m_pstComboFontList->addItem(family);
    // The full standard list is offered here, without the upper bound the clock dialog applies.
    for (int size : QFontDatabase::standardSizes())
        m_pstComboFontSize->addItem(QString::number(size));
    m_pstComboAlignment->addItems(PlaceTexts());
    // Makes index and count agree: index 0 is "无限" and index n shows n, so index 3 means three
    // cycles. SetCurrentConfig and GetCycleCountIndex exchange this index, so a new entry in front
    // would shift their meaning.
    m_pCycleCountComboBox->addItem(QStringLiteral("无限"));
    for (int n = 1; n <= 10; ++n)
        m_pCycleCountComboBox->addItem(QString::number(n));

    connect(subtitleConfigDlgClosePushButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pstCancelButton, &QPushButton::clicked, this, &QDialog::close);
    connect(m_pstSaveButton, &QPushButton::clicked, this, &SubtitleConfigDialog::onClickSaveButton);
    connect(m_pstColorButton, &QPushButton::clicked, this, &SubtitleConfigDialog::onClickColorButton);
    // Connected before SetCurrentConfig can run, so that ticking the box there also goes through
    // EnableMoving.
    connect(m_pSubtitleUseOrNotCheckBox, &QCheckBox::stateChanged, this,
            &SubtitleConfigDialog::SlotSubtitleUseOrNotCheckBox);
    // Comes after the lists are filled: a lookup in an empty list would find nothing and the
    // stored choice would not be shown.
    LoadFromProject();
}

SubtitleConfigDialog::~SubtitleConfigDialog()
{
    ZVLOG_WARNING("called");
}

// The labels shown for the places, in the same order as PlaceKeys. The position links the two
// lists: index 4 is "顶部居中" here and "top_center" there. GetAlignment also returns this index, so
// reordering changes what its numbers mean.
const QStringList& SubtitleConfigDialog::PlaceTexts()
{
    static const QStringList texts{QStringLiteral("底部居左"), QStringLiteral("底部居中"), QStringLiteral("底部居右"),
                                   QStringLiteral("顶部居左"), QStringLiteral("顶部居中"), QStringLiteral("顶部居右")};
    return texts;
}

// The names under which the project stores a place. Saving goes from label to index to key and
// loading from key to index, so both lists need the same length and order.
const QStringList& SubtitleConfigDialog::PlaceKeys()
{
    static const QStringList keys{QStringLiteral("bottom_left"), QStringLiteral("bottom_center"),
                                  QStringLiteral("bottom_right"), QStringLiteral("top_left"),
                                  QStringLiteral("top_center"), QStringLiteral("top_right")};
    return keys;
}

// Lays out a title bar over a body of rows split by separators. Widgets get their parent on
// creation and are freed with the dialog. The movement controls start disabled, to agree with the
// unticked movement box.
void SubtitleConfigDialog::BuildForm()
{
    // Must equal the name in the style sheet selector below, or the background and border are not
    // applied.
    setObjectName(QStringLiteral("SubtitleConfigDialog"));
    resize(360, 425);
    setFixedWidth(360);
    setStyleSheet(QStringLiteral("QWidget#SubtitleConfigDialog\n{\n\tbackground-color: #636363;\n\tborder: 2px solid #4d4d4d;\n}"
                                 "QLabel,QCheckBox{color:#cbcbcb;}QLabel:disabled{color:#7f7f7f;}"));
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    subtitleConfigDlgChildWidget = new QWidget(this);
    subtitleConfigDlgChildWidget->setObjectName(QStringLiteral("subtitleConfigDlgChildWidget"));
    subtitleConfigDlgChildWidget->setMaximumHeight(32);
    // Lets a plain QWidget paint the background colour from its style sheet.
    subtitleConfigDlgChildWidget->setAttribute(Qt::WA_StyledBackground);
    subtitleConfigDlgChildWidget->setStyleSheet(
        QStringLiteral("QWidget#subtitleConfigDlgChildWidget{background-color:#535353;}"));
    auto* title = new QHBoxLayout(subtitleConfigDlgChildWidget);
    title->setContentsMargins(14, 3, 6, 3);
    auto* titleLabel = Label(subtitleConfigDlgChildWidget, QStringLiteral("subtitleSetLabel"), QStringLiteral("字幕设置"));
    titleLabel->setStyleSheet(QStringLiteral("color:#ffffff;"));
    subtitleConfigDlgClosePushButton = new QPushButton(subtitleConfigDlgChildWidget);
    subtitleConfigDlgClosePushButton->setObjectName(QStringLiteral("subtitleConfigDlgClosePushButton"));
    subtitleConfigDlgClosePushButton->setFixedSize(26, 26);
    subtitleConfigDlgClosePushButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
        "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"));
    title->addWidget(titleLabel);
    title->addStretch();
    title->addWidget(subtitleConfigDlgClosePushButton);
    outer->addWidget(subtitleConfigDlgChildWidget);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(20, 10, 20, 12);
    body->setSpacing(12);
    auto* fontRow = new QHBoxLayout;
    m_pstComboFontList = List(this, QStringLiteral("m_pstComboFontList"));
    m_pstComboFontList->setMinimumWidth(150);
    m_pstComboFontSize = List(this, QStringLiteral("m_pstComboFontSize"));
    m_pstComboFontSize->setFixedWidth(102);
    fontRow->addWidget(Label(this, QStringLiteral("label_7"), QStringLiteral("字体：")));
    fontRow->addWidget(m_pstComboFontList, 1);
    fontRow->addWidget(m_pstComboFontSize);
    body->addLayout(fontRow);

    auto* styleRow = new QHBoxLayout;
    m_pstColorButton = new QPushButton(this);
    m_pstColorButton->setObjectName(QStringLiteral("m_pstColorButton"));
    m_pstColorButton->setMaximumSize(32, 32);
    m_pstFontBoldCheckBox = new QCheckBox(QStringLiteral("粗体"), this);
    m_pstFontBoldCheckBox->setObjectName(QStringLiteral("m_pstFontBoldCheckBox"));
    m_pstFontItalicCheckBox = new QCheckBox(QStringLiteral("斜体"), this);
    m_pstFontItalicCheckBox->setObjectName(QStringLiteral("m_pstFontItalicCheckBox"));
    styleRow->addWidget(Label(this, QStringLiteral("label_10"), QStringLiteral("颜色：")));
    styleRow->addWidget(m_pstColorButton);
    styleRow->addStretch();
    styleRow->addWidget(Label(this, QStringLiteral("label_9"), QStringLiteral("样式：")));
    styleRow->addWidget(m_pstFontBoldCheckBox);
    styleRow->addWidget(m_pstFontItalicCheckBox);
    body->addLayout(styleRow);
    body->addWidget(Separator(this, QStringLiteral("line")));

    auto* placeRow = new QHBoxLayout;
    m_pstComboAlignment = List(this, QStringLiteral("m_pstComboAlignment"));
    m_pstComboAlignment->setMinimumWidth(104);
    placeRow->addWidget(Label(this, QStringLiteral("label_8"), QStringLiteral("显示位置：")));
    placeRow->addWidget(m_pstComboAlignment);
    placeRow->addStretch();
    body->addLayout(placeRow);
    body->addWidget(Separator(this, QStringLiteral("line_3")));

    auto* movingRow = new QHBoxLayout;
    m_pSubtitleUseOrNotCheckBox = new QCheckBox(QStringLiteral("开启"), this);
    m_pSubtitleUseOrNotCheckBox->setObjectName(QStringLiteral("m_pSubtitleUseOrNotCheckBox"));
    movingRow->addWidget(Label(this, QStringLiteral("label_6"), QStringLiteral("字幕动画：")));
    movingRow->addWidget(m_pSubtitleUseOrNotCheckBox);
    movingRow->addStretch();
    body->addLayout(movingRow);

    auto* speedRow = new QHBoxLayout;
    m_pstMoveSpeed = new QLineEdit(this);
    m_pstMoveSpeed->setObjectName(QStringLiteral("m_pstMoveSpeed"));
    m_pstMoveSpeed->setMinimumWidth(72);
    m_pstMoveSpeed->setContextMenuPolicy(Qt::NoContextMenu);
    m_pstMoveSpeed->setEnabled(false);
    m_pSpeedLabel = Label(this, QStringLiteral("m_pSpeedLabel"), QStringLiteral("秒"));
    m_pSpeedLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Disabled along with the field, which turns the unit grey through the QLabel:disabled rule
    // set on the dialog.
    m_pSpeedLabel->setEnabled(false);
    speedRow->addWidget(Label(this, QStringLiteral("label"), QStringLiteral("移动时长：")));
    speedRow->addWidget(m_pstMoveSpeed);
    speedRow->addWidget(m_pSpeedLabel);
    speedRow->addStretch();
    body->addLayout(speedRow);

    auto* cycleRow = new QHBoxLayout;
    m_pCycleCountComboBox = List(this, QStringLiteral("m_pCycleCountComboBox"));
    m_pCycleCountComboBox->setMinimumWidth(102);
    m_pCycleCountComboBox->setEnabled(false);
    cycleRow->addWidget(Label(this, QStringLiteral("label_5"), QStringLiteral("循环次数：")));
    cycleRow->addWidget(m_pCycleCountComboBox);
    cycleRow->addStretch();
    body->addLayout(cycleRow);
    body->addWidget(Separator(this, QStringLiteral("line_2")));

    auto* buttons = new QHBoxLayout;
    m_pstSaveButton = new QPushButton(QStringLiteral("确定"), this);
    m_pstSaveButton->setObjectName(QStringLiteral("m_pstSaveButton"));
    m_pstCancelButton = new QPushButton(QStringLiteral("取消"), this);
    m_pstCancelButton->setObjectName(QStringLiteral("m_pstCancelButton"));
    for (QPushButton* b : {m_pstSaveButton, m_pstCancelButton})
        b->setFixedSize(72, 30);
    m_pstSaveButton->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#ff5500;border:none;}"));
    m_pstCancelButton->setStyleSheet(QStringLiteral("QPushButton{color:#ffffff;background:#7A7A7A;border:none;}"));
    buttons->addStretch();
    buttons->addWidget(m_pstSaveButton);
    buttons->addWidget(m_pstCancelButton);
    body->addLayout(buttons);
    outer->addLayout(body);
}

// Takes a copy under the project mutex and fills the controls after the lock is gone. Without a
// model the defaults of ZvSubtitleConfig appear. The movement box and cycle count are not set
// here; SetCurrentConfig does that.
void SubtitleConfigDialog::LoadFromProject()
{
    ZvSubtitleConfig style;
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        style = model->GetSurface().GetSubtitle();
    }
    // The match is exact, including case; a family missing from the list leaves the selection
    // unchanged.
    const int family = m_pstComboFontList->findText(style.Name, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (family >= 0)
        m_pstComboFontList->setCurrentIndex(family);
    const int size = m_pstComboFontSize->findText(QString::number(style.Size), Qt::MatchExactly);
    if (size >= 0)
        m_pstComboFontSize->setCurrentIndex(size);
    m_pstFontBoldCheckBox->setChecked(style.Bold);
    m_pstFontItalicCheckBox->setChecked(style.Italic);
    // Translates the stored key to a list position: "top_left" gives 3, which selects "顶部居左". An
    // unknown key gives -1 and the selection stays.
    const int place = PlaceKeys().indexOf(style.Alignment);
    if (place >= 0)
        m_pstComboAlignment->setCurrentIndex(place);
    m_pstColorButton->setStyleSheet(CFont_Config::ColourButtonStyle(style.Color));
    m_pstMoveSpeed->setText(QString::number(style.MoveSpeed));
}

// Moving text has no fixed place, so the place list is enabled exactly when the three movement
// controls are disabled.
void SubtitleConfigDialog::EnableMoving(bool moving)
{
    m_pstComboAlignment->setEnabled(!moving);
    m_pstMoveSpeed->setEnabled(moving);
    m_pSpeedLabel->setEnabled(moving);
    m_pCycleCountComboBox->setEnabled(moving);
}

// Only -1 is told apart here. Any other alignment enables the place list without selecting an
// entry, so the place shown remains the one LoadFromProject chose. cycleIndex is a position in the
// list, where 0 means "无限".
void SubtitleConfigDialog::SetCurrentConfig(int alignment, int cycleIndex)
{
    m_pCycleCountComboBox->setCurrentIndex(cycleIndex);
    if (alignment == -1) {
        // If this changes the box, the slot already switches the controls. If the box was ticked
        // before, no signal comes, and the explicit calls below bring about the same state.
        m_pSubtitleUseOrNotCheckBox->setChecked(true);
        m_pstMoveSpeed->setEnabled(true);
        m_pCycleCountComboBox->setEnabled(true);
        m_pstComboAlignment->setEnabled(false);
    } else {
        m_pstMoveSpeed->setEnabled(false);
        m_pCycleCountComboBox->setEnabled(false);
        m_pstComboAlignment->setEnabled(true);
    }
}

// The box has two states, so the partially checked value needs no branch.
void SubtitleConfigDialog::SlotSubtitleUseOrNotCheckBox(int state)
{
    if (state == Qt::Checked)
        EnableMoving(true);
    else if (state == Qt::Unchecked)
        EnableMoving(false);
}

// This getter and those after it read the controls at the time of the call, so they report edits
// that have not been saved. They need the dialog to be alive still.
QString SubtitleConfigDialog::GetFontName() const { return m_pstComboFontList->currentText().trimmed(); }
// The entries were made with QString::number, so they convert back exactly; with nothing selected
// the result is 0.
int SubtitleConfigDialog::GetFontSize() const { return m_pstComboFontSize->currentText().trimmed().toInt(); }
bool SubtitleConfigDialog::IsFontBold() const { return m_pstFontBoldCheckBox->isChecked(); }
bool SubtitleConfigDialog::IsFontItalic() const { return m_pstFontItalicCheckBox->isChecked(); }
QColor SubtitleConfigDialog::GetFontColor() const { return QColor(CFont_Config::ButtonColour(m_pstColorButton)); }
// Empty text gives 0 here, whereas onClickSaveButton refuses it.
double SubtitleConfigDialog::GetMoveSpeed() const { return m_pstMoveSpeed->text().trimmed().toDouble(); }
int SubtitleConfigDialog::GetCycleCountIndex() const { return m_pCycleCountComboBox->currentIndex(); }

// Returns -1 for movement, otherwise the place as 0 to 5, so "顶部居右" gives 5.
int SubtitleConfigDialog::GetAlignment() const
{
    if (m_pSubtitleUseOrNotCheckBox->isChecked())
        return -1;
    // indexOf returns -1 for an unknown text; qMax turns that into 0, so a failed lookup cannot be
    // mistaken for movement.
    return qMax(0, PlaceTexts().indexOf(m_pstComboAlignment->currentText().trimmed()));
}

// The result is false in every case. onClickSaveButton casts it to void, which lets it show the
// message and leave in one statement.
bool SubtitleConfigDialog::Refuse(const QString& text)
{
    ZVMessageBoxDlg::ShowMessage(this, QStringLiteral("提示"), text);
    return false;
}

// Checks family, size, place and duration in that order and stops at the first empty one. Nothing
// is written until the four have passed, so a refusal leaves the project as it was and the dialog
// open.
void SubtitleConfigDialog::onClickSaveButton()
{
    if (m_pstComboFontList->currentText().trimmed().isEmpty())
        return void(Refuse(QStringLiteral("请选择字体")));
    if (m_pstComboFontSize->currentText().trimmed().isEmpty())
        return void(Refuse(QStringLiteral("请选择字号")));
    const QString place = m_pstComboAlignment->currentText().trimmed();
    if (place.isEmpty())
        return void(Refuse(QStringLiteral("请选择字幕显示位置")));
    // Checked with movement switched off as well; LoadFromProject has already put a number in the
    // field by then.
    if (m_pstMoveSpeed->text().trimmed().isEmpty())
        return void(Refuse(QStringLiteral("字幕移动速度不能为空")));

    // Starts from defaults, so fields not assigned below do not keep their former project values.
    // Movement on or off and the cycle count are not part of what is written; GetAlignment and
    // GetCycleCountIndex report them.
    ZvSubtitleConfig style;
    style.Name = GetFontName();
    style.Size = GetFontSize();
    style.Bold = IsFontBold();
    style.Italic = IsFontItalic();
    // Uses the selected label instead of GetAlignment, whose -1 for movement has no key. The place
    // is therefore stored even while movement is on: "底部居中" has index 1 and is saved as
    // "bottom_center".
    style.Alignment = PlaceKeys().value(qMax(0, PlaceTexts().indexOf(place)));
    style.Color = CFont_Config::ButtonColour(m_pstColorButton);
    // Stored as a whole number, in line with the validator, which admits no decimal point. Text
    // that toInt cannot convert becomes 0.
    style.MoveSpeed = m_pstMoveSpeed->text().trimmed().toInt();
    // The message boxes above run before this lock is taken, so the mutex is not held while the
    // operator reads them. Without a model the write is skipped and the dialog still accepts.
    if (ZvProjectModel* model = ZvProjectModel::Instance()) {
        QMutexLocker lock(&model->ProjectMutex());
        model->GetSurface().SetSubtitle(style);
    }
    accept();
}

void SubtitleConfigDialog::onClickColorButton()
{
    // A cancelled picker returns an invalid colour, which leaves the button as it is. A valid one
    // changes just the button's style sheet, from which GetFontColor and saving read it.
    const QColor colour = QColorDialog::getColor(Qt::black, this, QString());
    if (colour.isValid())
        m_pstColorButton->setStyleSheet(CFont_Config::ColourButtonStyle(colour.name()));
}
