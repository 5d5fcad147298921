#pragma once
// ZvCGLocalTitles: the local titles of one overlay filter: the clock, the
// subtitle line (fixed or running across the picture) and up to four corner
// logos, set up on the editing panels and described by CLoaclCGInfo records.
// Each title is a small page of its own with one layer (page 20000 "本地角标"
// picture, 20001 "本地字幕" text, 20002 "本地时钟" clock), built on its first
// record and kept, shown or hidden, until clear-all or the filter's end.
//
// A title is placed by one straight move segment of its only animation,
// centred on the record's placement rectangle (a running subtitle moves from
// its begin to its end rectangle over its duration); the animation's editing
// panel is cut off, so nothing else changes it. A title shown or changed is
// appended to the filter's page list again, so the title changed last is on
// top.
//
// Threads: lives with its filter on the GUI thread, where Apply and DestroyAll
// run; the pages are built and destroyed there. A title is changed only while
// it is out of the filter's page list; the list is touched only under the
// filter's page-list mutex, which the frame thread holds while drawing.
#include "core/events/InputEvents.h"

#include <QList>

#include <array>

class QMutex;
class ZVCG;
struct ZvCGPageEntry;

class ZvCGLocalTitles {
public:
    enum Slot { kCorner1 = 0, kCorner4 = 3, kSubtitle = 4, kClock = 5, kSlotCount = 6 };

    ZvCGLocalTitles(bool programmeBus, QMutex* pageMutex, QList<ZvCGPageEntry*>* pages);
    ~ZvCGLocalTitles();
    ZvCGLocalTitles(const ZvCGLocalTitles&) = delete;
    ZvCGLocalTitles& operator=(const ZvCGLocalTitles&) = delete;

    // Builds, changes, shows or hides the title the record names.
    void Apply(const InputEvents::CLoaclCGInfo& record);
    // Takes every local page off the list and destroys it; the next record of
    // a kind builds its page anew.
    void DestroyAll();

    // The page of a slot, or null (tests and status).
    ZVCG* GetPage(int slot) const;

    // The integer midpoint of the rectangle's first and last pixel.
    static QPoint Centre(const QPoint& topLeft, int width, int height);

private:
    ZvCGPageEntry* Build(int slot, const InputEvents::CLoaclCGInfo& record);
    void TakeOffList(ZvCGPageEntry* entry);
    void Show(int slot, const InputEvents::CLoaclCGInfo& record);

    bool m_programmeBus;
    QMutex* m_pageMutex;
    QList<ZvCGPageEntry*>* m_pages;
    std::array<ZvCGPageEntry*, kSlotCount> m_entries{};
    int m_clockLayer = -1;
    int m_subtitleLayer = -1;
    int m_cornerLayer = -1;
};
