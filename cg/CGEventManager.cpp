/*
 * Creates one signal bus on first use, hands it out until the program exits and forwards each Emit
 * call to the matching signal. An atomic state guards the plain bus pointer: it tells GetInstance
 * whether to create, return or refuse, while a mutex serialises creation and destruction.
 */
#include "cg/CGEventManager.h"

#include "cg/ZVCGSubItem.h"

#include <QMetaType>

#include <atomic>
#include <cstdlib>
#include <mutex>

namespace {

// The state only moves forward. Once kDestroyed is set, no call creates a second bus.
enum BusState { kNotCreated, kAlive, kDestroyed };

std::atomic<int> g_state{kNotCreated};
CGEventManager* g_bus = nullptr;
std::mutex g_createMutex;

} // namespace

CGEventManager* CGEventManager::GetInstance()
{
    // Once the bus exists, callers take this path without the lock; the acquire load pairs with
    // the release store below, so seeing kAlive means g_bus is visible too.
    const int state = g_state.load(std::memory_order_acquire);
    if (state == kAlive)
        return g_bus;
    if (state == kDestroyed)
        return nullptr;

    std::lock_guard<std::mutex> lock(g_createMutex);
    if (g_state.load(std::memory_order_relaxed) == kNotCreated) {
        g_bus = new CGEventManager();
        std::atexit(&CGEventManager::DestroyAtExit);
        // Stored last, since a thread that reads kAlive uses g_bus at once without locking.
        g_state.store(kAlive, std::memory_order_release);
    }
    // Another thread may have created or destroyed the bus while this one waited for the lock, so
    // the state decides again.
    return g_state.load(std::memory_order_relaxed) == kAlive ? g_bus : nullptr;
}

bool CGEventManager::IsDestroyed()
{
    return g_state.load(std::memory_order_acquire) == kDestroyed;
}

void CGEventManager::DestroyAtExit()
{
    std::lock_guard<std::mutex> lock(g_createMutex);
    // Set before the delete, so a GetInstance call that starts from here on gets null rather than
    // the old pointer.
    g_state.store(kDestroyed, std::memory_order_release);
    delete g_bus;
    g_bus = nullptr;
}

CGEventManager::CGEventManager()
    : QObject(nullptr)
{
    qRegisterMetaType<ZVCGSubItem*>("ZVCGSubItem*");
}

void CGEventManager::EmitUpdateParam(CGEventManager* bus, const QPoint& stPoint, ZVCGSubItem* item)
{
    if (bus)
        emit bus->signalUpdateParam(stPoint, item);
}

void CGEventManager::EmitNewCG(CGEventManager* bus)
{
    if (bus)
        emit bus->signalNewCG();
}

void CGEventManager::EmitUpdateShowWindow(CGEventManager* bus, ZVCGSubItem* item)
{
    if (bus)
        emit bus->signalUpdateShowWindow(item);
}

void CGEventManager::EmitDelteShowWindow(CGEventManager* bus, int iIndex)
{
    if (bus)
        emit bus->signalDelteShowWindow(iIndex);
}

void CGEventManager::EmitUseCG(CGEventManager* bus, const std::string& text)
{
    if (bus)
        emit bus->signalUseCG(text);
}

void CGEventManager::EmitPreviewNoticeFromUnder(CGEventManager* bus, int iLayerIndex, int iCartoonIndex)
{
    if (bus)
        emit bus->signalPreviewNoticeFromUnder(iLayerIndex, iCartoonIndex);
}

void CGEventManager::EmitGlobalCartoonPreView(CGEventManager* bus, bool on)
{
    if (bus)
        emit bus->signalGlobalCartoonPreView(on);
}

void CGEventManager::EmitSetAnimate(CGEventManager* bus, int iIndex, float iDur, float iDelay, int iRepeat)
{
    if (bus)
        emit bus->signalSetAnimate(iIndex, iDur, iDelay, iRepeat);
}
