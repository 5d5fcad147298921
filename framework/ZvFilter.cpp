#include "framework/ZvFilter.h"

#include "framework/ZvTotalFilterMap.h"

#include <algorithm>
#include <utility>

ZvFilter::ZvFilter(bool bPrivateCopy)
    : QObject(nullptr)
    , m_listNext(std::make_shared<const ZvFilterList>())
    , m_bPrivateCopy(bPrivateCopy)
{
    ZvRegisterFrameHolderMetaType();
}

ZvFilter::~ZvFilter()
{
    // A filter deleted without Stop must not stay reachable by name.
    ZvTotalFilterMap::GetInstance()->RemoveFilter(this);
    std::lock_guard<std::mutex> lock(m_mutexNext);
    m_listNext = std::make_shared<const ZvFilterList>();
}

int ZvFilter::Start()
{
    // A refused name is logged by the registry; the filter still runs (its owner may link it by
    // pointer), so the start itself has not failed.
    ZvTotalFilterMap::GetInstance()->AddFilter(this);
    return 0;
}

int ZvFilter::Stop()
{
    // Only this filter's own entry goes: another filter may hold the name (a duplicate start was
    // refused), and that one stays reachable.
    ZvTotalFilterMap::GetInstance()->RemoveFilter(this);
    return 0;
}

void ZvFilter::OutputData(ZvFrameHolder&) {}

void ZvFilter::SetPrivateCopy(bool bPrivateCopy)
{
    m_bPrivateCopy.store(bPrivateCopy);
}

bool ZvFilter::IsPrivateCopy()
{
    return m_bPrivateCopy.load();
}

int ZvFilter::ProcessFrame(ZvFrameHolder&)
{
    return 0;
}

bool ZvFilter::HasPendingData()
{
    return false;
}

ZvFrameHolder ZvFilter::PopVideoFrame()
{
    return ZvFrameHolder();
}

ZvFrameHolder ZvFilter::PopAudioFrame()
{
    return ZvFrameHolder();
}

bool ZvFilter::IsVideoQueueEmpty()
{
    return true;
}

bool ZvFilter::IsAudioQueueEmpty()
{
    return true;
}

QString ZvFilter::MakeName(const QString& prefix, int32_t index)
{
    // Sign-extend, then print the 64-bit pattern: -16777216 -> ffffffffff000000.
    const auto bits = static_cast<qulonglong>(static_cast<qlonglong>(index));
    return prefix + QLatin1Char('-') + QString::number(bits, 16);
}

void ZvFilter::SetName(const QString& prefix, int32_t index)
{
    m_strName = MakeName(prefix, index);
    m_llIndex = index;
}

void ZvFilter::SetFilterName(const QString& name)
{
    m_strName = name;
}

QString ZvFilter::GetName() const
{
    return m_strName;
}

int32_t ZvFilter::GetKind() const
{
    return m_iKind;
}

int64_t ZvFilter::GetIndex() const
{
    return m_llIndex;
}

void ZvFilter::AddNext(ZvFilter* f)
{
    if (!f)
        return;
    std::lock_guard<std::mutex> lock(m_mutexNext);
    const ZvFilterList& current = *m_listNext;
    if (std::find(current.begin(), current.end(), f) != current.end())
        return;
    auto changed = std::make_shared<ZvFilterList>(current);
    changed->push_back(f);
    m_listNext = std::move(changed);
}

void ZvFilter::RemoveNext(ZvFilter* f)
{
    std::shared_ptr<const ZvFilterList> replaced;
    {
        std::lock_guard<std::mutex> lock(m_mutexNext);
        const ZvFilterList& current = *m_listNext;
        auto it = std::find(current.begin(), current.end(), f);
        if (it == current.end())
            return;
        auto changed = std::make_shared<ZvFilterList>(current);
        changed->erase(changed->begin() + (it - current.begin()));
        replaced = std::exchange(m_listNext, std::move(changed));
    }
    AwaitDeliveriesUsing(replaced.get());
}

void ZvFilter::ClearNext()
{
    std::shared_ptr<const ZvFilterList> replaced;
    {
        std::lock_guard<std::mutex> lock(m_mutexNext);
        if (m_listNext->empty())
            return;
        replaced = std::exchange(m_listNext, std::make_shared<const ZvFilterList>());
    }
    AwaitDeliveriesUsing(replaced.get());
}

std::shared_ptr<const ZvFilterList> ZvFilter::GetNextSnapshot() const
{
    std::lock_guard<std::mutex> lock(m_mutexNext);
    return m_listNext;
}

void ZvFilter::DeliverToNext(ZvFrameHolder& frame)
{
    const std::shared_ptr<const ZvFilterList> snapshot = GetNextSnapshot();
    for (ZvFilter* next : *snapshot)
        next->InputData(frame);
}

void ZvFilter::DeliverToNextLocked(ZvFrameHolder& frame)
{
    std::lock_guard<std::mutex> lock(m_mutexNext);
    for (ZvFilter* next : *m_listNext)
        next->InputData(frame);
}
