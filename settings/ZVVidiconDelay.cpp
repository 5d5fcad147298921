/*
 * Builds a fixed tree of nested layouts in code. The constructor fills one column from top to
 * bottom: the settings block, a dividing line and the button row. BuildSettings takes in the
 * folder rows from BuildFolder. The Build functions return layouts that have no parent yet and
 * become part of the page once the caller adds them, whereas the widgets from DelayKind, Field and
 * Caption are children of the page from the start.
 */
#include "settings/ZVVidiconDelay.h"

#include "settings/ZvFormParts.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace ZvFormParts;

ZVVidiconDelay::ZVVidiconDelay(QWidget* parent) : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVVidiconDelay"));
    setWindowTitle(tr("ZVVidiconDelay"));
    resize(463, 267);

    // Passing the page makes this its top-level layout; the zero margins let the dividing line run
    // from edge to edge, so the blocks above and below set their own margins.
    auto* verticalLayout_6 = new QVBoxLayout(this);
    verticalLayout_6->setObjectName(QStringLiteral("verticalLayout_6"));
    verticalLayout_6->setSpacing(6);
    verticalLayout_6->setContentsMargins(0, 0, 0, 0);
    auto* verticalLayout = new QVBoxLayout;
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(6);
    verticalLayout_6->addLayout(verticalLayout);

    verticalLayout->addLayout(BuildSettings());
    line_2 = new QFrame(this);
    line_2->setObjectName(QStringLiteral("line_2"));
    line_2->setFrameShape(QFrame::HLine);
    line_2->setFrameShadow(QFrame::Sunken);
    line_2->setStyleSheet(QStringLiteral("background-color: #636363;"));
    verticalLayout->addWidget(line_2);
    verticalLayout->addLayout(BuildButtons());
    // Changes only the stacking order among the page's children, putting the line above widgets
    // made earlier; its place in the column stays as added.
    line_2->raise();
}

ZVVidiconDelay::~ZVVidiconDelay() = default;

// The two delay rows are not a grid but three columns side by side: check boxes, fields and
// captions. They read as rows because each column lists memory first and disk second, so another
// kind of delay needs an entry in all three, in the same position.
QLayout* ZVVidiconDelay::BuildSettings()
{
    auto* horizontalLayout_4 = new QHBoxLayout;
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(6);
    // Only left, top and bottom are chosen here; the right margin is written back as it was read.
    horizontalLayout_4->setContentsMargins(36, 20, horizontalLayout_4->contentsMargins().right(), 10);
    auto* verticalLayout_5 = new QVBoxLayout;
    verticalLayout_5->setObjectName(QStringLiteral("verticalLayout_5"));
    verticalLayout_5->setSpacing(15);
    const QMargins m = verticalLayout_5->contentsMargins();
    verticalLayout_5->setContentsMargins(m.left(), m.top(), 0, m.bottom());

    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    horizontalLayout->setSpacing(0);
    auto* verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    // Exactly one of the two boxes starts checked, so the form opens on memory delay.
    memoryCheckBox = DelayKind("memoryCheckBox", tr("内存延时："), true);
    diskCheckBox = DelayKind("diskCheckBox", tr("硬盘延时："), false);
    verticalLayout_2->addWidget(memoryCheckBox);
    verticalLayout_2->addWidget(diskCheckBox);
    auto* verticalLayout_3 = new QVBoxLayout;
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    // The starting times fit the captions beside them: 10 s against at most 60 s, and 0 s against
    // at most 0 s.
    memoryDelayTimeLineEdit = Field("memoryDelayTimeLineEdit", tr("10"));
    diskDelayTimeLineEdit = Field("diskDelayTimeLineEdit", tr("0"));
    verticalLayout_3->addWidget(memoryDelayTimeLineEdit);
    verticalLayout_3->addWidget(diskDelayTimeLineEdit);
    horizontalLayout->addLayout(verticalLayout_2);
    horizontalLayout->addLayout(verticalLayout_3);
    auto* verticalLayout_4 = new QVBoxLayout;
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    // The limits are caption text only; changing a number here changes what is shown and nothing
    // else.
    label_2 = Caption("label_2", tr("s（最多60秒）"));
    m_labSSDMaxTime = Caption("m_labSSDMaxTime", tr("s（最多0秒）"));
    verticalLayout_4->addWidget(label_2);
    verticalLayout_4->addWidget(m_labSSDMaxTime);
    horizontalLayout_2->addLayout(horizontalLayout);
    horizontalLayout_2->addLayout(verticalLayout_4);

    verticalLayout_5->addLayout(horizontalLayout_2);
    verticalLayout_5->addLayout(BuildFolder());
    horizontalLayout_4->addLayout(verticalLayout_5);
    // Shares the spare width with the column before it, whose line edits can also grow, so the
    // fields do not take all of a widened page.
    horizontalLayout_4->addSpacerItem(Spacer(Qt::Horizontal));
    return horizontalLayout_4;
}

