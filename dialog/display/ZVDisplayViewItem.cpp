/*
 * Offers the sources for one cell and turns the chosen text into the cell's channel number. The
 * entries are fixed at construction, while the channel for PVW is worked out from the project's
 * count at each choice.
 */
#include "dialog/display/ZVDisplayViewItem.h"

#include "core/ZvDisplayView.h"
#include "core/ZvProjectModel.h"

#include <QListView>

ZVDisplayViewItem::ZVDisplayViewItem(int previewWidth, int previewHeight, ZvDisplayView* cell, QWidget* parent)
    : QComboBox(parent), m_iPreviewWidth(previewWidth), m_iPreviewHeight(previewHeight), m_pCell(cell)
{
    setFixedSize(58, 20);
    setView(new QListView(this));
    setStyleSheet(QStringLiteral(
        "QComboBox{color:#ffffff;background:transparent;border:none;font:9pt \"宋体\";}"
        "QComboBox::drop-down{border:none;width:14px;}"
        "QComboBox::down-arrow{image:url(:/ZVCorvanta/Resources/studio_03.png);}"
        "QComboBox QAbstractItemView{color:#ffffff;background-color:rgb(58,58,58);outline:0px;}"
        "QComboBox QAbstractItemView::item:selected{background-color:#ff6420;}"));
    addItem(QStringLiteral("无"));
    addItem(QStringLiteral("PGM"));
    addItem(QStringLiteral("PVW"));
    const int channels = ProjectChannelCount();
    for (int n = 1; n <= channels; ++n)
        addItem(QString::number(n));
    // Connected after the entries are added, because the first addItem makes "无" current and would
    // otherwise write to the cell.
    connect(this, &QComboBox::currentTextChanged, this, &ZVDisplayViewItem::SlotCurrentTextChange);
}

int ZVDisplayViewItem::ProjectChannelCount()
{
    ZvProjectModel* project = ZvProjectModel::Instance();
    if (!project)
        return 0;
    // The lock is held until the size has been read.
    QMutexLocker lock(&project->ProjectMutex());
    return project->GetChannels().size();
}

void ZVDisplayViewItem::SlotCurrentTextChange(const QString& text)
{
    // The text is kept even without a cell. With 8 channels, PVW gives 9 and "3" gives 3.
    m_strText = text;
    if (!m_pCell)
        return;
    m_pCell->Text = text;
    if (text == QLatin1String("PGM"))
        m_pCell->Channel = 0;
    else if (text == QLatin1String("PVW"))
        m_pCell->Channel = ProjectChannelCount() + 1;
    else if (text == QStringLiteral("无"))
        m_pCell->Channel = -1;
    else
        m_pCell->Channel = text.toInt();
}
