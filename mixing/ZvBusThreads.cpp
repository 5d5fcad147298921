/*
 * Runs two loops around one bounded queue. ClockLoop calls the tick and sleeps for as long as it
 * asks; SendLoop sleeps on m_ready until Push or Stop wakes it, then calls the send step, which is
 * expected to Pop. Both loops leave when m_stop is set, and Start clears that flag for the next
 * run.
 */
#include "mixing/ZvBusThreads.h"

#include "platform/ZvClock.h"
#include "platform/ZvSleep.h"

#include <algorithm>
#include <chrono>
#include <utility>

ZvBusThreads::~ZvBusThreads()
{
    Stop();
}

void ZvBusThreads::Start(int clockPeriodMs, ClockTick tick, SendStep send)
{
    // Cleared only when neither thread exists, so a second Start cannot cancel a stop meant for a
    // running one.
    if (!m_sendThread.joinable() && !m_clockThread.joinable())
        m_stop.store(false);
    if (!m_sendThread.joinable())
        m_sendThread = std::thread([this, send = std::move(send)] { SendLoop(send); });
    if (!m_clockThread.joinable())
        m_clockThread = std::thread([this, clockPeriodMs, tick = std::move(tick)] { ClockLoop(clockPeriodMs, tick); });
}

void ZvBusThreads::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_stop.store(true);
    }
    m_ready.notify_all();
    // The clock goes first, so no tick files a snapshot once the send thread has been joined.
    if (m_clockThread.joinable())
        m_clockThread.join();
    if (m_sendThread.joinable())
        m_sendThread.join();
}

ZvBusThreads::ClockTick ZvBusThreads::EveryPeriod(int periodMs, std::function<void()> step)
{
    const uint64_t period = uint64_t(periodMs);
    return [period, step = std::move(step)](uint64_t started) {
        step();
        const uint64_t now = platform::GetTickCount64();
        // With a period of 40 and a start at 1000, a step ending at 1015 waits 25 ms and one
        // ending at 1050 waits 0. Comparing before subtracting keeps the unsigned difference from
        // wrapping.
        return started + period > now ? int(started + period - now) : 0;
    };
}

bool ZvBusThreads::Push(ZvFramePair snapshot)
{
    {
        std::lock_guard<std::mutex> lock(m_lock);
        // A full queue refuses the new snapshot and keeps the older ones.
        if (m_snapshots.size() >= m_capacity)
            return false;
        m_snapshots.push_back(std::move(snapshot));
    }
    m_ready.notify_one();
    return true;
}

bool ZvBusThreads::Pop(ZvFramePair& snapshot)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (m_snapshots.empty())
        return false;
    snapshot = std::move(m_snapshots.front());
    m_snapshots.pop_front();
    return true;
}

int ZvBusThreads::Size()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return int(m_snapshots.size());
}

void ZvBusThreads::Clear()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_snapshots.clear();
}

void ZvBusThreads::ClockLoop(int periodMs, const ClockTick& tick)
{
    while (!m_stop.load()) {
        const int wait = tick(platform::GetTickCount64());
        if (wait > 0)
            platform::Sleep(unsigned(std::min(wait, periodMs)));
    }
}

void ZvBusThreads::SendLoop(const SendStep& send)
{
    while (!m_stop.load()) {
        {
            // Woken by each snapshot (and by Stop); the time-out only bounds a wait nothing ends.
            std::unique_lock<std::mutex> lock(m_lock);
            m_ready.wait_for(lock, std::chrono::milliseconds(100),
                             [this] { return !m_snapshots.empty() || m_stop.load(); });
        }
        // Also called after a time-out or a stop with nothing queued, so the step must cope with
        // an empty queue. Its result is not used.
        send();
    }
}
