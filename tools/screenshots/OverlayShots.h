#pragma once
// The overlay pages and their dialogs, filled as an operator meets them: the clock page, the
// four corner-logo panels (one logo chosen), the clock font and subtitle style dialogs, and the
// crop dialog of a live-channel layer with a rectangle drawn, and the bare corner-logo page.
#include <QString>

#include <memory>

class QWidget;

std::unique_ptr<QWidget> ClockPageShot();
std::unique_ptr<QWidget> CornerLogoPanelsShot(const QString& programFolder);
std::unique_ptr<QWidget> ClockFontDialogShot();
std::unique_ptr<QWidget> SubtitleStyleDialogShot();
std::unique_ptr<QWidget> ChannelCropDialogShot();
std::unique_ptr<QWidget> CornerLogoBarePageShot();
