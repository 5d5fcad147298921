/*
 * Turns a list of rows into the changing text of a word layer, one timer tick at a time.
 * PreviewCartoon emits signalStartTimer; slotStartTimer then refreshes the rows, arms the timer
 * and makes the first tick itself. Later timeouts go through timerEvent to TickLocked, which sets
 * m_text to a whole row or to a window sliding over m_scrollBuffer, and UpdateImage draws that
 * text into m_image. Rows, cursor, buffer and text share m_lock; the Locked methods do not take it
 * themselves, and signals are emitted only after it is released.
 */
#include "cg/ZVXData.h"

#include "cg/ZVCGGlobalSetting.h"

#include <QFontMetrics>
#include <QJsonArray>
#include <QPainter>
#include <QRegExp>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace {

// Greedy, so "A##x##B##y##C" holds one match, from the first ## to the last, and filling it leaves
// only A, the value and C.
const QString kPlaceholderPattern = QStringLiteral("##.*##");
const QString kSixSpaces = QStringLiteral("      ");
constexpr int kRight = Qt::AlignRight;
constexpr int kLeft = Qt::AlignLeft;
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

// Position may lie past the end: the scroller looks at the character after the window, which need
// not exist.
QChar CharAt(const QString& text, int position)
{
    return position >= 0 && position < text.size() ? text.at(position) : QChar(0);
}

} // namespace

ZVXData::ZVXData(int layerIndex, QObject* parent)
    : ZVCGWord(layerIndex, parent)
{
    m_type = 8;
    {
        // Until the first tick the layer shows the bare format.
        QWriteLocker lock(&m_lock);
        m_text = m_format;
    }
    // Has no parent, so the destructor has to release it.
    m_timer = new QTimer();
    // With the layer as context object the lambda runs on the layer's thread, and the destructor
    // can cut it with disconnect(this).
    connect(m_timer, &QTimer::timeout, this, [this] { timerEvent(); });
    connect(this, &ZVXData::signalStartTimer, this, &ZVXData::slotStartTimer);
}

ZVXData::~ZVXData()
{
    // Cut first, so that no timeout reaches a layer that is being destroyed.
    m_timer->disconnect(this);
    // A QTimer may be stopped only from its own thread; from elsewhere the deferred deletion below
    // ends it.
    if (m_timer->thread() == QThread::currentThread())
        m_timer->stop();
    m_timer->deleteLater();
}

QString ZVXData::FillPlaceholder(const QString& format, const QString& value)
{
    // Literal replacement: a row may contain backslashes or "\1".
    QRegExp pattern(kPlaceholderPattern);
    QString result;
    int from = 0;
    // With "Now: ##a##!" and "x" the match is at 5 and 5 long: the result becomes "Now: x", from
    // becomes 10, and the tail "!" is added after the loop. A format without a placeholder comes
    // back unchanged. An empty match would not advance from, hence the length check.
    for (;;) {
        const int at = pattern.indexIn(format, from);
        if (at < 0 || pattern.matchedLength() <= 0)
            break;
        result += format.midRef(from, at - from);
        result += value;
        from = at + pattern.matchedLength();
    }
    result += format.midRef(from);
    return result;
}

QJsonObject ZVXData::ToAdvancedJson()
{
    // Comes before the inserts because it can change the rows, the range and the direction that
    // are written below.
    RefreshLocked();
    QJsonObject json = ZVCGWord::ToAdvancedJson();
    json.insert(QStringLiteral("XDataContent"), QJsonArray::fromStringList(m_rows));
    json.insert(QStringLiteral("XDataType"), m_displayMode);
    json.insert(QStringLiteral("XDataSpeed"), m_speed);
    json.insert(QStringLiteral("XDataTableName"), m_tableName);
    // FromAdvancedJson reads the same spelling; changing it in one place would lose the column
    // name.
    json.insert(QStringLiteral("XDataClounName"), m_columnName);
    json.insert(QStringLiteral("XDataLoopSequence"), m_ascending);
    json.insert(QStringLiteral("XDataCheckLoop"), m_loop);
    json.insert(QStringLiteral("XDataCheckLoopRange"), m_useRange);
    json.insert(QStringLiteral("XDataBeginPos"), m_rangeBegin);
    json.insert(QStringLiteral("XDataEndPos"), m_rangeEnd);
    json.insert(QStringLiteral("XDataFormat"), m_format);
    return json;
}

