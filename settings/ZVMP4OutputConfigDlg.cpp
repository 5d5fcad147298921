/*
 * Shows the state of two recordings as a table of two rows and four columns and keeps it current
 * from the event bus. The constructor builds the form, fills both rows with their starting text,
 * then connects two bus signals to the slots. Each slot turns its payload into text and passes it
 * to SetCell, using the payload's index directly as the row number. Row and column numbers are
 * therefore the contract between the constructor, the header titles and the slots.
 */
#include "settings/ZVMP4OutputConfigDlg.h"

#include "core/EventManager.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

// The font name is not ASCII, so BuildForm decodes this with QString::fromUtf8; read as Latin-1,
// the name would be garbled and match no font.
const char* const kTableStyle =
    "QTableWidget{font:12pt \"宋体\";color:#cbcbcb;background-color:#404040;border:1px solid #707070;"
    "gridline-color:#626262;outline:none;}"
    "QTableWidget::item{padding-left:10px;padding-right:10px;}"
    "QTableWidget::item:selected{color:#ffffff;background-color:rgb(0,170,255);}"
    "QScrollBar:vertical{width:10px;background:#4b4b4b;margin:0px;}"
    "QScrollBar:horizontal{height:10px;background:#4b4b4b;margin:0px;}"
    "QScrollBar::handle{background:#6f6f6f;border-radius:4px;}"
    "QScrollBar::add-line,QScrollBar::sub-line{width:0px;height:0px;}";

const char* const kHeaderStyle =
    "QHeaderView{background-color:#4d4d4d;}"
    "QHeaderView::section{background-color:#4d4d4d;padding-left:10px;font:12pt \"宋体\";color:#cbcbcb;"
    "border:1px solid #626262;border-left:none;height:32px;}";

} // namespace

// The order matters: BuildForm creates the table, and setRowCount must run before the first
// SetCell, which drops writes to rows the table does not have yet.
ZVMP4OutputConfigDlg::ZVMP4OutputConfigDlg(QWidget* parent) : ZVBaseDlg(parent)
{
    BuildForm();
    MP4OutputConfigTableWidget->setRowCount(2);
    SetCell(0, 0, QStringLiteral("PGM主码流"));
    SetCell(0, 1, QStringLiteral("关闭"));
    SetCell(1, 0, QStringLiteral("PGM子码流"));
    SetCell(1, 1, QStringLiteral("关闭"));

    // Connected last, so a signal can't reach a slot before the table and its rows exist.
    EventManager* bus = EventManager::instance();
    m_statusLink = connect(bus, &EventManager::inputMP4EncodeStauts, this, &ZVMP4OutputConfigDlg::slotsEncodeStauts);
    m_infoLink = connect(bus, &EventManager::inputMP4EncodeInfo, this, &ZVMP4OutputConfigDlg::slotsMP4EncodeInfo);
}

// Cuts both links while the table pointer and the rest of this class are still valid. QObject's
// destructor would drop them too, but only after this part of the object is gone.
ZVMP4OutputConfigDlg::~ZVMP4OutputConfigDlg()
{
    disconnect(m_statusLink);
    disconnect(m_infoLink);
}

