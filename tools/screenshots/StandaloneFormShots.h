#pragma once
// The settings forms and CG setting pages that no console window opens yet, photographed as a
// new instance shows them (the device form with a pair of devices typed in, the subtitle form
// with a colour picked, the system form with its placeholder rows).
#include <QWidget>

#include <memory>

std::unique_ptr<QWidget> DeviceSelectionShot();
std::unique_ptr<QWidget> ShadowSettingsShot();
std::unique_ptr<QWidget> SubtitleStyleShot();
std::unique_ptr<QWidget> SystemSetShot();
std::unique_ptr<QWidget> VideoOutputSettingsShot();
std::unique_ptr<QWidget> CameraDelayShot();
std::unique_ptr<QWidget> CGChannelPageShot();
std::unique_ptr<QWidget> CGClockPageShot();
std::unique_ptr<QWidget> CGImagePageShot();
std::unique_ptr<QWidget> CGToolPageShot();
