#pragma once
// The picture-in-picture editors as an operator meets them: the panel with a published layout,
// the layout list with every template, the template chooser with one template picked and the
// settings window of a two-picture layout.
#include <memory>

class QWidget;

std::unique_ptr<QWidget> PipPanelShot();
std::unique_ptr<QWidget> PipModelListShot();
std::unique_ptr<QWidget> PipTemplateChooserShot();
std::unique_ptr<QWidget> PipSettingsWindowShot();
