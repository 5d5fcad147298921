/*
 * Edits the words of one text layer and offers a list of stored words. The owner sets the layer
 * index, the text and the history; the buttons then work on the box and the list and report
 * through signals that carry the index. Index and text have to be set together, because slotApply
 * compares the box with m_strText and sends the result under m_iLayerIndex.
 */
#include "ui/cg/ZVCGFileChildWidget.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QTextEdit>
#include <QVBoxLayout>

namespace {

QPushButton* ImageButton(QWidget* parent, const char* name, const char* image)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(62, 30);
    button->setStyleSheet(QStringLiteral("QPushButton{image:url(:/ZVCorvanta/Resources/%1);"
                                         "background-color:rgb(103,103,103);border:1px solid #434343;}"
                                         "QPushButton:hover{background-color:rgb(115,115,115);}"
                                         "QPushButton:pressed{background-color:rgb(58,58,58);}")
                              .arg(QLatin1String(image)));
    return button;
}

} // namespace

ZVCGFileChildWidget::ZVCGFileChildWidget(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("ZVCGFileChildWidget"));
    resize(400, 300);
    // A QWidget subclass does not paint a style sheet background by itself; without this attribute
    // the colour below would not show.
    setAttribute(Qt::WA_StyledBackground, true);
    setStyleSheet(QStringLiteral("QWidget#ZVCGFileChildWidget{background-color:#535353;}"));
    auto* column = new QVBoxLayout(this);

    textEdit = new QTextEdit(this);
    textEdit->setObjectName(QStringLiteral("textEdit"));
    textEdit->setStyleSheet(QStringLiteral("QTextEdit{color:white;font-size:12pt;background-color:#3c3c3c;"
                                           "border:1px solid #434343;}"));
    column->addWidget(textEdit);

    auto* row = new QHBoxLayout;
    addPushButton = ImageButton(this, "addPushButton", "studio125.png");
    deletePushButton = ImageButton(this, "deletePushButton", "studio126.png");
    cleanPushButton = ImageButton(this, "cleanPushButton", "studio115.png");
    row->addWidget(addPushButton);
    row->addWidget(deletePushButton);
    row->addWidget(cleanPushButton);
    row->addStretch();
    m_apply = new QPushButton(QStringLiteral("应用"), this);
    m_apply->setObjectName(QStringLiteral("m_apply"));
    m_apply->setMinimumSize(62, 30);
    m_apply->setStyleSheet(QStringLiteral("QPushButton{color:white;font:bold 12pt;background-color:rgb(103,103,103);"
                                          "border:1px solid #434343;}"
                                          "QPushButton:hover{background-color:rgb(115,115,115);}"
                                          "QPushButton:pressed{background-color:rgb(58,58,58);}"));
    row->addWidget(m_apply);
    column->addLayout(row);

    listWidget = new QListWidget(this);
    listWidget->setObjectName(QStringLiteral("listWidget"));
    listWidget->setFocusPolicy(Qt::NoFocus);
    listWidget->setStyleSheet(QStringLiteral("QListWidget{background-color:#3c3c3c;color:#cbcbcb;border:none;}"
                                             "QListWidget::item{height:30px;}"
                                             "QListWidget::item:selected{color:white;"
                                             "background-color:rgb(0,170,255);}"));
    column->addWidget(listWidget);

    connect(addPushButton, &QPushButton::clicked, this, &ZVCGFileChildWidget::slotAddTxt);
    connect(deletePushButton, &QPushButton::clicked, this, &ZVCGFileChildWidget::slotDelTxt);
    connect(cleanPushButton, &QPushButton::clicked, this, &ZVCGFileChildWidget::slotCleanTxt);
    connect(m_apply, &QPushButton::clicked, this, &ZVCGFileChildWidget::slotApply);
    connect(listWidget, &QListWidget::itemDoubleClicked, this, &ZVCGFileChildWidget::slotUseHistory);
}

void ZVCGFileChildWidget::SetText(const QString& text)
{
    // Kept as the reference that slotApply compares the box with.
    m_strText = text;
    textEdit->setText(text);
}

void ZVCGFileChildWidget::SetHistory(const QStringList& words)
{
    // The rows are rebuilt from the given words without a signal, so loading a layer does not
    // write back to its history.
    listWidget->clear();
    for (const QString& word : words)
        AppendWord(word);
}

void ZVCGFileChildWidget::AppendWord(const QString& word)
{
    // The full word travels in the tool tip; the row shows as much as fits.
    auto* item = new QListWidgetItem(listWidget);
    item->setToolTip(word);
    const QFontMetrics metrics(item->font());
    // The cut is made for the list's width at this moment. The row text may end in an ellipsis, so
    // code that needs the word reads the tool tip instead.
    item->setText(metrics.elidedText(word, Qt::ElideRight, listWidget->width()));
}

void ZVCGFileChildWidget::slotAddTxt()
{
    // Taken as typed: unlike slotApply, this does not trim, and an empty or repeated word is added
    // as well.
    const QString word = textEdit->toPlainText();
    AppendWord(word);
    emit signalWordHistoryOperation(true, m_iLayerIndex, word);
}

void ZVCGFileChildWidget::slotDelTxt()
{
    QListWidgetItem* item = listWidget->currentItem();
    if (!item)
        return;
    // Read before the delete, since the word lives in the item. Deleting a QListWidgetItem also
    // takes its row out of the list.
    const QString word = item->toolTip();
    delete item;
    emit signalWordHistoryOperation(false, m_iLayerIndex, word);
}

void ZVCGFileChildWidget::slotCleanTxt()
{
    listWidget->clear();
    emit signalWordHistoryClear(m_iLayerIndex);
}

// Only fills the box; the layer changes when apply is clicked. Plain text is set so that markup in
// a word shows as typed.
void ZVCGFileChildWidget::slotUseHistory(QListWidgetItem* item)
{
    if (item)
        textEdit->setPlainText(item->toolTip());
}

QString ZVCGFileChildWidget::TrimEnd(QString text)
{
    // Drops one character a round, in whatever order the three kinds come: "AB", space, line
    // break, tab takes three rounds to become "AB". Text made of these characters alone ends up
    // empty, which stops the loop.
    while (text.endsWith(QLatin1Char('\n')) || text.endsWith(QLatin1Char('\t')) || text.endsWith(QLatin1Char(' ')))
        text.chop(1);
    return text;
}

void ZVCGFileChildWidget::slotApply()
{
    const QString text = TrimEnd(textEdit->toPlainText());
    // With "AB" as the last text, a box holding "AB" and a line break trims to the same text, so
    // nothing is sent.
    if (text == m_strText)
        return;
    emit signalChangeTxt(m_iLayerIndex, text);
    // Becomes the new reference, so a second click without an edit sends nothing. The box itself
    // keeps its untrimmed text.
    m_strText = text;
}
