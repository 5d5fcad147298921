#include "framework/ZVInputFilter.h"

ZVInputFilter::ZVInputFilter(int64_t channelIndex, int32_t kind)
    : ZvFilter(false)
    , m_llChannelIndex(channelIndex)
{
    m_iKind = kind;
}

ZVInputFilter::~ZVInputFilter() = default;

int ZVInputFilter::InputData(ZvFrameHolder& frame)
{
    std::shared_ptr<const ZvFilterList> snapshot = BeginPass();
    if (snapshot->empty()) {
        EndPass(snapshot.get());
        return 0;
    }

    // Private-copy filters first, each with its own copy of audio.
    const bool isAudio = frame && frame->m_iMediaType == ZV_MEDIA_AUDIO;
    for (ZvFilter* next : *snapshot) {
        if (!next->IsPrivateCopy())
            continue;
        if (isAudio) {
            ZvFrameHolder copy = CopyFrameHolder(frame);
            next->InputData(copy);
        } else {
            next->InputData(frame);
        }
    }
    EndPass(snapshot.get());

    // Then the shared frame to everyone else, from a fresh snapshot.
    snapshot = BeginPass();
    for (ZvFilter* next : *snapshot) {
        if (!next->IsPrivateCopy())
            next->InputData(frame);
    }
    EndPass(snapshot.get());
    return 0;
}

std::shared_ptr<const ZvFilterList> ZVInputFilter::BeginPass()
{
    // Taken and counted in one step: an unlink that replaces the list after this either finds
    // the pass counted or the pass already holds the new list.
    std::lock_guard<std::mutex> lock(m_passMutex);
    std::shared_ptr<const ZvFilterList> list = GetNextSnapshot();
    m_listsInUse.insert(list.get());
    return list;
}

void ZVInputFilter::EndPass(const ZvFilterList* list)
{
    std::lock_guard<std::mutex> lock(m_passMutex);
    m_listsInUse.erase(m_listsInUse.find(list));
    m_passEnded.notify_all();
}

void ZVInputFilter::AwaitDeliveriesUsing(const ZvFilterList* replaced)
{
    // Passes that start from now on take the new list, so this waits for those under way only.
    std::unique_lock<std::mutex> lock(m_passMutex);
    m_passEnded.wait(lock, [&] { return m_listsInUse.count(replaced) == 0; });
}
