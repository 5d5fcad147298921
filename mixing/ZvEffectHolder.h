#pragma once
// ZvEffectHolder: the guarded owner of the current transition effect. The owner's
// setting thread (the GUI thread, through slots) replaces or removes the effect
// while its render thread draws with it.
//
// Threads and locks: every operation holds m_mutex for its whole run, so a render
// call runs to its end before a replacement takes effect. SetEffect releases the
// mutex between removing the old effect and making the new one; a render in
// between finds no effect and draws nothing. m_mutex is a leaf lock.
#include "framework/CFrameHolder.h"
#include "mixing/ZvEffectParam.h"

#include <memory>
#include <mutex>

class ZvEffectProcess;

class ZvEffectHolder {
public:
    static constexpr int kNoEffectType = 7;

    ZvEffectHolder();
    ~ZvEffectHolder();
    ZvEffectHolder(const ZvEffectHolder&) = delete;
    ZvEffectHolder& operator=(const ZvEffectHolder&) = delete;

    // Removes the current effect.
    void Reset();
    // The current effect's type; kNoEffectType without one.
    int GetEffectType();
    // -1 without an effect; 0 (nothing drawn) when the effect is not a
    // picture-in-picture one; otherwise the effect's PrepareFrame result.
    int Prepare(ZvFrameHolder& out, ZvFrameHolder& first, ZvFrameHolder& second, int reserved);
    // -1 without an effect; otherwise the effect's RenderStep result.
    int Render(ZvFrameHolder& out, ZvFrameHolder& incoming, float progress);
    // Replaces the effect by one made from `param`: type 0 picture-in-picture,
    // 1 stretch, 2 slide, 3 wipe, 4 dissolve. Any other type leaves no effect (a
    // timed transition then switches at its end without drawing).
    void SetEffect(const ZvEffectParam& param);

private:
    std::mutex m_mutex;
    std::unique_ptr<ZvEffectProcess> m_pEffect; // guarded by m_mutex; null = none
};