// Two rows: the caption, held at the left by a spacer, and below it the path field with its
// button. The field takes the extra width because the button's size is fixed.
QLayout* ZVVidiconDelay::BuildFolder()
{
    auto* verticalLayout_7 = new QVBoxLayout;
    verticalLayout_7->setObjectName(QStringLiteral("verticalLayout_7"));
    verticalLayout_7->setSpacing(6);
    auto* horizontalLayout_5 = new QHBoxLayout;
    horizontalLayout_5->setObjectName(QStringLiteral("horizontalLayout_5"));
    label_5 = Caption("label_5", tr("硬盘保存路径："));
    horizontalLayout_5->addWidget(label_5);
    horizontalLayout_5->addSpacerItem(Spacer(Qt::Horizontal));
    auto* horizontalLayout_6 = new QHBoxLayout;
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    m_pstDiskPathEdit = Field("m_pstDiskPathEdit", QString());
    diskDirPushButton = new QPushButton(this);
    diskDirPushButton->setObjectName(QStringLiteral("diskDirPushButton"));
    diskDirPushButton->setIcon(QIcon(QStringLiteral(":/ZVCorvanta/Resources/studio171.png")));
    diskDirPushButton->setIconSize(QSize(32, 32));
    diskDirPushButton->setFixedSize(62, 30);
    diskDirPushButton->setStyleSheet(QStringLiteral(
        "QPushButton{background-color:#676767;border:1px solid #434343;border-radius:3px;}"
        "QPushButton:hover{background-color:#737373;}QPushButton:pressed{background-color:#636363;}"));
    horizontalLayout_6->addWidget(m_pstDiskPathEdit);
    horizontalLayout_6->addWidget(diskDirPushButton);
    verticalLayout_7->addLayout(horizontalLayout_5);
    verticalLayout_7->addLayout(horizontalLayout_6);
    return verticalLayout_7;
}

// The spacer comes first and pushes both buttons to the right edge, 20 pixels in from the page
// border.
QLayout* ZVVidiconDelay::BuildButtons()
{
    auto* horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(10);
    const QMargins m = horizontalLayout_3->contentsMargins();
    horizontalLayout_3->setContentsMargins(m.left(), 15, 20, m.bottom());
    horizontalLayout_3->addSpacerItem(Spacer(Qt::Horizontal));
    m_pstStartButton = MakeButton(this, QStringLiteral("m_pstStartButton"), tr("确定"), ConfirmButtonStyle());
    // Replaces the default orange pressed look: the button only darkens, and since the rule names
    // no text colour, the grey text stays.
    m_pstCloseButton = MakeButton(this, QStringLiteral("m_pstCloseButton"), tr("取消"),
                                  CancelButtonStyle("background-color:#3a3a3a;"));
    horizontalLayout_3->addWidget(m_pstStartButton);
    horizontalLayout_3->addWidget(m_pstCloseButton);
    return horizontalLayout_3;
}

// Both boxes must have the page as their parent, because Qt applies auto-exclusion among buttons
// of the same parent; putting one in a container of its own would let both be checked.
QCheckBox* ZVVidiconDelay::DelayKind(const char* name, const QString& text, bool checked)
{
    auto* box = new QCheckBox(text, this);
    box->setObjectName(QLatin1String(name));
    box->setFixedHeight(32);
    // Set before the box becomes exclusive, so it does not uncheck a sibling. Callers may
    // therefore pass true for only one kind; a second true would leave both checked at the start.
    box->setChecked(checked);
    // Auto-exclusive siblings: the two kinds behave as one pair of radio buttons.
    box->setAutoExclusive(true);
    box->setStyleSheet(QStringLiteral("QCheckBox{color:#cbcbcb;font:12pt \"Consolas\";}"
                                      "QCheckBox::indicator{width:15px;height:15px;}"
                                      "QCheckBox::indicator:unchecked{image:url(:/ZVCorvanta/Resources/studio180.png);}"
                                      "QCheckBox::indicator:checked{image:url(:/ZVCorvanta/Resources/studio182.png);}"));
    return box;
}

QLineEdit* ZVVidiconDelay::Field(const char* name, const QString& text)
{
    auto* field = new QLineEdit(text, this);
    field->setObjectName(QLatin1String(name));
    field->setMinimumWidth(72);
    field->setFixedHeight(30);
    // A right click emits customContextMenuRequested instead of opening the standard edit menu.
    field->setContextMenuPolicy(Qt::CustomContextMenu);
    // The same look as FieldStyle() with 5 pixels of padding at the left and right added, so a
    // change to the shared look has to be repeated here.
    field->setStyleSheet(QStringLiteral("QLineEdit{color:#ffffff;font:12pt \"宋体\";background-color:#3a3a3a;"
                                        "border:1px inset #434343;border-radius:3px;padding:0 5px;}"));
    return field;
}

// The fixed height equals that of the check boxes, which keeps the captions level with them across
// the separate columns.
QLabel* ZVVidiconDelay::Caption(const char* name, const QString& text)
{
    auto* caption = new QLabel(text, this);
    caption->setObjectName(QLatin1String(name));
    caption->setFixedHeight(32);
    caption->setStyleSheet(CaptionStyle());
    return caption;
}
