#pragma once
// The live-activity windows: the create dialog, the information dialog of an activity, the push
// panel during a push, and the update dialog while it downloads.
#include <memory>

class QWidget;

std::unique_ptr<QWidget> CreateActivityShot();
std::unique_ptr<QWidget> ActivityInfoShot();
std::unique_ptr<QWidget> LivePushInfoShot();
std::unique_ptr<QWidget> UpdateDownloadShot();
