/*
 * Builds a fixed form in code: a title bar on top and three format rows below it, with expanding
 * spacers above and below the rows. The constructor runs BuildForm, which calls BuildTitleBar once
 * and BuildFormatRow once per format, then connects the close button to close(). Looks come from
 * the style sheet strings, whose selectors partly depend on object names, so names and styles must
 * be changed together. Qt parent ownership frees the widgets.
 */
#include "workspace/ZVRecordSetDlg.h"

#include "shell/ZvDialogParts.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

const char* const kDialogStyle = "QDialog#ZVRecordSetDlg{background-color:#636363; border:2px solid #4d4d4d;}";

const char* const kTitleBarStyle =
    "QWidget#recordSetDlgChildWidget{background-color:#535353; border:1px solid #4d4d4d; border-bottom:none;}";

const char* const kTitleStyle = "QLabel{font: 12pt \"宋体\"; color:white;}";

// The plain rules apply in both states and the :checked rules override them, so ticking a box
// swaps the picture and turns the text from grey to white.
const char* const kCheckStyle =
    "QCheckBox{font: 12pt \"Consolas\"; color:#cbcbcb;}"
    "QCheckBox:checked{color:white;}"
    "QCheckBox::indicator{width:15px; height:15px; image:url(:/ZVCorvanta/Resources/studio155.png);}"
    "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio152.png);}";

// The image name replaces %1, so "studio83.png" gives url(:/ZVCorvanta/Resources/studio83.png). It
// must name a file under that resource prefix.
QString SquareButtonStyle(const QString& image)
{
    return QStringLiteral("QPushButton{image:url(:/ZVCorvanta/Resources/%1); image-position:center;"
                          " background-color:#676767; border:1px solid #434343; border-radius:3px;}"
                          "QPushButton:hover{background-color:#737373;}"
                          "QPushButton:pressed{background-color:#3a3a3a;}")
        .arg(image);
}

QPushButton* NewSquareButton(const QString& name, const QString& image, QWidget* parent)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(72, 30);
    button->setStyleSheet(SquareButtonStyle(image));
    return button;
}

} // namespace

ZVRecordSetDlg::ZVRecordSetDlg(QWidget* parent)
    : ZVBaseDlg(parent)
{
    BuildForm();
    // This has to follow BuildForm, because the button pointer is null until BuildTitleBar has
    // filled it.
    connect(recordSetDlgClosepushButton, &QPushButton::clicked, this, &ZVRecordSetDlg::close);
}

ZVRecordSetDlg::~ZVRecordSetDlg() = default;

void ZVRecordSetDlg::BuildForm()
{
    // A name set earlier is kept, but the background and border in kDialogStyle match only the
    // name ZVRecordSetDlg.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVRecordSetDlg"));
    setWindowTitle(QStringLiteral("ZVRecordSetDlg"));
    resize(400, 176);
    setStyleSheet(kDialogStyle);

    auto* column = new QVBoxLayout(this);
    column->setSpacing(6);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(BuildTitleBar());
    column->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));

    auto* formatsRow = new QHBoxLayout;
    formatsRow->setSpacing(6);
    auto* formats = new QVBoxLayout;
    formats->setSpacing(6);
    // The side margins of 20 leave the rows 360 pixels at the starting width of 400.
    formats->setContentsMargins(20, 0, 20, 9);
    formats->addLayout(BuildFormatRow(QStringLiteral("AVI"), QStringLiteral("AVISetPushButton"),
                                      QStringLiteral("AVISetPushButton1")));
    formats->addLayout(BuildFormatRow(QStringLiteral("MPEG2"), QStringLiteral("MPEG2PushButton"),
                                      QStringLiteral("MPEG2PushButton1")));
    formats->addLayout(BuildFormatRow(QStringLiteral("MP4"), QStringLiteral("MP4PushButton"),
                                      QStringLiteral("MP4PushButton1")));
    formatsRow->addLayout(formats);
    column->addLayout(formatsRow);
    column->addItem(new QSpacerItem(20, 13, QSizePolicy::Minimum, QSizePolicy::Expanding));
}

QWidget* ZVRecordSetDlg::BuildTitleBar()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("recordSetDlgChildWidget"));
    bar->setFixedHeight(30);
    // Makes Qt paint the style sheet's background and border on this plain QWidget.
    bar->setAttribute(Qt::WA_StyledBackground, true);
    bar->setStyleSheet(kTitleBarStyle);
    auto* column = new QVBoxLayout(bar);
    column->setSpacing(6);
    column->setContentsMargins(14, 0, 14, 0);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* title = new QLabel(QStringLiteral("录制设置"), bar);
    title->setObjectName(QStringLiteral("recordSetLabel"));
    title->setFixedHeight(32);
    title->setStyleSheet(kTitleStyle);
    row->addWidget(title);
    // The expanding spacer takes the spare width, which keeps the title at the left and the close
    // button at the right.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    recordSetDlgClosepushButton = ZvDialogParts::MakeCloseButton(bar, QStringLiteral("recordSetDlgClosepushButton"));
    row->addWidget(recordSetDlgClosepushButton);
    column->addLayout(row);
    return bar;
}

// The returned layout has no parent, so the caller must add it to another layout, which then owns
// it. The widgets are children of the dialog from the start. No pointers to them are kept, so
// later code would have to find them by object name.
QHBoxLayout* ZVRecordSetDlg::BuildFormatRow(const QString& format, const QString& firstButton,
                                            const QString& secondButton)
{
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    auto* check = new QCheckBox(format, this);
    // The name is derived from the format, for example "AVI" gives "AVICheckBox", so each format
    // must be distinct.
    check->setObjectName(format + QStringLiteral("CheckBox"));
    check->setFixedSize(64, 32);
    check->setStyleSheet(kCheckStyle);
    row->addWidget(check);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    row->addWidget(NewSquareButton(firstButton, QStringLiteral("studio83.png"), this));
    row->addWidget(NewSquareButton(secondButton, QStringLiteral("studio17107.png"), this));
    return row;
}
