#pragma once
// ZvPIPModelRules: the rules every layout editor follows when it changes the picture-in-picture
// state of ZvMainConfiguration (the layout list, the published and set-up indexes and the
// published copy). The panel, the layout list widget and the settings window call these instead
// of touching the state themselves, so the rules live in one place.
//
// Thread safety: GUI thread only. Every change is made under ZvMainConfiguration::m_pipLock, the
// lock the compositors (ZVPIPFilter) hold while they read a layout and its index together, so a
// compositor never sees a list being resized or an index that points past a removal. No signal is
// emitted while the lock is held (a directly connected compositor slot takes it again).
#include "config/ZvMainConfiguration.h"

#include <QString>

#include <cstdint>

// A layout template, 1..8; 0 = none chosen.
using PictureInPictureStyle = int32_t;

class ZvPIPModelRules
{
public:
    static constexpr PictureInPictureStyle kFirstStyle = 1;
    static constexpr PictureInPictureStyle kLastStyle = 8;

    // The pictures of template `style` in template order, every one with no channel and no crop;
    // empty for a value outside 1..8.
    static ZvPIPModel TemplateModel(PictureInPictureStyle style);
    // Appends a new layout of `style` to the list; false (nothing appended) outside 1..8.
    static bool AddModel(ZvMainConfiguration& cfg, PictureInPictureStyle style);

    // "A".."E" -> 1..5; any other text -> 0.
    static int32_t RoleOfText(const QString& role);

    // Stores a rectangle and crop (crop in the order left, top, right, bottom) into the picture of
    // `role` of layout `modelIndex`, each value narrowed to float. Nothing happens for an unknown
    // role, a layout outside the list or a layout without that role. When the layout is the
    // published or the set-up one, NotifyPIPValueChange(0) goes out. True when something was stored.
    static bool ValueChange(ZvMainConfiguration& cfg, int modelIndex, const QString& role, double x, double y,
                            double xsize, double ysize, double x1, double y1, double x2, double y2);

    // Channel combo entry `choice` (0 "下拉选择通道", 1..4 "通道%1") -> the channel stored: -1 for 0.
    static int32_t ChannelOfChoice(int choice);
    // The text that stands for the picture after choice `choice`: the channel number, or "NULL"
    // (the thumbnail then shows the role letter) for 0 or -1.
    static QString ChannelText(int choice);
    // Stores the channel of `choice` in the picture of `role` (1..5) of layout `modelIndex`; false
    // when there is no such layout or picture.
    static bool SetChannel(ZvMainConfiguration& cfg, int modelIndex, int32_t role, int choice);

    // Makes layout `index` the published one (-1: none) and refreshes the published copy.
    static void SetPublished(ZvMainConfiguration& cfg, int index);
    // Refills the published copy from the published layout: every picture in list order with
    // style 0; empty when no valid layout is published.
    static void PublishCopy(ZvMainConfiguration& cfg);

    // Refreshes every entry of the published copy from the picture of the same role of the
    // published layout (geometry, crop and channel; the entry's style stays 0). Entries are neither
    // added nor removed; nothing happens while no valid layout is published.
    static void UpdatePublishedCopy(ZvMainConfiguration& cfg);
    // Makes layout `index` the one the set-up preview (bus 11) shows.
    static void SetSetupModel(ZvMainConfiguration& cfg, int index);

    // Removes layout `index` (ignored outside the list). A published layout behind it moves down
    // by one; removing the published one leaves none published and an empty published copy.
    static void RemoveModel(ZvMainConfiguration& cfg, int index);
    // Removes every layout; afterwards none is published and the published copy is empty.
    static void RemoveAllModels(ZvMainConfiguration& cfg);

    static int ModelCount(const ZvMainConfiguration& cfg);

private:
    static void PublishCopyLocked(ZvMainConfiguration& cfg);
};
