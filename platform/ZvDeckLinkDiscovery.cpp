/*
 * Keeps one process-wide driver pointer behind a mutex and answers card listings from it.
 */
#include "platform/ZvDeckLinkDiscovery.h"

#include "platform/ZvDeckLinkCard.h"
#include "platform/ZvDeckLinkDriver.h"

#include <mutex>

namespace {

std::mutex& DriverMutex()
{
    // Built on first use, so it is ready even during static initialisation.
    static std::mutex mutex;
    return mutex;
}

ZvDeckLinkDriver* g_driver = nullptr; // guarded by DriverMutex()

} // namespace

bool ZvDeckLinkDiscovery::ListCards(std::vector<std::shared_ptr<ZvDeckLinkCard>>& cards)
{
    cards.clear();
    std::lock_guard<std::mutex> lock(DriverMutex());
    if (!g_driver)
        return false;
    // Called under the lock, so a driver's Cards must not call back into this class.
    cards = g_driver->Cards();
    return true;
}

ZvDeckLinkDriver* ZvDeckLinkDiscovery::InstallDriverForTesting(ZvDeckLinkDriver* driver)
{
    std::lock_guard<std::mutex> lock(DriverMutex());
    ZvDeckLinkDriver* previous = g_driver;
    g_driver = driver;
    return previous;
}
