#pragma once
// A QProcess whose child dies with the test process: if a test crashes or is
// killed, no nginx, PulseAudio or ffmpeg is left running behind it.
// Thread: create, use and destroy on one thread (the kernel ties the child's
// life to the thread that started it).
#include <QProcess>

namespace zvtest {

class ChildProcess : public QProcess
{
public:
    explicit ChildProcess(QObject* parent = nullptr);
    ~ChildProcess() override;

    // True once the child has ended, also when it ended before the call
    // (QProcess::waitForFinished returns false then).
    bool WaitForExit(int timeoutMs);

    // Asks the child to end (SIGTERM), waits up to timeoutMs, then kills it.
    // Returns true when it had to be killed.
    bool TerminateAndWait(int timeoutMs = 5000);

    // Stops the child where it is (SIGSTOP) and lets it go on (SIGCONT): a server or a publisher
    // that stands still with its connections open. A paused child still ends when terminated.
    void Pause();
    void Resume();

protected:
    void setupChildProcess() override;
};

} // namespace zvtest
