/*
 * Turns irregular input into a steady repeat of one held picture. InputData overwrites that
 * picture, and RepeatStep copies it out with the parameters and the keying flag under m_frameLock,
 * then keys and delivers without the lock. Setters therefore take effect at the next repeat.
 */
#include "mixing/ZVKeyMattingFilter.h"

#include "core/EventManager.h"
#include "platform/ZvSleep.h"

ZVKeyMattingFilter::ZVKeyMattingFilter(Threads threads) : ZvFilter(false), m_threads(threads) {}

ZVKeyMattingFilter::~ZVKeyMattingFilter()
{
    if (m_bFollowing)
        disconnect(EventManager::instance(), &EventManager::NotifyKeyMattingParam, this,
                   &ZVKeyMattingFilter::SetKeyingParameter);
    m_bStop.store(true);
    if (m_worker.joinable())
        m_worker.join();
}

int ZVKeyMattingFilter::Start()
{
    if (m_threads == Threads::Own && !m_worker.joinable())
        m_worker = std::thread([this] { WorkerLoop(); });
    return ZvFilter::Start();
}

int ZVKeyMattingFilter::Stop()
{
    // Set before the join, which waits for the repeat in progress and its sleep.
    m_bStop.store(true);
    if (m_worker.joinable())
        m_worker.join();
    return ZvFilter::Stop();
}

int ZVKeyMattingFilter::InputData(ZvFrameHolder& frame)
{
    if (!frame)
        return 0;
    if (frame->m_iMediaType == ZV_MEDIA_AUDIO) {
        DeliverToNextLocked(frame);
        return 0;
    }
    // There is no queue: a picture replaced before the next repeat is never sent.
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_newest = frame;
    return 0;
}

void ZVKeyMattingFilter::ClearFrame()
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_newest.reset();
}

void ZVKeyMattingFilter::EnableKeying()
{
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        m_bKeying = true;
    }
    // One connection only, however often keying is enabled; a second would apply every parameter
    // twice.
    if (!m_bFollowing) {
        connect(EventManager::instance(), &EventManager::NotifyKeyMattingParam, this,
                &ZVKeyMattingFilter::SetKeyingParameter);
        m_bFollowing = true;
    }
}

ZvKeyingParams ZVKeyMattingFilter::KeyingParams()
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    return m_params;
}

void ZVKeyMattingFilter::SetKeyColour(uint8_t red, uint8_t green, uint8_t blue)
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_params.SetKeyColour(red, green, blue);
}

void ZVKeyMattingFilter::SetKeyingParameter(int index, double value)
{
    std::lock_guard<std::mutex> lock(m_frameLock);
    m_params.Set(index, value);
}

bool ZVKeyMattingFilter::RepeatStep()
{
    ZvFrameHolder newest;
    ZvKeyingParams params;
    bool keying;
    {
        std::lock_guard<std::mutex> lock(m_frameLock);
        newest = m_newest;
        params = m_params;
        keying = m_bKeying;
    }
    if (!newest) {
        // Lets go of the cached pictures as well, so a cleared channel does not keep their buffers
        // alive.
        m_keyedSource.reset();
        m_keyed.reset();
        return false;
    }
    // Handles are compared, not pixels. The !m_keyed test covers the first keyed repeat and also
    // retries on each pass after a failed keying.
    if (keying && (newest != m_keyedSource || params != m_keyedParams || !m_keyed)) {
        m_keyed = m_keyer.Key(newest, params);
        m_keyedSource = newest;
        m_keyedParams = params;
    }
    if (keying && !m_keyed)
        return false; // a picture that cannot be keyed is not sent
    // Copying also keeps later filters from altering m_keyed, which the next repeats send again.
    ZvFrameHolder copy = CopyFrameHolder(keying ? m_keyed : newest);
    DeliverToNextLocked(copy);
    return true;
}

void ZVKeyMattingFilter::WorkerLoop()
{
    while (!m_bStop.load()) {
        RepeatStep();
        platform::Sleep(kRepeatMs);
    }
}
