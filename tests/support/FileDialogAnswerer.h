#pragma once
// Answers the next file or folder dialog (the real QFileDialog that QFileDialog::getOpenFileName,
// getExistingDirectory and the like open) from the event loop: selects `path` and accepts, or
// cancels when `path` is empty. Call it before the action that opens the dialog.
//
//   zvtest::AnswerFileDialog(folder.Path());
//   page.m_pstChangeSaveAddr->click();
#include <QString>

class QFileDialog;

namespace zvtest {

void AnswerFileDialog(const QString& path);

// Chooses `path` in an open file or folder dialog, as typing it into the name box would; the
// caller accepts. (QFileDialog::selectFile alone leaves the name box as it is while the box has
// the keyboard focus, as it has once the application is active, and accepting an empty box does
// nothing: the dialog would stay open.)
void ChooseInFileDialog(QFileDialog* dialog, const QString& path);

} // namespace zvtest
