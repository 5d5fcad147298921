/*
 * Picks the thumbnail widget class for a layout style number and creates it with the caller's
 * setup flag and parent. A number without a case yields null, so callers must check the result
 * before using it.
 */
#include "ui/layout/ZvLayoutThumbnails.h"

#include "ui/layout/ZVABCDE.h"
#include "ui/layout/ZVLeftACenterBRightCAndD.h"
#include "ui/layout/ZVLeftARightBAndC.h"
#include "ui/layout/ZVLeftDownBAndA.h"
#include "ui/layout/ZVLeftTopARIghtTopBLeftDownCRightDownD.h"
#include "ui/layout/ZVLeftTopBAndA.h"
#include "ui/layout/ZVRightDownBAndA.h"
#include "ui/layout/ZVRightTopBAndA.h"

namespace ZvLayoutThumbnails {

ZVPictureWidget* Create(PictureInPictureStyle style, int setupAllowed, QWidget* parent)
{
    // The numbers follow the template table in ZvPIPModelRules: style 2 there puts B at x 1, y 0,
    // the top right. A new template needs a case here too.
    switch (style) {
    case 1:
        return new ZVLeftTopBAndA(setupAllowed, parent);
    case 2:
        return new ZVRightTopBAndA(setupAllowed, parent);
    case 3:
        return new ZVLeftDownBAndA(setupAllowed, parent);
    case 4:
        return new ZVRightDownBAndA(setupAllowed, parent);
    case 5:
        return new ZVLeftARightBAndC(setupAllowed, parent);
    case 6:
        return new ZVLeftACenterBRightCAndD(setupAllowed, parent);
    case 7:
        return new ZVLeftTopARIghtTopBLeftDownCRightDownD(setupAllowed, parent);
    case 8:
        return new ZVABCDE(setupAllowed, parent);
    default:
        return nullptr;
    }
}

} // namespace ZvLayoutThumbnails
