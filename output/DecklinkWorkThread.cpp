/*
 * Repeats the filter's passes on a worker thread, reading the stop flag and the filter pointer
 * afresh before each one.
 */
#include "output/DecklinkWorkThread.h"

#include "output/ZvDeckLinkOutputFilter.h"
#include "platform/ZvSleep.h"

DecklinkWorkThread::DecklinkWorkThread(ZvDeckLinkOutputFilter* filter) : m_pFilter(filter)
{
    setObjectName(QStringLiteral("DeckLinkOut"));
}

void DecklinkWorkThread::run()
{
    while (!m_bStop) {
        platform::Sleep(1);
        if (ZvDeckLinkOutputFilter* filter = m_pFilter.load())
            filter->push_frame();
    }
}
