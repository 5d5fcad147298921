#pragma once
// ZVCGDestroy: deletes pages on the CG thread, where they live.
//
// Threads: lives on the CG thread; slotDestroy runs there (queued).
#include <QObject>

class ZVCG;

class ZVCGDestroy : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

public slots:
    void slotDestroy(ZVCG* pCG);
};
