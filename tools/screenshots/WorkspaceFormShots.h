#pragma once
// The workspace's forms, filled as an operator meets them.
#include <memory>

class QWidget;

std::unique_ptr<QWidget> MultiviewTabShot();
std::unique_ptr<QWidget> RouteSetShot();
std::unique_ptr<QWidget> RecordSetShot();
std::unique_ptr<QWidget> InitShot();
std::unique_ptr<QWidget> MedioBrowserShot();
std::unique_ptr<QWidget> GrabPictureShot();
std::unique_ptr<QWidget> LiveActivityMsgShot();
