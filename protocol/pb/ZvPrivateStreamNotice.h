#pragma once
// Shows the private stream's socket errors to the operator: a message box titled "socket 错误"
// with the socket's error text and one OK button, application-modal, on the GUI thread. The
// receiver's thread only emits a signal; this object, living on the GUI thread, gets it queued.
//
// Threads: lives on the application's (GUI) thread; its slot runs there.
#include <QObject>
#include <QString>

class ZvPrivateStreamNotice : public QObject {
    Q_OBJECT
public:
    // Moves itself to the application's thread when made elsewhere.
    ZvPrivateStreamNotice();

public slots:
    void slotShowSocketError(const QString& text);
};
