#pragma once
// ZvLayoutThumbnails: builds the thumbnail class of a layout template by its number.
//
// GUI thread only.
#include "ui/layout/ZVPictureWidget.h"

namespace ZvLayoutThumbnails {

// The thumbnail of `style` (1..8), or null for any other value.
ZVPictureWidget* Create(PictureInPictureStyle style, int setupAllowed, QWidget* parent = nullptr);

} // namespace ZvLayoutThumbnails
