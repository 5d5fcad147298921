#pragma once
// ZVSubtitleTabChildWidget: the subtitle page of the main window's overlay area. The operator
// types one-line subtitles or imports them from a text file (one a line), edits and deletes them,
// and sends the current one to the programme (PGM) or preview (PVW) bus as a text overlay, or
// takes the bus's subtitle off. Every send or removal emits one InputEvents::CLoaclCGInfo record
// (type 1) on the event bus (InputLocalCGInfo); the buses' CG overlay filters draw or remove it.
// The record keeps the last style, position and text between sends. The list lives only while
// the program runs; the main window empties it (ClearList) when it resets the production.
//
// Subtitle files: a byte-order mark (UTF-8, UTF-16, UTF-32) names the encoding; without one the
// text is UTF-8 when it is valid UTF-8 and GB18030 otherwise.
//
// GUI thread only; the record goes out by value.
#include "core/events/InputEvents.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;

class ZVSubtitleTabChildWidget : public QWidget
{
    Q_OBJECT

public:
    explicit ZVSubtitleTabChildWidget(QWidget* parent = nullptr);
    ~ZVSubtitleTabChildWidget() override;

    // Empties the list without asking and without sending anything.
    void ClearList();
    // Appends the lines of a subtitle file; false (and nothing changed) when it cannot be read.
    bool ImportFile(const QString& path);
    // The lines of a subtitle file's bytes (terminators dropped, empty lines kept).
    static QStringList DecodeLines(const QByteArray& bytes);

    // The style confirmed in the subtitle settings: colour "#rrggbb", font, size in points, loop
    // index (0 endless), position (-1 moving, 0..5 fixed) and move value (seconds per pass, its
    // sign the direction). It shows with the next send.
    struct Style {
        QString color;
        QString fontName;
        bool bold = true;
        bool italic = false;
        int fontSize = 12;
        int loopIndex = 0;
        int alignment = 0;
        double moveSpeed = 0;
    };
    void ApplyStyle(const Style& style);

    // The record sent last (or the one the next removal sends).
    InputEvents::CLoaclCGInfo Record() const { return m_localCGInfo; }

    // The form.
    QListWidget* subtitleListWidget = nullptr;
    QWidget* widget_2 = nullptr;
    QLineEdit* subtitleInputLineEdit = nullptr;
    QPushButton* addSubtitlePushButton = nullptr;
    QWidget* widget = nullptr;
    QPushButton* openSubtitleFilePushButton = nullptr;
    QPushButton* editSubtitlePushButton = nullptr;
    QPushButton* deleteSubtitlePushButton = nullptr;
    QPushButton* cleanSubtitlePushButton = nullptr;
    QPushButton* setSubtitlePushButton = nullptr;
    QPushButton* m_pbPGMSend = nullptr;
    QPushButton* m_pbPGMDel = nullptr;
    QPushButton* m_pbPVMSend = nullptr;
    QPushButton* m_pbPVMDel = nullptr;

public slots:
    void itemDoubleClickedSlot(QListWidgetItem* item);
    void setSubtitleSlot();
    void openSubtitleFileSlot();
    void editSubtitle();
    void deleteSubtitleSlot();
    void cleanSubtitleSlot();
    void addSubtitleSlot();
    void slotsClickAddPGM();
    void slotsClickDeletePGM();
    void slotsClickAddPVM();
    void slotsClickDeletePVM();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildForm();
    void BuildInputRow();
    void BuildToolRow();
    void Send(bool toPGM);
    void Remove(bool toPGM);
    // Measures the text and places it in the project's picture.
    void LayOut();
    void Tell(const QString& title, const QString& text);

    InputEvents::CLoaclCGInfo m_localCGInfo;
    int m_nCurAlignment = 0;
    double m_dCurMoveSpeed = 0;
    int m_nCurLoopIndex = 0;
};
