/*
 * Builds layouts from a fixed template table and applies edits to the layout list, its indexes and
 * the published copy. The copy is separate data: ValueChange and SetChannel alter only the list,
 * and the copy follows when UpdatePublishedCopy, PublishCopy or SetPublished is called. Pictures
 * are found by role, not by position. Methods that touch the shared state take m_pipLock
 * themselves, so none of them may be called with that lock already held, except PublishCopyLocked,
 * which relies on it.
 */
#include "ui/layout/ZvPIPModelRules.h"

#include "core/EventManager.h"

#include <mutex>

namespace {

struct Rect {
    int32_t role;
    float x, y, xsize, ysize;
};

ZvPIPPicture MakePicture(PictureInPictureStyle style, const Rect& r)
{
    ZvPIPPicture p;
    p.style = style;
    p.channel = -1;
    p.x = r.x;
    p.y = r.y;
    p.xsize = r.xsize;
    p.ysize = r.ysize;
    // A crop from 0 to 1 on both axes takes in the whole source picture.
    p.x1 = 0.0f;
    p.x2 = 1.0f;
    p.y1 = 0.0f;
    p.y2 = 1.0f;
    p.role = r.role;
    return p;
}

constexpr int32_t A = 1, B = 2, C = 3, D = 4, E = 5;

// The templates, full-frame picture first (it takes the last letter in styles 5, 6 and 8).
// 1.0 for x or y places a picture flush right or flush bottom.
const QList<QList<Rect>>& Templates()
{
    // Row i holds style i + 1, so rows must not be reordered. Positions and sizes are fractions of
    // the frame: in style 5, A spans 0.04 to 0.48 and B 0.52 to 0.96, which leaves 0.04 at both
    // sides and 0.08 between them.
    static const QList<QList<Rect>> table = {
        {{A, 0, 0, 1, 1}, {B, 0, 0, 0.3f, 0.3f}},
        {{A, 0, 0, 1, 1}, {B, 1, 0, 0.3f, 0.3f}},
        {{A, 0, 0, 1, 1}, {B, 0, 1, 0.3f, 0.3f}},
        {{A, 0, 0, 1, 1}, {B, 1, 1, 0.3f, 0.3f}},
        {{C, 0, 0, 1, 1}, {A, 0.04f, 0.28f, 0.44f, 0.44f}, {B, 0.52f, 0.28f, 0.44f, 0.44f}},
        {{D, 0, 0, 1, 1}, {A, 0, 0.35f, 0.3f, 0.3f}, {B, 0.35f, 0.35f, 0.3f, 0.3f}, {C, 0.7f, 0.35f, 0.3f, 0.3f}},
        {{A, 0, 0, 0.5f, 0.5f}, {B, 1, 0, 0.5f, 0.5f}, {C, 0, 1, 0.5f, 0.5f}, {D, 1, 1, 0.5f, 0.5f}},
        {{E, 0, 0, 1, 1}, {A, 0.1f, 0.1f, 0.3f, 0.3f}, {B, 0.6f, 0.1f, 0.3f, 0.3f}, {C, 0.1f, 0.6f, 0.3f, 0.3f},
         {D, 0.6f, 0.6f, 0.3f, 0.3f}},
    };
    return table;
}

// The first picture of `model` with `role`, or null.
ZvPIPPicture* PictureOfRole(ZvPIPModel& model, int32_t role)
{
    for (ZvPIPPicture& p : model) {
        if (p.role == role)
            return &p;
    }
    return nullptr;
}

} // namespace

ZvPIPModel ZvPIPModelRules::TemplateModel(PictureInPictureStyle style)
{
    ZvPIPModel model;
    if (style < kFirstStyle || style > kLastStyle)
        return model;
    for (const Rect& r : Templates().at(style - 1))
        model.append(MakePicture(style, r));
    return model;
}

bool ZvPIPModelRules::AddModel(ZvMainConfiguration& cfg, PictureInPictureStyle style)
{
    // Built before the lock is taken, so the lock is held only for the append.
    ZvPIPModel model = TemplateModel(style);
    if (model.isEmpty())
        return false;
    std::lock_guard<std::mutex> lock(cfg.m_pipLock);
    cfg.m_pipModels.append(model);
    return true;
}

int32_t ZvPIPModelRules::RoleOfText(const QString& role)
{
    static const QString kRoles = QStringLiteral("ABCDE");
    // Keeps an empty text away from at(0) and rejects longer ones such as "AB". "C" is found at 2
    // and gives 3.
    if (role.size() != 1)
        return 0;
    const int at = kRoles.indexOf(role.at(0));
    return at < 0 ? 0 : at + 1;
}

bool ZvPIPModelRules::ValueChange(ZvMainConfiguration& cfg, int modelIndex, const QString& role, double x, double y,
                                  double xsize, double ysize, double x1, double y1, double x2, double y2)
{
    const int32_t r = RoleOfText(role);
    if (r == 0)
        return false;
    bool notify = false;
    {
        // The inner block ends the lock before the signal goes out. std::mutex is not recursive,
        // so a directly connected slot that locks it would hang if the emit were moved in here.
        std::lock_guard<std::mutex> lock(cfg.m_pipLock);
        if (modelIndex < 0 || modelIndex >= cfg.m_pipModels.size())
            return false;
        ZvPIPPicture* p = PictureOfRole(cfg.m_pipModels[modelIndex], r);
        if (!p)
            return false;
        p->x = float(x);
        p->y = float(y);
        p->xsize = float(xsize);
        p->ysize = float(ysize);
        p->x1 = float(x1);
        p->y1 = float(y1);
        p->x2 = float(x2);
        p->y2 = float(y2);
        // Decided under the lock, while the index checked above still refers to the layout just
        // changed.
        notify = modelIndex == cfg.m_setupModelIndex.load() || modelIndex == cfg.m_publishedModelIndex.load();
    }
    if (notify)
        emit EventManager::instance()->NotifyPIPValueChange(0);
    return true;
}

