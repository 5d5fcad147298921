/*
 * Builds the whole form in the constructor and leaves one action to a slot. BuildSizeRow and
 * BuildRateRow create their widgets as children of the dialog, store them in the members and hand
 * back a bare layout, which the constructor then places between the title bar and the bottom
 * spacer. The member pointers are null until their row is built, so anything that touches the
 * combo box or the menu button has to follow both rows. At run time only resolutionRatioSelectSlot
 * changes the form: it takes a menu entry apart and writes its two numbers into the size fields.
 */
#include "settings/ZVVedioOutputSetDlg.h"

#include "settings/ZvFormParts.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

using namespace ZvFormParts;

ZVVedioOutputSetDlg::ZVVedioOutputSetDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    // A name that is already set is kept. Either way the name must exist before the style sheet is
    // made, because the selector is built from it and would match nothing without it.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVVedioOutputSetDlg"));
    setWindowTitle(tr("ZVVedioOutputSetDlg"));
    resize(373, 137);
    setStyleSheet(QStringLiteral("QDialog#%1{background-color:#636363;border:2px solid #4d4d4d;}").arg(objectName()));

    auto* verticalLayout_3 = new QVBoxLayout(this);
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(6);
    // Left, top and right go to zero so that the title bar reaches the dialog's edges; the bottom
    // keeps the margin it had.
    verticalLayout_3->setContentsMargins(0, 0, 0, verticalLayout_3->contentsMargins().bottom());
    const TitleBar title = MakeTitleBar(this, QStringLiteral("vedioOutputSetDlgChildWidget"), QStringLiteral("verticalLayout"),
                                        QStringLiteral("label"), tr("视频输出设置"),
                                        QStringLiteral("vedioOutputSetDlgClosePushButton"), 32,
                                        QStringLiteral("background-color:#535353;border:1px solid #4d4d4d;"
                                                       "border-bottom:none;"));
    vedioOutputSetDlgChildWidget = title.bar;
    // Minimum 0 and QWIDGETSIZE_MAX, Qt's "no limit", lift any height limits the bar came with and
    // leave its height to the layout.
    vedioOutputSetDlgChildWidget->setMinimumHeight(0);
    vedioOutputSetDlgChildWidget->setMaximumHeight(QWIDGETSIZE_MAX);
    label = title.caption;
    vedioOutputSetDlgClosePushButton = title.close;
    verticalLayout_3->addWidget(title.bar);
    verticalLayout_3->addSpacerItem(Spacer(Qt::Vertical));

    auto* verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    // setContentsMargins takes all four sides at once, so top and bottom are read and written back
    // while the sides become 14.
    const QMargins m = verticalLayout_2->contentsMargins();
    verticalLayout_2->setContentsMargins(14, m.top(), 14, m.bottom());
    verticalLayout_2->addLayout(BuildSizeRow());
    verticalLayout_2->addLayout(BuildRateRow());
    verticalLayout_3->addLayout(verticalLayout_2);
    verticalLayout_3->addSpacerItem(Spacer(Qt::Vertical));

    // Item i stands for the rate 10 + 5 * i, so index 0 is 10 and index 10 is 60.
    frameRateComboBox->setCurrentIndex(0);
    connect(resolutionRatioSelectPushButton, &QPushButton::clicked, this,
            &ZVVedioOutputSetDlg::resolutionRatioSelectSlot);
}

ZVVedioOutputSetDlg::~ZVVedioOutputSetDlg() = default;

// The list is built on the first call and lives until the program ends, so the reference may be
// kept. Entries are ordered by width, then height. resolutionRatioSelectSlot parses these texts: a
// new entry needs a lower-case "x" between the numbers and the aspect in parentheses after them.
const QStringList& ZVVedioOutputSetDlg::ResolutionEntries()
{
    static const QStringList entries = {
        "160 x 120 (4:3)",    "160 x 144 (10:9)",    "320 x 180 (16:9)",   "320 x 240 (4:3)",
        "320 x 288 (10:9)",   "352 x 240 (22:15)",   "352 x 288 (11:9)",   "640 x 360 (16:9)",
        "640 x 384 (5:3)",    "640 x 400 (8:5)",     "640 x 480 (4:3)",    "720 x 240 (3:1)",
        "720 x 288 (5:2)",    "720 x 480 (3:2)",     "720 x 576 (5:4)",    "768 x 480 (8:5)",
        "768 x 576 (4:3)",    "800 x 600 (4:3)",     "864 x 486 (16:9)",   "960 x 540 (16:9)",
        "1024 x 576 (16:9)",  "1024 x 600 (128:75)", "1024 x 768 (4:3)",   "1064 x 600 (133:75)",
        "1152 x 864 (4:3)",   "1280 x 720 (16:9)",   "1280 x 768 (5:3)",   "1280 x 800 (8:5)",
        "1280 x 960 (4:3)",   "1280 x 1024 (5:4)",   "1360 x 768 (85:48)", "1400 x 1050 (4:3)",
        "1440 x 900 (8:5)",   "1440 x 1080 (4:3)",   "1680 x 1050 (8:5)",  "1920 x 1080 (16:9)"};
    return entries;
}

