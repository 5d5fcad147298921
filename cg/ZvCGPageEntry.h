#pragma once
// ZvCGPageEntry: one page on air on a bus: the id its sender names it by, the
// resolved page (null until it has arrived from the CG thread) and how the page
// is released (local titles at once, resolved pages on the CG thread).
//
// Threads: owned by its overlay filter and changed under its page-list mutex.
#include <QUuid>

class ZVCG;

struct ZvCGPageEntry {
    QUuid id;
    ZVCG* page = nullptr; // owned
    bool deleteAtOnce = false;
};
