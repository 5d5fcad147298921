#pragma once
// CAMThread: a worker thread that takes commands from one controlling thread. CallWorker posts a
// command and waits for the worker's Reply; the worker blocks in GetRequest or polls with
// CheckRequest between pieces of work.
//
// Threads: Create/CallWorker/Close on the controlling thread; GetRequest/CheckRequest/Reply on
// the worker. m_mutex guards the request and reply slots.
#include "platform/com/ZvCom.h"

#include <condition_variable>
#include <mutex>
#include <thread>

class CAMThread {
public:
    CAMThread() = default;
    virtual ~CAMThread(); // joins a thread that still exists
    CAMThread(const CAMThread&) = delete;
    CAMThread& operator=(const CAMThread&) = delete;

    // Starts the worker (ThreadProc); false when it already runs.
    bool Create();
    bool ThreadExists() const { return m_thread.joinable(); }
    // Waits for the worker to end (the caller has told it to).
    void Close();

    // Posts a command and returns the worker's reply.
    DWORD CallWorker(DWORD command);
    // Worker: waits for the next command.
    DWORD GetRequest();
    // Worker: whether a command waits (and which), without taking it.
    bool CheckRequest(DWORD* command);
    // Worker: answers the command it took.
    void Reply(DWORD result);

protected:
    virtual DWORD ThreadProc() = 0;

private:
    std::thread m_thread;
    std::mutex m_callMutex; // one caller at a time
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_hasRequest = false;
    bool m_hasReply = false;
    DWORD m_request = 0;
    DWORD m_reply = 0;
};
