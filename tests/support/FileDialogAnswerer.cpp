/*
 * Answers a modal file dialog from a timer queued beforehand. The action that opens the dialog
 * blocks in the dialog's own event loop, and that loop is what runs the timer, so the answer has
 * to be queued before the action.
 */
#include "tests/support/FileDialogAnswerer.h"

#include "tests/support/WaitFor.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>

namespace zvtest {

void AnswerFileDialog(const QString& path)
{
    QTimer::singleShot(0, [path] {
        // The timer can fire before the dialog is up, hence the wait; if none appears within 5
        // seconds, nothing is answered.
        WaitFor([] { return qobject_cast<QFileDialog*>(QApplication::activeModalWidget()) != nullptr; }, 5000);
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            return;
        if (path.isEmpty()) {
            dialog->reject();
            return;
        }
        ChooseInFileDialog(dialog, path);
        // QFileDialog makes accept protected, so it is called by name through the meta-object.
        QMetaObject::invokeMethod(dialog, "accept");
    });
}

void ChooseInFileDialog(QFileDialog* dialog, const QString& path)
{
    dialog->selectFile(path);
    if (auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")))
        name->setText(path);
}

} // namespace zvtest
