/*
 * Holds one flag and one mutex at namespace scope, so every caller in the module shares the same
 * pair.
 */
#include "pcmsource/PcmSourceModuleState.h"

#include <atomic>

namespace {
std::atomic<bool> g_firstRunDone{false};
std::mutex g_stampingLock;
} // namespace

bool PcmSourceModuleState::FirstRunDone()
{
    return g_firstRunDone.load();
}

void PcmSourceModuleState::SetFirstRunDone()
{
    g_firstRunDone = true;
}

std::mutex& PcmSourceModuleState::StampingLock()
{
    return g_stampingLock;
}
