#pragma once
// ZVXData: the data-source ticker layer (kind 8): a text layer that shows the
// rows of one column of a data source put into a format text in place of its
// placeholder (greedy "##.*##": everything from the first ## to the last).
// Display mode 0 shows one row per tick; any other mode scrolls the rows from
// right to left, one wide character (or two narrow ones) per tick. Rows run
// ascending or descending, optionally within a range and in a loop.
//
// The rows are refreshed from the CG store's data table (table and column
// names) when the ticker starts and before its JSON is written; they also
// travel in the JSON (XDataContent). The ticker runs while the layer's preview
// is on (PreviewCartoon), which the page switches on when it goes on air.
//
// Unlike the text layer, the picture keeps the layer's size.
//
// AdvancedSet: one flat object with the text keys and XDataContent, XDataType,
// XDataSpeed, XDataTableName, XDataClounName, XDataLoopSequence, XDataCheckLoop,
// XDataCheckLoopRange, XDataBeginPos, XDataEndPos, XDataFormat.
//
// Threads: the tick timer, the refresh and the ticks run on the layer's thread;
// a start or stop requested from another thread reaches it through
// signalStartTimer (automatic connection). Text, format and alignment change
// under the item's write lock, since the rendering thread draws them.
#include "cg/ZVCGWord.h"

#include <QStringList>

class QTimer;

class ZVXData : public ZVCGWord {
    Q_OBJECT
public:
    explicit ZVXData(int layerIndex, QObject* parent = nullptr);
    ~ZVXData() override;

    QJsonObject ToAdvancedJson() override;
    void FromAdvancedJson(const QJsonObject& json) override;
    void SetPlaying(bool playing) override;
    // Starts (on) or stops the ticker, then switches the animation previews.
    void PreviewCartoon(bool on, int cartoonIndex) override;

    void SetContentList(const QStringList& rows);
    QStringList GetContentList();
    void SetFormat(const QString& format);
    QString GetFormat();
    // Shows `text` as the ticker's text (an edit made in place on its window). A running ticker
    // replaces it at its next tick; the format and the rows stay as they are.
    void SetDisplayText(const QString& text);
    void SetDataSource(const QString& table, const QString& column);
    QString GetTableName();
    QString GetColumnName();
    void SetDisplayMode(int mode);
    int GetDisplayMode();
    void SetSpeed(int ms);
    int GetSpeed();
    void SetAscending(bool ascending);
    bool IsAscending();
    void SetLoop(bool loop);
    void SetUseRange(bool useRange);
    void SetRangeBegin(int position);
    void SetRangeEnd(int position);
    int GetRangeBegin();
    int GetRangeEnd();
    bool IsRunning() const { return m_running; }

    // `format` with every placeholder match replaced, literally, by `value`.
    static QString FillPlaceholder(const QString& format, const QString& value);

    using QObject::timerEvent;

signals:
    void signalOnTimer();
    void signalStartTimer(bool bStart, int msc);

public slots:
    void UpdateImage() override;
    // One timer period: a tick when rows exist, then signalOnTimer.
    void timerEvent();
    void slotStartTimer(bool bStart, int msc);

private:
    // Each runs with the write lock held.
    void RefreshLocked();
    void TickLocked();
    QString RowTextLocked();
    QString ScrollTextLocked();

    QTimer* m_timer = nullptr; // owned; released with deleteLater
    int m_displayMode = 0;
    int m_speed = 1000;
    bool m_running = false;
    QString m_tableName;
    QString m_columnName;
    QString m_format = QStringLiteral("##数据源##");
    QStringList m_rows;
    QString m_scrollBuffer;
    int m_cursor = 0;
    int m_scrollPos = 0;
    bool m_tailOut = false;
    bool m_ascending = true;
    bool m_loop = false;
    bool m_useRange = false;
    int m_rangeBegin = 0;
    int m_rangeEnd = 0;
};
