/*
 * Keeps one small page per title slot and edits it from incoming records. Apply drops records for
 * the other bus, finds the slot, builds its page if there is none, and then either takes the page
 * off the shared list or hands over to Show. Show works in a fixed order: off the list, change the
 * layer and its movement, start playing, back on the list. m_entries owns the pages while they are
 * hidden as well; the list only borrows the pointers, and the mutex is held just for each change
 * to it.
 */
#include "cg/ZvCGLocalTitles.h"

#include "cg/CGEffectLoader.h"
#include "cg/ZVCG.h"
#include "cg/ZVCGClock.h"
#include "cg/ZVCGImageSerise.h"
#include "cg/ZVCGLayerParam.h"
#include "cg/ZVCGWord.h"
#include "cg/ZVCartoon.h"
#include "cg/ZvCGPageEntry.h"

#include <QJsonArray>
#include <mutex>
#include <QUuid>

#include <cstdlib>

namespace {

struct TitleKind {
    int pageIndex;
    const char* pageName;
    // Passed to AddLayer, and it has to agree with the casts in Show: 1 is cast to
    // ZVCGImageSerise, 2 to ZVCGWord and 6 to ZVCGClock.
    int layerKind;
};

const TitleKind kCorner{20000, "本地角标", 1};
const TitleKind kSubtitleKind{20001, "本地字幕", 2};
const TitleKind kClockKind{20002, "本地时钟", 6};

const TitleKind& KindOf(int slot)
{
    if (slot == ZvCGLocalTitles::kClock)
        return kClockKind;
    if (slot == ZvCGLocalTitles::kSubtitle)
        return kSubtitleKind;
    // The four corner slots share one kind.
    return kCorner;
}

// The slot a record names; -1 for none.
int SlotOf(const InputEvents::CLoaclCGInfo& record)
{
    switch (record.nCGType) {
    case 0:
        return ZvCGLocalTitles::kClock;
    case 1:
        return ZvCGLocalTitles::kSubtitle;
    case 2:
        // Corners count from 1: index 3 gives slot 2, while 0 or 5 names no slot and the record is
        // ignored.
        if (record.nCGIndex >= 1 && record.nCGIndex <= 4)
            return ZvCGLocalTitles::kCorner1 + record.nCGIndex - 1;
        return -1;
    default:
        return -1;
    }
}

void ApplyTextSettings(ZVCGWord* word, const InputEvents::CLoaclCGInfo& record)
{
    word->SetColor(QColor(record.strFontColor));
    word->SetFontFamily(record.strFontName);
    word->SetBold(record.bBold);
    word->SetItalic(record.bItalic);
    word->SetFontSize(record.nFontSize);
}

} // namespace

ZvCGLocalTitles::ZvCGLocalTitles(bool programmeBus, std::mutex* pageMutex, QList<ZvCGPageEntry*>* pages)
    : m_programmeBus(programmeBus)
    , m_pageMutex(pageMutex)
    , m_pages(pages)
{
}

ZvCGLocalTitles::~ZvCGLocalTitles()
{
    DestroyAll();
}

ZVCG* ZvCGLocalTitles::GetPage(int slot) const
{
    // Null also for a slot whose title has not been built or has been destroyed.
    if (slot < 0 || slot >= kSlotCount || !m_entries[size_t(slot)])
        return nullptr;
    return m_entries[size_t(slot)]->page;
}

QPoint ZvCGLocalTitles::Centre(const QPoint& topLeft, int width, int height)
{
    // The last pixel is at x + width - 1: x 10 and width 5 give (20 + 4) / 2 = 12, the middle of
    // 10 to 14. Width 4 gives 11, as the half is cut off.
    return QPoint((2 * topLeft.x() + width - 1) / 2, (2 * topLeft.y() + height - 1) / 2);
}

void ZvCGLocalTitles::Apply(const InputEvents::CLoaclCGInfo& record)
{
    if (record.bPGM != m_programmeBus)
        return;
    const int slot = SlotOf(record);
    if (slot < 0)
        return;
    // A reference, so a page built below is stored in its slot.
    ZvCGPageEntry*& entry = m_entries[size_t(slot)];
    if (!entry)
        entry = Build(slot, record);
    // A first record that hides its title still builds the page, which then waits off the list.
    if (!record.bShow) {
        TakeOffList(entry);
        return;
    }
    Show(slot, record);
}

