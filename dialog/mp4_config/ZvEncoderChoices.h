#pragma once
// The value lists an operator picks encoder parameters from, shared by the encoder settings dialog
// and the encoder table page, and the looks both give their combo boxes.
//
// GUI thread only (the lists are built on first use and never change).
#include <QString>
#include <QStringList>

class QComboBox;
class QWidget;

namespace ZvEncoderChoices {

// Video bit rates in kbps, "100" .. "6000".
const QStringList& VideoBitRates();
// Frame rates, "1" .. "60".
const QStringList& FrameRates();
// Key-frame intervals in seconds, "0.5" .. "4.0".
const QStringList& KeyFrameIntervals();
// "baseline", "main", "high".
const QStringList& Profiles();
// Audio sample rates in Hz, "8000" .. "48000".
const QStringList& SampleRates();
// Audio bit rates in kbps, "48" .. "320".
const QStringList& AudioBitRates();

// The name of an encoder type: 0 "CPU(x264)", 1 "INTEL_QSV", 2 "cudaEncoder", 3 "NVENC",
// 4 "AMD_VCE"; empty for any other code.
QString TypeName(int type);

// A key-frame interval in milliseconds as the lists write seconds: one decimal when it is a whole
// number of tenths ("2.0", "0.5"), otherwise as many decimals as it needs ("2.25").
QString IntervalText(int milliseconds);
// Seconds text back to milliseconds, truncated to a whole millisecond; 0 for text that is no number.
int IntervalMilliseconds(const QString& seconds);

// Selects the entry reading `text`; when the box has none, `text` is added as an extra last entry
// and selected, so a value that is not among the presets is shown and kept as it is.
void SelectOrAdd(QComboBox* box, const QString& text);

// Gives `box` a plain list view as pop-up (parented to `viewParent`) and the dark combo look with
// the arrow picture: white 12 pt text on `background`, items 30 px black on white, the selected one
// on #ff6420.
void StyleCombo(QComboBox* box, QWidget* viewParent, const QString& background);

} // namespace ZvEncoderChoices
