#pragma once
// The keying workspace: the keying panel with a presenter on a green screen keyed over a
// background, the panel keying a blue screen once blue is picked from its preview with the
// eyedropper, its parameter page and the detailed colour-key form.
#include <memory>

class QPixmap;
class QWidget;

std::unique_ptr<QWidget> KeyingPanelShot();
// A presenter on a blue screen over a warm studio, not yet keyed (green is keyed until a colour
// is picked); PhotographKeyingBlue picks the blue from the source preview with the eyedropper,
// as the operator does, and photographs the panel keying it.
std::unique_ptr<QWidget> KeyingPanelBlueShot();
QPixmap PhotographKeyingBlue(QWidget* panel);
std::unique_ptr<QWidget> KeyingParameterPageShot();
std::unique_ptr<QWidget> KeyingAdvancedFormShot();
