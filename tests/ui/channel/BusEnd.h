#pragma once
// BusEnd: a bus input ("PGM"-0, "PVM"-5) as the registry sees it, for the strips' links in tests
// without the buses: frames given to it are dropped.
//
// BusEnds: what a strip needs around it in such a test: the switching state with no channel on
// either bus (made when missing) and both bus inputs, started on construction and stopped on
// destruction (after the strips are gone).
#include "config/ZvMainConfiguration.h"
#include "framework/ZvFilter.h"

#include <QString>

class BusEnd : public ZvFilter
{
public:
    BusEnd(const QString& prefix, int index) { SetName(prefix, index); }
    int InputData(ZvFrameHolder&) override { return 0; }
};

class BusEnds
{
public:
    BusEnds()
    {
        if (!main_configuration())
            new ZvMainConfiguration;
        main_configuration()->m_iPGMIndex = 0;
        main_configuration()->m_iPVMIndex = 0;
        m_pgm.Start();
        m_pvw.Start();
    }
    ~BusEnds()
    {
        m_pgm.Stop();
        m_pvw.Stop();
    }
    BusEnds(const BusEnds&) = delete;
    BusEnds& operator=(const BusEnds&) = delete;

private:
    BusEnd m_pgm{QStringLiteral("PGM"), 0};
    BusEnd m_pvw{QStringLiteral("PVM"), 5};
};
