#pragma once
// ZVCGJsonOperation: the work of one page resolution on the CG thread: decodes
// the page object's bytes and builds the page with its layers and animations.
// Every resolution in the process counts one up, and the page gets the count as
// its page index (the first page resolved is 1). Bytes that do not decode give
// an empty page (no name, no thumbnail, no layers); nothing is reported.
//
// Threads: moved to the CG thread right after construction; Resolve runs there
// (queued from its ZVCGJsonThread), and so does the page counter.
#include <QByteArray>
#include <QObject>

class ZVCG;

class ZVCGJsonOperation : public QObject {
    Q_OBJECT
public:
    explicit ZVCGJsonOperation(const QByteArray& page);

signals:
    void signalResolveCGReady(ZVCG* pCG);

public slots:
    void Resolve();

private:
    QByteArray m_page;
};
