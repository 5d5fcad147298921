#pragma once
// SessionChildProcess: a ChildProcess in a session of its own. Where the kernel shares the
// processor between sessions (autogroups), such a child weighs as much as the whole process that
// started it: a busy loop beside the console loads it as the operator's other programs would,
// where spinning threads of the console's own process would only share its session's part.
// Thread: as ChildProcess.
#include "tests/support/ChildProcess.h"

namespace zvtest {

class SessionChildProcess : public ChildProcess
{
public:
    using ChildProcess::ChildProcess;

protected:
    void setupChildProcess() override;
};

} // namespace zvtest
