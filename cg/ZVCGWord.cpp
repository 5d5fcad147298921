/*
 * Keeps the settings of a text layer and turns them into its picture. Setters, JSON reading and
 * derived kinds only change fields; m_shownText, m_image, m_width and m_height follow together in
 * DrawLocked, which UpdateImage calls under the write lock. m_text stays as entered, and the
 * vertical form exists only in m_shownText. A change therefore shows only after a later
 * UpdateImage.
 */
#include "cg/ZVCGWord.h"

#include "cg/ZVCGGlobalSetting.h"

#include <QFontMetrics>
#include <QPainter>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// The values of QFont::Bold and QFont::Normal on Qt's 0 to 99 weight scale.
constexpr int kBoldWeight = 75;
constexpr int kNormalWeight = 50;
constexpr int kCentred = Qt::AlignHCenter | Qt::AlignVCenter;

} // namespace

ZVCGWord::ZVCGWord(int layerIndex, QObject* parent)
    : ZVCGSubItem(layerIndex, parent)
    , m_font(QStringLiteral("宋体"), 12)
{
    m_type = 2;
    m_text = QStringLiteral("这是个测试例子！\n泽沃带你看世界！~");
    // Must come before the position is worked out, which needs the drawn size, and before the
    // locker below, because it takes m_lock itself.
    UpdateImage();

    ZVCGGlobalSetting* store = ZVCGGlobalSetting::GetInstance();
    const int canvasWidth = store ? store->GetWidth() : 0;
    const int canvasHeight = store ? store->GetHeight() : 0;
    QWriteLocker lock(&m_lock);
    // Half the free space, cut towards zero: a 301 wide picture on a 1920 wide canvas stands at x
    // = 809. Without a settings store the canvas counts as 0 x 0, which centres the picture on the
    // origin.
    m_pos = QPoint(int(std::trunc((float(canvasWidth) - m_width) * 0.5f)),
                   int(std::trunc((float(canvasHeight) - m_height) * 0.5f)));
}

ZVCGWord::~ZVCGWord() = default;

QJsonObject ZVCGWord::ToAdvancedJson()
{
    QJsonObject json;
    json.insert(QStringLiteral("colour"), m_color.name());
    json.insert(QStringLiteral("zt"), m_font.family());
    // 57 is QFont::Medium, so a demi-bold font (63) also counts as bold and comes back with weight
    // 75 when read.
    json.insert(QStringLiteral("jc"), m_font.weight() > 57);
    json.insert(QStringLiteral("xt"), m_font.style() != QFont::StyleNormal);
    json.insert(QStringLiteral("changeworld"), m_font.underline());
    json.insert(QStringLiteral("bondsize"), m_font.pointSize());
    json.insert(QStringLiteral("alignment"), m_alignment);
    json.insert(QStringLiteral("Word"), m_text);
    json.insert(QStringLiteral("direction"), m_direction);
    return json;
}

void ZVCGWord::FromAdvancedJson(const QJsonObject& json)
{
    m_color = QColor();
    m_color.setNamedColor(json.value(QStringLiteral("colour")).toString());
    // A missing key gives an empty family, size and alignment aside; the flags below read as false
    // when absent or not boolean.
    m_font.setFamily(json.value(QStringLiteral("zt")).toString());
    m_font.setWeight(json.value(QStringLiteral("jc")).toBool(false) ? kBoldWeight : kNormalWeight);
    m_font.setStyle(json.value(QStringLiteral("xt")).toBool(false) ? QFont::StyleItalic : QFont::StyleNormal);
    m_font.setUnderline(json.value(QStringLiteral("changeworld")).toBool(false));
    // A size below 1 point is ignored by QFont: the font keeps its size.
    const int points = JsonWholeNumber(json.value(QStringLiteral("bondsize")));
    if (points > 0)
        m_font.setPointSize(points);
    m_alignment = JsonWholeNumber(json.value(QStringLiteral("alignment")));
    m_text = json.value(QStringLiteral("Word")).toString();
    // Stored directly, because SetDirection(false) would overwrite the alignment just read with
    // the centred one.
    m_direction = json.value(QStringLiteral("direction")).toBool(false);
}

void ZVCGWord::SetPlaying(bool playing)
{
    Q_UNUSED(playing);
}

int ZVCGWord::GetAlignment()
{
    QReadLocker lock(&m_lock);
    return m_alignment;
}

void ZVCGWord::SetAlignment(int alignment)
{
    QWriteLocker lock(&m_lock);
    m_alignment = alignment;
}

QColor ZVCGWord::GetColor()
{
    QReadLocker lock(&m_lock);
    return m_color;
}

void ZVCGWord::SetColor(const QColor& color)
{
    QWriteLocker lock(&m_lock);
    m_color = color;
}

QFont ZVCGWord::GetFont()
{
    QReadLocker lock(&m_lock);
    return m_font;
}

void ZVCGWord::SetFontFamily(const QString& family)
{
    QWriteLocker lock(&m_lock);
    if (family != m_font.family())
        MarkFileChanged();
    m_font.setFamily(family);
}

void ZVCGWord::SetFontSize(int points)
{
    {
        QReadLocker lock(&m_lock);
        // The read lock must be gone before the write lock is requested: a thread that waits for
        // writing while it still holds the lock for reading would block itself. Hence the inner
        // block.
        if (points == m_font.pointSize())
            return;
    }
    QWriteLocker lock(&m_lock);
    MarkFileChanged();
    m_font.setPointSize(points);
}

