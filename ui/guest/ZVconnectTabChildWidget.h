#pragma once
// ZVconnectTabChildWidget: an empty dark page of the guest-link user interface, a frameless
// dialog with one empty vertical layout. GUI thread only.
#include "shell/ZVBaseDlg.h"

class ZVconnectTabChildWidget : public ZVBaseDlg
{
    Q_OBJECT

public:
    explicit ZVconnectTabChildWidget(QWidget* parent = nullptr);
};
