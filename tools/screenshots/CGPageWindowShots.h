#pragma once
// The CG page window with a page file's pages in it (one on PGM, one on PVW, the third
// current), and its text edit dialog on the first page's text layer with a word history.
#include <QString>

#include <memory>

class QWidget;

std::unique_ptr<QWidget> CGPageWindowShot(const QString& programFolder);
std::unique_ptr<QWidget> CGEditDialogShot(const QString& programFolder);