int32_t ZvPIPModelRules::ChannelOfChoice(int choice)
{
    // Values other than 0 pass through unchecked, so -1 stays -1 and the caller has to keep to the
    // combo's range.
    return choice == 0 ? -1 : choice;
}

QString ZvPIPModelRules::ChannelText(int choice)
{
    return choice == 0 || choice == -1 ? QStringLiteral("NULL") : QString::number(choice);
}

// Sends no notification and leaves the published copy as it was; a caller that wants the change
// there has to refresh it afterwards.
bool ZvPIPModelRules::SetChannel(ZvMainConfiguration& cfg, int modelIndex, int32_t role, int choice)
{
    std::lock_guard<std::mutex> lock(cfg.m_pipLock);
    if (modelIndex < 0 || modelIndex >= cfg.m_pipModels.size())
        return false;
    ZvPIPPicture* p = PictureOfRole(cfg.m_pipModels[modelIndex], role);
    if (!p)
        return false;
    p->channel = ChannelOfChoice(choice);
    return true;
}

void ZvPIPModelRules::SetPublished(ZvMainConfiguration& cfg, int index)
{
    std::lock_guard<std::mutex> lock(cfg.m_pipLock);
    // Stored before the refill, which reads the index back. It is not range-checked here: an index
    // outside the list is kept and simply gives an empty copy.
    cfg.m_publishedModelIndex = index;
    PublishCopyLocked(cfg);
}

void ZvPIPModelRules::PublishCopy(ZvMainConfiguration& cfg)
{
    std::lock_guard<std::mutex> lock(cfg.m_pipLock);
    PublishCopyLocked(cfg);
}

// The caller must hold m_pipLock; locking again here would deadlock SetPublished and PublishCopy.
void ZvPIPModelRules::PublishCopyLocked(ZvMainConfiguration& cfg)
{
    cfg.m_publishedPictures.clear();
    const int index = cfg.m_publishedModelIndex.load();
    if (index < 0 || index >= cfg.m_pipModels.size())
        return;
    // Taken by value on purpose: the style is zeroed in the copy while the list keeps its own.
    for (ZvPIPPicture p : cfg.m_pipModels.at(index)) {
        p.style = 0;
        cfg.m_publishedPictures.append(p);
    }
}

void ZvPIPModelRules::UpdatePublishedCopy(ZvMainConfiguration& cfg)
{
    std::lock_guard<std::mutex> lock(cfg.m_pipLock);
    const int index = cfg.m_publishedModelIndex.load();
    // Unlike PublishCopyLocked, an invalid index leaves the old copy standing instead of emptying
    // it.
    if (index < 0 || index >= cfg.m_pipModels.size())
        return;
    for (const ZvPIPPicture& p : cfg.m_pipModels.at(index)) {
        for (ZvPIPPicture& q : cfg.m_publishedPictures) {
            if (q.role != p.role)
                continue;
            // The whole picture is overwritten, so the entry's own style is saved first and put
            // back after. Entries whose role the layout lacks keep their old values.
            const int32_t style = q.style;
            q = p;
            q.style = style;
        }
    }
}

void ZvPIPModelRules::SetSetupModel(ZvMainConfiguration& cfg, int index)
{
    std::lock_guard<std::mutex> lock(cfg.m_pipLock);
    cfg.m_setupModelIndex = index;
}

void ZvPIPModelRules::RemoveModel(ZvMainConfiguration& cfg, int index)
{
    std::lock_guard<std::mutex> lock(cfg.m_pipLock);
    if (index < 0 || index >= cfg.m_pipModels.size())
        return;
    cfg.m_pipModels.removeAt(index);
    const int published = cfg.m_publishedModelIndex.load();
    // Keeps the index on the same layout: with 3 published, removing 1 makes it 2, and removing 5
    // changes nothing. When none is published (-1) neither branch applies, as index is at least 0
    // here. The copy needs no refill on a shift because its pictures are the same.
    if (index < published) {
        cfg.m_publishedModelIndex = published - 1;
    } else if (index == published) {
        cfg.m_publishedModelIndex = -1;
        cfg.m_publishedPictures.clear();
    }
}

void ZvPIPModelRules::RemoveAllModels(ZvMainConfiguration& cfg)
{
    std::lock_guard<std::mutex> lock(cfg.m_pipLock);
    cfg.m_pipModels.clear();
    cfg.m_publishedModelIndex = -1;
    cfg.m_publishedPictures.clear();
}

int ZvPIPModelRules::ModelCount(const ZvMainConfiguration& cfg)
{
    // The count is only a snapshot; the lock is released on return, so methods taking an index
    // check it again.
    std::lock_guard<std::mutex> lock(cfg.m_pipLock);
    return cfg.m_pipModels.size();
}
