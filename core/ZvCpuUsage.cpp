/*
 * Measures the processor load of the whole system and of this process as busy time divided by
 * elapsed time since the previous sample. Each getter reads running counters, and ComputeRatio
 * subtracts the stored baseline, replaces it and caps the result. Init takes the first baselines,
 * so call it before relying on the getters.
 */
#include "core/ZvCpuUsage.h"

#include "platform/ZvClock.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <sstream>

#include <sys/resource.h>
#include <unistd.h>

namespace {

// Times of one "cpu" line of /proc/stat: total and the part not idle
// (idle and waiting for input count as idle).
bool ParseCpuLine(const std::string& line, uint64_t& total, uint64_t& busy)
{
    std::istringstream fields(line);
    std::string label;
    fields >> label;
    uint64_t value[8] = {};
    int n = 0;
    // Stops after eight values: the guest times that may follow are already part of the user times
    // and would count twice.
    while (n < 8 && fields >> value[n])
        ++n;
    if (n < 4)
        return false;
    total = 0;
    for (int i = 0; i < n; ++i)
        total += value[i];
    // For "cpu 100 0 50 800 50" the total is 1000, idle is 800 + 50 = 850 and busy is 150.
    const uint64_t idle = value[3] + (n > 4 ? value[4] : 0);
    busy = total - idle;
    return true;
}

} // namespace

ZvCpuUsage::ZvCpuUsage(std::string procStatPath) : m_procStatPath(std::move(procStatPath)) {}

int ZvCpuUsage::Init()
{
    m_processorFactor = 1;
    uint64_t total = 0, busy = 0;
    if (!ReadSystemTimes(total, busy))
        return 0;
    GetProcessUsage();
    GetSystemUsage();
    // Tick 0 stands for no sample yet, so the next call measures instead of returning the priming
    // value.
    m_processTick = 0;
    m_systemTick = 0;
    return 1;
}

bool ZvCpuUsage::ReadSystemTimes(uint64_t& total, uint64_t& busy) const
{
    std::ifstream stat(m_procStatPath);
    if (!stat)
        return false;
    std::string line;
    bool found = false;
    total = busy = 0;
    while (std::getline(stat, line)) {
        if (line.compare(0, 3, "cpu") != 0)
            continue;
        const bool aggregate = line.size() > 3 && line[3] == ' ';
        // With m_skipSystemTimes false only the summary line "cpu " is used; with it true the
        // lines "cpu0", "cpu1" and so on are added up instead.
        if (aggregate != !m_skipSystemTimes)
            continue;
        uint64_t lineTotal = 0, lineBusy = 0;
        if (!ParseCpuLine(line, lineTotal, lineBusy))
            return false;
        total += lineTotal;
        busy += lineBusy;
        found = true;
        if (aggregate)
            break;
    }
    return found;
}

bool ZvCpuUsage::ReadProcessTimes(uint64_t& age, uint64_t& busy)
{
    // Start time, in clock ticks since boot: field 22 of /proc/self/stat, counted
    // after the parenthesised command name (which may hold blanks).
    std::ifstream stat("/proc/self/stat");
    std::string text;
    if (!std::getline(stat, text))
        return false;
    // Searches from the end because the command name may itself contain a closing parenthesis.
    const size_t close = text.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Skips fields 3 to 21, which leaves the start time as the next one to read.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long startTicks = 0;
    if (!(fields >> startTicks))
        return false;
    const long hz = sysconf(_SC_CLK_TCK);
    struct timespec now;
    if (hz <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0)
        return false;
    const uint64_t now100ns = uint64_t(now.tv_sec) * 10000000ull + uint64_t(now.tv_nsec) / 100;
    // At 100 ticks per second one tick is 100000 units of 100 ns, so 5000 ticks give 500000000
    // units, or 50 s.
    const uint64_t start100ns = startTicks * (10000000ull / uint64_t(hz));
    age = now100ns > start100ns ? now100ns - start100ns : 0;

    struct rusage usage;
    if (getrusage(RUSAGE_SELF, &usage) != 0)
        return false;
    auto to100ns = [](const timeval& t) { return uint64_t(t.tv_sec) * 10000000ull + uint64_t(t.tv_usec) * 10; };
    busy = to100ns(usage.ru_utime) + to100ns(usage.ru_stime);
    return true;
}

float ZvCpuUsage::GetSystemUsage()
{
    const uint32_t tick = platform::timeGetTime();
    if (m_minInterval != 0 && m_systemTick != 0 && tick - m_systemTick < m_minInterval)
        return m_systemUsage;
    uint64_t total = 0, busy = 0;
    // A failed read leaves the baselines alone, so the next good sample covers the longer span.
    if (!ReadSystemTimes(total, busy))
        return 0;
    m_systemTick = tick;
    // Scaling busy puts the result on a range of 0 to m_processorFactor; the stored baseline is
    // scaled too.
    m_systemUsage = ComputeRatio(total, busy * uint64_t(m_processorFactor), m_lastSystemTotal,
                                 m_lastSystemBusy);
    return m_systemUsage;
}

float ZvCpuUsage::GetProcessUsage()
{
    const uint32_t tick = platform::timeGetTime();
    if (m_minInterval != 0 && m_processTick != 0 && tick - m_processTick < m_minInterval)
        return m_processUsage;
    uint64_t age = 0, busy = 0;
    if (!ReadProcessTimes(age, busy))
        return 0;
    m_processTick = tick;
    m_processUsage = ComputeRatio(age, busy, m_lastProcessAge, m_lastProcessTime);
    return m_processUsage;
}

float ZvCpuUsage::ComputeRatio(uint64_t base, uint64_t busy, uint64_t& lastBase, uint64_t& lastBusy)
{
    // Unsigned subtraction would wrap to a huge value if a counter went backwards.
    if (base < lastBase || busy < lastBusy)
        return 0;
    float ratio = 0;
    if (base != lastBase)
        ratio = float(busy - lastBusy) / float(base - lastBase);
    lastBase = base;
    lastBusy = busy;
    // Process time sums all threads: two busy threads over 1 s give 2.0, cut to 1 with the factor
    // Init sets.
    const float cap = float(m_processorFactor);
    return ratio > cap ? cap : ratio;
}
