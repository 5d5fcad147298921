#include "protocol/pb/ZvPrivateStreamNotice.h"

#include <QApplication>
#include <QMessageBox>
#include <QThread>

ZvPrivateStreamNotice::ZvPrivateStreamNotice()
{
    if (QCoreApplication* app = QCoreApplication::instance(); app && thread() != app->thread())
        moveToThread(app->thread());
}

void ZvPrivateStreamNotice::slotShowSocketError(const QString& text)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return; // no widgets in this process
    auto* box = new QMessageBox(QMessageBox::NoIcon, QStringLiteral("socket 错误"), text, QMessageBox::Ok);
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::ApplicationModal);
    // Shown without waiting: the GUI thread goes on running while the box is up.
    box->show();
}
