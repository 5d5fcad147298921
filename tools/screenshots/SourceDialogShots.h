#pragma once
// The dialogs in which a channel's source is chosen and set up, filled as an operator meets them:
// the virtual capture devices listed, two parallel lives of the current activity offered.
#include <QString>

#include <memory>

class QWidget;

std::unique_ptr<QWidget> SourceSelectionShot(const QString& programFolder);
std::unique_ptr<QWidget> DevicePageShot(const QString& programFolder);
std::unique_ptr<QWidget> DeckLinkPageShot();
std::unique_ptr<QWidget> SourceOptionsPageShot();
std::unique_ptr<QWidget> NetworkStreamShot();
