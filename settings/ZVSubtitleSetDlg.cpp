/*
 * Builds a subtitle settings form entirely in code and handles the few actions it offers while
 * open. The constructor makes the outer layouts and the title bar, then has the Build methods fill
 * them from top to bottom; these get their labels, check boxes, separators and edit fields from
 * small factory methods, so each kind of widget has one look. The builders also fill the public
 * widget pointers, which the later constructor steps (list views, colour connection, tab order)
 * dereference, so those steps must stay after them. The dialog is the Qt parent of the widgets and
 * so destroys them.
 */
#include "settings/ZVSubtitleSetDlg.h"

#include "settings/ZvFormParts.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFontComboBox>
#include <QFontDialog>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZvFormParts;

namespace {

// Both indicator states need their own image, because a styled indicator is no longer drawn as the
// native box. The checked rule also brightens the text, so the state shows twice.
const char* const kCheckStyle =
    "QCheckBox{color:#cbcbcb;font:12pt \"Consolas\";}"
    "QCheckBox:checked{color:#ffffff;}"
    "QCheckBox::indicator{width:15px;height:15px;}"
    "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio155.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio152.png);}";

} // namespace

ZVSubtitleSetDlg::ZVSubtitleSetDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    // The name must be settled before the style sheet below is built, because that sheet selects
    // the dialog by its object name. A name already set by the base class is kept.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVSubtitleSetDlg"));
    setWindowTitle(QStringLiteral("ZVSubtitleSetDlg"));
    resize(366, 409);
    // The selector names this one dialog, so background and border do not spread to child widgets.
    // With the default name it reads QDialog#ZVSubtitleSetDlg. The name is filled in once;
    // renaming the dialog later would lose the look.
    setStyleSheet(QStringLiteral("QDialog#%1{background-color:#636363;border:1px groove #4d4d4d;}").arg(objectName()));

    auto* verticalLayout_7 = new QVBoxLayout(this);
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout_7->setContentsMargins(0, 0, 0, 0);
    auto* verticalLayout_6 = new QVBoxLayout;
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    // Without margins here, the title bar and the line above the buttons reach the dialog's edges.
    // The form rows get their inset from verticalLayout_5 instead.
    verticalLayout_6->setContentsMargins(0, 0, 0, 0);
    verticalLayout_7->addLayout(verticalLayout_6);
    const TitleBar title = MakeTitleBar(this, QStringLiteral("subtitleSetDlgChildWidget"), QStringLiteral("verticalLayout"),
                                        QStringLiteral("subtitleSetLabel"), QStringLiteral("字幕设置"),
                                        QStringLiteral("subtitleSetDlgClosePushButton"), 31,
                                        QStringLiteral("background-color:#535353;border-bottom:1px groove #4d4d4d;"));
    // The helper hands back its three widgets in one struct; the members keep them so that later
    // code, such as the tab order, can reach the close button.
    subtitleSetDlgChildWidget = title.bar;
    subtitleSetLabel = title.caption;
    subtitleSetDlgClosePushButton = title.close;
    verticalLayout_6->addWidget(title.bar);

    auto* verticalLayout_5 = new QVBoxLayout;
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setContentsMargins(20, 4, 20, 4);
    // The order of these calls is the order on screen, since a vertical layout stacks its entries
    // as they are added.
    BuildFontRows(verticalLayout_5);
    BuildAnimationRows(verticalLayout_5);
    verticalLayout_6->addLayout(verticalLayout_5);
    // This separator goes into the outer layout, so it is not inset by 20 pixels as line_2 and
    // line_4 are.
    verticalLayout_6->addWidget(Line("line_3"));
    BuildButtons(verticalLayout_6);

    // Each list gets a plain list view so the pop-up follows the style sheet's item height.
    for (QComboBox* list : {static_cast<QComboBox*>(fontComboBox), fontSizeComboBox, locationComboBox})
        list->setView(new QListView(this));
    connect(selectColorPushButton, &QPushButton::clicked, this, &ZVSubtitleSetDlg::selectColorSlot);

    // Each call moves its second widget directly behind its first, so the chain has to be written
    // from front to back, every call starting with the widget that ended the one before. A new
    // field needs two links: one from its predecessor and one to its successor.
    setTabOrder(fontSizeComboBox, boldCheckBox);
    setTabOrder(boldCheckBox, italicCheckBox);
    setTabOrder(italicCheckBox, locationComboBox);
    setTabOrder(locationComboBox, lineEdit);
    setTabOrder(lineEdit, lineEdit_3);
    setTabOrder(lineEdit_3, subtitleSetDlgConfirmPushButton);
    setTabOrder(subtitleSetDlgConfirmPushButton, subtitleSetDlgCancelPushButton);
    setTabOrder(subtitleSetDlgCancelPushButton, subtitleSetDlgClosePushButton);
}