// The returned layout has no parent yet and must be added to another layout by the caller. The
// widgets already belong to the dialog, so their lifetime does not hang on that.
QHBoxLayout* ZVVedioOutputSetDlg::BuildSizeRow()
{
    auto* horizontalLayout_3 = new QHBoxLayout;
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(6);
    label_2 = new QLabel(tr("分辨率："), this);
    label_2->setObjectName(QStringLiteral("label_2"));
    label_2->setFixedHeight(32);
    label_2->setAlignment(Qt::AlignCenter);
    label_2->setStyleSheet(CaptionStyle());
    resolutionRatioWidthLineEdit = SizeField("resolutionRatioWidthLineEdit", tr("1280"));
    label_4 = new QLabel(tr("X"), this);
    label_4->setObjectName(QStringLiteral("label_4"));
    label_4->setFixedHeight(32);
    label_4->setAlignment(Qt::AlignCenter);
    label_4->setStyleSheet(QStringLiteral("color:#cbcbcb;font:10pt \"Consolas\";"));
    resolutionRatioHeightLineEdit = SizeField("resolutionRatioHeightLineEdit", tr("720"));
    resolutionRatioSelectPushButton = new QPushButton(this);
    resolutionRatioSelectPushButton->setObjectName(QStringLiteral("resolutionRatioSelectPushButton"));
    resolutionRatioSelectPushButton->setFixedSize(30, 30);
    // A push button in a dialog is an auto-default button unless told otherwise; Enter in a size
    // field could then press it and open the menu.
    resolutionRatioSelectPushButton->setAutoDefault(false);
    resolutionRatioSelectPushButton->setStyleSheet(QStringLiteral(
        "QPushButton{image:url(:/ZVCorvanta/Resources/channel/studio4603.png);background-color:#676767;"
        "border:1px solid #434343;border-radius:3px;}"
        "QPushButton:hover{background-color:#737373;}QPushButton:pressed{background-color:#3a3a3a;}"));
    // The element type is spelled out because labels, fields and button have different pointer
    // types, from which none could be deduced. List order is the order from left to right.
    for (QWidget* w : std::initializer_list<QWidget*>{label_2, resolutionRatioWidthLineEdit, label_4,
                                                      resolutionRatioHeightLineEdit, resolutionRatioSelectPushButton})
        horizontalLayout_3->addWidget(w);
    return horizontalLayout_3;
}

QHBoxLayout* ZVVedioOutputSetDlg::BuildRateRow()
{
    auto* horizontalLayout_2 = new QHBoxLayout;
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    horizontalLayout_2->setSpacing(6);
    label_3 = new QLabel(tr("帧率："), this);
    label_3->setObjectName(QStringLiteral("label_3"));
    label_3->setFixedHeight(32);
    label_3->setMinimumWidth(64);
    label_3->setStyleSheet(CaptionStyle());
    frameRateComboBox = new QComboBox(this);
    frameRateComboBox->setObjectName(QStringLiteral("frameRateComboBox"));
    // Gives 11 items. The temporary byte array lives until the end of the statement, so the
    // pointer passed to tr stays valid for the call.
    for (int rate = 10; rate <= 60; rate += 5)
        frameRateComboBox->addItem(tr(QByteArray::number(rate).constData()));
    frameRateComboBox->setFixedSize(102, 30);
    frameRateComboBox->setFrame(true);
    frameRateComboBox->setSizeAdjustPolicy(QComboBox::AdjustToContentsOnFirstShow);
    frameRateComboBox->setStyleSheet(ComboStyle());
    horizontalLayout_2->addWidget(label_3);
    horizontalLayout_2->addWidget(frameRateComboBox);
    horizontalLayout_2->addSpacerItem(Spacer(Qt::Horizontal));
    return horizontalLayout_2;
}

// Keeps width and height fields alike in size, alignment and style; only object name and starting
// text differ. The dialog owns the field.
QLineEdit* ZVVedioOutputSetDlg::SizeField(const char* name, const QString& text)
{
    auto* field = new QLineEdit(text, this);
    field->setObjectName(QLatin1String(name));
    field->setFixedSize(102, 30);
    field->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    field->setStyleSheet(FieldStyle());
    return field;
}

void ZVVedioOutputSetDlg::resolutionRatioSelectSlot()
{
    // The dialog is a window of its own, so the button's corner on the screen.
    const QPoint where = mapToGlobal(resolutionRatioSelectPushButton->mapTo(this, QPoint(0, 0)));
    // The menu has no parent that would delete it, so the unique_ptr does, on the early return
    // too. The chosen action belongs to the menu and must be read before this function ends.
    auto menu = std::make_unique<QMenu>();
    for (const QString& entry : ResolutionEntries())
        menu->addAction(entry);
    // Blocks in the menu's own event loop until an entry is picked; null means that it was
    // dismissed.
    const QAction* chosen = menu->exec(where);
    if (!chosen)
        return;
    // "1280 x 720 (16:9)": the size before the aspect, split at the lower-case "x".
    const QString size = chosen->text().section(QLatin1Char('('), 0, 0);
    // For "1280 x 720 (16:9)" size is "1280 x 720 ", its parts are "1280 " and " 720 ", and
    // trimming leaves "1280" and "720". Without the cut at the parenthesis the height would be
    // "720 (16:9)".
    resolutionRatioWidthLineEdit->setText(size.section(QLatin1Char('x'), 0, 0).trimmed());
    resolutionRatioHeightLineEdit->setText(size.section(QLatin1Char('x'), 1, 1).trimmed());
}
