/*
 * Creates three filters, names and starts them, and links them into a chain fed by the keying
 * output. The links are made through the shared registry, mostly by name and number, so each
 * filter is named before it is linked. Teardown runs the other way round: thread first, then
 * links, then filters.
 */
#include "workspace/ZVFusionChannel.h"

#include "framework/ZvTotalFilterMap.h"
#include "mixing/MattingShowFilter.h"
#include "mixing/ZVImageFusionFilter.h"
#include "mixing/ZVPlayVideoFilter.h"

#include <QThread>

namespace {
const int kNumber = 9;
const int kKeyingNumber = 8;
}

ZVFusionChannel::ZVFusionChannel(int index, QWidget* parent)
    : QWidget(parent), m_pThread(new QThread), m_iIndex(index)
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();

    m_pFusionFilter = new ZVImageFusionFilter;
    m_pFusionFilter->SetName(QStringLiteral("fusion"), kNumber);
    m_pFusionFilter->Start();
    // Fails quietly (-1) when no keying host is registered: the composite then stays empty.
    registry->AddFilterNext(QStringLiteral("matting"), kKeyingNumber, QStringLiteral("fusion"), kNumber);

    m_pShowFilter = new MattingShowFilter;
    m_pShowFilter->SetName(QStringLiteral("fusionshow"), kNumber);
    m_pShowFilter->Start();
    registry->AddFilterNext(QStringLiteral("fusion"), kNumber, m_pShowFilter);

    m_pPlayerFilter = new ZVPlayVideoFilter(m_iIndex, parent);
    m_pPlayerFilter->SetName(QStringLiteral("player"), kNumber);
    m_pPlayerFilter->Start();
    // Done before the thread starts, so the player's queued events wait for that thread's loop.
    m_pPlayerFilter->moveToThread(m_pThread);
    registry->AddFilterNext(QStringLiteral("fusionshow"), kNumber, m_pPlayerFilter);

    m_pThread->start(QThread::InheritPriority);
}

ZVFusionChannel::~ZVFusionChannel()
{
    m_pThread->quit();
    // Once the thread has ended, the player living in it can be deleted from here.
    m_pThread->wait();

    // Nothing registered may still deliver into a filter deleted below.
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    // A separate pass, because the filters feed one another: all links must be gone before the
    // first delete.
    for (ZvFilter* f : std::initializer_list<ZvFilter*>{m_pShowFilter, m_pPlayerFilter, m_pFusionFilter})
        registry->UnlinkFromAll(f);
    for (ZvFilter* f : std::initializer_list<ZvFilter*>{m_pShowFilter, m_pPlayerFilter, m_pFusionFilter}) {
        f->Stop();
        delete f;
    }
    // Created without a parent, so nothing else deletes it.
    delete m_pThread;
}

void ZVFusionChannel::ClearPicture()
{
    if (m_pFusionFilter)
        m_pFusionFilter->ClearFusion();
    if (m_pPlayerFilter)
        m_pPlayerFilter->ShowBlackFrame();
}
