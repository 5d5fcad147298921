/*
 * Runs a step function on its own thread until it returns false or End raises the flag, which is
 * tested between steps.
 */
#include "input/ZvStreamReadThread.h"

#include <utility>

ZvStreamReadThread::~ZvStreamReadThread()
{
    End();
}

void ZvStreamReadThread::Start(const std::atomic<bool>& stopped, std::function<bool()> step)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (stopped)
        return;
    // Assigning over a joinable std::thread terminates the process, so a previous thread must have
    // gone through End first.
    m_thread = std::thread([this, step = std::move(step)] {
        while (!m_bEnding && step()) {
        }
    });
}

void ZvStreamReadThread::End()
{
    std::thread reader;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Taking the thread out under the lock lets the join run without it, and of two concurrent
        // callers only one gets a thread to join.
        reader = std::move(m_thread);
    }
    if (reader.joinable()) {
        m_bEnding = true;
        reader.join();
        m_bEnding = false;
    }
}

bool ZvStreamReadThread::IsStarted()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_thread.joinable();
}
