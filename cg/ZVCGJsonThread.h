#pragma once
// ZVCGJsonThread: the handle of one page resolution. It lives in the thread
// that requests the page, starts the work on the CG thread when the requester
// emits signalBeginResolve, and brings the finished page back with the
// request's id, the requester's label (file name) and its own address, which
// the requester uses to release it (deleteLater; the operation goes with it).
//
// Usage: construct, connect signalResolveCGReady, emit signalBeginResolve. The
// page then belongs to the requester; before it is deleted the requester
// destroys its canvas on the GUI thread and hands it to PostDestroyCG.
//
// Threads: the handle in the requester's thread, the operation on the CG
// thread; both hand-overs are queued.
#include <QByteArray>
#include <QObject>
#include <QString>
#include <QUuid>

class ZVCG;
class ZVCGJsonOperation;

class ZVCGJsonThread : public QObject {
    Q_OBJECT
public:
    ZVCGJsonThread(const QByteArray& page, const QUuid& id, const QString& fileName);
    ~ZVCGJsonThread() override;

    QUuid GetId() const { return m_id; }
    QString GetFileName() const { return m_fileName; }

signals:
    void signalResolveCGReady(ZVCG* pCG, QUuid uuid, QString strFileName, void* pUserData);
    void signalBeginResolve();

public slots:
    void slotResolveCGReady(ZVCG* pCG);

private:
    ZVCGJsonOperation* m_operation;
    QString m_fileName;
    QUuid m_id;
};
