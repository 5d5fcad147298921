#include "framework/ZvFilter.h"

#include "framework/ZvTotalFilterMap.h"

#include <algorithm>
#include <utility>

ZvFilter::ZvFilter(bool bPrivateCopy)
    : QObject(nullptr)
    , m_bPrivateCopy(bPrivateCopy)
    , m_next(std::make_shared<ZvNextLinks>())
{
    ZvRegisterFrameHolderMetaType();
}

ZvFilter::~ZvFilter()
{
    // A filter deleted without Stop must not stay reachable by name.
    ZvTotalFilterMap::GetInstance()->RemoveFilter(this);
    // An unlink still waiting on the list keeps it alive; it must find it empty.
    m_next->Clear(QString());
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
    m_next->Add(f);
}

bool ZvFilter::RemoveNext(ZvFilter* f)
{
    return DetachNext(f).Wait();
}

bool ZvFilter::ClearNext()
{
    return DetachAllNext().Wait();
}

ZvNextLinks::Unlinked ZvFilter::DetachNext(ZvFilter* f)
{
    if (!f)
        return ZvNextLinks::Unlinked();
    return m_next->Remove(f, QStringLiteral("unlinking %1 from %2").arg(f->GetName(), m_strName));
}

ZvNextLinks::Unlinked ZvFilter::DetachAllNext()
{
    return m_next->Clear(QStringLiteral("clearing the next filters of %1").arg(m_strName));
}

void ZvFilter::MoveNext(ZvFilter* f, ZvFilter* to)
{
    if (f && to)
        ZvNextLinks::Move(*m_next, *to->m_next, f);
}

std::shared_ptr<const ZvFilterList> ZvFilter::GetNextSnapshot() const
{
    return m_next->Snapshot();
}

void ZvFilter::DeliverToNext(ZvFrameHolder& frame)
{
    m_next->ForEach([&frame](ZvFilter* next) { next->InputData(frame); });
}

void ZvFilter::DeliverToNextLocked(ZvFrameHolder& frame)
{
    std::lock_guard<std::mutex> turn(m_deliveryMutex);
    DeliverToNext(frame);
}
