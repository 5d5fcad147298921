#pragma once
// The keying workspace: the keying panel with a presenter on a green screen keyed over a
// background, its parameter page and the detailed colour-key form.
#include <memory>

class QWidget;

std::unique_ptr<QWidget> KeyingPanelShot();
std::unique_ptr<QWidget> KeyingParameterPageShot();
std::unique_ptr<QWidget> KeyingAdvancedFormShot();
