#pragma once
// ZvKeptLayouts: the built-in picture-in-picture layouts as the operator left them, kept from one
// start to the next in "config.ini" beside the program (ZvProjectModel::ConfigIniPath). Each
// picture of a layout is one value of group "PictureInPicture", key "layout<style>_<role letter>"
// ("layout2_B"): "channel,x,y,xsize,ysize,crop left,crop top,crop right,crop bottom", the
// channel 1..4 or -1 for none and the geometry as ZvPIPPicture holds it.
//
// Only the five layouts every start offers are kept (the panel says which layout is one of them);
// layouts added in the list are not.
//
// GUI thread only (each call reads or writes the file once per picture).
#include "config/ZvMainConfiguration.h"

#include <QString>

class ZvKeptLayouts
{
public:
    // Writes every picture of `model`, built-in layout `style`.
    static void Keep(int style, const ZvPIPModel& model);
    // Puts what is kept for built-in layout `style` into `model` (the pictures of its template),
    // picture by picture; a picture with nothing kept, or a value that is not one the layout can
    // hold (a channel outside 1..4, a number outside -1..1), stays as it is. True when anything
    // was put in.
    static bool Restore(int style, ZvPIPModel& model);

private:
    static QString Key(int style, int32_t role);
};
