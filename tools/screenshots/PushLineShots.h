#pragma once
// The push-line page of the settings window with the lines a login brought and a finished test,
// for the screenshot catalogue.
#include <QWidget>

#include <memory>

// Gives the service session three tested lines (one chosen) and lets the page show them; returns
// `hub` (the settings window opened on that page).
std::unique_ptr<QWidget> WithPushLines(std::unique_ptr<QWidget> hub);