void ZVXData::FromAdvancedJson(const QJsonObject& json)
{
    for (const QJsonValue& row : json.value(QStringLiteral("XDataContent")).toArray())
        m_rows.append(row.toString());
    // A missing key reads as 0, empty or false, so the class's initial values do not survive
    // loading.
    m_displayMode = json.value(QStringLiteral("XDataType")).toInt();
    m_speed = json.value(QStringLiteral("XDataSpeed")).toInt();
    m_tableName = json.value(QStringLiteral("XDataTableName")).toString();
    m_columnName = json.value(QStringLiteral("XDataClounName")).toString();
    m_ascending = json.value(QStringLiteral("XDataLoopSequence")).toBool();
    m_loop = json.value(QStringLiteral("XDataCheckLoop")).toBool();
    m_useRange = json.value(QStringLiteral("XDataCheckLoopRange")).toBool();
    m_rangeBegin = json.value(QStringLiteral("XDataBeginPos")).toInt();
    m_rangeEnd = json.value(QStringLiteral("XDataEndPos")).toInt();
    m_format = json.value(QStringLiteral("XDataFormat")).toString();
    ZVCGWord::FromAdvancedJson(json);
}

void ZVXData::SetPlaying(bool playing)
{
    // The ticker follows PreviewCartoon, not the playing state.
    Q_UNUSED(playing);
}

void ZVXData::PreviewCartoon(bool on, int cartoonIndex)
{
    // GetSpeed has released its read lock before the signal goes out, as the slot may run at once
    // and take the write lock.
    if (on)
        emit signalStartTimer(true, GetSpeed());
    else
        emit signalStartTimer(false, 0);
    // SetSpeed reads this flag to decide whether to restart the timer.
    m_running = on;
    ZVCGWord::PreviewCartoon(on, cartoonIndex);
}

// --- Settings ---

void ZVXData::SetContentList(const QStringList& rows)
{
    QWriteLocker lock(&m_lock);
    // These rows last until a refresh finds values in the store; an empty result leaves them in
    // place.
    m_rows = rows;
}

QStringList ZVXData::GetContentList()
{
    QReadLocker lock(&m_lock);
    return m_rows;
}

void ZVXData::SetFormat(const QString& format)
{
    QWriteLocker lock(&m_lock);
    m_format = format;
    // Shows the raw format until the next tick. Text already in the scroll buffer was filled with
    // the old format and scrolls out as it is.
    m_text = format;
}

void ZVXData::SetDisplayText(const QString& text)
{
    QWriteLocker lock(&m_lock);
    m_text = text;
}

QString ZVXData::GetFormat()
{
    QReadLocker lock(&m_lock);
    return m_format;
}

void ZVXData::SetDataSource(const QString& table, const QString& column)
{
    QWriteLocker lock(&m_lock);
    m_tableName = table;
    m_columnName = column.isEmpty() ? QStringLiteral("数据源") : column;
    // Renames the placeholder to the column: "Price: ##a##" with column b becomes "Price: ##b##".
    // The rows themselves are fetched only at the next refresh.
    m_format = FillPlaceholder(m_format, QStringLiteral("##%1##").arg(m_columnName));
    m_text = m_format;
}

QString ZVXData::GetTableName()
{
    QReadLocker lock(&m_lock);
    return m_tableName;
}

QString ZVXData::GetColumnName()
{
    QReadLocker lock(&m_lock);
    return m_columnName;
}

void ZVXData::SetDisplayMode(int mode)
{
    QWriteLocker lock(&m_lock);
    m_displayMode = mode;
    m_cursor = 0;
}

int ZVXData::GetDisplayMode()
{
    QReadLocker lock(&m_lock);
    return m_displayMode;
}

void ZVXData::SetSpeed(int ms)
{
    {
        QWriteLocker lock(&m_lock);
        m_speed = ms;
    }
    // Emitted outside the lock, since on the layer's own thread the slot runs at once and locks
    // again. The restart refreshes the rows and ticks immediately.
    if (m_running)
        emit signalStartTimer(true, ms);
}

int ZVXData::GetSpeed()
{
    QReadLocker lock(&m_lock);
    return m_speed;
}

void ZVXData::SetAscending(bool ascending)
{
    QWriteLocker lock(&m_lock);
    m_ascending = ascending;
}

bool ZVXData::IsAscending()
{
    QReadLocker lock(&m_lock);
    return m_ascending;
}

void ZVXData::SetLoop(bool loop)
{
    QWriteLocker lock(&m_lock);
    m_loop = loop;
}

void ZVXData::SetUseRange(bool useRange)
{
    QWriteLocker lock(&m_lock);
    m_useRange = useRange;
}

