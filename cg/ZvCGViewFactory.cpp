/*
 * Holds the factory pointer in an atomic, whose release store pairs with the acquire load across
 * threads.
 */
#include "cg/ZvCGViewFactory.h"

#include <atomic>

namespace {
std::atomic<ZvCGViewFactory*> g_factory{nullptr};
} // namespace

void ZvCGViewFactory::Register(ZvCGViewFactory* factory)
{
    g_factory.store(factory, std::memory_order_release);
}

ZvCGViewFactory* ZvCGViewFactory::Registered()
{
    return g_factory.load(std::memory_order_acquire);
}
