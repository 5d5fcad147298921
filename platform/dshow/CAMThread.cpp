/*
 * Passes commands to a worker thread and results back through one request slot and one reply slot.
 * CallWorker fills the first and sleeps until Reply fills the second.
 */
#include "platform/dshow/CAMThread.h"

CAMThread::~CAMThread()
{
    Close();
}

bool CAMThread::Create()
{
    // A worker that has finished but was not joined still counts as running, so Close must come
    // before another Create.
    if (m_thread.joinable()) return false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_hasRequest = m_hasReply = false;
    }
    m_thread = std::thread([this] { ThreadProc(); });
    return true;
}

void CAMThread::Close()
{
    if (m_thread.joinable()) m_thread.join();
}

DWORD CAMThread::CallWorker(DWORD command)
{
    if (!m_thread.joinable()) return DWORD(E_FAIL);
    std::lock_guard<std::mutex> call(m_callMutex);
    std::unique_lock<std::mutex> lock(m_mutex);
    m_request = command;
    m_hasRequest = true;
    m_hasReply = false;
    // Both sides wait on this one condition variable, each with its own predicate.
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return m_hasReply; });
    m_hasReply = false;
    return m_reply;
}

DWORD CAMThread::GetRequest()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_changed.wait(lock, [this] { return m_hasRequest; });
    m_hasRequest = false;
    return m_request;
}

bool CAMThread::CheckRequest(DWORD* command)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_hasRequest) return false;
    if (command) *command = m_request;
    return true;
}

void CAMThread::Reply(DWORD result)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reply = result;
    m_hasReply = true;
    m_changed.notify_all();
}