void ZVCGWord::SetBold(bool bold)
{
    QWriteLocker lock(&m_lock);
    m_font.setWeight(bold ? kBoldWeight : kNormalWeight);
}

void ZVCGWord::SetItalic(bool italic)
{
    QWriteLocker lock(&m_lock);
    m_font.setStyle(italic ? QFont::StyleItalic : QFont::StyleNormal);
}

void ZVCGWord::SetUnderline(bool underline)
{
    QWriteLocker lock(&m_lock);
    m_font.setUnderline(underline);
}

QString ZVCGWord::GetText()
{
    QReadLocker lock(&m_lock);
    return m_text;
}

void ZVCGWord::SetText(const QString& text)
{
    QWriteLocker lock(&m_lock);
    m_text = text;
}

bool ZVCGWord::GetDirection()
{
    QReadLocker lock(&m_lock);
    return m_direction;
}

void ZVCGWord::SetDirection(bool direction)
{
    QWriteLocker lock(&m_lock);
    m_direction = direction;
    // Switching back to true does not bring the earlier alignment back; the centred one stays
    // until SetAlignment.
    if (!direction)
        m_alignment = kCentred;
}

// Compares and copies under one lock, so the cache receives exactly the text that was found to
// differ. Each caller keeps its own cache and so notices changes independently of other callers.
bool ZVCGWord::GetTextIfChanged(QString& cache)
{
    QReadLocker lock(&m_lock);
    if (m_text == cache)
        return false;
    cache = m_text;
    return true;
}

QString ZVCGWord::GetShownText()
{
    QReadLocker lock(&m_lock);
    // Lags behind m_text between a SetText and the next UpdateImage.
    return m_shownText;
}

QString ZVCGWord::VerticalText(const QString& text)
{
    if (text.isEmpty())
        return text;
    QStringList lines = text.split(QLatin1Char('\n'));
    int columns = 0;
    for (const QString& line : lines)
        columns = std::max(columns, int(line.size()));
    // Padding makes every line `columns` long, which the at(i) below relies on. "ab" and "cde"
    // become "ab " and "cde", and the result is the three lines "ac", "bd" and " e".
    for (QString& line : lines)
        line = line.leftJustified(columns, QLatin1Char(' '));
    QString vertical;
    for (int i = 0; i < columns; ++i) {
        for (const QString& line : lines)
            vertical.append(line.at(i));
        vertical.append(QLatin1Char('\n'));
    }
    // Drops the newline after the last column, which would otherwise count as one more empty line
    // in DrawLocked.
    vertical.chop(1);
    return vertical;
}

int ZVCGWord::RightMargin(int pictureWidth, int w8)
{
    // The picture width is tested first, so a very narrow picture gets no margin whatever w8 is.
    // Otherwise w8 = 14 gives 7, 20 gives 9, 30 gives 11 and 40 gives 19.
    if (pictureWidth < 30)
        return 0;
    if (w8 < 15)
        return int(std::trunc(0.5 * w8));
    if (w8 < 24)
        return 9;
    if (w8 < 40)
        return 11;
    return 19;
}

void ZVCGWord::UpdateImage()
{
    QWriteLocker lock(&m_lock);
    DrawLocked();
}

void ZVCGWord::DrawLocked()
{
    const QFontMetrics metrics(m_font);
    const int lineHeight = metrics.height();
    // Serves only to size the picture: a line height of 20 counts as 24. drawText uses the font's
    // own line spacing.
    const int pitch = int(std::trunc(lineHeight + 0.2 * lineHeight));

    m_shownText = m_direction ? m_text : VerticalText(m_text);
    // Splitting an empty text still yields one empty line, so the picture keeps a height.
    const QStringList lines = m_shownText.split(QLatin1Char('\n'));
    int widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    const QChar first = m_shownText.isEmpty() ? QChar(0) : m_shownText.at(0);
    const int w8 = int(std::trunc(0.8 * metrics.horizontalAdvance(first)));

    const int textHeight = int(lines.size()) * pitch;
    // With a widest line of 40 and a first character 10 wide, w8 is 8 and the width 40 + 8 + 4 =
    // 52. RightMargin then gives 4, leaving a text rectangle 48 wide.
    const int width = widest + w8 + (widest < 50 ? 4 : 0);
    const int height = int(std::trunc(textHeight + 0.2 * textHeight));
    QImage picture(width, height, QImage::Format_ARGB32);
    picture.fill(0);

    if (!picture.isNull()) {
        const int margin = RightMargin(picture.width(), w8);
        QPainter painter(&picture);
        painter.setFont(m_font);
        painter.setPen(m_color);
        painter.drawText(QRect(1, 0, picture.width() - margin, picture.height()),
                         m_alignment | Qt::AlignVCenter, m_shownText);

        // Every covered pixel takes exactly the colour and keeps its coverage
        // as alpha, whatever the text antialiasing blended in.
        QImage fill(picture.size(), picture.format());
        // rgb() is opaque whatever the alpha of m_color. A translucent fill would let part of the
        // antialiased colour show through.
        fill.fill(m_color.rgb());
        // SourceAtop keeps the alpha already in the picture, so empty pixels stay transparent; the
        // default mode would paint the whole rectangle.
        painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
        painter.drawImage(0, 0, fill);
    }
    m_image = picture;
    // Taken from the picture itself, so a null picture gives a size of 0 x 0.
    m_width = float(picture.width());
    m_height = float(picture.height());
}
