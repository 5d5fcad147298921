/*
 * Stores each picture of a built-in layout as one ini value of nine comma-separated fields and
 * reads it back. Keep turns pictures into text with PictureText; Restore hands each stored text to
 * ReadPicture, which changes a picture only once the whole value has passed. Both build the same
 * key from style and role, so a change to Key or to the field order cuts off values already
 * stored.
 */
#include "ui/layout/ZvKeptLayouts.h"

#include "core/ZvIniConfig.h"
#include "core/ZvProjectModel.h"

#include <QStringList>

#include <cmath>

namespace {

const QString kGroup = QStringLiteral("PictureInPicture");
constexpr int kValues = 9;

QString PictureText(const ZvPIPPicture& p)
{
    QStringList values{QString::number(p.channel)};
    // Nine significant digits are enough for a float to come back from text unchanged.
    for (float v : {p.x, p.y, p.xsize, p.ysize, p.x1, p.y1, p.x2, p.y2})
        values << QString::number(double(v), 'g', 9);
    return values.join(QLatin1Char(','));
}

// The picture `text` describes, into `p`; false (and `p` unchanged) when it is not one.
bool ReadPicture(const QString& text, ZvPIPPicture& p)
{
    const QStringList values = text.split(QLatin1Char(','));
    if (values.size() != kValues)
        return false;
    bool ok = false;
    const int channel = values[0].toInt(&ok);
    if (!ok || !(channel == -1 || (channel >= 1 && channel <= 4)))
        return false;
    float numbers[kValues - 1];
    for (int i = 1; i < kValues; ++i) {
        const double v = values[i].toDouble(&ok);
        // The finite test is needed for NaN, which would slip through both range comparisons.
        if (!ok || !std::isfinite(v) || v < -1.0 || v > 1.0)
            return false;
        numbers[i - 1] = float(v);
    }
    p.channel = channel;
    p.x = numbers[0];
    p.y = numbers[1];
    p.xsize = numbers[2];
    p.ysize = numbers[3];
    p.x1 = numbers[4];
    p.y1 = numbers[5];
    p.x2 = numbers[6];
    p.y2 = numbers[7];
    return true;
}

} // namespace

QString ZvKeptLayouts::Key(int style, int32_t role)
{
    // Role 1 gives 'A', so style 2 with role 2 becomes "layout2_B".
    return QStringLiteral("layout%1_%2").arg(style).arg(QChar(QLatin1Char('A' + char(role - 1))));
}

void ZvKeptLayouts::Keep(int style, const ZvPIPModel& model)
{
    const QString ini = ZvProjectModel::ConfigIniPath();
    for (const ZvPIPPicture& p : model)
        WriteIniValue(ini, kGroup, Key(style, p.role), PictureText(p));
}

bool ZvKeptLayouts::Restore(int style, ZvPIPModel& model)
{
    const QString ini = ZvProjectModel::ConfigIniPath();
    bool any = false;
    for (ZvPIPPicture& p : model) {
        const QString text = ReadIniValue(ini, kGroup, Key(style, p.role));
        if (!text.isEmpty())
            any = ReadPicture(text, p) || any;
    }
    return any;
}
