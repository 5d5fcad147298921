#pragma once
// ZVCGFileChildWidget: the editor of one text layer in the CG text edit dialog: a
// text box, the layer's word history (add the box's text, remove the chosen word,
// clear the history; a double click puts a word into the box) and an apply
// button. Apply sends the box's text, trailing line breaks, tabs and spaces
// dropped, only when it differs from the text last shown or applied. The widget
// keeps no history of its own: every change goes out as a signal and the
// dialog keeps the words with the page.
//
// GUI thread only.
#include <QString>
#include <QStringList>
#include <QWidget>

class QListWidget;
class QListWidgetItem;
class QPushButton;
class QTextEdit;

class ZVCGFileChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVCGFileChildWidget(QWidget* parent = nullptr);

    void SetLayerIndex(int index) { m_iLayerIndex = index; }
    int LayerIndex() const { return m_iLayerIndex; }
    void SetText(const QString& text);
    QString Text() const { return m_strText; }
    void SetHistory(const QStringList& words);

    // The text with its trailing "\n", "\t" and " " dropped (other white space stays).
    static QString TrimEnd(QString text);

    // The form.
    QTextEdit* textEdit = nullptr;
    QPushButton* addPushButton = nullptr;
    QPushButton* deletePushButton = nullptr;
    QPushButton* cleanPushButton = nullptr;
    QPushButton* m_apply = nullptr;
    QListWidget* listWidget = nullptr;

signals:
    void signalChangeTxt(int Index, QString txt);
    void signalWordHistoryOperation(bool b, int index, QString txt);
    void signalWordHistoryClear(int Index);

public slots:
    void slotAddTxt();
    void slotDelTxt();
    void slotCleanTxt();
    void slotApply();
    void slotUseHistory(QListWidgetItem* item);

private:
    void AppendWord(const QString& word);

    int m_iLayerIndex = -1;
    QString m_strText;
};
