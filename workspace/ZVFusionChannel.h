#pragma once
// ZVFusionChannel: the fusion host, placed on the keying panel's composite preview. It builds the
// tail of the keying chain and keeps it registered while it lives:
//   "matting-8" (the keying host's keyed pictures) -> "fusion-9" (over the background channel)
//   -> "fusionshow-9" (pictures only) -> "player-9" (the composite preview in the parent widget).
// The keying panel links the background channel's input to "fusion-9" and "fusion-9" to the keyed
// channel's player. The link from "matting-8" needs the keying host built first; without it the
// composite preview stays empty.
//
// The names keep the number 9 whatever index the host is given; the index only goes to the
// preview player. Only one fusion host works at a time.
//
// Destruction: as the keying host's -- thread loop ended, every link into the host's filters
// removed from the registry, filters stopped and deleted.
//
// Threads: construct, destroy and ClearPicture on the GUI thread. The preview player belongs to
// the host's own Qt thread; the fusion filter runs a worker thread of its own.
#include <QWidget>

class MattingShowFilter;
class QThread;
class ZVImageFusionFilter;
class ZVPlayVideoFilter;

class ZVFusionChannel : public QWidget {
public:
    ZVFusionChannel(int index, QWidget* parent);
    ~ZVFusionChannel() override;

    // The fusion filter forgets its background and waiting pictures; the preview turns black.
    void ClearPicture();

private:
    QThread* m_pThread = nullptr;
    int m_iIndex;
    ZVImageFusionFilter* m_pFusionFilter = nullptr;
    MattingShowFilter* m_pShowFilter = nullptr;
    ZVPlayVideoFilter* m_pPlayerFilter = nullptr;
};
