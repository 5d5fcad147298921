/*
 * Supplies the fixed value lists for encoder parameters and converts between stored values and the
 * text shown in combo boxes. Each list is built on first use and returned by reference from then
 * on. Entries are matched by their exact text, so a value has to be formatted the way its list
 * writes it.
 */
#include "dialog/mp4_config/ZvEncoderChoices.h"

#include <QComboBox>
#include <QListView>
#include <QRegExp>

#include <cmath>

namespace ZvEncoderChoices {

namespace {

// The texts are taken as Latin-1, so entries should stay plain ASCII.
QStringList Texts(std::initializer_list<const char*> values)
{
    QStringList list;
    for (const char* v : values)
        list << QLatin1String(v);
    return list;
}

} // namespace

// Mp4ConfigDialog picks its default from this and the following lists by position, so append or
// reorder with that in mind.
const QStringList& VideoBitRates()
{
    static const QStringList list =
        Texts({"100", "150", "200", "250", "300", "350", "400", "450", "500", "600", "700", "800", "900", "1000",
               "1100", "1200", "1300", "1400", "1500", "2000", "3000", "4000", "5000", "6000"});
    return list;
}

const QStringList& FrameRates()
{
    static const QStringList list =
        Texts({"1", "4", "5", "6", "8", "10", "12", "14", "15", "20", "24", "25", "30", "40", "50", "60"});
    return list;
}

const QStringList& KeyFrameIntervals()
{
    // Written with one decimal like the output of IntervalText, so 2000 ms gives "2.0" and is
    // found here; "2" would not be.
    static const QStringList list = Texts({"0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0"});
    return list;
}

const QStringList& Profiles()
{
    static const QStringList list = Texts({"baseline", "main", "high"});
    return list;
}

const QStringList& SampleRates()
{
    static const QStringList list = Texts({"8000", "16000", "32000", "44100", "48000"});
    return list;
}

const QStringList& AudioBitRates()
{
    static const QStringList list = Texts({"48", "64", "80", "96", "112", "128", "160", "192", "256", "320"});
    return list;
}

QString TypeName(int type)
{
    switch (type) {
    case 0: return QStringLiteral("CPU(x264)");
    case 1: return QStringLiteral("INTEL_QSV");
    case 2: return QStringLiteral("cudaEncoder");
    case 3: return QStringLiteral("NVENC");
    case 4: return QStringLiteral("AMD_VCE");
    default: return QString();
    }
}

QString IntervalText(int milliseconds)
{
    if (milliseconds % 100 == 0)
        return QString::number(milliseconds / 1000.0, 'f', 1);
    // 2250 gives "2.250" and then "2.25". Multiples of 100 were handled above, so a non-zero digit
    // remains after the tenths and the removal cannot reach the decimal point.
    return QString::number(milliseconds / 1000.0, 'f', 3).remove(QRegExp(QStringLiteral("0+$")));
}

int IntervalMilliseconds(const QString& seconds)
{
    // A hair added before truncating: "2.3" x 1000 is 2299.9999... in binary.
    const double value = seconds.trimmed().toDouble() * 1000.0;
    // The added 0.000001 ms is far too small to round up a real fraction: "2.2999" still gives
    // 2299. Zero and negative values skip it and are cut towards zero.
    return value > 0 ? int(std::floor(value + 1e-6)) : int(value);
}

// Calling it again with the same text finds the entry added before, so no duplicate appears.
void SelectOrAdd(QComboBox* box, const QString& text)
{
    int index = box->findText(text);
    if (index < 0) {
        box->addItem(text);
        index = box->count() - 1;
    }
    box->setCurrentIndex(index);
}

void StyleCombo(QComboBox* box, QWidget* viewParent, const QString& background)
{
    box->setView(new QListView(viewParent));
    box->setStyleSheet(
        QStringLiteral("QComboBox{color:white;font:12pt \"宋体\";background:%1;border:none;padding-left:4px;}"
                       "QComboBox::drop-down{subcontrol-origin:padding;subcontrol-position:top right;border:none;"
                       "width:20px;}"
                       "QComboBox::down-arrow{image:url(:/ZVCorvanta/Resources/studio260.png);}"
                       "QComboBox QAbstractItemView{color:black;background:white;font:12pt \"宋体\";}"
                       "QComboBox QAbstractItemView::item{min-height:30px;}"
                       "QComboBox QAbstractItemView::item:selected{color:white;background-color:#ff6420;}")
            .arg(background));
}

} // namespace ZvEncoderChoices