void ZVXData::SetRangeBegin(int position)
{
    QWriteLocker lock(&m_lock);
    m_rangeBegin = position;
}

void ZVXData::SetRangeEnd(int position)
{
    QWriteLocker lock(&m_lock);
    m_rangeEnd = position;
}

int ZVXData::GetRangeBegin()
{
    QReadLocker lock(&m_lock);
    return m_rangeBegin;
}

int ZVXData::GetRangeEnd()
{
    QReadLocker lock(&m_lock);
    return m_rangeEnd;
}

// --- Running ---

void ZVXData::RefreshLocked()
{
    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    const QStringList values = store ? store->GetColumnValues(m_tableName, m_columnName) : QStringList();
    if (!m_useRange) {
        // An empty result keeps the present rows, for instance those loaded from JSON.
        if (!values.isEmpty())
            m_rows = values;
        // Without a range the bounds are rewritten to cover all rows, counted from 1; with no rows
        // they become 1 and 0.
        m_rangeBegin = 1;
        m_rangeEnd = m_rows.size();
        return;
    }
    if (values.isEmpty())
        return;
    const int b = m_rangeBegin;
    const int e = m_rangeEnd;
    // The bounds are inclusive, count from 1, and their order sets the direction, overriding
    // SetAscending. Begin 2 and end 4 take mid(1, 3), rows 2 to 4 ascending; begin 4 and end 2
    // take the same rows descending. mid drops whatever lies outside the values.
    if (e < b) {
        m_rows = values.mid(e - 1, b - e + 1);
        m_ascending = false;
    } else {
        m_rows = values.mid(b - 1, e - b + 1);
        m_ascending = true;
    }
}

void ZVXData::slotStartTimer(bool bStart, int msc)
{
    QWriteLocker lock(&m_lock);
    if (!bStart) {
        m_timer->stop();
        m_cursor = 0;
        m_scrollBuffer.clear();
        m_scrollPos = 0;
        m_tailOut = false;
        // Scrolling moved the alignment to one side; the idle format is centred again.
        if (m_displayMode == 1)
            m_alignment = kCentred;
        m_text = m_format;
        return;
    }
    // Has to precede the cursor checks, which depend on the new row count and direction.
    RefreshLocked();
    m_timer->start(msc);
    if (m_ascending && m_cursor >= m_rows.size())
        m_cursor = 0;
    // After a stop the cursor is 0, which for a descending run means start at the last row: 3 rows
    // give 2. A cursor still inside the rows is kept, so a speed change carries on from there.
    if (!m_ascending && m_cursor <= 0)
        m_cursor = m_rows.size() - 1;
    // The first text appears at once instead of one period later; signalOnTimer is not emitted for
    // this tick.
    TickLocked();
}

void ZVXData::timerEvent()
{
    {
        QWriteLocker lock(&m_lock);
        if (m_rows.isEmpty())
            return;
        TickLocked();
    }
    // Sent after the lock is released, so a directly connected receiver can take it, as
    // UpdateImage does.
    emit signalOnTimer();
}

void ZVXData::TickLocked()
{
    // Wraps before a row is taken: with 3 rows, an ascending cursor of 3 becomes 0 and a
    // descending one of -1 becomes 2. Without a loop the cursor stays beyond the end, which the
    // text methods read as finished.
    if (m_loop) {
        if (m_ascending && m_cursor >= m_rows.size())
            m_cursor = 0;
        if (!m_ascending && m_cursor < 0)
            m_cursor = m_rows.size() - 1;
    }
    m_text = m_displayMode == 0 ? RowTextLocked() : ScrollTextLocked();
}

QString ZVXData::RowTextLocked()
{
    if (m_rows.isEmpty())
        return QString();
    // The cursor names the next row, so it ends at the row count. From then on the last row stays
    // on show.
    if (m_ascending) {
        if (m_cursor >= 0 && m_cursor < m_rows.size())
            return FillPlaceholder(m_format, m_rows.at(m_cursor++));
        return FillPlaceholder(m_format, m_rows.last());
    }
    if (m_cursor >= 0) {
        // A cursor past the rows (they shrank) starts again at the last one.
        m_cursor = std::min(m_cursor, int(m_rows.size()) - 1);
        return FillPlaceholder(m_format, m_rows.at(m_cursor--));
    }
    // A descending run ends with the cursor at -1 and holds the first row.
    return FillPlaceholder(m_format, m_rows.first());
}

