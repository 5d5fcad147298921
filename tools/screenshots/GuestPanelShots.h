#pragma once
// The guest-link panel with a guest in each link state, and the slider guest row.
#include <memory>

class QWidget;

std::unique_ptr<QWidget> GuestPanelShot();
std::unique_ptr<QWidget> SliderGuestRowShot();
