#pragma once
// CPU-load meter for the status bar: the busy share of all processors, and of
// this process, since the previous reading, each 0..1.
//
// Readings come from /proc: the processors' times from the aggregate "cpu" line
// of /proc/stat (or, with the skip flag, from the sum of the per-processor
// "cpuN" lines), this process's from its start time and its user plus system
// time. Readings closer together than the minimum interval (950 ms) return the
// cached value without reading anything, so the status bar may poll freely.
// Counters that went backwards, or a failed read, give 0 for that reading and
// leave the stored counters as they were.
//
// Ticks come from platform::timeGetTime, so tests drive the cache with a
// ManualClock; the stat file path is a constructor argument for the same reason.
//
// Thread safety: none; the main thread owns the meter.
#include <cstdint>
#include <string>

class ZvCpuUsage
{
public:
    explicit ZvCpuUsage(std::string procStatPath = "/proc/stat");
    ~ZvCpuUsage() {}

    // 1 when the processor times can be read (and the first readings are
    // taken, so that the next call measures anew), 0 otherwise.
    int Init();
    float GetSystemUsage();
    float GetProcessUsage();

    // Before Init: take the processors' times from the per-processor lines.
    void SetSkipSystemTimes(bool skip) { m_skipSystemTimes = skip; }

private:
    // Ratio of the busy and time-base increments against the stored pair,
    // which it then replaces; 0 (pair kept) when either counter went back.
    float ComputeRatio(uint64_t base, uint64_t busy, uint64_t& lastBase, uint64_t& lastBusy);
    bool ReadSystemTimes(uint64_t& total, uint64_t& busy) const;
    static bool ReadProcessTimes(uint64_t& age, uint64_t& busy);

    uint64_t m_lastProcessAge = 0;  // 100-ns units
    uint64_t m_lastProcessTime = 0; // 100-ns units
    float m_processUsage = 0;
    uint32_t m_processTick = 0;     // 0 = no reading yet
    uint64_t m_lastSystemTotal = 0; // clock ticks of /proc/stat
    uint64_t m_lastSystemBusy = 0;
    float m_systemUsage = 0;
    uint32_t m_systemTick = 0;
    int m_processorFactor = 0;
    uint32_t m_minInterval = 950;
    bool m_skipSystemTimes = false;
    std::string m_procStatPath;
};
