/*
 * Creates the three filters of the keying chain on construction and takes them apart on
 * destruction. The first filter is linked to the other two through the shared registry, so frames
 * pass between filters and not through this widget. The two public calls hand their request on to
 * the filters.
 */
#include "workspace/ZVMattingChannel.h"

#include "framework/ZvTotalFilterMap.h"
#include "mixing/ZVKeyMattingFilter.h"
#include "mixing/ZVMattingOrgFilter.h"
#include "mixing/ZVPlayVideoFilter.h"

#include <QColor>
#include <QThread>

namespace {
const int kNumber = 8;
}

ZVMattingChannel::ZVMattingChannel(int index, QWidget* parent)
    : QWidget(parent), m_pThread(new QThread), m_iIndex(index)
{
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();

    m_pMattingFilter = new ZVKeyMattingFilter;
    m_pMattingFilter->SetName(QStringLiteral("matting"), kNumber);
    m_pMattingFilter->EnableKeying();
    m_pMattingFilter->Start();

    m_pOrgFilter = new ZVMattingOrgFilter;
    m_pOrgFilter->SetName(QStringLiteral("mattingorg"), kNumber);
    m_pOrgFilter->Start();
    registry->AddFilterNext(QStringLiteral("mattingorg"), kNumber, m_pMattingFilter);

    m_pPlayerFilter = new ZVPlayVideoFilter(m_iIndex, parent);
    m_pPlayerFilter->SetName(QStringLiteral("player"), kNumber);
    m_pPlayerFilter->Start();
    // Moved before the thread starts, so the player's queued events are served there from the
    // first turn of the event loop; Start has still run on the constructing thread.
    m_pPlayerFilter->moveToThread(m_pThread);
    registry->AddFilterNext(QStringLiteral("mattingorg"), kNumber, m_pPlayerFilter);

    m_pThread->start(QThread::InheritPriority);
}

ZVMattingChannel::~ZVMattingChannel()
{
    // Once wait returns, no event handler of the player can be running on that thread when the
    // player is deleted from this one.
    m_pThread->quit();
    m_pThread->wait();

    // Nothing registered may still deliver into a filter deleted below.
    ZvTotalFilterMap* registry = ZvTotalFilterMap::GetInstance();
    for (ZvFilter* f : std::initializer_list<ZvFilter*>{m_pOrgFilter, m_pPlayerFilter, m_pMattingFilter})
        registry->UnlinkFromAll(f);
    for (ZvFilter* f : std::initializer_list<ZvFilter*>{m_pOrgFilter, m_pPlayerFilter, m_pMattingFilter}) {
        f->Stop();
        delete f;
    }
    delete m_pThread;
}

void ZVMattingChannel::ClearPicture()
{
    if (m_pMattingFilter)
        m_pMattingFilter->ClearFrame();
    if (m_pPlayerFilter)
        m_pPlayerFilter->ShowBlackFrame();
}

void ZVMattingChannel::SetKeyColour(const QColor& colour)
{
    // QColor gives 0 to 255 for each component, so the casts lose nothing; an invalid colour would
    // arrive as black.
    if (m_pMattingFilter)
        m_pMattingFilter->SetKeyColour(uint8_t(colour.red()), uint8_t(colour.green()), uint8_t(colour.blue()));
}
