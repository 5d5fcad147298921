#pragma once
// Answers the next file or folder dialog (the real QFileDialog that QFileDialog::getOpenFileName,
// getExistingDirectory and the like open) from the event loop: selects `path` and accepts, or
// cancels when `path` is empty. Call it before the action that opens the dialog.
//
//   zvtest::AnswerFileDialog(folder.Path());
//   page.m_pstChangeSaveAddr->click();
#include <QString>

namespace zvtest {

void AnswerFileDialog(const QString& path);

} // namespace zvtest