ZVSubtitleSetDlg::~ZVSubtitleSetDlg() = default;

// Setting a style sheet replaces the whole previous one, so the size, border and corners are
// repeated along with the colour. Equal minimum and maximum values pin the button at 30 by 30
// pixels. The name is inserted unchecked, so it must be a colour that style sheets understand:
// "#ff0000" gives background-color:#ff0000.
QString ZVSubtitleSetDlg::ColorButtonStyle(const QString& name)
{
    return QStringLiteral("QPushButton{min-height: 30px;max-height: 30px;min-width: 30px;max-width: 30px;"
                          "background-color:%1;border: 1px solid #434343;border-radius: 3px;}")
        .arg(name);
}

// Adds three rows to the body: font and size, colour and style, then position, with a separator
// after the second and the third. The nested layouts become the property of the body once added.
void ZVSubtitleSetDlg::BuildFontRows(QVBoxLayout* body)
{
    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->addWidget(Caption("label_2", QStringLiteral("字体：")));
    fontComboBox = new QFontComboBox(this);
    fontComboBox->setObjectName(QStringLiteral("fontComboBox"));
    // A QFontComboBox can be typed into by default; turning that off limits the choice to the
    // listed families.
    fontComboBox->setEditable(false);
    fontComboBox->setFixedHeight(30);
    fontComboBox->setMinimumWidth(150);
    fontComboBox->setStyleSheet(ComboStyle());
    horizontalLayout_2->addWidget(fontComboBox);
    fontSizeComboBox = new QComboBox(this);
    fontSizeComboBox->setObjectName(QStringLiteral("fontSizeComboBox"));
    // Both ends are included, which gives 36 entries. The size at index i is i + 5, so 12 stands
    // at index 7, and the list opens on 5, its first entry.
    for (int size = 5; size <= 40; ++size)
        fontSizeComboBox->addItem(QString::number(size));
    fontSizeComboBox->setFixedSize(102, 30);
    fontSizeComboBox->setStyleSheet(ComboStyle());
    horizontalLayout_2->addWidget(fontSizeComboBox);
    body->addLayout(horizontalLayout_2);

    auto* horizontalLayout_11 = new QHBoxLayout;
    horizontalLayout_11->setObjectName(QStringLiteral("horizontalLayout_11"));
    auto* horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->addWidget(Caption("label_3", QStringLiteral("颜色：")));
    selectColorPushButton = new QPushButton(this);
    selectColorPushButton->setObjectName(QStringLiteral("selectColorPushButton"));
    selectColorPushButton->setToolTip(QStringLiteral("颜色"));
    // Push buttons in a QDialog are auto-default unless told otherwise, so Enter in a field could
    // press this one and open the colour chooser.
    selectColorPushButton->setAutoDefault(false);
    // White matches the colour the chooser starts on.
    selectColorPushButton->setStyleSheet(ColorButtonStyle(QStringLiteral("#ffffff")));
    horizontalLayout_3->addWidget(selectColorPushButton);
    horizontalLayout_11->addLayout(horizontalLayout_3);
    // The spacer takes up the free width, holding the colour group at the left and the style group
    // at the right.
    horizontalLayout_11->addSpacerItem(Spacer(Qt::Horizontal));
    auto* horizontalLayout_10 = new QHBoxLayout;
    horizontalLayout_10->setObjectName(QStringLiteral("horizontalLayout_10"));
    horizontalLayout_10->addWidget(Caption("label_5", QStringLiteral("样式：")));
    boldCheckBox = Check("boldCheckBox", QStringLiteral("粗体"));
    italicCheckBox = Check("italicCheckBox", QStringLiteral("斜体"));
    boldCheckBox->setFixedWidth(64);
    italicCheckBox->setFixedWidth(64);
    horizontalLayout_10->addWidget(boldCheckBox);
    horizontalLayout_10->addWidget(italicCheckBox);
    horizontalLayout_11->addLayout(horizontalLayout_10);
    body->addLayout(horizontalLayout_11);
    body->addWidget(Line("line_2"));

    auto* horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->addWidget(Caption("label_6", QStringLiteral("显示位置：")));
    locationComboBox = new QComboBox(this);
    locationComboBox->setObjectName(QStringLiteral("locationComboBox"));
    // The first entry becomes current when an empty box is filled, so the form starts on centred.
    // Index 0 is centre, 1 left and 2 right.
    locationComboBox->addItems({QStringLiteral("居中"), QStringLiteral("居左"), QStringLiteral("居右")});
    locationComboBox->setFixedHeight(30);
    locationComboBox->setMinimumWidth(104);
    locationComboBox->setStyleSheet(ComboStyle(12, QStringLiteral("./Resources/studio260.png")));
    horizontalLayout_4->addWidget(locationComboBox);
    horizontalLayout_4->addSpacerItem(Spacer(Qt::Horizontal));
    body->addLayout(horizontalLayout_4);
    body->addWidget(Line("line_4"));
}

