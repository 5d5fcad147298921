/*
 * Implements the event on a platform::Event and builds the wait for several on top of it: WaitMany
 * registers one local wake-up event with each of them, then alternates between testing them and
 * sleeping.
 */
#include "platform/WinEvent.h"

#include <algorithm>

WinEvent::WinEvent(bool manualReset, bool initiallySignaled) : m_event(manualReset, initiallySignaled) {}

WinEvent::~WinEvent() = default;

void WinEvent::Signal()
{
    // Set comes before the listeners are woken, since a woken WaitMany tests again at once and
    // must find this event signalled.
    m_event.Set();
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    for (platform::Event* listener : m_listeners)
        listener->Set();
}

void WinEvent::Reset()
{
    m_event.Reset();
}

bool WinEvent::IsSignaled()
{
    return m_event.Wait(0);
}

void WinEvent::Wait()
{
    m_event.Wait(-1);
}

bool WinEvent::TimedWait(int ms)
{
    // A wait of -1 has no limit, so negative times are turned into a plain test.
    return m_event.Wait(ms < 0 ? 0 : ms);
}

void WinEvent::AddListener(platform::Event* listener)
{
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    m_listeners.push_back(listener);
}

void WinEvent::RemoveListener(platform::Event* listener)
{
    std::lock_guard<std::mutex> lock(m_listenerMutex);
    m_listeners.erase(std::remove(m_listeners.begin(), m_listeners.end(), listener), m_listeners.end());
}

size_t WinEvent::WaitMany(const std::vector<WinEvent*>& events)
{
    if (events.empty() || events.size() > kMaxWaitObjects)
        return 0;
    if (std::find(events.begin(), events.end(), nullptr) != events.end())
        return 0;

    platform::Event wake(false, false);
    for (WinEvent* e : events)
        e->AddListener(&wake);
    size_t found = 0;
    for (;;) {
        bool any = false;
        // The lowest signalled index wins: with 1 and 3 signalled, 1 is returned and 3 is left
        // untested.
        for (size_t i = 0; i < events.size(); ++i) {
            if (events[i]->m_event.Wait(0)) {
                found = i;
                any = true;
                break;
            }
        }
        if (any)
            break;
        wake.Wait(-1);
    }
    // The wake-up event lives in this stack frame, so no event may keep its pointer after the
    // return.
    for (WinEvent* e : events)
        e->RemoveListener(&wake);
    return found;
}
