#pragma once
// BusEnd: a bus input ("PGM"-0, "PVM"-5) as the registry sees it, for the strips' links in tests
// without the buses: frames given to it are dropped.
#include "framework/ZvFilter.h"

#include <QString>

class BusEnd : public ZvFilter
{
public:
    BusEnd(const QString& prefix, int index) { SetName(prefix, index); }
    int InputData(ZvFrameHolder&) override { return 0; }
};
