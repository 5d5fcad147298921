#pragma once
// One cell of the full-screen display output's picture. The display selection dialog fills the
// cells; the project model keeps copies (ZvProjectModel::SetDisplayViews / GetDisplayViews) and the
// display output reads them when it starts. A plain value record; fields in their fixed order.

#include <QString>

struct ZvDisplayView {
    QString Text;          // the cell's choice as shown: "无", "PGM", "PVW" or a channel number
    int Channel = -1;      // -1 none, 0 programme, 1..N input channel, N + 1 preview
    int Width = 0;         // cell size and place, in pixels of the monitor
    int Height = 0;
    int X = 0;
    int Y = 0;
    int Reserved = 0;
    int ScreenWidth = 0;   // size of the whole monitor
    int ScreenHeight = 0;
};