ZvCGPageEntry* ZvCGLocalTitles::Build(int slot, const InputEvents::CLoaclCGInfo& record)
{
    const TitleKind& kind = KindOf(slot);
    auto* page = new ZVCG(kind.pageIndex, QString::fromUtf8(kind.pageName));
    page->CreateCanvas();
    // The fresh id belongs to no sender, so a cancel by id does not find a local title. The entry
    // is marked for deletion at once.
    auto* entry = new ZvCGPageEntry{QUuid::createUuid(), page, true};

    ZVCGLayerParam param;
    param.colour = QColor(record.strFontColor);
    if (slot == kSubtitle)
        param.text = record.strText;
    if (kind.layerKind == 1)
        param.imagePaths = QStringList{record.strPicPath};
    ZVCGSubItem* layer = page->AddLayer(kind.layerKind, param);
    // The entry is returned even without a layer, so the next record does not build the page
    // again.
    if (!layer)
        return entry;
    const int index = layer->GetLayerIndex();
    if (slot == kClock)
        m_clockLayer = index;
    else if (slot == kSubtitle)
        m_subtitleLayer = index;
    else
        m_cornerLayer = index;
    // Show fetches this animation again through GetCurrentCartoon to place the title.
    ZVCartoon* cartoon = layer->AddCartoon();
    layer->DetachCartoonPanel(cartoon);
    return entry;
}

void ZvCGLocalTitles::TakeOffList(ZvCGPageEntry* entry)
{
    // Drawing holds the same mutex, so once this returns no frame is still using the page. An
    // entry that is not listed is no error.
    std::lock_guard<std::mutex> lock(*m_pageMutex);
    m_pages->removeAll(entry);
}

void ZvCGLocalTitles::Show(int slot, const InputEvents::CLoaclCGInfo& record)
{
    ZvCGPageEntry* entry = m_entries[size_t(slot)];
    TakeOffList(entry); // the frame thread must not draw it while it changes
    ZVCG* page = entry->page;
    const int layerIndex = slot == kClock ? m_clockLayer : slot == kSubtitle ? m_subtitleLayer : m_cornerLayer;
    ZVCGSubItem* layer = page->SelectItemByIndex(layerIndex);
    // Without its layer the title stays off the list.
    if (!layer)
        return;
    if (slot == kClock) {
        auto* clock = static_cast<ZVCGClock*>(layer);
        clock->SetClockType(record.nClockType);
        clock->SetShown(true);
        ApplyTextSettings(clock, record);
    } else if (slot == kSubtitle) {
        auto* word = static_cast<ZVCGWord*>(layer);
        word->SetText(record.strText);
        ApplyTextSettings(word, record);
    } else {
        auto* picture = static_cast<ZVCGImageSerise*>(layer);
        picture->SetImageFiles(QStringList{record.strPicPath});
        picture->SetWidth(float(record.nWidth));
        picture->SetHeight(float(record.nHeight));
    }

    ZVCartoon* cartoon = layer->GetCurrentCartoon();
    if (cartoon) {
        // A negative alignment marks a running subtitle. For the others begin and end are the same
        // point, so the move leaves them standing still.
        const bool running = slot == kSubtitle && record.nAlignment < 0;
        CGEffectMoveDirectLoader segment;
        segment.SetBeginPos(Centre(record.ptPos, record.nWidth, record.nHeight));
        segment.SetEndPos(running ? Centre(record.ptEndPos, record.nWidth, record.nHeight)
                                  : Centre(record.ptPos, record.nWidth, record.nHeight));
        segment.SetPercent(1.0);
        if (slot == kSubtitle) {
            // Only the size of the duration counts, not its sign. Clock and corners leave duration
            // and repeat untouched.
            cartoon->SetDuration(float(std::abs(record.nDuration)));
            cartoon->SetRepeat(record.nRepeat);
        }
        cartoon->SetEffectArgs(QJsonObject{{QStringLiteral("move"), QJsonArray{segment.GetJson()}}});
    }
    // Started while still off the list, so the first frame that draws the page finds it already
    // playing.
    page->PreviewCartoons(true, -1, -1);
    page->StartPlay(true);

    // Locked only now: std::mutex is not recursive, and TakeOffList above locks it too. As the
    // entry was removed there, appending cannot list it twice.
    std::lock_guard<std::mutex> lock(*m_pageMutex);
    m_pages->append(entry);
}

void ZvCGLocalTitles::DestroyAll()
{
    for (ZvCGPageEntry*& entry : m_entries) {
        if (!entry)
            continue;
        // Off the list before anything is deleted, so the frame thread cannot reach a dead page.
        TakeOffList(entry);
        entry->page->DestroyCanvas();
        delete entry->page; // built on this thread: deleted at once
        delete entry;
        // Lets Apply build the title anew and makes a second call, such as the destructor's, skip
        // the slot.
        entry = nullptr;
    }
}