// The text is the first m_scrollPos characters of the buffer. It grows in from the right, then
// slides by losing characters at the front, and without a loop finally runs out.
QString ZVXData::ScrollTextLocked()
{
    if (m_rows.isEmpty())
        return QString();
    const QFontMetrics metrics(m_font);
    // Characters narrower than this move in pairs, which keeps the steps about equally long.
    const int unit = std::min(metrics.horizontalAdvance(QStringLiteral("测")),
                              metrics.horizontalAdvance(QStringLiteral("  ")));
    const float layerWidth = m_width;
    auto width = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    auto narrow = [&](QChar c) { return metrics.horizontalAdvance(c) < unit; };

    // Fill the buffer until it is wider than the layer.
    while (layerWidth > width(m_scrollBuffer)) {
        QString row;
        bool have = false;
        if (m_ascending && m_cursor >= 0 && m_cursor < m_rows.size()) {
            row = m_rows.at(m_cursor++);
            have = true;
        } else if (!m_ascending && m_cursor >= 0) {
            m_cursor = std::min(m_cursor, int(m_rows.size()) - 1);
            row = m_rows.at(m_cursor--);
            have = true;
        }
        // With a loop, TickLocked wraps the cursor on the next tick and filling resumes then;
        // without one, the tail starts to leave.
        if (!have) {
            if (!m_loop)
                m_tailOut = true;
            break;
        }
        // The ticker is a single line, so line breaks within a row become spaces.
        row.replace(QLatin1Char('\n'), QLatin1Char(' '));
        m_scrollBuffer += FillPlaceholder(m_format, row) + kSixSpaces;
    }

    QString text;
    if (m_tailOut && m_scrollPos < m_scrollBuffer.size()) {
        // Padding to the layer's width lets the last row travel on across the layer instead of
        // stopping where its text ends.
        while (layerWidth > width(m_scrollBuffer))
            m_scrollBuffer += QLatin1Char(' ');
        ++m_scrollPos;
        if (narrow(CharAt(m_scrollBuffer, m_scrollPos)))
            ++m_scrollPos;
        m_alignment = kRight;
        text = m_scrollBuffer.left(m_scrollPos);
    } else if (m_tailOut) {
        // The whole buffer has entered. Position and buffer now shrink together until the text is
        // empty.
        if (m_scrollPos > 1)
            --m_scrollPos;
        m_alignment = kLeft;
        text = m_scrollBuffer.left(m_scrollPos);
        if (narrow(CharAt(m_scrollBuffer, 0))) {
            m_scrollBuffer.remove(0, 2);
            if (m_scrollPos > 1)
                --m_scrollPos;
        } else {
            m_scrollBuffer.remove(0, 1);
        }
    } else if (layerWidth > width(m_scrollBuffer.left(m_scrollPos))) {
        // Entering: the position grows after the text is taken, so a fresh start shows an empty
        // text first.
        m_alignment = kRight;
        text = m_scrollBuffer.left(m_scrollPos);
        ++m_scrollPos;
        if (narrow(CharAt(m_scrollBuffer, m_scrollPos)))
            ++m_scrollPos;
    } else {
        m_alignment = kLeft;
        text = m_scrollBuffer.left(m_scrollPos);
        // The position stays while the front goes: at 3, "ABCDE" shows "ABC" and, if A is wide,
        // "BCD" next. The fill loop tops the buffer up.
        m_scrollBuffer.remove(0, narrow(CharAt(m_scrollBuffer, 0)) ? 2 : 1);
    }
    return text;
}

void ZVXData::UpdateImage()
{
    QWriteLocker lock(&m_lock);
    m_shownText = m_direction ? m_text : VerticalText(m_text);
    const int width = int(std::trunc(m_width));
    const int height = int(std::trunc(m_height));
    // Negative sizes count as 0, which gives a null image that must not be painted on.
    QImage picture(std::max(width, 0), std::max(height, 0), QImage::Format_ARGB32);
    if (!picture.isNull()) {
        picture.fill(0);
        QPainter painter(&picture);
        painter.setFont(m_font);
        painter.setPen(m_color);
        painter.drawText(QRect(0, 0, picture.width(), picture.height()), m_alignment | Qt::AlignVCenter,
                         m_shownText);
        QImage fill(picture.size(), picture.format());
        fill.fill(m_color.rgb());
        // Recolours only the pixels the text covered and keeps their alpha, so the smooth edges
        // remain.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.drawImage(0, 0, fill);
    }
    m_image = picture;
    // The size becomes that of the picture in whole pixels, so 100.7 turns into 100.
    m_width = float(picture.width());
    m_height = float(picture.height());
}
