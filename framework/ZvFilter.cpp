#include "framework/ZvFilter.h"

#include "framework/ZvTotalFilterMap.h"

#include <QMutexLocker>

ZvFilter::ZvFilter(bool bPrivateCopy)
    : QObject(nullptr)
    , m_bPrivateCopy(bPrivateCopy)
{
    ZvRegisterFrameHolderMetaType();
}

ZvFilter::~ZvFilter()
{
    // A filter deleted without Stop must not stay reachable by name.
    if (!m_strName.isEmpty())
        ZvTotalFilterMap::GetInstance()->RemoveFilterIfSame(m_strName, this);
    QMutexLocker lock(&m_mutexNext);
    m_listNext.clear();
}

int ZvFilter::Start()
{
    return ZvTotalFilterMap::GetInstance()->AddFilter(this);
}

int ZvFilter::Stop()
{
    return ZvTotalFilterMap::GetInstance()->RemoveFilter(m_strName);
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
    QMutexLocker lock(&m_mutexNext);
    if (!m_listNext.contains(f))
        m_listNext.append(f);
}

void ZvFilter::RemoveNext(ZvFilter* f)
{
    QMutexLocker lock(&m_mutexNext);
    m_listNext.removeOne(f);
}

void ZvFilter::ClearNext()
{
    QMutexLocker lock(&m_mutexNext);
    m_listNext.clear();
}

QList<ZvFilter*> ZvFilter::GetNextSnapshot() const
{
    QMutexLocker lock(&m_mutexNext);
    return m_listNext;
}

void ZvFilter::DeliverToNext(ZvFrameHolder& frame)
{
    const QList<ZvFilter*> snapshot = GetNextSnapshot();
    for (ZvFilter* next : snapshot)
        next->InputData(frame);
}

void ZvFilter::DeliverToNextLocked(ZvFrameHolder& frame)
{
    QMutexLocker lock(&m_mutexNext);
    for (ZvFilter* next : m_listNext)
        next->InputData(frame);
}
