/*
 * Keeps the registered builder in an atomic pointer and binds each built encoder to its maker for
 * destruction.
 */
#include "config/ZvEncoderBuilder.h"

#include <atomic>

namespace {
std::atomic<ZvEncoderBuilder*> g_builder{nullptr};
} // namespace

void ZvEncoderDeleter::operator()(CZvEncoderInterface* encoder) const
{
    if (encoder && builder)
        builder->Destroy(encoder);
}

void ZvEncoderBuilder::Register(ZvEncoderBuilder* builder)
{
    g_builder.store(builder, std::memory_order_release);
}

ZvEncoderBuilder* ZvEncoderBuilder::Registered()
{
    return g_builder.load(std::memory_order_acquire);
}

ZvEncoderHandle ZvEncoderBuilder::Build(ZvEncoderCreateParam& param)
{
    // A null from Create becomes an empty handle, whose deleter never runs.
    return ZvEncoderHandle(Create(param), ZvEncoderDeleter{this});
}
