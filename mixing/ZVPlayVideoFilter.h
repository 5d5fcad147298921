#pragma once
// ZVPlayVideoFilter: shows the pictures it receives in a preview widget; the keying and fusion
// hosts each have one ("player-8", "player-9"). It passes nothing on.
//
// Threads: construct on the GUI thread (the preview queue creates its widget there); the hosts
// then move the filter to a Qt thread of their own. InputData runs on the delivering filter's
// thread and only hands the picture to the preview queue, whose render thread draws it.
// ShowBlackFrame: any thread.
#include "framework/ZvFilter.h"

#include <cstdint>
#include <memory>

class QWidget;
class ZvPlayerQueue;

class ZVPlayVideoFilter : public ZvFilter {
public:
    // With a preview widget the filter owns a preview queue showing into it; without one it
    // shows nothing.
    ZVPlayVideoFilter(int64_t index, QWidget* previewWidget);
    ~ZVPlayVideoFilter() override;

    int Start() override;
    int Stop() override;
    // A picture becomes the one shown; other frames are ignored. Returns 0.
    int InputData(ZvFrameHolder& frame) override;
    // Shows a 2 x 2 all-zero picture (the black the hosts show when the operator clears the
    // channel). Nothing without a preview queue.
    void ShowBlackFrame();

    ZvPlayerQueue* PreviewQueue() const { return m_pQueue.get(); }

private:
    const int64_t m_llIndex;
    std::unique_ptr<ZvPlayerQueue> m_pQueue;
};
