#pragma once
// ZVMattingChannel: the keying host, placed on the keying panel's source preview. It builds the
// head of the keying chain and keeps it registered while it lives:
//   "mattingorg-8" (every frame of the keyed channel) -> "matting-8" (the colour key, repeated
//   every 10 ms towards the fusion host) and -> "player-8" (the source preview, shown in the
//   host's parent widget).
// The keying panel links the keyed channel's input filter to "mattingorg-8".
//
// The names keep the numbers 8 whatever index the host is given; the index only goes to the
// preview player. The registry keeps the first filter of a name, so only one keying host works
// at a time.
//
// Destruction: the thread's event loop ends first, then every link that still leads into one of
// the host's filters is removed from the registry, then the filters are stopped (unregistered)
// and deleted. So an input filter that still links here never keeps a pointer to a deleted
// filter; the panel clears its routing before that all the same.
//
// Threads: construct, destroy, ClearPicture and SetKeyColour on the GUI thread. The preview
// player belongs to the host's own Qt thread; the keying filter runs a worker thread of its own;
// pictures arrive on the keyed channel's delivering thread.
#include <QWidget>

class QColor;
class QThread;
class ZVKeyMattingFilter;
class ZVMattingOrgFilter;
class ZVPlayVideoFilter;

class ZVMattingChannel : public QWidget {
public:
    ZVMattingChannel(int index, QWidget* parent);
    ~ZVMattingChannel() override;

    // The keying filter forgets its picture and the preview turns black.
    void ClearPicture();
    // The colour the keying filter keys out (pure green until set).
    void SetKeyColour(const QColor& colour);

private:
    QThread* m_pThread = nullptr;
    int m_iIndex;
    ZVKeyMattingFilter* m_pMattingFilter = nullptr;
    ZVMattingOrgFilter* m_pOrgFilter = nullptr;
    ZVPlayVideoFilter* m_pPlayerFilter = nullptr;
};
