#pragma once
// Log statements under a named operation: for code that does the work of an operation in a
// helper, so that its lines still carry the operation's own name (an operator's log search for
// "ZvRtmpSendThread::slotsSendFrame" finds every line of a push's send step, wherever the step
// was split up). `source` is the class name that stands in the source column.
#include "core/ZvLogging.h"

#define ZVLOG_WARNING_AS(source, operation, ...)                                                    \
    do {                                                                                           \
        if (ZvLogEnabled(ZV_LOG_WARNING))                                                          \
            ZvLogStatement(ZV_LOG_WARNING, source, operation, __LINE__, __VA_ARGS__);              \
    } while (0)