// The captions and their fields stand in two separate columns, not in a grid. They line up only
// because both columns list the same rows in the same order, so a new row has to be added to both.
void ZVSubtitleSetDlg::BuildAnimationRows(QVBoxLayout* body)
{
    auto* verticalLayout_4 = new QVBoxLayout;
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    auto* horizontalLayout_12 = new QHBoxLayout;
    horizontalLayout_12->setObjectName(QStringLiteral("horizontalLayout_12"));
    horizontalLayout_12->addWidget(Caption("label_4", QStringLiteral("字幕动画：")));
    m_pSubtitleUseOrNotCheckBox = Check("m_pSubtitleUseOrNotCheckBox", QStringLiteral("开启"));
    horizontalLayout_12->addWidget(m_pSubtitleUseOrNotCheckBox);
    horizontalLayout_12->addSpacerItem(Spacer(Qt::Horizontal));
    verticalLayout_4->addLayout(horizontalLayout_12);

    auto* horizontalLayout_9 = new QHBoxLayout;
    horizontalLayout_9->setObjectName(QStringLiteral("horizontalLayout_9"));
    auto* verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->addWidget(Caption("label_7", QStringLiteral("移动速度：")));
    verticalLayout_2->addWidget(Caption("label_12", QStringLiteral("循环次数：")));
    horizontalLayout_9->addLayout(verticalLayout_2);

    auto* verticalLayout_3 = new QVBoxLayout;
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    auto* horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    // Without spacing the field and its unit touch. The field has no right border and the label no
    // left one, so together they look like a single box.
    horizontalLayout_5->setSpacing(0);
    lineEdit = JoinedField("lineEdit");
    label_8 = new QLabel(QStringLiteral("pix/s"), this);
    label_8->setObjectName(QStringLiteral("label_8"));
    label_8->setFixedHeight(30);
    label_8->setMinimumWidth(56);
    label_8->setStyleSheet(QStringLiteral("color:#cbcbcb;font:12pt \"宋体\";background-color:#3a3a3a;"
                                          "border:1px inset #434343;border-left:none;"
                                          "border-top-right-radius:3px;border-bottom-right-radius:3px;"));
    horizontalLayout_5->addWidget(lineEdit);
    horizontalLayout_5->addWidget(label_8);
    verticalLayout_3->addLayout(horizontalLayout_5);
    auto* horizontalLayout_7 = new QHBoxLayout;
    horizontalLayout_7->setObjectName(QStringLiteral("horizontalLayout_7"));
    horizontalLayout_7->setSpacing(0);
    lineEdit_3 = JoinedField("lineEdit_3");
    horizontalLayout_7->addWidget(lineEdit_3);
    verticalLayout_3->addLayout(horizontalLayout_7);
    horizontalLayout_9->addLayout(verticalLayout_3);
    horizontalLayout_9->addSpacerItem(Spacer(Qt::Horizontal));
    verticalLayout_4->addLayout(horizontalLayout_9);
    body->addLayout(verticalLayout_4);
}