void ZVMP4OutputConfigDlg::BuildForm()
{
    // A name that is already set is kept. The style sheet below is built from the name in force
    // here, so renaming the dialog later would make its selector stop matching.
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ZVMP4OutputConfigDlg"));
    setWindowTitle(QStringLiteral("ZVMP4OutputConfigDlg"));
    resize(826, 294);
    // The #name selector limits the background and border to the dialog itself; a bare rule would
    // cascade into the child widgets.
    setStyleSheet(QStringLiteral("QDialog#%1{background-color:#636363;border:2px solid #4d4d4d;}").arg(objectName()));

    auto* verticalLayout_4 = new QVBoxLayout(this);
    verticalLayout_4->setObjectName(QStringLiteral("verticalLayout_4"));
    verticalLayout_4->setSpacing(6);
    verticalLayout_4->setContentsMargins(0, 0, 0, 0);
    auto* verticalLayout_3 = new QVBoxLayout;
    verticalLayout_3->setObjectName(QStringLiteral("verticalLayout_3"));
    verticalLayout_3->setSpacing(6);
    verticalLayout_4->addLayout(verticalLayout_3);

    MP4OutputConfigDlgChildWidget = new QWidget(this);
    MP4OutputConfigDlgChildWidget->setObjectName(QStringLiteral("MP4OutputConfigDlgChildWidget"));
    // Makes Qt paint the style sheet's background and border on this bare QWidget.
    MP4OutputConfigDlgChildWidget->setAttribute(Qt::WA_StyledBackground, true);
    MP4OutputConfigDlgChildWidget->setFixedHeight(30);
    MP4OutputConfigDlgChildWidget->setStyleSheet(QStringLiteral(
        "QWidget#MP4OutputConfigDlgChildWidget{background-color:#535353;border:2px solid #4d4d4d;"
        "border-bottom:none;}"));
    auto* verticalLayout = new QVBoxLayout(MP4OutputConfigDlgChildWidget);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setContentsMargins(14, 0, 14, 0);
    auto* horizontalLayout = new QHBoxLayout;
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    verticalLayout->addLayout(horizontalLayout);
    label = new QLabel(QStringLiteral("MP4输出设置"), MP4OutputConfigDlgChildWidget);
    label->setObjectName(QStringLiteral("label"));
    label->setFixedHeight(32);
    label->setStyleSheet(QStringLiteral("color:#ffffff;font:12pt \"宋体\";"));
    horizontalLayout->addWidget(label);
    horizontalLayout->addSpacerItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    MP4OutputConfigDlgClosePushButton = new QPushButton(MP4OutputConfigDlgChildWidget);
    MP4OutputConfigDlgClosePushButton->setObjectName(QStringLiteral("MP4OutputConfigDlgClosePushButton"));
    MP4OutputConfigDlgClosePushButton->setFixedSize(26, 26);
    // Push buttons in a QDialog are auto-default; without this, Enter could press the button and
    // close the window.
    MP4OutputConfigDlgClosePushButton->setAutoDefault(false);
    MP4OutputConfigDlgClosePushButton->setStyleSheet(QStringLiteral(
        "QPushButton{border:none;background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio210.png);}"
        "QPushButton:hover{background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio170.png);}"
        "QPushButton:pressed,QPushButton:checked{"
        "background-image:url(:/ZVCorvanta/Resources/navigationbaricon/studio183.png);}"));
    horizontalLayout->addWidget(MP4OutputConfigDlgClosePushButton);
    connect(MP4OutputConfigDlgClosePushButton, &QPushButton::clicked, this, &QDialog::close);
    verticalLayout_3->addWidget(MP4OutputConfigDlgChildWidget);

    auto* verticalLayout_2 = new QVBoxLayout;
    verticalLayout_2->setObjectName(QStringLiteral("verticalLayout_2"));
    verticalLayout_2->setSpacing(6);
    verticalLayout_2->setContentsMargins(20, 4, 20, 10);
    verticalLayout_3->addLayout(verticalLayout_2);

    QTableWidget* table = MP4OutputConfigTableWidget = new QTableWidget(this);
    table->setObjectName(QStringLiteral("MP4OutputConfigTableWidget"));
    table->setMinimumHeight(240);
    table->setColumnCount(4);
    // The column order is fixed by the numbers used elsewhere: 0 name, 1 state, 2 picture size, 3
    // output path. Moving a title means changing the constructor and both slots as well.
    const char* const titles[] = {"录像通道", "状态", "分辨率", "输出路径"};
    for (int c = 0; c < 4; ++c)
        table->setHorizontalHeaderItem(c, new QTableWidgetItem(QString::fromUtf8(titles[c])));
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->setFocusPolicy(Qt::NoFocus);
    table->verticalHeader()->setVisible(false);
    table->horizontalHeader()->setStretchLastSection(true);
    table->horizontalHeader()->setSectionsClickable(false);
    table->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Sorting would move rows, and SetCell finds a recording by its row number, so updates would
    // land in the wrong line.
    table->setSortingEnabled(false);
    // Wide enough for "PGM主码流" and "1920 X 1080"; the folder takes the rest.
    table->setColumnWidth(0, 140);
    table->setColumnWidth(1, 90);
    table->setColumnWidth(2, 150);
    table->setStyleSheet(QString::fromUtf8(kTableStyle));
    table->horizontalHeader()->setStyleSheet(QString::fromUtf8(kHeaderStyle));
    verticalLayout_2->addWidget(table);
}

void ZVMP4OutputConfigDlg::SetCell(int row, int column, const QString& text)
{
    // Only the rows of the two recordings exist; an item for any other row would be lost.
    if (row < 0 || row >= MP4OutputConfigTableWidget->rowCount())
        return;
    // The table takes ownership of the new item and deletes the one it replaces, so a pointer to a
    // cell's item must not be kept across updates.
    MP4OutputConfigTableWidget->setItem(row, column, new QTableWidgetItem(text));
}

// Touches column 1 alone; the size and path of the last recording stay on view after it stops. For
// example, index 1 with mp4On true puts "开启" in the second row.
void ZVMP4OutputConfigDlg::slotsEncodeStauts(const OutputEvents::EncodeStauts& status)
{
    SetCell(status.index, 1, status.mp4On ? QStringLiteral("开启") : QStringLiteral("关闭"));
}

void ZVMP4OutputConfigDlg::slotsMP4EncodeInfo(const OutputEvents::MP4EncodeInfo& info)
{
    // Written before the size check, so a payload without a picture size still updates the path.
    // An empty path clears the cell.
    SetCell(info.index, 3, info.path);
    // A zero width or height leaves the size shown earlier in place instead of printing "0 X 0".
    // With index 0, width 1920 and height 1080, the first row reads "1920 X 1080".
    if (info.width == 0 || info.height == 0)
        return;
    SetCell(info.index, 2, QString::asprintf("%d X %d", info.width, info.height));
}