void ZVSubtitleSetDlg::BuildButtons(QVBoxLayout* into)
{
    auto* horizontalLayout_6 = new QHBoxLayout;
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    // Only the left margin keeps its present value; it is read back because the setter takes all
    // four at once.
    horizontalLayout_6->setContentsMargins(horizontalLayout_6->contentsMargins().left(), 4, 24, 10);
    horizontalLayout_6->addSpacerItem(Spacer(Qt::Horizontal));
    subtitleSetDlgConfirmPushButton = MakeButton(this, QStringLiteral("subtitleSetDlgConfirmPushButton"),
                                                 QStringLiteral("确定"), ConfirmButtonStyle("groove"));
    subtitleSetDlgCancelPushButton = MakeButton(this, QStringLiteral("subtitleSetDlgCancelPushButton"),
                                                QStringLiteral("取消"), CancelButtonStyle());
    horizontalLayout_6->addWidget(subtitleSetDlgConfirmPushButton);
    horizontalLayout_6->addWidget(subtitleSetDlgCancelPushButton);
    into->addLayout(horizontalLayout_6);
    connect(subtitleSetDlgCancelPushButton, &QPushButton::clicked, this, &QDialog::close);
}

// The label belongs to the dialog but to no layout yet; the caller has to add it, or it stays at
// the dialog's top left corner. The object name is read as Latin-1, so it should be plain ASCII,
// while the visible text comes as a QString and may be Chinese.
QLabel* ZVSubtitleSetDlg::Caption(const char* name, const QString& text)
{
    auto* caption = new QLabel(text, this);
    caption->setObjectName(QLatin1String(name));
    caption->setFixedHeight(32);
    caption->setStyleSheet(CaptionStyle());
    return caption;
}

QCheckBox* ZVSubtitleSetDlg::Check(const char* name, const QString& text)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QLatin1String(name));
    box->setFixedHeight(32);
    box->setStyleSheet(QLatin1String(kCheckStyle));
    return box;
}

QFrame* ZVSubtitleSetDlg::Line(const char* name)
{
    auto* line = new QFrame(this);
    line->setObjectName(QLatin1String(name));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setStyleSheet(QStringLiteral("color:rgb(99,99,99);"));
    return line;
}

// Only the left corners are rounded and the right border is left out, so the field looks complete
// only beside a matching neighbour in a layout without spacing.
QLineEdit* ZVSubtitleSetDlg::JoinedField(const char* name)
{
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setFixedHeight(30);
    field->setMinimumWidth(72);
    field->setStyleSheet(QStringLiteral("QLineEdit{color:#ffffff;font:12pt \"宋体\";background-color:#3a3a3a;"
                                        "border:1px inset #434343;border-right:none;"
                                        "border-top-left-radius:3px;border-bottom-left-radius:3px;}"));
    return field;
}

// Waits in the modal chooser and then restyles the button with the result. QColor::name() gives
// "#rrggbb", the form ColorButtonStyle expects: pure red arrives there as "#ff0000".
void ZVSubtitleSetDlg::selectColorSlot()
{
    // The chooser starts on white every time; the button is the only keeper of the colour.
    const QColor colour = QColorDialog::getColor(Qt::white, nullptr, QString());
    // Cancelling the chooser returns an invalid colour, and the button then keeps the one it has.
    if (!colour.isValid())
        return;
    selectColorPushButton->setStyleSheet(ColorButtonStyle(colour.name()));
}

void ZVSubtitleSetDlg::selectFontSlot()
{
    bool chosen = false;
    QFontDialog::getFont(&chosen);
}
